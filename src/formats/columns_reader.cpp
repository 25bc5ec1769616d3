// Two columns: a code (all ASCII) and a text (starting with a non-ASCII character), in either
// order, separated by TABs or spaces (多多 "字<TAB>code", 极点-style "code 字"). In 多多 a "#"
// inside the code starts a marker that is not typed.
#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {

namespace {

// The typed part of a code field: everything before a "#" marker, all ASCII and not empty.
bool TypedCode(std::string_view field, std::string_view& code) {
  const std::size_t marker = field.find('#');
  code = marker == 0 || marker == std::string_view::npos ? field : field.substr(0, marker);
  return !code.empty() && IsAllAscii(code);
}

}  // namespace

bool SplitColumnsLine(std::string_view line, std::string_view& text, std::string_view& code) {
  const SplitField first = SplitAtBlank(TrimBlanks(line));
  const SplitField second = SplitAtBlank(first.rest);
  if (first.first.empty() || second.first.empty() || !second.rest.empty()) return false;
  const auto isText = [](std::string_view s) { return static_cast<unsigned char>(s[0]) >= 0x80; };
  if (isText(second.first) && TypedCode(first.first, code)) {
    text = second.first;
    return true;
  }
  if (isText(first.first) && TypedCode(second.first, code)) {
    text = first.first;
    return true;
  }
  return false;
}

void ReadColumns(std::string_view text, ReadContext& ctx) {
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') return;
    std::string_view entryText, code;
    if (!SplitColumnsLine(trimmed, entryText, code)) {
      ctx.skipped.Add(SkipReason::kMalformed);
      return;
    }
    ctx.list.Add(entryText, code);
  });
}

}  // namespace xuanshu::formats
