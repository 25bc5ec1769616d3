// Turning the bytes of a text table into UTF-8: a byte-order mark decides (UTF-8, UTF-16LE,
// UTF-16BE); otherwise strict UTF-8; otherwise GB18030. Lines, fields and blanks of the result.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace xuanshu::formats {

struct DecodedText {
  // The text when it had to be converted; otherwise `input` views the UTF-8 input (its BOM left
  // out), so a large UTF-8 table is not copied.
  std::string converted;
  std::string_view input;
  bool isConverted = false;
  // "UTF-8", "UTF-16LE", "UTF-16BE" or "GB18030".
  std::string_view encoding;
  // Bytes left out of a text that is valid in neither UTF-8 nor GB18030: it is read as the one
  // of UTF-8 and GBK under which fewer bytes are invalid, and those bytes are dropped.
  std::size_t droppedBytes = 0;
};

// Decodes `bytes`; the result may view them. `forced` kUtf8 or kGbk (read as GB18030) skips the
// guess but not the BOM. Nothing when the bytes are no text in the chosen or any guessed encoding
// (a NUL byte outside UTF-16 counts as not text). Without a BOM or a forced encoding, a text
// valid in neither UTF-8 nor GB18030 is read as the closer of UTF-8 and GBK, its invalid bytes
// dropped and counted. Memory stays within a small multiple of the
// input.
std::optional<DecodedText> DecodeTableText(std::string_view bytes, SourceEncoding forced);

// Converts with iconv in pieces; nothing when any byte sequence is invalid in `from`.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* from);

// Calls f(std::string_view line) for each line; LF, CR LF and a lone CR end a line, and the line
// end is not part of the line. Nothing follows a final line end.
// Like ForEachLine, but stops after the first line for which f returns false.
template <typename F>
void ForEachLineWhile(std::string_view text, F&& f) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* pos = begin;
  // Most texts hold no CR at all: then only LF needs looking for.
  const bool anyCr = std::memchr(begin, '\r', text.size()) != nullptr;
  while (pos < end) {
    const auto* lf = static_cast<const char*>(std::memchr(pos, '\n', end - pos));
    const char* lineEnd = lf != nullptr ? lf : end;
    const auto* cr =
        anyCr ? static_cast<const char*>(std::memchr(pos, '\r', lineEnd - pos)) : nullptr;
    if (cr != nullptr) lineEnd = cr;
    if (!f(std::string_view(pos, static_cast<std::size_t>(lineEnd - pos)))) return;
    pos = lineEnd + 1;
    if (cr != nullptr && pos < end && *pos == '\n') ++pos;  // CR LF
  }
}

template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  ForEachLineWhile(text, [&](std::string_view line) {
    f(line);
    return true;
  });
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
