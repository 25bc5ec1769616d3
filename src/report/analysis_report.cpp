/*
 * Produces the plain-text GBK form of the analysis, plus Chinese notes that the HTML page also
 * uses. AnalysisTable collects one row per figure, each a label followed by one cell per entry. It
 * then measures each column's widest cell and pads every cell to that width. Finally it appends
 * the divisors note and, when needed, the equivalents note. CorpusAnalysisTable puts the pooled
 * table first and one table per labelled source after it.
 */
#include "report/analysis_report.h"

#include <algorithm>
#include <vector>

#include "report/text_columns.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

GbkText Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8).text;
}

GbkText Percent(std::int64_t hundredths) {
  return FormatHundredths(hundredths) + "%";
}

}  // namespace

std::string EquivalentsLine(const EquivalentFigures& eq) {
  // The missing clause is added only when some transitions had no equivalent; missing 12 gives "（缺
  // 12 次击键组合）".
  return "字均当量 " + FormatTenThousandths(eq.perChar) + "，平均当量 " +
         FormatTenThousandths(eq.coveredMean) + "，当量覆盖 " + FormatFixed(eq.coverage, 1) + " %" +
         (eq.missing > 0 ? "（缺 " + FormatInt(eq.missing) + " 次击键组合）" : "");
}

std::string KeysPerCharOf(const ClassKeys& k) {
  // An empty class gives "-" without calling KeysPerChar.
  return k.count > 0 ? FormatFixed(k.KeysPerChar(), 2) : "-";
}

std::string AnalysisDivisorsNote(const AnalysisResult& r) {
  // Word-aware runs add two clauses: that a word's keys are counted on its first character, and
  // that only the tiers count single-character typing.
  return std::string(
             "平均每字 = 按键 ÷ "
             "打出字数（所打出的字，含标点、西文）；双字节字数是比赛字中的双字节字（汉字与全角符号"
             "，一码字至五码字之和，字频分层占比的分母）；每汉字 = "
             "记在汉字上的按键 ÷ "
             "其中的汉字") +
         (r.words ? "（一个词组的按键记在它的首字上）" : "") + "；共同汉字每字只算各方案都能打的 " +
         FormatInt(r.commonHanzi) + " 个汉字。" +
         (r.words ? "按词组：各数都按词组打法计，只有字频分层按单字打法计（标明“单字”）。" : "");
}

// Plain-text counterpart of TransitionLegendHtml: the rule on the first line, then one
// "name：definition" line per class.
std::string TransitionLegendText() {
  std::string text = std::string(kTransitionClassRule) + "\n";
  for (int row = 0; row < kTransitionRowCount; ++row) {
    text += std::string(TransitionRowChineseName(row)) + "：" +
            std::string(TransitionRowDefinition(row)) + "\n";
  }
  return text;
}

std::string EquivalentsNote() {
  return "当量缺项：按键时间当量表里没有当量的击键组合。字均当量把它们按 0 计（因而偏低）；"
         "平均当量只除以有当量的击键组合；当量覆盖是有当量的击键组合占全部击键组合的比例。";
}

