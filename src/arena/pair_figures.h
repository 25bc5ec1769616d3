// A pair's race figures without running the race clock.
//
// In a race each side types the race characters in article order, one key per tick; a side's
// figures depend on the other side only through which characters are raced (a two-byte character
// either table lacks is set aside) and through the number of ticks (the larger side's sum of code
// lengths, one tick per set-aside character). When every raced character has a code of at least
// one key, each side needs no more keys than it has ticks, so both finish and their figures are
// sums over the raced characters: the entry's per-character figures, counted once per
// occurrence, over the characters both tables hold. Only the first raced character differs: a
// one-byte character after another character starts with one key already counted.
//
// The shortcut declines (returns nothing) where it cannot prove equality with a real race: an
// empty code among the raced characters, counts beyond 32 bits, or a side typing under top-up
// (its keys for a character depend on the next raced character, which the pair decides).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "arena/block_keys.h"
#include "arena/char_charges.h"
#include "arena/code_lookup.h"
#include "arena/typing_model.h"
#include "session/session_state.h"
#include "text/paged_slots.h"

namespace xuanshu {

// One side's figures after a race.
struct RaceFigures {
  std::int32_t keyCount = 0;
  std::int32_t speed = 0;
  std::int32_t selectCount = 0;
  std::int32_t asciiCount = 0;
  // One-code … five-code characters.
  std::array<std::int32_t, 5> codeLengthCounts{};
  // The characters of the side's missing list.
  std::int64_t missingCount = 0;
  // The characters the side typed (its last index), the divisor of keys per character.
  std::int64_t typedCount = 0;

  bool operator==(const RaceFigures&) const = default;
};

// The article as the scan reads it, its distinct characters numbered once.
class ArticleProfile {
 public:
  // `normalised` as NormaliseArticle gives it.
  explicit ArticleProfile(std::string_view normalised);
  // Many short articles at once (the items of a frequency list), each as NormaliseArticle gives
  // it: their characters numbered in one numbering, sequence() holding them one after another.
  explicit ArticleProfile(const std::vector<GbkText>& normalisedItems);

  // The article's characters in order, as numbers.
  const std::vector<std::uint32_t>& sequence() const { return sequence_; }
  std::size_t distinctCount() const { return chars_.size(); }
  // A character (full-width digits and small letters folded to one byte, as the scan does).
  const GbkText& charText(std::uint32_t id) const { return chars_[id]; }
  std::int64_t occurrences(std::uint32_t id) const { return occurrences_[id]; }
  // Position of the first occurrence in sequence().
  std::int64_t firstPosition(std::uint32_t id) const { return firstPositions_[id]; }
  // The articles profiled (one unless profiled as items): article i is sequence()[itemBegin(i),
  // itemBegin(i + 1)).
  std::size_t itemCount() const { return itemBegins_.size() - 1; }
  std::size_t itemBegin(std::size_t i) const { return itemBegins_[i]; }

 private:
  using FourByteIds = std::unordered_map<std::uint32_t, std::uint32_t>;  // by FourByteKey
  void Append(std::string_view normalised, PagedSlots<std::uint32_t, 256 + 65536>& idOfSlot,
              FourByteIds& idOfFourBytes);

  std::vector<std::uint32_t> sequence_;
  std::vector<std::size_t> itemBegins_{0};
  std::vector<GbkText> chars_;
  std::vector<std::int64_t> occurrences_;
  std::vector<std::int64_t> firstPositions_;
};

// One entry's race codes for the article's distinct characters.
class EntryProfile {
 public:
  // `typing`: the entry's model. Under a model whose codes do not depend on the next character
  // the typed code of each character is worked out once; under top-up they do, and the shortcut
  // declines every race of the entry.
  EntryProfile(const CodeIndex& table, const ArticleProfile& article,
               const SideTyping& typing = SideTyping{});

  // Whether the character is raced as far as this entry goes (every one-byte character is).
  bool holds(std::uint32_t id) const { return holds_[id]; }
  // The race code of a held character (the code-length class and the selection follow it).
  const GbkText& code(std::uint32_t id) const { return codes_[id]; }
  // The code the entry types for it under its model.
  const GbkText& typedCode(std::uint32_t id) const {
    return typedCodes_.empty() ? codes_[id] : typedCodes_[id];
  }
  // Whether a character's typed code depends on the next character (top-up).
  bool dependsOnNext() const { return dependsOnNext_; }

 private:
  std::vector<bool> holds_;
  std::vector<GbkText> codes_;
  std::vector<GbkText> typedCodes_;  // empty under spec
  bool dependsOnNext_ = false;
};

struct PairFigures {
  std::int32_t raceCharTotal = 0;
  std::array<RaceFigures, 2> sides;  // champion first
};

// The figures of a race between the two entries at the rate selector's index `rateIndex`, or
// nothing when the shortcut cannot prove them.
std::optional<PairFigures> ShortcutPairFigures(const ArticleProfile& article,
                                               const EntryProfile& champion,
                                               const EntryProfile& challenger, int rateIndex);

// The same for the article `item` of a profile of items, raced alone: a race over that item as
// its whole article.
std::optional<PairFigures> ShortcutItemFigures(const ArticleProfile& items, std::size_t item,
                                               const EntryProfile& champion,
                                               const EntryProfile& challenger, int rateIndex);

// The keys the race clock charges each side for each race character of that race (where
// ShortcutPairFigures gives its figures), summed per block of `block` race characters; champion
// first. Each side's sum is its key count.
std::array<BlockKeys, 2> ShortcutBlockKeys(const ArticleProfile& article,
                                           const EntryProfile& champion,
                                           const EntryProfile& challenger, std::int64_t block);

// The same keys per distinct race character, with the race characters counted and the space keys
// among the keys (where ShortcutPairFigures gives its figures); champion first, each in the order
// the characters first occur.
std::array<CharCharges, 2> ShortcutCharCharges(const ArticleProfile& article,
                                               const EntryProfile& champion,
                                               const EntryProfile& challenger);

// The figures a finished race left in the session for one side.
RaceFigures FiguresOf(const SessionState& s, bool champion);

// The race state an entry's race against itself leaves behind for the champion side, as far as
// the statistics reports and the analysis read it: typed list, code-length lists and counts,
// missing list, key count and raceCharTotal. `figures` must come from ShortcutPairFigures of the
// entry against itself.
void FillSoloLists(SessionState& s, const ArticleProfile& article, const EntryProfile& entry,
                   const PairFigures& figures);

}  // namespace xuanshu
