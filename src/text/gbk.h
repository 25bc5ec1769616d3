// GBK byte text: character width, iteration and conversion to and from UTF-8.
//
// Core text is GBK bytes held in std::string. A byte of 0x80 or above opens a two-byte character;
// lengths and positions are byte counts.
#pragma once

#include <cstddef>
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

inline bool IsHighByte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// Width of the character that starts at `pos`: 2 when its byte is high and a second byte exists,
// otherwise 1 (a lead byte at the very end is a one-byte character).
inline std::size_t CharWidthAt(std::string_view text, std::size_t pos) {
  return IsHighByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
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

// Result of a conversion into GBK: the text and how many characters were dropped because GBK
// cannot hold them. `droppedBytes` counts the bytes that DecodeToGbk dropped from a text that is
// valid in neither encoding; `readAs` then says which encoding it chose.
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

// UTF-8 → GBK. Characters GBK cannot hold, and malformed UTF-8 sequences, are dropped and counted.
GbkConversion Utf8ToGbk(std::string_view utf8);

// Like Utf8ToGbk, but a line (ended by LF, CR LF or CR) that holds a character GBK cannot hold is
// skipped whole, line end included; `unconvertible` then counts skipped lines.
GbkConversion Utf8ToGbkSkippingLines(std::string_view utf8);

// GBK → UTF-8. A byte sequence that is not GBK becomes U+FFFD, one per byte; nothing is lost
// silently and the result is always valid UTF-8.
std::string GbkToUtf8(std::string_view gbk);

// True when GbkToUtf8 followed by Utf8ToGbk gives back exactly `gbk`.
bool RoundTripsThroughUtf8(std::string_view gbk);

// The number of bytes of `bytes` that are not part of a well-formed UTF-8 sequence, or of a GBK
// character (a two-byte character the converter knows, or a one-byte one). When `valid` is given,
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
