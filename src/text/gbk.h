// GBK byte text: character width, iteration and conversion to and from UTF-8.
//
// Core text is GBK bytes held in std::string. A byte of 0x80 or above opens a two-byte character,
// or a four-byte one when the four bytes form a GB18030 four-byte sequence (a character GBK cannot
// hold: lead 0x81-0xFE, 0x30-0x39, 0x81-0xFE, 0x30-0x39); lengths and positions are byte counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xuanshu {

using GbkText = std::string;

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr std::string_view kCrLf = "\r\n";
// "│" (box-drawing light vertical), the terminator of entry lists.
inline constexpr std::string_view kBar = "\xA9\xA6";
// The full-width space "　".
inline constexpr std::string_view kFullWidthSpace = "\xA1\xA1";
// The no-break space U+00A0 as its GB18030 four-byte sequence (GBK has no such character).
inline constexpr std::string_view kNoBreakSpace = "\x81\x30\x84\x32";

inline bool IsHighByte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// True when the four bytes from `pos` form a GB18030 four-byte sequence.
inline bool IsFourByteCharAt(std::string_view text, std::size_t pos) {
  const auto lead = [](char c) { return static_cast<unsigned char>(c) - 0x81u < 0x7Eu; };
  const auto digit = [](char c) { return static_cast<unsigned char>(c) - 0x30u < 10u; };
  return pos + 3 < text.size() && lead(text[pos]) && digit(text[pos + 1]) && lead(text[pos + 2]) &&
         digit(text[pos + 3]);
}

// Width of the character that starts at `pos`: 1 for a byte below 0x80; for a high byte 4 when
// the next byte is 0x30-0x39 and the four bytes form a four-byte sequence, else 2 when a second
// byte exists, else 1 (a lead byte at the very end is a one-byte character).
inline std::size_t CharWidthAt(std::string_view text, std::size_t pos) {
  if (!IsHighByte(text[pos])) return 1;
  if (pos + 1 >= text.size()) return 1;
  if (static_cast<unsigned char>(text[pos + 1]) - 0x30u < 10u && IsFourByteCharAt(text, pos))
    return 4;
  return 2;
}

// The four bytes of a four-byte character as one number (first byte highest), for the side maps
// that stand beside the flat tables indexed by a two-byte character's 16-bit value.
inline std::uint32_t FourByteKey(std::string_view ch) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(ch[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(ch[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(ch[2])) << 8 |
         static_cast<unsigned char>(ch[3]);
}

// The four-byte character of a FourByteKey.
inline std::string FourByteText(std::uint32_t key) {
  return {static_cast<char>(key >> 24), static_cast<char>(key >> 16 & 0xFF),
          static_cast<char>(key >> 8 & 0xFF), static_cast<char>(key & 0xFF)};
}

// True when `text` is exactly one character of two or more bytes (two, or four).
inline bool IsOneWideChar(std::string_view text) {
  return text.size() >= 2 && CharWidthAt(text, 0) == text.size();
}

// Calls f(std::string_view ch) for every character of `text`, in order.
template <typename F>
void ForEachGbkChar(std::string_view text, F&& f) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t width = CharWidthAt(text, pos);
    f(text.substr(pos, width));
    pos += width;
  }
}

enum class SourceEncoding { kAuto, kUtf8, kGbk };

// Result of a conversion into GBK: the text and how many characters were dropped. A character GBK
// cannot hold is kept as its GB18030 four-byte sequence, so only a malformed sequence is dropped.
// `droppedBytes` counts the bytes that DecodeToGbk dropped from a text that is valid in neither
// encoding; `readAs` then says which encoding it chose.
struct GbkConversion {
  GbkText text;
  std::size_t unconvertible = 0;
  std::size_t droppedBytes = 0;
  SourceEncoding readAs = SourceEncoding::kAuto;
};

// True when `bytes` is well-formed UTF-8 (a leading byte-order mark is allowed).
bool IsValidUtf8(std::string_view bytes);

// Drops a UTF-8 byte-order mark at the start.
std::string_view StripUtf8Bom(std::string_view bytes);

// UTF-8 → GBK. A character GBK holds becomes its GBK bytes, any other its GB18030 four-byte
// sequence (or, for the few characters GB18030 codes in two bytes that GBK leaves empty, such as
// the radicals of FE50-FEA0, those two bytes); malformed UTF-8 sequences and the few private-use
// characters GB18030 no longer codes are dropped and counted; a byte-order mark at the start is
// dropped.
GbkConversion Utf8ToGbk(std::string_view utf8);

// Like Utf8ToGbk, but a line (ended by LF, CR LF or CR) that holds a malformed sequence is
// skipped whole, line end included; `unconvertible` then counts skipped lines.
GbkConversion Utf8ToGbkSkippingLines(std::string_view utf8);

// GBK → UTF-8, four-byte sequences included. A byte sequence that is no character becomes
// U+FFFD, one per byte; nothing is lost silently and the result is always valid UTF-8.
std::string GbkToUtf8(std::string_view gbk);

// True when GbkToUtf8 followed by Utf8ToGbk gives back exactly `gbk`.
bool RoundTripsThroughUtf8(std::string_view gbk);

// The number of bytes of `bytes` that are not part of a well-formed UTF-8 sequence, or of a GBK
// character (a two-byte character the converter knows, a four-byte sequence it knows, or a
// one-byte one). When `valid` is given,
// every other byte is appended to it, in order.
std::size_t InvalidUtf8Bytes(std::string_view bytes, std::string* valid);
std::size_t InvalidGbkBytes(std::string_view bytes, std::string* valid);

// Reads text in the given encoding; a UTF-8 byte-order mark at the start is dropped in every
// encoding. kAuto: valid UTF-8 is converted from UTF-8, else valid GBK is taken as it is, else
// the text is read as the encoding under which fewer of its bytes are invalid (UTF-8 on a tie)
// and those bytes are dropped and counted in `droppedBytes`.
GbkConversion DecodeToGbk(std::string_view bytes, SourceEncoding encoding, bool skipLines);

// Every LF that does not follow a CR becomes CR LF; CR LF and a lone CR stay as they are. This is
// how a text box's line breaks reach the core.
GbkText LfToCrLf(std::string_view text);

}  // namespace xuanshu
