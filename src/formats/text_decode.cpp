#include "formats/text_decode.h"

#include <iconv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cerrno>
#include <cstring>

namespace xuanshu::formats {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// The length of the run of ASCII bytes at `p` (at least 1 when p[0] is ASCII), sixteen bytes at
// a time where the machine allows.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high));
    i += 16;
  }
#endif
  while (i < n && p[i] < 0x80)
    ++i;
  return i;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsStrictUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b0 = p[i];
    if (b0 < 0x80) {
      i += AsciiRun(p + i, n - i);
      continue;
    }
    if (b0 >= 0xE1 && b0 <= 0xEC && i + 2 < n) {  // the common three-byte case (CJK)
      if ((p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80) return false;
      i += 3;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    std::uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(bytes.size() + bytes.size() / 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t used = 0;
  bool ok = true;
  while (true) {
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t r = inLeft == 0 ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                      : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    used = static_cast<std::size_t>(outPtr - out.data());
    if (r != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() + out.size() / 2 + 64);
      continue;
    }
    ok = false;  // EILSEQ or EINVAL (a sequence cut off at the end)
    break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(used);
  return out;
}

std::optional<DecodedText> DecodeTableText(std::string_view bytes, SourceEncoding forced) {
  if (bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
    auto text = ConvertToUtf8(bytes.substr(2), "UTF-16LE");
    if (!text) return std::nullopt;
    return DecodedText{std::move(*text), {}, true, "UTF-16LE"};
  }
  if (bytes.substr(0, kUtf16BeBom.size()) == kUtf16BeBom) {
    auto text = ConvertToUtf8(bytes.substr(2), "UTF-16BE");
    if (!text) return std::nullopt;
    return DecodedText{std::move(*text), {}, true, "UTF-16BE"};
  }
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  const bool bom = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
  if (bom) bytes.remove_prefix(kUtf8Bom.size());
  if (bom || forced != SourceEncoding::kGbk) {
    if (IsStrictUtf8(bytes)) return DecodedText{{}, bytes, false, "UTF-8"};
    if (bom || forced == SourceEncoding::kUtf8) return std::nullopt;
  }
  if (forced == SourceEncoding::kGbk) {
    auto text = ConvertToUtf8(bytes, "GB18030");
    if (!text) return std::nullopt;
    return DecodedText{std::move(*text), {}, true, "GB18030"};
  }
  // Not UTF-8. GB18030 takes nearly any byte string, a UTF-8 text with one stray or cut byte
  // included, so the choice is made as for any text read in either encoding: the one under which
  // fewer bytes are invalid, with GBK standing for GB18030. A GB18030 text then reads as such; a
  // UTF-8 text with a few bad bytes reads as UTF-8 without them.
  std::string validUtf8;
  const std::size_t utf8Invalid = InvalidUtf8Bytes(bytes, &validUtf8);
  const std::size_t gbkInvalid = InvalidGbkBytes(bytes, nullptr);
  if (utf8Invalid < gbkInvalid) {
    return DecodedText{std::move(validUtf8), {}, true, "UTF-8", utf8Invalid};
  }
  auto text = ConvertToUtf8(bytes, "GB18030");
  if (text) return DecodedText{std::move(*text), {}, true, "GB18030"};
  std::string validGbk;
  InvalidGbkBytes(bytes, &validGbk);
  text = ConvertToUtf8(validGbk, "GBK");
  if (!text) return std::nullopt;
  return DecodedText{std::move(*text), {}, true, "GBK", gbkInvalid};
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

SplitField SplitAtBlank(std::string_view s) {
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end]))
    ++end;
  std::size_t rest = end;
  while (rest < s.size() && IsBlank(s[rest]))
    ++rest;
  return SplitField{s.substr(0, end), s.substr(rest)};
}

bool IsAllAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace xuanshu::formats
