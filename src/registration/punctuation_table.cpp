/*
 * Holds the fixed punctuation data of an entry table and removes punctuation lines from pasted
 * code tables. The rows, the full-width tokens and the special symbols are written as UTF-8
 * literals. Each accessor converts them to GBK into a function-local static on its first call, so
 * later calls return the same object. IsPunctuationMark builds its own sorted index from every
 * row's marks, and SetAsideTablePunctuation uses it to drop the code table lines whose entry is
 * such a mark.
 */
#include "registration/punctuation_table.h"

#include <algorithm>
#include <initializer_list>

#include "registration/entry_table.h"

namespace xuanshu {
namespace {

// The tables are written in UTF-8 here and converted to GBK once, on first use.
GbkText Gbk(std::string_view utf8) {
  // Only the converted text is kept; anything else Utf8ToGbk reports is discarded.
  return Utf8ToGbk(utf8).text;
}

std::vector<GbkText> GbkList(std::initializer_list<std::string_view> utf8) {
  std::vector<GbkText> out;
  out.reserve(utf8.size());
  for (std::string_view s : utf8)
    out.push_back(Gbk(s));
  return out;
}

PunctuationRow Row(std::string_view boxName, std::string_view label,
                   std::initializer_list<std::string_view> marks,
                   std::initializer_list<std::string_view> defaults) {
  // boxName stays a UTF-8 view of the literal, while the label, marks and default tokens become
  // GBK.
  return PunctuationRow{boxName, Gbk(label), GbkList(marks), GbkList(defaults)};
}

// Space-separated; "◢◣" and "◤◥" are one symbol each.
constexpr std::string_view kSpecialSymbolsUtf8 =
    "≈ ≡ ≠ ≤ ≥ ≮ ≯ ∷ ± × ÷ ∫ ∮ ∝ ∞ ≌ ⊙ 〖 〗 【 】 ＂ ˇ ¨ 「 」 『 』 ． 々 ‖ ∈ ∩ ∑ ∧ ∨ ∥ ⊥ ∽ ㈠ ① "
    "㈡ ㈢ ㈣ ㈤ ㈥ ㈦ ㈧ ㈨ ㈩ ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ Ⅰ Ⅱ Ⅲ Ⅳ Ⅴ Ⅵ Ⅶ Ⅷ Ⅸ Ⅹ Ⅺ Ⅻ ⒈ ⒉ ⒊ ⒋ ⒌ ⒍ ⒎ ⒏ ⒐ ⒑ ⒒ ⒓ "
    "⒔ ⒕ ⒖ ⒗ ⒘ ⒙ ⒚ ⒛ § № ☆ ★ ○ ● ◎ ◆ □ ■ △ ▲ ※ → ← ↑ ↑ ↓ 〓 ＃ ＆ ＠ ＼ ＾ ＿ ￣ ＄ ￡ ‰ ％ ℃ ¤ ￠ "
    "∵ ∴ ⑾ ⑿ ⒀ ⒁ ⒃ ⒅ ⒂ ⒆ ⒇ 〃 ． ￤ ￢ ﹫ ﹪ ﹩ ﹨ ﹦ ﹥ ﹤ ﹣ ﹢ ﹡ ﹠ ﹟ ﹞ ﹝ ﹜ ﹛ ﹚ ﹙ ﹗ ﹖ "
    "﹕ ﹔ ﹒ ﹑ ﹐ ↖ ↗ ↘ ↙ ∏ ∕ √ ∟ ∠ ∣ ∪ ≒ ≦ ≧ ⊕ ⊿ ⌒ ⑴ ⑵ ⑶ ⑷ ⑸ ⑹ ⑺ ⑻ ⑼ ⑽ ⒄ ˉ ° ′ ▼ ▽ ◇ ◢◣ ◤◥ ☉ ♀ "
    "♂ 〆 〇 〔 〕 〝 〞 ㈱ ㊣ ˉ";

}  // namespace

const std::array<PunctuationRow, kPunctuationRowCount>& PunctuationRows() {
  // RegistrationWindow's punctuationBoxes_ follow this order, so inserting or moving a row changes
  // which box feeds which mark. Each default token is a mark followed by its code: "，," is the
  // mark "，" with the code ",".
  static const std::array<PunctuationRow, kPunctuationRowCount> rows = {
      Row("逗号框", "，", {"，"}, {"，,"}),
      Row("句号框", "。", {"。"}, {"。."}),
      Row("斜号框", "/", {"／"}, {"//"}),
      Row("分号框", "；", {"；"}, {"；;"}),
      Row("左单引框", "‘", {"‘"}, {"‘'"}),
      Row("左中括框", "[", {"［"}, {"[["}),
      Row("右中括框", "]", {"］"}, {"]]"}),
      Row("顿号框", "、", {"、", "｜", "丶"}, {"、\\", "｜\\", "丶\\_"}),
      Row("左书框", "《", {"《", "〈"}, {"《<_", "〈<_"}),
      Row("右书框", "》", {"》", "〉"}, {"》>_", "〉>_"}),
      Row("问号框", "？", {"？"}, {"？?_"}),
      Row("冒号框", "：", {"：", "∶"}, {"：:_", "∶:_"}),
      Row("左括框", "（", {"（"}, {"（(_"}),
      Row("右括框", "）", {"）"}, {"）)_"}),
      Row("左小括框", "{", {"{", "｛"}, {"{{_", "｛{_"}),
      Row("右小括框", "}", {"}", "｝"}, {"}}_", "｝}_"}),
      Row("竖号框", "|", {"|"}, {"||_"}),
      Row("右单引框", "’", {"’"}, {"’'_"}),
      Row("左引框", "“", {"“"}, {"“'_"}),
      Row("右引框", "”", {"”"}, {"”'_"}),
      Row("叹号框", "！", {"！"}, {"！!_"}),
      Row("钱号框", "￥", {"￥"}, {"￥$_"}),
      Row("黑点框", "·", {"·"}, {"·@_"}),
      Row("省略号框", "…", {"…"}, {"…^_"}),
      Row("破折号框", "—", {"—"}, {"—&_"}),
      Row("小点框", "`", {"`", "｀", "～"}, {"``_", "｀`_", "～`_"}),
      Row("右全单引框", "＇", {"＇"}, {"＇'_"}),
  };
  return rows;
}

const std::vector<GbkText>& FullWidthTokens() {
  static const std::vector<GbkText> tokens =
      GbkList({"＝=_", "＋+_", "－-_", "＊*_", "＃#_", "％%_", "／/_", "［[_", "］]_"});
  return tokens;
}

const std::vector<GbkText>& SpecialSymbols() {
  static const std::vector<GbkText> symbols = [] {
    std::vector<GbkText> out;
    std::string_view rest = kSpecialSymbolsUtf8;
    // Splits on single spaces and skips empty pieces, so a doubled space adds nothing. The last
    // symbol has no space after it, so find gives npos, substr takes the rest and the loop stops.
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      const std::string_view one = rest.substr(0, space);
      if (!one.empty()) out.push_back(Gbk(one));
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    return out;
  }();
  return symbols;
}

bool IsPunctuationMark(std::string_view text) {
  static const std::vector<GbkText> marks = [] {
    std::vector<GbkText> out;
    for (const PunctuationRow& row : PunctuationRows())
      out.insert(out.end(), row.marks.begin(), row.marks.end());
    // Sorted once so that each call is a binary search; a mark listed in two rows simply appears
    // twice, which binary_search tolerates.
    std::sort(out.begin(), out.end());
    return out;
  }();
  return std::binary_search(marks.begin(), marks.end(), text);
}

GbkText SetAsideTablePunctuation(std::string_view codeTableText, std::size_t& marksSetAside) {
  GbkText kept;
  kept.reserve(codeTableText.size());
  std::vector<std::string_view> setAside;
  // Empty lines are dropped. A line that is not an entry, or is an entry whose text is not a mark,
  // is copied followed by an LF.
  ForEachCodeTableLine(codeTableText, [&](std::string_view line) {
    if (line.empty()) return;
    CodeTableLine read;
    if (ReadCodeTableLine(line, read) == CodeTableLineKind::kEntry &&
        IsPunctuationMark(read.text)) {
      // The linear search keeps setAside free of duplicates, so two lines coding "，" count as one
      // mark set aside.
      if (std::find(setAside.begin(), setAside.end(), read.text) == setAside.end())
        setAside.push_back(read.text);
      return;
    }
    kept += line;
    kept += kLf;
  });
  marksSetAside = setAside.size();
  return kept;
}

}  // namespace xuanshu
