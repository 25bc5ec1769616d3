// Text from outside (file names, entry names, fields of a file) as a message may show it: safe
// for a terminal, and short where it quotes input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace xuanshu {

// `text` (UTF-8) made safe for a terminal: well-formed UTF-8 stays, every control character (C0,
// DEL, C1) and every byte that is not UTF-8 is shown as \xNN. Every message that names or quotes
// something from outside goes through here (or through QuotedText).
std::string PrintableText(std::string_view text);

// Text of several lines made safe for a terminal: each line as PrintableText gives it, the line
// ends ("\n", "\r\n") kept.
std::string PrintableLines(std::string_view text);

// A GBK name (of an entry, from a file name) as a terminal may show it: its control characters
// written as \xNN, as PrintableText writes them; still GBK.
GbkText PrintableName(std::string_view gbkName);

// The most characters a message quotes of an input (a field of a file, a line of a table).
inline constexpr std::size_t kQuotedChars = 40;

// `text` (UTF-8) as a message quotes it: printable as PrintableText makes it, cut after
// `maxChars` characters (a byte that is no UTF-8 counting as one) with "…" appended when cut.
std::string QuotedText(std::string_view text, std::size_t maxChars = kQuotedChars);

}  // namespace xuanshu
