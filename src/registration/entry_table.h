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

// Which texts of the pasted table the conversion keeps.
enum class ConvertedTexts {
  kCharacters,  // one two-byte character per text: the entry table's first section
  kWords,       // one or more characters per text, rendered: only the words (two or more)
};

// The conversion's line steps over the pasted code table, rendered as tokens (text, code, one
// space). With kWords a line's text part may be any number of whole two-byte characters (a part
// that is not is skipped); characters and words take their codes together, in the order of the
// lines, with one set of code holders, so a word that shares a code with earlier characters or
// words gets its selection digit and page-down keys exactly as a character would. Progress gets
// OnLine calls; OnCharacterAdded only with kCharacters.
GbkText ConvertCodeTableLines(std::string_view codeTableText, ConvertedTexts kept,
                              ConversionProgress& progress);

// Builds the entry table text from the pasted code table (GBK; lines end with CR LF, LF or CR).
//
// Every space, CR LF, lone LF and lone CR ends a line; a UTF-8 byte-order mark at the very start
// is dropped. A line gives a character when, after TAB and the full-width space are trimmed from
// the ends of its character part and of its code, the character part is one two-byte character
// and the code is not empty. Runs in time linear in the text and the result.
GbkText BuildEntryTable(std::string_view codeTableText, const PunctuationCodes& punctuationCodes,
                        ConversionProgress& progress);

// The same without progress reports.
GbkText BuildEntryTable(std::string_view codeTableText, const PunctuationCodes& punctuationCodes);

}  // namespace xuanshu
