/*
 * Renders an analysis result as a self-contained HTML page in Chinese, with Cell and Head escaping
 * the text they wrap and GBK names and codes converted to UTF-8 first. AnalysisPage lays out the
 * page in this order: the headline paragraph, the overview table from AnalysisOverviewHtml, the
 * notes and legend, one AnalysisSectionHtml per entry, then the hundred-character window charts
 * and their table. Each entry section holds charts, a tier table and drill-down tables.
 * BuildAnalysisHtml calls AnalysisPage directly. BuildCorpusAnalysisHtml calls it on the pooled
 * result, adding an intro paragraph and a per-source section.
 */
#include "report/analysis_page.h"

#include <algorithm>

#include "report/analysis_report.h"
#include "report/charts.h"
#include "report/html_page.h"
#include "report/result_stamp.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// Escaping here keeps names and codes containing < or & from breaking the table markup.
std::string Cell(const std::string& utf8) {
  return "<td>" + XmlEscape(utf8) + "</td>";
}

std::string Head(const std::string& utf8) {
  return "<th>" + XmlEscape(utf8) + "</th>";
}

std::string Percent(std::int64_t hundredths) {
  return FormatHundredths(hundredths) + "%";
}

// A keys-per-character figure held in ten-thousandths, with two decimals.
std::string TwoDecimals(std::int64_t tenThousandths) {
  return FormatFixed(RoundedHundredths(tenThousandths, 10000), 2);
}

// NameWithModel works on GBK, so its result is converted to UTF-8 for the page.
std::string NameOf(const EntryAnalysis& a) {
  return GbkToUtf8(NameWithModel(a.name, a.model));
}

// The tier must lie in [0, kTierCount), since std::array's operator[] does no bounds check.
std::string TierLabel(int tier) {
  static constexpr std::array<std::string_view, kTierCount> kLabels = {
      "T1（1–500）", "T2（501–1500）", "T3（1501–3000）", "T4（3001–6763）", "无序（表外）"};
  return std::string(kLabels[static_cast<std::size_t>(tier)]);
}

std::string TierTable(const EntryAnalysis& a) {
  // The article's columns are over the single-character typed list, also in a word-aware run,
  // where they say so.
  const std::string article = a.words && a.wordTable ? "赛文单字" : "赛文";
  // The header has 17 columns: the tier label, ten figures of the code table itself and six
  // figures over the article. The ten code-table figures are characters, held, missing,
  // selections, five code-length counts and the mean code length.
  std::string html =
      "<table class=\"tiers\"><tr><th>字频层</th><th>码表字数</th><th>有码</th><th>无码</th>"
      "<th>选重</th><th>一码</th><th>二码</th><th>三码</th><th>四码</th><th>五码</th>"
      "<th>码表平均码长</th><th>" +
      article + "出现</th><th>" + article + "按键</th><th>" + article + "选字</th><th>" + article +
      "缺字</th><th>" + article + "平均每字</th><th>占比</th></tr>\n";
  for (int t = 0; t < kTierCount; ++t) {
    const TierFigures& tier = a.tiers[static_cast<std::size_t>(t)];
    html += "<tr>" + Cell(TierLabel(t));
    // The unranked tier has no code-table figures, so one cell spanning the ten static columns
    // keeps its article columns aligned.
    if (t == kUnrankedTier) {
      html += "<td colspan=\"10\">—</td>";
    } else {
      const StaticTier& s = tier.fixed;
      html += Cell(FormatInt(s.characters)) + Cell(FormatInt(s.held)) + Cell(FormatInt(s.missing)) +
              Cell(FormatInt(s.selections));
      // Emits one cell per code length; the header has five, so codeLengthCounts must hold exactly
      // five counts for the rows to line up.
      for (const std::int64_t count : s.codeLengthCounts)
        html += Cell(FormatInt(count));
      html += Cell(FormatFixed(s.keysPerChar, 2));
    }
    const DynamicTier& d = tier.dynamic;
    html += Cell(FormatInt(d.occurrences)) + Cell(FormatInt(d.keys)) +
            Cell(FormatInt(d.selections)) + Cell(FormatInt(d.missing)) +
            Cell(FormatFixed(d.keysPerChar, 2)) + Cell(Percent(d.share)) + "</tr>\n";
  }
  return html + "</table>\n";
}

