// A compact list of short texts: every item's bytes in one buffer, and where each item ends.
//
// The race keeps one item per article character; a heap string per item would cost some forty
// bytes for a character of two. TextList keeps the bytes once plus four bytes per item and reads
// like a vector of strings: items are views into the buffer that also convert to std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace xuanshu {

// One item of a TextList: a view of its bytes, valid until the list changes.
struct TextListItem : std::string_view {
  using std::string_view::string_view;
  constexpr TextListItem(std::string_view view) : std::string_view(view) {}  // NOLINT
  operator std::string() const { return std::string(data(), size()); }       // NOLINT
};

class TextList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TextListItem;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TextListItem;

    const_iterator() = default;
    const_iterator(const TextList* list, std::size_t i) : list_(list), i_(i) {}
    TextListItem operator*() const { return (*list_)[i_]; }
    TextListItem operator[](difference_type n) const {
      return (*list_)[i_ + static_cast<std::size_t>(n)];
    }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --i_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      i_ += static_cast<std::size_t>(n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      i_ -= static_cast<std::size_t>(n);
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.i_ == b.i_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.i_ <=> b.i_;
    }

   private:
    const TextList* list_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = TextListItem;
  using size_type = std::size_t;

  TextList() = default;
  TextList(std::initializer_list<std::string_view> items) { assign(items); }
  TextList& operator=(std::initializer_list<std::string_view> items) {
    assign(items);
    return *this;
  }

  // Appends one item. Throws std::length_error past 4 GiB of bytes in all.
  void push_back(std::string_view item);
  void assign(std::initializer_list<std::string_view> items);
  void assign(std::size_t count, std::string_view item);
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Frees the buffers too.
  void release();
  // Makes room for `items` items of `bytes` bytes in all.
  void reserve(std::size_t items, std::size_t bytes) {
    ends_.reserve(items);
    bytes_.reserve(bytes);
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // The number of items the list holds without growing.
  std::size_t capacity() const { return ends_.capacity(); }
  TextListItem operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_.data() + begin, ends_[i] - begin);
  }
  TextListItem front() const { return (*this)[0]; }
  TextListItem back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  // Every item's bytes, in order, with nothing between them.
  std::string_view joined() const { return bytes_; }

  friend bool operator==(const TextList& a, const TextList& b) {
    return a.ends_ == b.ends_ && a.bytes_ == b.bytes_;
  }
  friend std::ostream& operator<<(std::ostream& out, const TextList& list);

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace xuanshu
