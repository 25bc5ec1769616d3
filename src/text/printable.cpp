/*
 * Text is escaped for a terminal one position at a time: either a well-formed, non-control UTF-8
 * character is copied, or a single byte is written as \xNN, and the scan moves past what was
 * taken. PrintableLines, QuotedText and PrintableName all use that step. PrintableName goes
 * through UTF-8 and back so the same rules apply to GBK names.
 */
#include "text/printable.h"

namespace xuanshu {
namespace {

// Length of the well-formed UTF-8 character at `pos` that is not a control character, else 0.
std::size_t PrintableCharAt(std::string_view text, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return (b0 < 0x20 || b0 == 0x7F) ? 0 : 1;
  // The shortest valid length is tried first. Near the end the substr calls clip, so a truncated
  // sequence fails every check and gives 0.
  const std::size_t len = IsValidUtf8(text.substr(pos, 2))   ? 2
                          : IsValidUtf8(text.substr(pos, 3)) ? 3
                          : IsValidUtf8(text.substr(pos, 4)) ? 4
                                                             : 0;
  // U+0080 to U+009F, coded C2 80 to C2 9F, are C1 controls and are escaped byte by byte.
  if (len == 2 && b0 == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0) return 0;  // C1
  return len;
}

// Appends the character at `pos` as PrintableText writes it; returns the bytes it takes.
std::size_t AppendPrintable(std::string_view text, std::size_t pos, std::string& out) {
  const std::size_t len = PrintableCharAt(text, pos);
  if (len > 0) {
    out.append(text.substr(pos, len));
    return len;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(text[pos]);
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
  return 1;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();)
    pos += AppendPrintable(text, pos, out);
  return out;
}

std::string PrintableLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // Only a CR directly before the LF counts as part of the line end; any other CR is escaped as
    // \x0D by PrintableText.
    const bool crlf = newline != std::string_view::npos && !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    out += PrintableText(line);
    if (newline == std::string_view::npos) break;
    out += crlf ? "\r\n" : "\n";
    text.remove_prefix(newline + 1);
  }
  return out;
}

GbkText PrintableName(std::string_view gbkName) {
  return Utf8ToGbk(PrintableText(GbkToUtf8(gbkName))).text;
}

std::string QuotedText(std::string_view text, std::size_t maxChars) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t chars = 0; pos < text.size() && chars < maxChars; ++chars)
    pos += AppendPrintable(text, pos, out);
  if (pos < text.size()) out += "…";
  return out;
}

}  // namespace xuanshu
