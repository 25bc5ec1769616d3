// A table of values by a small key (a character's one or two bytes, a pair of keys), kept in
// pages of 256 that are made on first write.
//
// Tables by character span 65,536 keys or more but a text meets a few thousand of them: a flat
// table is cleared in full for every table or article it is built for, a paged one only where
// it is written. A read of a key never written gives the table's `absent` value; every read is
// two loads (the page's number, then the slot), with no branch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xuanshu {

template <typename T, std::size_t kKeyCount>
class PagedSlots {
 public:
  static constexpr std::size_t kPageSize = 256;
  static constexpr std::size_t kPageCount = (kKeyCount + kPageSize - 1) / kPageSize;
  static_assert(kPageCount < 0x10000);

  explicit PagedSlots(const T& absent = T{}) : pages_(1, MakePage(absent)) { pageOf_.fill(0); }

  // The value at `key` (below kKeyCount); `absent` when it was never written.
  const T& operator[](std::size_t key) const {
    return pages_[pageOf_[key / kPageSize]][key % kPageSize];
  }

  // The value at `key`, to write: its page is made (every slot `absent`) on first use.
  T& At(std::size_t key) {
    const std::uint16_t page = pageOf_[key / kPageSize];
    if (page == 0) [[unlikely]]
      return AtNewPage(key);
    return pages_[page][key % kPageSize];
  }

  // Calls f(key, value) for every slot of the pages made, in order of key.
  template <typename F>
  void ForEachWritten(F&& f) const {
    for (std::size_t p = 0; p < kPageCount; ++p) {
      if (pageOf_[p] == 0) continue;
      for (std::size_t i = 0; i < kPageSize; ++i)
        f(p * kPageSize + i, pages_[pageOf_[p]][i]);
    }
  }

 private:
  using Page = std::array<T, kPageSize>;
  // The first write into a page: kept out of line, so that At stays a few instructions.
  [[gnu::noinline]] T& AtNewPage(std::size_t key) {
    std::uint16_t& page = pageOf_[key / kPageSize];
    page = static_cast<std::uint16_t>(pages_.size());
    pages_.push_back(pages_.front());
    return pages_[page][key % kPageSize];
  }
  static Page MakePage(const T& absent) {
    Page page;
    page.fill(absent);
    return page;
  }

  // pages_[0] is never written: every page not made yet reads it.
  std::vector<Page> pages_;
  std::array<std::uint16_t, kPageCount> pageOf_;
};

}  // namespace xuanshu
