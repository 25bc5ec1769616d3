// The lists of typed characters a race keeps (the typed list and the five code-length lists): one
// item per typed character, each the character and the code it was typed with. Read as text, a
// list is its items' "c code│" entries back to back.
//
// A list refers to its codes instead of copying them: every (character, code) pair is held once
// in a CodeBook, which the lists of a side share, and an item is the pair's number (plus, for a
// code the typist wrote differently, which form it took). A race whose one character has a long
// code typed many times then holds that code once, so the lists' memory follows the table and
// the article, not the keystrokes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

// The form in which an item's code was typed: the code as the book holds it, without its final
// "_" (a code that does not end in "_" stays as it is), or with a "_" added.
enum class CodeForm : std::uint8_t { kAsIs, kWithoutUnderscore, kWithUnderscore };

// Every (character, code) pair the lists of a race refer to, each held once. The texts a book
// gives stay valid as long as the book lives, whatever is added to it later.
class CodeBook {
 public:
  // Adds the pair and returns its number. Adding the same pair twice gives two numbers: a caller
  // that meets a pair again keeps its number (the race does, per character).
  std::uint32_t Add(std::string_view ch, std::string_view code);

  std::size_t size() const { return pairs_.size(); }
  std::string_view Character(std::uint32_t id) const;
  std::string_view Code(std::uint32_t id, CodeForm form = CodeForm::kAsIs) const;
  // Whether the entry "c code│" of the pair (with its code in `form`) reads back as exactly that
  // one entry when a list text is cut into entries (see stats/list_entries.h): no space in the
  // character or the code, and no "│" but its last at a character boundary of the entry.
  bool ReadsBack(std::uint32_t id, CodeForm form) const;
  // The bytes of every character and code the book holds.
  std::size_t textBytes() const { return textBytes_; }

 private:
  struct Pair {
    // The character, then the code, then "_" (so that the form with "_" added is a view too).
    GbkText text;
    std::uint8_t chSize = 0;
    std::array<bool, 3> readsBack{};
  };
  std::deque<Pair> pairs_;
  std::size_t textBytes_ = 0;
};

// One item of a list: the character and the code it was typed with (views into the book).
struct CodeListItem {
  std::string_view ch;
  std::string_view code;
};

class CodeList {
 public:
  CodeList() = default;
  // An empty list whose items will refer to `book`.
  explicit CodeList(std::shared_ptr<CodeBook> book) : book_(std::move(book)) {}
  // A list given as its text (as a list of items would read): kept as it stands and read back
  // by cutting it into entries.
  explicit CodeList(std::string_view text) : text_(text) {}
  CodeList& operator=(std::string_view text);

  // Appends the book's pair `id` typed in `form`.
  void push_back(std::uint32_t id, CodeForm form = CodeForm::kAsIs);
  // Appends a pair not yet in the book (copying it into the book; the list makes a book of its
  // own when it has none).
  void push_back(std::string_view ch, std::string_view code);
  // Makes room for `items` items.
  void reserve(std::size_t items) { ids_.reserve(items); }
  // Empties the list and lets go of its book.
  void clear();
  // The same, freeing the list's memory too.
  void release();

  const std::shared_ptr<CodeBook>& book() const { return book_; }
  // The number of items (0 for a list given as its text).
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty() && text_.empty(); }
  // Whether the list is its items and every item's entry reads back as that item: its text then
  // cuts into exactly its items.
  bool ReadsBackAsItems() const { return text_.empty() && itemsReadBack_; }
  // Whether the list is its items (and not a text it was given): ForEachItem then walks every
  // item whole, whatever its character or code holds.
  bool HoldsItems() const { return text_.empty(); }

  CodeListItem operator[](std::size_t i) const;
  // Calls f(CodeListItem) for every item, in order.
  template <typename F>
  void ForEachItem(F&& f) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
      f((*this)[i]);
  }
  // Calls f(id, form) for every item, in order: its pair's number in book() and its code's form.
  template <typename F>
  void ForEachItemId(F&& f) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
      f(ids_[i], forms_.empty() ? CodeForm::kAsIs : forms_[i]);
  }
  // Calls f(std::string_view) with the list's text in pieces, each ending at a character
  // boundary of the whole text when ReadsBackAsItems(); the pieces joined are Text().
  template <typename F>
  void ForEachTextPiece(F&& f) const {
    if (!text_.empty()) {
      f(std::string_view(text_));
      return;
    }
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      const CodeListItem item = (*this)[i];
      f(item.ch);
      f(std::string_view(" "));
      f(item.code);
      f(kBar);
    }
  }
  // The list as text: every item as "c code│", or the text it was given.
  GbkText Text() const;
  // The size in bytes of Text().
  std::size_t TextSize() const;

  friend bool operator==(const CodeList& list, std::string_view text) {
    return list.Text() == text;
  }
  friend std::ostream& operator<<(std::ostream& out, const CodeList& list) {
    return out << list.Text();
  }

 private:
  std::shared_ptr<CodeBook> book_;
  std::vector<std::uint32_t> ids_;
  // The form of every item; empty while every item is kAsIs.
  std::vector<CodeForm> forms_;
  bool itemsReadBack_ = true;
  GbkText text_;
};

}  // namespace xuanshu
