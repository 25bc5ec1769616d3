/*
 * Presents a head-to-head comparison of two entries, character by character. The output is a few
 * summary lines, a table of the characters whose keys, codes or equivalents differ, and bar charts
 * of the largest differences. HeadToHeadSummary is the one source of the summary lines:
 * HeadToHeadText converts them to GBK, and HeadToHeadHtml escapes them into paragraphs. RowHeads
 * and RowCells must keep the same nine columns in the same order, because the text, the page and
 * the window pair them by position. Every difference is challenger minus champion.
 */
#include "report/head_to_head_report.h"

#include <algorithm>

#include "analysis/analysis.h"
#include "report/charts.h"
#include "report/html_page.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

GbkText Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8).text;
}

// A difference with its sign: "+3", "-2", "0".
std::string Signed(std::int64_t value) {
  // Only positive values get "+"; zero and negative values are written as FormatInt gives them.
  return value > 0 ? "+" + FormatInt(value) : FormatInt(value);
}
std::string SignedMillionths(std::int64_t value) {
  return value > 0 ? "+" + FormatMillionths(value) : FormatMillionths(value);
}

// The per-character differences should add up to the whole difference; 不符 means they do not.
std::string Agreement(std::int64_t sum, std::int64_t difference) {
  return sum == difference ? "相符" : "不符";
}

std::string NameOf(std::string_view gbkName, const TypingModel& model) {
  return GbkToUtf8(NameWithModel(gbkName, model));
}

// The cells of a character's row (UTF-8).
std::vector<std::string> RowCells(const CharacterDelta& c, bool equivalents) {
  // Without equivalents the Δ当量 cell is "-", so the row keeps nine cells like the heads.
  return {GbkToUtf8(c.text),
          FormatInt(c.occurrences),
          FormatInt(c.keysA),
          FormatInt(c.keysB),
          Signed(c.DeltaKeys()),
          equivalents ? SignedMillionths(c.deltaEquivalent) : std::string("-"),
          std::string(TierName(c.tier)),
          GbkToUtf8(c.codeA),
          GbkToUtf8(c.codeB)};
}

const std::vector<std::string>& RowHeads() {
  // Built once and shared by the text, the page and HeadToHeadHeads.
  static const std::vector<std::string> heads = {"字",    "次数",   "擂主按键", "擂客按键", "Δ按键",
                                                 "Δ当量", "字频层", "擂主编码", "擂客编码"};
  return heads;
}

}  // namespace

std::vector<std::string> HeadToHeadSummary(const HeadToHead& h) {
  std::vector<std::string> lines;
  const std::string a = NameOf(h.championName, h.championModel);
  const std::string b = NameOf(h.challengerName, h.challengerModel);
  lines.push_back("擂主 " + a + "  擂客 " + b + (h.words ? "（按词组）" : "") + "  字数 " +
                  FormatInt(h.raceChars) + "  每秒 " + FormatInt(h.keysPerSecond) + " 键");
  std::string better = "胜负把握：";
  // With a probability, the note carries the block count; without one, the note with zero blocks
  // stands alone.
  if (h.confidence.championBetter) {
    better += "擂主更优的概率 " + FormatTenThousandths(*h.confidence.championBetter) + "（" +
              CorpusResamplingNote(h.confidence.blocks, h.strata, h.lists, h.settings) + "）";
  } else {
    better += CorpusResamplingNote(0, h.strata, h.lists, h.settings);
  }
  lines.push_back(better);
  std::string keys = "按键：擂主 " + FormatInt(h.keysA) + "，擂客 " + FormatInt(h.keysB) +
                     "；擂客 - 擂主 = " + Signed(h.deltaKeys);
  // The interval of the key difference is written only when the comparison has one.
  if (h.deltaInterval) {
    keys +=
        "，95% 区间 [" + Signed(h.deltaInterval->low) + ", " + Signed(h.deltaInterval->high) + "]";
  }
  lines.push_back(keys);
  lines.push_back("各字 Δ按键之和 " + Signed(h.sumOfDeltaKeys) + "，两方按键数之差 " +
                  Signed(h.deltaKeys) + "：" + Agreement(h.sumOfDeltaKeys, h.deltaKeys));
  // When equivalents are unavailable, the reason replaces the whole equivalents line.
  if (!h.equivalentsAvailable) {
    lines.push_back("当量未计算：" + h.equivalentsProblem);
  } else {
    std::string equivalents = "当量：擂主 " + FormatMillionths(h.equivalentA) + "，擂客 " +
                              FormatMillionths(h.equivalentB) + "；各字 Δ当量之和 " +
                              SignedMillionths(h.sumOfDeltaEquivalent) + "，两方当量之差 " +
                              SignedMillionths(h.deltaEquivalent) + "：" +
                              Agreement(h.sumOfDeltaEquivalent, h.deltaEquivalent);
    // Combinations missing from the equivalents table count as 0. They are mentioned only when
    // either side has any.
    if (h.missingA > 0 || h.missingB > 0) {
      equivalents += "；当量表缺的击键组合（按 0 计，当量偏低）：擂主 " + FormatInt(h.missingA) +
                     "，擂客 " + FormatInt(h.missingB);
    }
    lines.push_back(equivalents);
  }
  lines.push_back(h.characters.empty()
                      ? "两方每字的按键、编码和当量都相同"
                      : "按键、编码或当量不同的字 " +
                            FormatInt(static_cast<std::int64_t>(h.characters.size())) +
                            " 个（Δ = 擂客 - 擂主，负数是擂客省键）");
  return lines;
}

