#include "text/hanzi.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace xuanshu {
namespace {

// One character's bytes to its code point through glibc's converter from `from`.
std::optional<char32_t> Convert(std::string_view ch, const char* from) {
  const iconv_t cd = iconv_open("UTF-32LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[4] = {};
  for (std::size_t i = 0; i < ch.size(); ++i)
    in[i] = ch[i];
  unsigned char out[8] = {};
  char* inPtr = in;
  std::size_t inLeft = ch.size();
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                  inLeft == 0 && sizeof out - outLeft == 4;
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                               static_cast<std::uint32_t>(out[3]) << 24);
}

// By a two-byte character's value: 0 not looked up yet, 1 no hanzi, 2 a hanzi. Two threads that
// look the same character up at once store the same answer.
std::array<std::atomic<std::uint8_t>, 1 << 16>& TwoByteAnswers() {
  static std::array<std::atomic<std::uint8_t>, 1 << 16> answers{};
  return answers;
}

}  // namespace

bool IsHanziCodePoint(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0x20000 && c <= 0x323AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x2F800 && c <= 0x2FA1F) || c == 0x3007;
}

std::optional<char32_t> CodePointOf(std::string_view ch) {
  if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80)
    return static_cast<char32_t>(ch[0]);
  if (ch.size() != 1 && ch.size() != 2 && ch.size() != 4) return std::nullopt;
  if (ch.size() == 4) return Convert(ch, "GB18030");
  // The few two-byte characters GBK leaves empty are held in their GB18030 form (FE59 龴).
  if (const std::optional<char32_t> c = Convert(ch, "GBK")) return c;
  return ch.size() == 2 ? Convert(ch, "GB18030") : std::nullopt;
}

bool IsHanzi(std::string_view ch) {
  if (ch.size() != 2) {
    if (ch.size() != 4) return false;
    const std::optional<char32_t> c = CodePointOf(ch);
    return c && IsHanziCodePoint(*c);
  }
  std::atomic<std::uint8_t>& answer =
      TwoByteAnswers()[static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1])];
  std::uint8_t known = answer.load(std::memory_order_relaxed);
  if (known == 0) {
    const std::optional<char32_t> c = CodePointOf(ch);
    known = c && IsHanziCodePoint(*c) ? 2 : 1;
    answer.store(known, std::memory_order_relaxed);
  }
  return known == 2;
}

}  // namespace xuanshu
