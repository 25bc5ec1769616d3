/*
 * Collects into a vector the entries that ForEachListEntry cuts from a list, and cuts an entry at
 * every space; all the views point into the text passed in.
 */
#include "stats/list_entries.h"

namespace xuanshu {

std::vector<std::string_view> SplitListEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  ForEachListEntry(list, [&](std::string_view entry) { entries.push_back(entry); });
  return entries;
}

std::vector<std::string_view> SplitAtSpaces(std::string_view entry) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = entry.find(' ', start);
    if (space == std::string_view::npos) {
      // The last piece runs to the end, so "a " ends with an empty piece and an empty entry gives
      // one empty piece.
      pieces.push_back(entry.substr(start));
      return pieces;
    }
    pieces.push_back(entry.substr(start, space - start));
    start = space + 1;
  }
}

}  // namespace xuanshu
