// Reading the entry lists of a race (the typed list, the code-length lists): texts of entries,
// each the character, one space, its code and "│".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

// The entries of a list: spaces at its two ends removed, cut at every "│" (found only at
// character boundaries), empty pieces left out. The views point into `list`.
std::vector<std::string_view> SplitListEntries(std::string_view list);

// Calls f(entry) for every entry SplitListEntries gives, in order, without collecting them.
template <typename F>
void ForEachListEntry(std::string_view list, F&& f) {
  const std::size_t first = list.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  list = list.substr(first, list.find_last_not_of(' ') - first + 1);
  // Walked byte by byte as CharWidthAt walks characters: a high byte that is not the last one
  // starts a two-byte character.
  const char* const bytes = list.data();
  const std::size_t size = list.size();
  const auto bar0 = static_cast<unsigned char>(kBar[0]);
  const auto bar1 = static_cast<unsigned char>(kBar[1]);
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < size) {
    const auto c = static_cast<unsigned char>(bytes[pos]);
    if (c < 0x80 || pos + 1 == size) {
      ++pos;
    } else if (c == bar0 && static_cast<unsigned char>(bytes[pos + 1]) == bar1) {
      if (pos > start) f(list.substr(start, pos - start));
      pos += 2;
      start = pos;
    } else {
      pos += 2;
    }
  }
  if (size > start) f(list.substr(start));
}

// The second piece SplitAtSpaces gives (an entry's code), without building the pieces; nothing
// when the entry holds no space.
inline std::optional<std::string_view> SecondPiece(std::string_view entry) {
  const std::size_t first = entry.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = entry.find(' ', first + 1);
  return entry.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

// The pieces of an entry cut at every space; neighbouring spaces give empty pieces, so
// "我  wo" has the three pieces "我", "" and "wo".
std::vector<std::string_view> SplitAtSpaces(std::string_view entry);

}  // namespace xuanshu