// Unlike AnalysisOverviewHtml, this table also has a 当量缺项 row and two rows per tier.
GbkText AnalysisTable(const AnalysisResult& r) {
  std::vector<std::vector<GbkText>> rows;
  const auto add = [&](std::string_view label, auto cell) {
    std::vector<GbkText> row = {Gbk(label)};
    for (const EntryAnalysis& a : r.entries)
      row.push_back(cell(a));
    rows.push_back(std::move(row));
  };
  // The first row serves as the header; NameWithModel already returns GBK, so it is not converted.
  add("方案", [](const EntryAnalysis& a) { return NameWithModel(a.name, a.model); });
  add("双字节字数", [](const EntryAnalysis& a) { return GbkText(FormatInt(a.raceCharTotal)); });
  add("打出字数", [](const EntryAnalysis& a) { return GbkText(FormatInt(a.characters)); });
  add("按键", [](const EntryAnalysis& a) { return GbkText(FormatInt(a.keys)); });
  add("平均每字", [](const EntryAnalysis& a) { return GbkText(FormatFixed(a.keysPerChar, 2)); });
  add("汉字数", [](const EntryAnalysis& a) { return GbkText(FormatInt(a.hanzi.hanzi.count)); });
  add("每汉字", [](const EntryAnalysis& a) { return GbkText(KeysPerCharOf(a.hanzi.hanzi)); });
  add("共同汉字每字",
      [](const EntryAnalysis& a) { return GbkText(KeysPerCharOf(a.hanzi.common)); });
  add("标点西文每字", [](const EntryAnalysis& a) { return GbkText(KeysPerCharOf(a.hanzi.other)); });
  add("字均当量", [](const EntryAnalysis& a) {
    return a.equivalents.available ? GbkText(FormatTenThousandths(a.equivalents.perChar))
                                   : GbkText("-");
  });
  add("平均当量", [](const EntryAnalysis& a) {
    return a.equivalents.available ? GbkText(FormatTenThousandths(a.equivalents.coveredMean))
                                   : GbkText("-");
  });
  add("当量覆盖", [](const EntryAnalysis& a) {
    return a.equivalents.available ? GbkText(FormatFixed(a.equivalents.coverage, 1) + " %")
                                   : GbkText("-");
  });
  add("当量缺项", [](const EntryAnalysis& a) {
    return a.equivalents.available ? GbkText(FormatInt(a.equivalents.missing)) : GbkText("-");
  });
  for (int row = 0; row < kTransitionRowCount; ++row) {
    add(TransitionRowChineseName(row),
        [row](const EntryAnalysis& a) { return Percent(a.all.rows[row].share); });
  }
  static constexpr std::array<std::string_view, 3> kHands = {"左手", "右手", "拇指"};
  for (int hand = 0; hand < 3; ++hand) {
    add(kHands[static_cast<std::size_t>(hand)], [hand](const EntryAnalysis& a) {
      return Percent(a.load.hands[static_cast<std::size_t>(hand)].share);
    });
  }
  // The tiers are always over the single-character typed list: in a word-aware run their rows
  // say so, the only figures of the table that do not follow the words.
  const std::string charMark = r.words ? "单字 " : "";
  for (int tier = 0; tier < kTierCount; ++tier) {
    const std::string name =
        charMark + (tier == kUnrankedTier ? std::string("无序") : std::string(TierName(tier)));
    add(name + " 平均每字", [tier](const EntryAnalysis& a) {
      return GbkText(FormatFixed(a.tiers[static_cast<std::size_t>(tier)].dynamic.keysPerChar, 2));
    });
    add(name + " 选字", [tier](const EntryAnalysis& a) {
      return GbkText(FormatInt(a.tiers[static_cast<std::size_t>(tier)].dynamic.selections));
    });
  }

  // rows is never empty because the header row is added first, and every row has one more cell
  // than there are entries, so rows[0] gives the column count. Widths are counted in bytes of GBK
  // text.
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], row[c].size());
  }
  GbkText out;
  for (const auto& row : rows) {
    GbkText line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      // PadColumn gets false for the label column (c == 0) and true for every other column.
      line += PadColumn(row[c], widths[c], c != 0);
    }
    // Drops the padding after the last cell; a line of only spaces becomes empty, because npos + 1
    // wraps to 0.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  out += Gbk(AnalysisDivisorsNote(r)) + "\n";
  // Uses the same condition as the HTML page for adding the missing-equivalents note.
  if (std::any_of(r.entries.begin(), r.entries.end(), [](const EntryAnalysis& a) {
        return a.equivalents.available && a.equivalents.missing > 0;
      })) {
    out += Gbk(EquivalentsNote()) + "\n";
  }
  return out;
}

GbkText CorpusAnalysisTable(const CorpusAnalysisResult& r,
                            const std::vector<CorpusSourceLabel>& labels) {
  GbkText out =
      Gbk("合计（" + FormatInt(static_cast<std::int64_t>(r.sources.size())) +
          " 篇，各篇单独比赛，按权重合计；赛文 " + FormatInt(r.pooled.articleChars) + " 字）：\n") +
      AnalysisTable(r.pooled);
  // Stops at the shorter of sources and labels, so an unlabelled source is omitted.
  for (std::size_t i = 0; i < r.sources.size() && i < labels.size(); ++i) {
    const CorpusSourceLabel& label = labels[i];
    // CorpusSourceName already gives GBK and is appended as it is; only the UTF-8 parts around it
    // are converted.
    out +=
        "\n" + CorpusSourceName(label) +
        Gbk("（" + (label.list ? std::string("各项按次数计") : "权重 " + FormatInt(label.weight)) +
            "；赛文 " + FormatInt(r.sources[i].articleChars) + " 字）：\n") +
        AnalysisTable(r.sources[i]);
  }
  return out;
}

}  // namespace xuanshu
