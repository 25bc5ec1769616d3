// 搜狗 custom phrases (PhraseEdit.txt): "code,pos=phrase" lines, ";" lines are comments; the
// position ranks a code's candidates (1 first).
#include <charconv>

#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {
namespace {

// Code and phrase are views into the line, so they are valid only while the text lives.
struct SogouLine {
  std::string_view code;
  std::string_view phrase;
  long position = 0;
};

// Accepts "code,pos=phrase": a nonempty ASCII code with no blank before the first comma, then a
// whole number up to the first '=' after it, with blanks around it allowed. For "abc, 2 =词" this
// gives code "abc", position 2 and phrase "词"; the phrase is taken as it stands.
bool ParseSogouLine(std::string_view line, SogouLine& out) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos || comma == 0) return false;
  const std::size_t eq = line.find('=', comma);
  if (eq == std::string_view::npos) return false;
  const std::string_view code = line.substr(0, comma);
  if (!IsAllAscii(code) || code.find_first_of(" \t") != std::string_view::npos) return false;
  const std::string_view pos = TrimBlanks(line.substr(comma + 1, eq - comma - 1));
  if (pos.empty()) return false;
  const auto [end, ec] = std::from_chars(pos.data(), pos.data() + pos.size(), out.position);
  if (ec != std::errc() || end != pos.data() + pos.size()) return false;
  out.code = code;
  out.phrase = line.substr(eq + 1);
  return true;
}

}  // namespace

bool LooksLikeSogouLine(std::string_view line) {
  SogouLine parsed;
  return ParseSogouLine(line, parsed);
}

// Sogou positions rank candidates, so rank is set even for a text with no valid lines.
void ReadSogou(std::string_view text, ReadContext& ctx) {
  ctx.rank = true;
  ForEachLine(text, [&](std::string_view line) {
    // Blank and ';' lines are dropped without being counted as skipped.
    if (TrimBlanks(line).empty() || line.front() == ';') return;
    SogouLine parsed;
    if (!ParseSogouLine(line, parsed)) {
      ctx.skipped.Add(SkipReason::kMalformed);
      return;
    }
    // The position is negated because candidates sort by descending rank: position 1 becomes -1
    // and so stands before position 3, which becomes -3.
    ctx.list.Add(parsed.phrase, parsed.code, -static_cast<double>(parsed.position));
  });
}

}  // namespace xuanshu::formats
