/*
 * Finds a character's frequency rank by reading a 65536-slot array, keyed by the character's two
 * bytes. The array is built on the first lookup by parsing the stored ranking rows. Lookups for
 * anything not exactly two bytes, or for an empty slot, give nothing.
 */
#include "stats/frequency_rank.h"

#include <array>
#include <cstdint>

#include "stats/frequency_rank_data.h"
#include "text/gbk.h"

namespace xuanshu {

namespace {

// Ranks indexed by the two bytes of a character (lead byte × 256 + trail byte); 0 means none.
using RankIndex = std::array<std::uint16_t, 65536>;

// Reads `character[0]` and `[1]` unchecked. LookupRank tests the size first, and BuildRankIndex
// only calls this for rows whose space is at byte 2.
std::size_t KeyOf(std::string_view character) {
  return static_cast<unsigned char>(character[0]) * 256u + static_cast<unsigned char>(character[1]);
}

RankIndex BuildRankIndex(std::string_view table) {
  RankIndex index{};
  std::size_t pos = 0;
  while (pos < table.size()) {
    std::size_t end = table.find(kCrLf, pos);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view row = table.substr(pos, end - pos);
    const std::size_t space = row.find(' ');
    // Rows whose first space is not at byte 2 are skipped, so they never reach a slot.
    if (space == 2) {
      int rank = 0;
      // Plain decimal accumulation: "12" gives 1 × 10 + 2 = 12.
      for (char c : row.substr(space + 1))
        rank = rank * 10 + (c - '0');
      // The first row of a character counts.
      auto& slot = index[KeyOf(row)];
      // Slot 0 marks "no rank yet", so a later duplicate row cannot overwrite the first.
      if (slot == 0) slot = static_cast<std::uint16_t>(rank);
    }
    // After the last row `end` equals the size, so `pos` passes it and the loop ends.
    pos = end + kCrLf.size();
  }
  return index;
}

}  // namespace

std::string_view FrequencyRankTable() {
  return FrequencyRankData();
}

std::optional<int> LookupRank(std::string_view character) {
  // Built once on the first call; the table text is parsed only then.
  static const RankIndex index = BuildRankIndex(FrequencyRankTable());
  if (character.size() != 2) return std::nullopt;
  const int rank = index[KeyOf(character)];
  if (rank == 0) return std::nullopt;
  return rank;
}

}  // namespace xuanshu
