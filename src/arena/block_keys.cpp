/*
 * Pads the per-block key record with keyless race characters so a later index can be charged, and
 * sums every block.
 */
#include "arena/block_keys.h"

namespace xuanshu {

void BlockKeys::AddTo(std::int64_t index, std::int64_t keys) {
  PadTo(index + 1);
  // With block 100, index 250 lands in block 2.
  keys_[static_cast<std::size_t>(index / block_)] += keys;
}

void BlockKeys::PadTo(std::int64_t raceChars) {
  while (raceChars_ < raceChars)
    Add(0);
}

std::int64_t BlockKeys::keyTotal() const {
  std::int64_t total = 0;
  for (const std::int64_t k : keys_)
    total += k;
  return total;
}

}  // namespace xuanshu
