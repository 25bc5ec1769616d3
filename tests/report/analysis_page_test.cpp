#include "report/analysis_page.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/analysis.h"
#include "analysis/keyboard_model.h"
#include "report/analysis_report.h"
#include "report/charts.h"
#include "test_support.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Every class and mark is defined where it is shown: the page carries the legend once, and the
// legend gives each of them a line of its own from the keyboard model's definitions.
TEST(AnalysisPage, ThePageDefinesEveryTransitionClassAndMarkOnce) {
  AnalysisResult r;
  r.entries.resize(2);
  r.entries[0].name = testing::G("甲");
  r.entries[1].name = testing::G("乙");
  const std::string html = BuildAnalysisHtml(r);
  EXPECT_EQ(Occurrences(html, "<div class=\"legend\">"), 1u);
  const std::string legend = TransitionLegendHtml();
  EXPECT_NE(html.find(legend), std::string::npos);
  const std::string text = TransitionLegendText();
  for (int row = 0; row < kTransitionRowCount; ++row) {
    const std::string name(TransitionRowChineseName(row));
    const std::string definition(TransitionRowDefinition(row));
    EXPECT_FALSE(definition.empty()) << name;
    EXPECT_NE(legend.find("<td>" + name + "</td><td>" + definition + "</td>"), std::string::npos)
        << name;
    EXPECT_EQ(Occurrences(text, name + "：" + definition + "\n"), 1u) << name;
  }
  EXPECT_EQ(text.substr(0, kTransitionClassRule.size()), kTransitionClassRule);
}

// The load chart draws every finger and row with its share and count, and the page shows one per
// entry.
TEST(AnalysisPage, FingerAndRowLoadAreChartedWithTheirSharesAndCounts) {
  LoadFigures load;
  load.total = 8;
  load.fingers[0] = {3, 3750};  // 左小指
  load.fingers[8] = {5, 6250};  // 拇指
  load.rows[2] = {3, 3750};     // 中排
  load.rows[4] = {5, 6250};     // 空格
  const std::string svg = LoadBarsSvg(load, "负荷");
  EXPECT_NE(svg.find("占全部 8 键"), std::string::npos);
  for (int finger = 0; finger < kFingerCount; ++finger)
    EXPECT_NE(svg.find(">" + std::string(FingerChineseName(finger)) + "<"), std::string::npos);
  for (int row = 0; row < kRowCount; ++row)
    EXPECT_NE(svg.find(">" + std::string(RowChineseName(row)) + "<"), std::string::npos);
  EXPECT_EQ(Occurrences(svg, "37.50%（3 键）"), 2u);
  EXPECT_EQ(Occurrences(svg, "62.50%（5 键）"), 2u);
  EXPECT_EQ(Occurrences(svg, "0.00%（0 键）"), kFingerCount + kRowCount - 4);

  AnalysisResult r;
  r.entries.resize(2);
  r.entries[0].name = testing::G("甲");
  r.entries[1].name = testing::G("乙");
  const std::string html = BuildAnalysisHtml(r);
  EXPECT_EQ(Occurrences(html, "手指与排的负荷："), 2u);
}

// In a word-aware analysis the tiers, always over the single-character typed list, are the only
// character figures; the text table and each tier table label them so, and nothing else.
TEST(AnalysisPage, AWordAwareAnalysisLabelsItsCharacterFigures) {
  for (const bool words : {false, true}) {
    AnalysisResult r;
    r.words = words;
    r.entries.resize(1);
    r.entries[0].name = testing::G("甲");
    r.entries[0].words = words;
    r.entries[0].wordTable = words;
    const std::string text = testing::U(AnalysisTable(r));
    const std::string html = BuildAnalysisHtml(r);
    EXPECT_EQ(Occurrences(text, "单字 "), words ? 2u * kTierCount : 0u) << words;
    EXPECT_EQ(Occurrences(text, "\nT1 平均每字"), words ? 0u : 1u) << words;
    EXPECT_EQ(Occurrences(html, "<th>赛文单字"), words ? 5u : 0u) << words;
    EXPECT_EQ(Occurrences(html, "<th>赛文平均每字</th>"), words ? 0u : 1u) << words;
    EXPECT_EQ(text.find("只有字频分层按单字打法计") != std::string::npos, words) << words;
  }
}

// The windows' chart starts its axis at 0 unless the values sit far from it; then at a round
// value below the lowest, said on the axis, and the rows' spread takes most of the axis.
TEST(AnalysisPage, TheWindowChartAxisStartsNearValuesFarFromZero) {
  const struct {
    std::int64_t lowest, highest;  // ten-thousandths
    const char* firstTick;
    bool saysStart;
  } cases[] = {
      {21000, 34000, ">2.00<", true},  // 2.10 … 3.40: from 2.00
      {30714, 30714, ">3.07<", true},  // one value
      {3000, 25000, ">0.00<", false},  // 0.30 … 2.50: from 0
      {0, 0, ">0.00<", false},
  };
  for (const auto& c : cases) {
    WindowFigures windows;
    windows.count = 5;
    windows.keysPerChar = {c.lowest, c.lowest, c.highest, c.highest, c.lowest, c.highest};
    const std::string svg = WindowDistributionSvg({{"甲", &windows}}, false, "窗口");
    // The ticks are the chart's only centred texts; the first is the axis's start.
    const std::string centred = "text-anchor=\"middle\" fill=\"#222\"";
    const std::size_t first = svg.find(centred);
    ASSERT_NE(first, std::string::npos) << c.lowest;
    EXPECT_EQ(svg.substr(first + centred.size(), std::string(c.firstTick).size()), c.firstTick)
        << c.lowest;
    EXPECT_EQ(svg.find("横轴自") != std::string::npos, c.saysStart) << c.lowest;
    if (c.saysStart) {
      EXPECT_NE(svg.find("横轴自 " + std::string(c.firstTick).substr(1, 4) + " 起"),
                std::string::npos)
          << c.lowest;
    }
    if (c.highest > c.lowest) {
      // The line from the lowest to the highest window spans more than half of the axis.
      const std::size_t line = svg.find("<line x1=\"");
      ASSERT_NE(line, std::string::npos);
      const double x1 = std::stod(svg.substr(line + 10));
      const double x2 = std::stod(svg.substr(svg.find("x2=\"", line) + 4));
      EXPECT_GT(x2 - x1, (640 - 150 - 30) / 2.0) << c.lowest;
    }
  }
}

}  // namespace
}  // namespace xuanshu