std::string DrillTables(const EntryAnalysis& a) {
  // Builds one titled table. heads is ready-made header markup, and cells turns a DrillRow into
  // that row's cells. An empty list produces the title and "无" with no table.
  const auto table = [](const std::string& title, const std::string& heads,
                        const std::vector<DrillRow>& rows, auto cells) {
    std::string html = "<div class=\"drill\"><h4>" + XmlEscape(title) + "</h4>";
    if (rows.empty()) return html + "<p>无</p></div>";
    html += "<table><tr>" + heads + "</tr>\n";
    for (const DrillRow& row : rows)
      html += "<tr>" + cells(row) + "</tr>\n";
    return html + "</table></div>";
  };
  // The drill tables sit side by side in a wrapping flex box, each aligned to its top.
  std::string html =
      "<div class=\"drills\" style=\"display:flex;flex-wrap:wrap;gap:16px;"
      "align-items:flex-start\">";
  html +=
      table("选重最多", Head("次数") + Head("字词") + Head("编码"), a.drill.selections,
            [](const DrillRow& r) {
              return Cell(FormatInt(r.count)) + Cell(GbkToUtf8(r.text)) + Cell(GbkToUtf8(r.code));
            });
  html += table("按键最多", Head("按键") + Head("字词") + Head("编码") + Head("次数"),
                a.drill.costliest, [](const DrillRow& r) {
                  return Cell(FormatInt(r.keys)) + Cell(GbkToUtf8(r.text)) +
                         Cell(GbkToUtf8(r.code)) + Cell(FormatInt(r.count));
                });
  html += table("同指击键", Head("次数") + Head("键对") + Head("类别") + Head("字词（编码）"),
                a.drill.sameFinger, [](const DrillRow& r) {
                  return Cell(FormatInt(r.count)) + Cell(r.pair) +
                         Cell(std::string(TransitionRowChineseName(r.transitionRow))) +
                         Cell(GbkToUtf8(r.text) + "（" + GbkToUtf8(r.code) + "）");
                });
  html += table("缺字", Head("次数") + Head("字"), a.drill.missing, [](const DrillRow& r) {
    return Cell(FormatInt(r.count)) + Cell(GbkToUtf8(r.text));
  });
  // Rendered only when a.drill.compared is set; otherwise the excess rows are not shown at all.
  if (a.drill.compared) {
    html += table("超额（比最省的方案多按的键）",
                  Head("超额") + Head("字") + Head("次数") + Head("按键") + Head("最少按键"),
                  a.drill.excess, [](const DrillRow& r) {
                    return Cell(FormatInt(r.excess)) + Cell(GbkToUtf8(r.text)) +
                           Cell(FormatInt(r.count)) + Cell(FormatInt(r.keys)) +
                           Cell(FormatInt(r.fewestKeys));
                  });
  }
  return html + "</div>\n";
}

}  // namespace

// Emits one row per transition class, each with its Chinese name and definition, below the escaped
// rule text.
std::string TransitionLegendHtml() {
  std::string html = "<div class=\"legend\"><h4>击键组合的类别</h4><p class=\"note\">" +
                     XmlEscape(kTransitionClassRule) +
                     "</p>\n<table><tr><th>类别</th><th>含义</th></tr>\n";
  for (int row = 0; row < kTransitionRowCount; ++row) {
    html += "<tr>" + Cell(std::string(TransitionRowChineseName(row))) +
            Cell(std::string(TransitionRowDefinition(row))) + "</tr>\n";
  }
  return html + "</table></div>\n";
}

std::string AnalysisSectionHtml(const EntryAnalysis& a, bool drillDown) {
  std::string html = "<section class=\"entry\" style=\"max-width:1320px\"><h3>" +
                     XmlEscape(NameOf(a)) + "</h3>\n<p>";
  // Builds the headline paragraph: double-byte count, characters typed, keys, keys per character,
  // and hanzi count with keys per hanzi.
  html += "双字节字数 " + FormatInt(a.raceCharTotal) + "，打出字数 " + FormatInt(a.characters) +
          "，按键 " + FormatInt(a.keys) + "，平均每字 " + FormatFixed(a.keysPerChar, 2) +
          "，汉字 " + FormatInt(a.hanzi.hanzi.count) + "，每汉字 " + KeysPerCharOf(a.hanzi.hanzi);
  // When equivalents are unavailable, a.equivalents.problem is shown in place of the equivalents
  // line.
  if (a.equivalents.available) {
    html += "，" + XmlEscape(EquivalentsLine(a.equivalents));
  } else {
    html += "，当量未计算：" + XmlEscape(a.equivalents.problem);
  }
  // A word-aware run without a usable phrase table states that only single characters were typed.
  if (a.words && !a.wordTable) html += "；没有可用词组表，只按单字";
  html += "。</p>\n";
  html +=
      "<div class=\"chart\">" + KeyboardHeatMapSvg(a.load, "键位热图：" + NameOf(a)) + "</div>\n";
  html += "<div class=\"chart\">" +
          TransitionBarsSvg(a.within, a.all, "击键组合分类：" + NameOf(a)) + "</div>\n";
  html +=
      "<div class=\"chart\">" + LoadBarsSvg(a.load, "手指与排的负荷：" + NameOf(a)) + "</div>\n";
  // In a word-aware run with a phrase table, the heading notes that the tier table's article
  // columns count single-character typing.
  html += std::string("<h4>字频分层") + (a.words && a.wordTable ? "（赛文各列按单字打法计）" : "") +
          "</h4>\n" + TierTable(a);
  if (drillDown) html += DrillTables(a);
  return html + "</section>\n";
}

