/*
 * Keeps each character–code pair once in a shared CodeBook and builds code lists as ids into it,
 * so a list can give its items and its "ch code│" text without storing the joined text. Each pair
 * is stored as character, code and one extra '_', and three forms of the code are cut from that;
 * whether each form reads back as one entry is worked out in Add and ANDed into the list's flag. A
 * list assigned from raw text keeps that text instead, and items pushed after that are appended to
 * it as text.
 */
#include "session/code_list.h"

#include <limits>
#include <stdexcept>

namespace xuanshu {
namespace {

// Whether "ch code│" cuts into exactly one entry: no space in it but the one after the
// character, and, walking it character by character, the first "│" is its last two bytes.
bool EntryReadsBack(std::string_view ch, std::string_view code) {
  // A space in the character, or any in the code, would split the entry where the space falls.
  if (ch.empty() || ch.find(' ') != std::string_view::npos) return false;
  if (code.find(' ') != std::string_view::npos) return false;
  GbkText entry;
  entry.reserve(ch.size() + 1 + code.size() + kBar.size());
  entry.append(ch).append(" ").append(code).append(kBar);
  const std::size_t last = entry.size() - kBar.size();
  std::size_t pos = 0;
  while (pos < last) {
    const std::size_t width = CharWidthAt(entry, pos);
    // A "│" found before the end would end the entry early.
    if (width == 2 && std::string_view(entry).substr(pos, 2) == kBar) return false;
    pos += width;
  }
  // Unequal when a double-byte character straddles the final "│", so the bar would not be read as
  // one.
  return pos == last;
}

}  // namespace

std::uint32_t CodeBook::Add(std::string_view ch, std::string_view code) {
  // Ids are uint32, so the count is capped before adding.
  if (pairs_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("CodeBook: too many pairs");
  }
  Pair& pair = pairs_.emplace_back();
  pair.text.reserve(ch.size() + code.size() + 1);
  // The trailing '_' lets Code return the kWithUnderscore form as a view, with nothing built per
  // call.
  pair.text.append(ch).append(code).push_back('_');
  pair.chSize = static_cast<std::uint8_t>(ch.size());
  // Counts only the character and code bytes, not the added '_'.
  textBytes_ += ch.size() + code.size();
  const auto id = static_cast<std::uint32_t>(pairs_.size() - 1);
  for (CodeForm form : {CodeForm::kAsIs, CodeForm::kWithoutUnderscore, CodeForm::kWithUnderscore})
    pair.readsBack[static_cast<std::size_t>(form)] = EntryReadsBack(ch, Code(id, form));
  return id;
}

std::string_view CodeBook::Character(std::uint32_t id) const {
  const Pair& pair = pairs_[id];
  return std::string_view(pair.text).substr(0, pair.chSize);
}

std::string_view CodeBook::Code(std::uint32_t id, CodeForm form) const {
  const Pair& pair = pairs_[id];
  // The stored text ends in the "_" added for kWithUnderscore.
  std::string_view code = std::string_view(pair.text).substr(pair.chSize);
  // Code "ab" is stored as "ab_": all three forms give "ab" except kWithUnderscore, which gives
  // "ab_"; code "ab_" gives "ab__", "ab_" and "ab".
  if (form == CodeForm::kWithUnderscore) return code;
  code.remove_suffix(1);
  if (form == CodeForm::kWithoutUnderscore && !code.empty() && code.back() == '_') {
    code.remove_suffix(1);
  }
  return code;
}

bool CodeBook::ReadsBack(std::uint32_t id, CodeForm form) const {
  return pairs_[id].readsBack[static_cast<std::size_t>(form)];
}

CodeList& CodeList::operator=(std::string_view text) {
  clear();
  text_.assign(text);
  return *this;
}

void CodeList::push_back(std::uint32_t id, CodeForm form) {
  if (!text_.empty()) {
    text_.append(book_->Character(id)).append(" ").append(book_->Code(id, form)).append(kBar);
    return;
  }
  // Forms are kept from the first item in another form on; the items before it were kAsIs.
  if (form != CodeForm::kAsIs && forms_.size() < ids_.size()) {
    forms_.assign(ids_.size(), CodeForm::kAsIs);
  }
  if (form != CodeForm::kAsIs || !forms_.empty()) forms_.push_back(form);
  ids_.push_back(id);
  // A single item that does not read back makes the whole list not read back.
  itemsReadBack_ = itemsReadBack_ && book_->ReadsBack(id, form);
}

void CodeList::push_back(std::string_view ch, std::string_view code) {
  // The book is created on the first pushed pair; a list shares it through the shared_ptr.
  if (!book_) book_ = std::make_shared<CodeBook>();
  push_back(book_->Add(ch, code));
}

void CodeList::clear() {
  // Drops this list's share of the book, so the next pushed pair starts a new one.
  book_.reset();
  ids_.clear();
  forms_.clear();
  itemsReadBack_ = true;
  text_.clear();
}

void CodeList::release() {
  clear();
  // Swapping with empty vectors frees their capacity, which clear alone keeps.
  std::vector<std::uint32_t>().swap(ids_);
  std::vector<CodeForm>().swap(forms_);
  GbkText().swap(text_);
}

CodeListItem CodeList::operator[](std::size_t i) const {
  const std::uint32_t id = ids_[i];
  // With forms_ empty, every item is kAsIs.
  const CodeForm form = forms_.empty() ? CodeForm::kAsIs : forms_[i];
  return CodeListItem{book_->Character(id), book_->Code(id, form)};
}

GbkText CodeList::Text() const {
  GbkText text;
  text.reserve(TextSize());
  ForEachTextPiece([&](std::string_view piece) { text.append(piece); });
  return text;
}

std::size_t CodeList::TextSize() const {
  // A list holding raw text has its size in that text; otherwise it is summed from the items'
  // lengths, each plus one space and the bar.
  if (!text_.empty()) return text_.size();
  std::size_t size = 0;
  ForEachItem([&](const CodeListItem& item) {
    size += item.ch.size() + 1 + item.code.size() + kBar.size();
  });
  return size;
}

}  // namespace xuanshu
