// 小小 (yong): header lines up to "[DATA]" (any case), then "code w1 w2 …" separated by spaces,
// candidates in line order. Codes beginning with "^" are construct-only; lines that begin with a
// non-ASCII character are phrases coded by rules; a leading "~" on a candidate is a flag.
#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {
namespace {

bool IsDataLine(std::string_view trimmed) {
  if (trimmed.size() != 6 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  std::string word(trimmed.substr(1, 4));
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return word == "DATA";
}

}  // namespace

void ReadYong(std::string_view text, ReadContext& ctx) {
  bool data = false;
  ForEachLine(text, [&](std::string_view line) {
    if (!data) {
      data = IsDataLine(TrimBlanks(line));
      return;
    }
    if (line.empty() || TrimBlanks(line).empty()) return;
    if (static_cast<unsigned char>(line.front()) >= 0x80) {
      ctx.skipped.Add(SkipReason::kRuleCoded);
      return;
    }
    std::size_t end = line.find(' ');
    const std::string_view code = line.substr(0, end);
    if (code.starts_with('^')) {
      ctx.skipped.Add(SkipReason::kPrefixedCode);
      return;
    }
    bool any = false;
    while (end != std::string_view::npos) {
      const std::size_t start = end + 1;
      end = line.find(' ', start);
      std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
      if (word.starts_with('~')) word.remove_prefix(1);
      if (word.empty()) continue;
      ctx.list.Add(word, code);
      any = true;
    }
    if (!any) ctx.skipped.Add(SkipReason::kMalformed);
  });
}

}  // namespace xuanshu::formats
