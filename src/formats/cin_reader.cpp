// .cin (OpenVanilla, xcin, gcin): only the lines between "%chardef begin" and "%chardef end" are
// data, each KEY, a run of blanks, then VALUE. Inside the block "#" is data.
#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {

void ReadCin(std::string_view text, ReadContext& ctx) {
  bool inside = false;
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.starts_with("%chardef")) {
      const std::string_view what = TrimBlanks(trimmed.substr(8));
      if (what == "begin") inside = true;
      if (what == "end") inside = false;
      return;
    }
    if (!inside || trimmed.empty()) return;
    const SplitField split = SplitAtBlank(trimmed);
    if (split.rest.empty()) {
      ctx.skipped.Add(SkipReason::kMalformed);
      return;
    }
    ctx.list.Add(split.rest, split.first);
  });
}

}  // namespace xuanshu::formats