// Lays the entries out as columns with one row per figure; the top-left header cell is empty so
// that the label column lines up.
std::string AnalysisOverviewHtml(const AnalysisResult& r) {
  std::string html = "<table class=\"overview\">";
  html += "<tr>" + Head("");
  for (const EntryAnalysis& a : r.entries)
    html += Head(NameOf(a));
  html += "</tr>\n";
  // Appends one row to html (captured by reference): the label, then cell(a) for each entry in
  // r.entries order, matching the header.
  const auto row = [&](const std::string& label, auto cell) {
    html += "<tr>" + Cell(label);
    for (const EntryAnalysis& a : r.entries)
      html += Cell(cell(a));
    html += "</tr>\n";
  };
  row("双字节字数", [](const EntryAnalysis& a) { return FormatInt(a.raceCharTotal); });
  row("打出字数", [](const EntryAnalysis& a) { return FormatInt(a.characters); });
  row("按键", [](const EntryAnalysis& a) { return FormatInt(a.keys); });
  row("平均每字", [](const EntryAnalysis& a) { return FormatFixed(a.keysPerChar, 2); });
  row("汉字数", [](const EntryAnalysis& a) { return FormatInt(a.hanzi.hanzi.count); });
  row("每汉字", [](const EntryAnalysis& a) { return KeysPerCharOf(a.hanzi.hanzi); });
  row("共同汉字每字", [](const EntryAnalysis& a) { return KeysPerCharOf(a.hanzi.common); });
  row("标点西文每字", [](const EntryAnalysis& a) { return KeysPerCharOf(a.hanzi.other); });
  // The three equivalent rows show "-" for an entry whose equivalents are unavailable, instead of
  // its figures.
  row("字均当量", [](const EntryAnalysis& a) {
    return a.equivalents.available ? FormatTenThousandths(a.equivalents.perChar) : std::string("-");
  });
  row("平均当量", [](const EntryAnalysis& a) {
    return a.equivalents.available ? FormatTenThousandths(a.equivalents.coveredMean)
                                   : std::string("-");
  });
  row("当量覆盖", [](const EntryAnalysis& a) {
    return a.equivalents.available ? FormatFixed(a.equivalents.coverage, 1) + " %"
                                   : std::string("-");
  });
  // Transition shares are taken from a.all, not from a.within.
  for (int k = 0; k < kTransitionRowCount; ++k) {
    row(std::string(TransitionRowChineseName(k)), [k](const EntryAnalysis& a) {
      return Percent(a.all.rows[static_cast<std::size_t>(k)].share);
    });
  }
  // The three hand rows read load.hands at indices 0, 1 and 2, labelled left hand, right hand and
  // thumb.
  static constexpr std::array<std::string_view, 3> kHands = {"左手", "右手", "拇指"};
  for (int h = 0; h < 3; ++h) {
    row(std::string(kHands[static_cast<std::size_t>(h)]), [h](const EntryAnalysis& a) {
      return Percent(a.load.hands[static_cast<std::size_t>(h)].share);
    });
  }
  return html + "</table>\n";
}

