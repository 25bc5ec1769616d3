// Bounds-checked little-endian reading of a binary table. Every read past the end fails and
// leaves the cursor failed; nothing is read outside the bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace xuanshu::formats {

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

  bool ok() const { return ok_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }

  // The next `n` bytes; empty and failed when fewer remain.
  std::string_view Bytes(std::size_t n) {
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return {};
    }
    const std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  std::uint64_t Le(std::size_t n) {
    const std::string_view b = Bytes(n);
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i > 0; --i)
      v = (v << 8) | static_cast<unsigned char>(b[i - 1]);
    return v;
  }

  std::string_view bytes_;
  std::size_t pos_;
  bool ok_ = true;
};

}  // namespace xuanshu::formats
