// Turning the bytes of a text table into UTF-8: a byte-order mark decides (UTF-8, UTF-16LE,
// UTF-16BE); otherwise strict UTF-8; otherwise GB18030. Lines, fields and blanks of the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace xuanshu::formats {

struct DecodedText {
  std::string utf8;
  // "UTF-8", "UTF-16LE", "UTF-16BE" or "GB18030".
  std::string_view encoding;
};

// Decodes `bytes`. `forced` kUtf8 or kGbk (read as GB18030) skips the guess but not the BOM.
// Nothing when the bytes are no text in the chosen or any guessed encoding (a NUL byte outside
// UTF-16 counts as not text). Memory stays within a small multiple of the input.
std::optional<DecodedText> DecodeTableText(std::string_view bytes, SourceEncoding forced);

// Converts with iconv in pieces; nothing when any byte sequence is invalid in `from`.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* from);

// Calls f(std::string_view line) for each line; LF, CR LF and a lone CR end a line, and the line
// end is not part of the line. Nothing follows a final line end.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    f(text.substr(pos, end - pos));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    pos = end + 1;
  }
}

// Like ForEachLine, but stops after the first line for which f returns false.
template <typename F>
void ForEachLineWhile(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    if (!f(text.substr(pos, end - pos))) return;
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    pos = end + 1;
  }
}

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// `s` without ASCII spaces and TABs at either end.
std::string_view TrimBlanks(std::string_view s);

// The first field of `s` up to a run of spaces/TABs, and the rest after that run (rest is empty
// when there is no blank).
struct SplitField {
  std::string_view first;
  std::string_view rest;
};
SplitField SplitAtBlank(std::string_view s);

// True when `line` is exactly `word` once blanks at its ends are trimmed.
inline bool LineIs(std::string_view line, std::string_view word) {
  return TrimBlanks(line) == word;
}

// True when every byte is ASCII.
bool IsAllAscii(std::string_view s);

}  // namespace xuanshu::formats
