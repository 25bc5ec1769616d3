// Conversion of a pasted code table into an entry table: one code per character, with candidate
// selection written into the code, followed by the punctuation, full-width and symbol tokens.
#pragma once

#include <array>
#include <string_view>

#include "registration/punctuation_table.h"
#include "text/gbk.h"

namespace xuanshu {

inline constexpr std::size_t kCandidatesPerPage = 7;

// The values typed into the punctuation boxes, one per row of PunctuationRows(), each possibly
// empty, taken exactly as typed (GBK).
using PunctuationCodes = std::array<GbkText, kPunctuationRowCount>;

// What the conversion reports while it runs. The defaults do nothing.
class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  // Once before the text is split into lines and once before each line.
  virtual void OnLine() {}
  // After each character newly added to the table, with its final code (both GBK).
  virtual void OnCharacterAdded(std::string_view character, std::string_view code) {
    (void)character;
    (void)code;
  }
};

// How the conversion cuts a pasted code table into lines: a UTF-8 byte-order mark at the very
// start is dropped; every space, CR LF, lone LF and lone CR ends a line. Calls f(line) for every
// line, the empty ones included.
template <typename F>
void ForEachCodeTableLine(std::string_view codeTableText, F&& f) {
  if (codeTableText.starts_with("\xEF\xBB\xBF")) codeTableText.remove_prefix(3);
  std::size_t lineStart = 0;
  for (std::size_t pos = 0;; ++pos) {
    const char c = pos < codeTableText.size() ? codeTableText[pos] : '\n';
    if (c != ' ' && c != kCr && c != kLf) continue;
    f(codeTableText.substr(lineStart, pos - lineStart));
    if (pos >= codeTableText.size()) break;
    if (c == kCr && pos + 1 < codeTableText.size() && codeTableText[pos + 1] == kLf) ++pos;
    lineStart = pos + 1;
  }
}

// How the conversion reads one line: after any leading blanks, the line is walked character by
// character (CharWidthAt) and the text part ends at the first byte below 0x80 that begins a
// character, so a GBK character whose second byte is below 0x80 (風 EF 4C, 丂 81 40) and a
// four-byte character stay whole; TAB and the full-width space are trimmed from both ends of the
// text and of the code. The line gives an entry when its text is one or more whole characters
// (two-byte GBK or four-byte) and its code is not empty; a one-byte character (€, 80) or a high
// byte with a byte that no GBK character ends in is none, and such a line gives no entry.
// A character of a line's text part, as CharWidthAt cuts it, that the conversion takes: a
// four-byte sequence, two high bytes, or a GBK lead byte 0x81-0xFE with a second byte 0x40-0x7E.
// A one-byte character (€, 80) or a high byte with another byte below 0x80 is none.
bool IsWholeCharacter(std::string_view ch);

struct CodeTableLine {
  std::string_view text;  // whole characters of two or four bytes
  std::string_view code;
};
enum class CodeTableLineKind {
  kEntry,
  kBlank,          // nothing but blanks
  kNoText,         // no character before the code
  kNoCode,         // characters without a code
  kTornCharacter,  // the text holds a byte that begins no whole character (€ 80, a lead byte
                   // with a second byte no GBK character has)
};
CodeTableLineKind ReadCodeTableLine(std::string_view line, CodeTableLine& read);

// Which texts of the pasted table the conversion keeps.
enum class ConvertedTexts {
  kCharacters,  // one character (two or four bytes) per text: the entry table's first section
  kWords,       // one or more characters per text, rendered: only the words (two or more)
};

// The conversion's line steps over the pasted code table, rendered as tokens (text, code, one
// space). With kWords a line's text part may be any number of whole characters (a part
// that is not is skipped); characters and words take their codes together, in the order of the
// lines, with one set of code holders, so a word that shares a code with earlier characters or
// words gets its selection digit and page-down keys exactly as a character would. Progress gets
// OnLine calls; OnCharacterAdded only with kCharacters.
GbkText ConvertCodeTableLines(std::string_view codeTableText, ConvertedTexts kept,
                              ConversionProgress& progress);

// The code the conversion writes for the candidate at `position` (1 = the first) of `code`, a code
// as the table gives it: for the first, the code itself, with "_" appended when it is shorter than
// four bytes; for a later one, the code without its "_" marks, one "=" for every full page of
// kCandidatesPerPage candidates before it, and the selection digit. Appended to `out`.
void AppendCandidateForm(GbkText& out, std::string_view code, std::size_t position);

// The sections that follow the characters of an entry table: the punctuation tokens for
// `punctuationCodes`, the full-width tokens and the special symbols. Appended to `out`.
void AppendEntryTableTail(GbkText& out, const PunctuationCodes& punctuationCodes);

// Builds the entry table text from the pasted code table (GBK; lines end with CR LF, LF or CR).
//
// Every space, CR LF, lone LF and lone CR ends a line; a UTF-8 byte-order mark at the very start
// is dropped. A line gives a character when, after TAB and the full-width space are trimmed from
// the ends of its character part and of its code, the character part is one character (two
// bytes, or four) and the code is not empty. Runs in time linear in the text and the result.
GbkText BuildEntryTable(std::string_view codeTableText, const PunctuationCodes& punctuationCodes,
                        ConversionProgress& progress);

// The same without progress reports.
GbkText BuildEntryTable(std::string_view codeTableText, const PunctuationCodes& punctuationCodes);

}  // namespace xuanshu
