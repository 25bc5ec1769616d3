// Reading the entry lists of a race (the typed list, the code-length lists): texts of entries,
// each the character, one space, its code and "│".
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "session/code_list.h"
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
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::size_t width = CharWidthAt(list, pos);
    if (width == 2 && list.substr(pos, 2) == kBar) {
      if (pos > start) f(list.substr(start, pos - start));
      pos += 2;
      start = pos;
    } else {
      pos += width;
    }
  }
  if (list.size() > start) f(list.substr(start));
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

// One entry of a list as the reports read it.
struct ListEntry {
  // The text before the entry's first space (all of it when it holds none).
  std::string_view character;
  // The second piece, as SecondPiece gives it.
  std::optional<std::string_view> code;
  // The entry's whole text, in up to three parts.
  std::array<std::string_view, 3> parts;

  // An entry cut from a list text.
  static ListEntry OfText(std::string_view entry) {
    return ListEntry{entry.substr(0, entry.find(' ')), SecondPiece(entry), {entry, {}, {}}};
  }
  void AppendTo(GbkText& out) const {
    for (std::string_view part : parts)
      out.append(part);
  }
};

// Calls f(const ListEntry&) for every entry of the lists' texts, each list's text with the spaces
// at its ends removed and the texts joined, exactly as ForEachListEntry cuts that joined text.
// Lists whose items read back as entries (the race's) are walked item by item, with no text built.
template <typename F>
void ForEachListEntry(std::initializer_list<const CodeList*> lists, F&& f) {
  bool items = true;
  for (const CodeList* list : lists)
    items = items && list->ReadsBackAsItems();
  if (items) {
    for (const CodeList* list : lists) {
      list->ForEachItem([&](const CodeListItem& item) {
        f(ListEntry{item.ch, item.code, {item.ch, std::string_view(" "), item.code}});
      });
    }
    return;
  }
  GbkText joined;
  for (const CodeList* list : lists) {
    const GbkText text = list->Text();
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    joined.append(std::string_view(text).substr(first, text.find_last_not_of(' ') - first + 1));
  }
  ForEachListEntry(std::string_view(joined),
                   [&](std::string_view entry) { f(ListEntry::OfText(entry)); });
}

}  // namespace xuanshu
