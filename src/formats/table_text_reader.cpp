// The generic table text of ibus-table and SCIM (and scim-make-table's output): data only inside
// BEGIN_TABLE…END_TABLE and BEGIN_TABLE_EXTRA…END_TABLE_EXTRA; the char-prompts block is skipped;
// "###" starts a comment. Entries: code, phrase, optional frequency (the rank).
#include <cstdlib>

#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {

void ReadTableText(std::string_view text, ReadContext& ctx) {
  bool inTable = false;
  bool inPrompts = false;
  ctx.rank = true;
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.starts_with("###")) return;
    if (trimmed == "BEGIN_CHAR_PROMPTS_DEFINITION") inPrompts = true;
    if (trimmed == "END_CHAR_PROMPTS_DEFINITION") inPrompts = false;
    if (trimmed == "BEGIN_TABLE" || trimmed == "BEGIN_TABLE_EXTRA") {
      inTable = true;
      return;
    }
    if (trimmed == "END_TABLE" || trimmed == "END_TABLE_EXTRA") {
      inTable = false;
      return;
    }
    if (!inTable || inPrompts || trimmed.empty()) return;
    const SplitField code = SplitAtBlank(trimmed);
    const SplitField phrase = SplitAtBlank(code.rest);
    if (phrase.first.empty()) {
      ctx.skipped.Add(SkipReason::kMalformed);
      return;
    }
    double freq = 0;
    const std::string_view freqField = SplitAtBlank(phrase.rest).first;
    if (!freqField.empty()) {
      const std::string number(freqField);
      char* end = nullptr;
      const double value = std::strtod(number.c_str(), &end);
      if (end == number.c_str() + number.size()) freq = value;
    }
    ctx.list.Add(phrase.first, code.first, freq);
  });
}

}  // namespace xuanshu::formats