namespace {

// The page of one analysis; `intro` follows the first paragraph and `sources` the legend.
std::string AnalysisPage(const AnalysisResult& r, const ResultStamp* stamp, std::string_view intro,
                         std::string_view sources) {
  // The opening paragraph gives the article length, the number of entries and the key rate, and
  // notes when words are typed.
  std::string html = "<h1>方案分析</h1>\n<p>赛文：" + FormatInt(r.articleChars) +
                     " 字（去掉空格和换行后）；方案 " +
                     FormatInt(static_cast<std::int64_t>(r.entries.size())) + " 个；速度：每秒 " +
                     FormatInt(r.keysPerSecond) + " 键" + (r.words ? "；按词组" : "") + "。</p>\n";
  // A key-time problem is shown once at the top; the same condition also suppresses the equivalent
  // window chart further down.
  if (!r.keytimeProblem.empty()) {
    html += "<p><strong>" + XmlEscape(r.keytimeProblem) + "，当量未计算。</strong></p>\n";
  }
  if (r.cancelled) html += "<p><strong>分析未完成（已停止）。</strong></p>\n";
  html += intro;

  html += "<h2>总览</h2>\n" + AnalysisOverviewHtml(r);
  html += "<p class=\"note\">" + XmlEscape(AnalysisDivisorsNote(r)) + "</p>\n";
  // The note on missing equivalents is added only when some entry has equivalents and at least one
  // transition without a value.
  if (std::any_of(r.entries.begin(), r.entries.end(), [](const EntryAnalysis& a) {
        return a.equivalents.available && a.equivalents.missing > 0;
      })) {
    html += "<p class=\"note\">" + XmlEscape(EquivalentsNote()) + "</p>\n";
  }
  html += TransitionLegendHtml();
  html += sources;

  html +=
      "<h2>各方案</h2>\n<div class=\"entries\" style=\"display:flex;flex-wrap:wrap;gap:24px;"
      "align-items:flex-start\">\n";
  for (const EntryAnalysis& a : r.entries)
    html += AnalysisSectionHtml(a, true);
  html += "</div>\n<h2>百字窗口分布</h2>\n";
  // The window pairs point into r.entries, which outlives the chart call below.
  std::vector<std::pair<std::string, const WindowFigures*>> windows;
  for (const EntryAnalysis& a : r.entries)
    windows.emplace_back(NameOf(a), &a.windows);
  html += "<div class=\"chart\">" +
          WindowDistributionSvg(windows, false, "每百字窗口的平均每字按键") + "</div>\n";
  // The equivalent chart is drawn only when no key-time problem was reported.
  if (r.keytimeProblem.empty()) {
    html += "<div class=\"chart\">" + WindowDistributionSvg(windows, true, "每百字窗口的字均当量") +
            "</div>\n";
  }
  html +=
      "<table><tr><th>方案</th><th>窗口数</th><th>平均每字：平均</th><th>中位数</th>"
      "<th>第90百分位</th><th>最差十分之一</th><th>字均当量：平均</th><th>中位数</th>"
      "<th>第90百分位</th><th>最差十分之一</th></tr>\n";
  for (const EntryAnalysis& a : r.entries) {
    const WindowStats& k = a.windows.keysPerChar;
    const WindowStats& e = a.windows.equivalentPerChar;
    html += "<tr>" + Cell(NameOf(a)) + Cell(FormatInt(a.windows.count)) +
            Cell(TwoDecimals(k.mean)) + Cell(TwoDecimals(k.median)) + Cell(TwoDecimals(k.p90)) +
            Cell(TwoDecimals(k.worstTenth));
    // An entry without equivalents gets one cell spanning the four equivalent columns.
    if (a.equivalents.available) {
      html += Cell(FormatTenThousandths(e.mean)) + Cell(FormatTenThousandths(e.median)) +
              Cell(FormatTenThousandths(e.p90)) + Cell(FormatTenThousandths(e.worstTenth));
    } else {
      html += "<td colspan=\"4\">—</td>";
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
  // With no stamp, the footer is an empty string.
  return HtmlPage("方案分析", html, stamp != nullptr ? StampFooterHtml(*stamp) : "");
}

}  // namespace

std::string BuildAnalysisHtml(const AnalysisResult& r, const ResultStamp* stamp) {
  // With no intro and no sources, the page is the plain single-article analysis.
  return AnalysisPage(r, stamp, {}, {});
}

std::string BuildCorpusAnalysisHtml(const CorpusAnalysisResult& r,
                                    const std::vector<CorpusSourceLabel>& labels,
                                    const ResultStamp* stamp) {
  // The intro states the pooling rules: sources race separately, no transitions or windows cross
  // sources, and figures are summed by weight.
  const std::string intro =
      "<p>语料：" + FormatInt(static_cast<std::int64_t>(r.sources.size())) +
      " 篇；各篇单独比赛（篇与篇之间不算击键组合，百字窗口不跨篇），总览与各方案的数都是各篇按权重"
      "（字频表的每项按其次数）合计，赛文字数也按权重计。</p>\n";
  std::string sources = "<h2>各篇</h2>\n";
  // Stops at the shorter of sources and labels, so a source without a label is left out of the
  // "各篇" section.
  for (std::size_t i = 0; i < r.sources.size() && i < labels.size(); ++i) {
    const CorpusSourceLabel& label = labels[i];
    // A list source shows "各项按次数计" instead of a weight, and its article count is marked as counted
    // by occurrences.
    sources += "<h3>" + XmlEscape(GbkToUtf8(CorpusSourceName(label))) + "</h3>\n<p>" +
               (label.list ? std::string("各项按次数计") : "权重 " + FormatInt(label.weight)) +
               "；赛文 " + FormatInt(r.sources[i].articleChars) + " 字" +
               (label.list ? "（按次数计）" : "") + "。</p>\n" + AnalysisOverviewHtml(r.sources[i]);
  }
  return AnalysisPage(r.pooled, stamp, intro, sources);
}

}  // namespace xuanshu
