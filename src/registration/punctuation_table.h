// The fixed parts of an entry table: the rows of the punctuation table (one per box of the
// registration window), the nine full-width tokens and the list of special symbols.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

inline constexpr std::size_t kPunctuationRowCount = 27;

// One row of the punctuation table.
struct PunctuationRow {
  // The Qt object name of the row's box in the registration window (UTF-8, e.g. "逗号框").
  std::string_view boxName;
  // The text shown beside the box (GBK).
  GbkText label;
  // The marks that a typed value codes, in order (GBK).
  std::vector<GbkText> marks;
  // The tokens written when the box is empty, each a mark followed by its code (GBK).
  std::vector<GbkText> defaultTokens;
};

// The 27 rows, in processing order.
const std::array<PunctuationRow, kPunctuationRowCount>& PunctuationRows();

// The nine full-width-symbol tokens ("＝=_" ...), GBK, without their spaces.
const std::vector<GbkText>& FullWidthTokens();

// The special symbols, in order (GBK). Each becomes a token with the code "====_".
const std::vector<GbkText>& SpecialSymbols();

inline constexpr std::string_view kSpecialSymbolCode = "====_";

// Whether `text` (GBK) is one of the marks that a row of the punctuation table codes.
bool IsPunctuationMark(std::string_view text);

// Code tables often give punctuation marks codes of a symbol-input mode ("，" as "zzbd3") that
// nobody types in running text. Returns the code table text (lines as the conversion reads them)
// without the lines whose entry is a mark of the punctuation table, so that the punctuation
// section types those marks; `marksSetAside` receives how many different marks were set aside.
// Every other line but the empty ones is kept as it stands, each followed by LF.
GbkText SetAsideTablePunctuation(std::string_view codeTableText, std::size_t& marksSetAside);

}  // namespace xuanshu
