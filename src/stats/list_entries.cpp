#include "stats/list_entries.h"

namespace xuanshu {

std::vector<std::string_view> SplitListEntries(std::string_view list) {
  const std::size_t first = list.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  list = list.substr(first, list.find_last_not_of(' ') - first + 1);

  std::vector<std::string_view> entries;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::size_t width = CharWidthAt(list, pos);
    if (width == 2 && list.substr(pos, 2) == kBar) {
      if (pos > start) entries.push_back(list.substr(start, pos - start));
      pos += 2;
      start = pos;
    } else {
      pos += width;
    }
  }
  if (list.size() > start) entries.push_back(list.substr(start));
  return entries;
}

std::vector<std::string_view> SplitAtSpaces(std::string_view entry) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = entry.find(' ', start);
    if (space == std::string_view::npos) {
      pieces.push_back(entry.substr(start));
      return pieces;
    }
    pieces.push_back(entry.substr(start, space - start));
    start = space + 1;
  }
}

}  // namespace xuanshu
