// The keys the race clock charges each side for each race character, summed per block of race
// characters, for the confidence figures (analysis/bootstrap.h), and (when asked) per distinct
// race character, for the figures over hanzi. A race keeps it only when asked, so a long race
// keeps one number per block and side, never one per character.
#pragma once

#include <cstdint>

#include "arena/block_keys.h"
#include "arena/char_charges.h"

namespace xuanshu {

struct RaceKeyRecord {
  explicit RaceKeyRecord(std::int64_t block) : champion(block), challenger(block) {}

  // Every key a side presses goes to the race character it is typing (its index), so each side's
  // sum is its key count; after the race both hold every race character, those a side did not
  // reach with no key.
  BlockKeys champion;
  BlockKeys challenger;
  // When given, the same keys per distinct race character of each side, with the race characters
  // counted (those a side did not reach with no key) and the space keys among the keys.
  CharCharges* championChars = nullptr;
  CharCharges* challengerChars = nullptr;
};

}  // namespace xuanshu
