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

}  // namespace
}  // namespace xuanshu
