// fcitx 4 / fcitx 5 (libime) table text: "key=value" header lines up to "[数据]" or "[Data]",
// then "code phrase" lines. Codes that begin with the pinyin, construct or prompt mark are not
// typed.
#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {

void ReadFcitxText(std::string_view text, ReadContext& ctx) {
  std::string pinyin = "@", construct = "^", prompt = "&";
  bool data = false;
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (!data) {
      if (trimmed == "[数据]" || trimmed == "[Data]") {
        data = true;
        return;
      }
      const std::size_t eq = trimmed.find('=');
      if (eq == std::string_view::npos) return;
      const std::string_view key = TrimBlanks(trimmed.substr(0, eq));
      const std::string value(TrimBlanks(trimmed.substr(eq + 1)));
      if (key == "拼音" || key == "Pinyin") pinyin = value;
      if (key == "构词" || key == "ConstructPhrase") construct = value;
      if (key == "提示" || key == "Prompt") prompt = value;
      return;
    }
    if (trimmed.empty()) return;
    const SplitField split = SplitAtBlank(trimmed);
    for (const std::string& mark : {pinyin, construct, prompt}) {
      if (!mark.empty() && split.first.starts_with(mark)) {
        ctx.skipped.Add(SkipReason::kPrefixedCode);
        return;
      }
    }
    if (split.rest.empty()) {
      ctx.skipped.Add(SkipReason::kMalformed);
      return;
    }
    ctx.list.Add(split.rest, split.first);
  });
}

}  // namespace xuanshu::formats