const std::vector<std::string>& HeadToHeadHeads() {
  return RowHeads();
}

std::vector<std::string> HeadToHeadCells(const HeadToHead& h, const CharacterDelta& c) {
  return RowCells(c, h.equivalentsAvailable);
}

std::vector<HeadToHeadChart> HeadToHeadCharts(const HeadToHead& h, std::size_t bars) {
  // The largest gains (the challenger's fewer keys) and losses, each by |Δ按键|.
  std::vector<DeltaBar> gains;
  std::vector<DeltaBar> losses;
  for (const CharacterDelta& c : h.characters) {
    const std::int64_t d = c.DeltaKeys();
    std::vector<DeltaBar>& side = d < 0 ? gains : losses;
    // Zero differences are skipped. A side stops taking bars once it holds `bars`, but the loop
    // keeps scanning for the other side. Each side keeps the first characters of its sign in
    // h.characters order, so `bars` of 0 yields no charts.
    if (d == 0 || side.size() >= bars) continue;
    side.push_back(
        {GbkToUtf8(c.text) + " " + GbkToUtf8(c.codeA) + " → " + GbkToUtf8(c.codeB), d, Signed(d)});
  }
  std::vector<HeadToHeadChart> charts;
  // A chart is made only for a side that has bars, so the result holds zero, one or two charts.
  if (!gains.empty())
    charts.push_back({"gains", DeltaBarsSvg(gains, "擂客省键最多的字（Δ按键，擂客 - 擂主）")});
  if (!losses.empty()) {
    charts.push_back({"losses", DeltaBarsSvg(losses, "擂客多按键最多的字（Δ按键，擂客 - 擂主）")});
  }
  return charts;
}

GbkText HeadToHeadText(const HeadToHead& h) {
  GbkText out;
  for (const std::string& line : HeadToHeadSummary(h))
    out += Gbk(line) + "\n";
  // With no differing characters, the table is left out; the summary's last line already says so.
  if (h.characters.empty()) return out;
  std::vector<std::vector<GbkText>> rows;
  std::vector<GbkText> head;
  for (const std::string& cell : RowHeads())
    head.push_back(Gbk(cell));
  rows.push_back(head);
  for (const CharacterDelta& c : h.characters) {
    std::vector<GbkText> row;
    for (const std::string& cell : RowCells(c, h.equivalentsAvailable))
      row.push_back(Gbk(cell));
    rows.push_back(std::move(row));
  }
  // Widths are GBK byte counts, taken from the longest cell of each column, heads included.
  std::vector<std::size_t> widths(head.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows) {
    GbkText line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += "  ";
      // GBK text takes one terminal column per byte; the figures are right-aligned.
      const GbkText fill(widths[i] - row[i].size(), ' ');
      // Columns 1 to 5 (次数 through Δ当量) are right-aligned; the character, tier and code columns
      // are left-aligned.
      line += i >= 1 && i <= 5 ? fill + row[i] : row[i] + fill;
    }
    // Trailing blanks are cut, so a left-aligned last column leaves no padding at the end of the
    // line.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string HeadToHeadHtml(const HeadToHead& h, const ResultStamp* stamp, std::size_t bars) {
  const std::string a = NameOf(h.championName, h.championModel);
  const std::string b = NameOf(h.challengerName, h.challengerModel);
  std::string html = "<h1>" + XmlEscape(a) + " 对 " + XmlEscape(b) + "：逐字对比</h1>\n";
  for (const std::string& line : HeadToHeadSummary(h))
    html += "<p>" + XmlEscape(line) + "</p>\n";
  for (const HeadToHeadChart& chart : HeadToHeadCharts(h, bars))
    html += "<div class=\"chart\">" + chart.svg + "</div>\n";
  // As in the text, the table appears only when some character differs.
  if (!h.characters.empty()) {
    html += "<table><tr>";
    for (const std::string& head : RowHeads())
      html += "<th>" + XmlEscape(head) + "</th>";
    html += "</tr>\n";
    for (const CharacterDelta& c : h.characters) {
      html += "<tr>";
      for (const std::string& cell : RowCells(c, h.equivalentsAvailable))
        html += "<td>" + XmlEscape(cell) + "</td>";
      html += "</tr>\n";
    }
    html += "</table>\n";
  }
  // The page title is the same heading as the h1, and the stamp footer is added only when a stamp
  // is given.
  return HtmlPage(a + " 对 " + b + "：逐字对比", html,
                  stamp != nullptr ? StampFooterHtml(*stamp) : "");
}

}  // namespace xuanshu
