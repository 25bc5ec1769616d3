// .cin (OpenVanilla, xcin, gcin): only the lines between "%chardef begin" and "%chardef end" are
// data, each KEY, a run of blanks, then VALUE. Inside the block "#" is data.
//
// Keys are typed case-insensitively: the letters of a code are the keys %keyname declares, in
// the case it declares them (cj5.cin names a–z and writes its codes "A", "OHQ"). Codes are folded
// to that case: lower case when %keyname declares no letter or there is no %keyname block; as
// written when it declares a letter in both cases, since then the case tells two keys apart.
#include <cstddef>
#include <string>

#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {
namespace {

enum class Block { kNone, kKeyname, kChardef };
enum class Fold { kLower, kUpper, kNone };

bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// The case the keys of %keyname are declared in.
Fold DeclaredCase(bool lower, bool upper) {
  if (lower && upper) return Fold::kNone;
  return upper ? Fold::kUpper : Fold::kLower;
}

}  // namespace

void ReadCin(std::string_view text, ReadContext& ctx) {
  Block block = Block::kNone;
  bool lowerKeys = false;
  bool upperKeys = false;
  const std::size_t first = ctx.list.entries().size();
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    for (const auto& [name, kind] : {std::pair{std::string_view("%chardef"), Block::kChardef},
                                     std::pair{std::string_view("%keyname"), Block::kKeyname}}) {
      // Inside %chardef every other line is data.
      if (!trimmed.starts_with(name) || (block == Block::kChardef && kind != block)) continue;
      const std::string_view what = TrimBlanks(trimmed.substr(name.size()));
      if (what == "begin") {
        block = kind;
        return;
      }
      if (what == "end") {
        if (block == kind) block = Block::kNone;
        return;
      }
    }
    if (block == Block::kNone || trimmed.empty()) return;
    const SplitField split = SplitAtBlank(trimmed);
    if (block == Block::kKeyname) {
      for (const char c : split.first) {
        lowerKeys |= IsLower(c);
        upperKeys |= IsUpper(c);
      }
      return;
    }
    if (split.rest.empty()) {
      ctx.skipped.Add(SkipReason::kMalformed);
      return;
    }
    ctx.list.Add(split.rest, split.first);
  });

  const Fold fold = DeclaredCase(lowerKeys, upperKeys);
  if (fold == Fold::kNone) return;
  const auto other = fold == Fold::kLower ? IsUpper : IsLower;
  const int shift = fold == Fold::kLower ? 'a' - 'A' : 'A' - 'a';
  std::string folded;
  auto& entries = ctx.list.entries();
  for (std::size_t i = first; i < entries.size(); ++i) {
    const std::string_view code = entries[i].code;
    bool changes = false;
    for (const char c : code)
      changes |= other(c);
    if (!changes) continue;
    folded.assign(code);
    for (char& c : folded) {
      if (other(c)) c = static_cast<char>(c + shift);
    }
    entries[i].code = ctx.list.Copy(folded);
  }
}

}  // namespace xuanshu::formats
