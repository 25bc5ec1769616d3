/*
 * Holds every item in one byte string plus end offsets: item i spans from ends_[i-1], or 0 for the
 * first, up to ends_[i].
 */
#include "session/text_list.h"

#include <limits>
#include <stdexcept>

namespace xuanshu {

void TextList::push_back(std::string_view item) {
  // Checked as a subtraction so the test itself cannot overflow; on a throw the list stays
  // unchanged.
  if (item.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size()) {
    throw std::length_error("TextList: more than 4 GiB of text");
  }
  bytes_.append(item);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void TextList::assign(std::initializer_list<std::string_view> items) {
  clear();
  for (std::string_view item : items)
    push_back(item);
}

void TextList::assign(std::size_t count, std::string_view item) {
  clear();
  // Only the offsets are reserved; the bytes grow as each item is appended.
  ends_.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    push_back(item);
}

void TextList::release() {
  // Swapping with empty buffers frees their capacity, which clear() keeps.
  std::string().swap(bytes_);
  std::vector<std::uint32_t>().swap(ends_);
}

std::ostream& operator<<(std::ostream& out, const TextList& list) {
  out << '{';
  for (std::size_t i = 0; i < list.size(); ++i)
    out << (i == 0 ? "\"" : ", \"") << std::string_view(list[i]) << '"';
  return out << '}';
}

}  // namespace xuanshu
