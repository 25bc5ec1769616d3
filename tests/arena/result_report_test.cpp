/*
 * Tests that BuildResultReport writes one line per side, champion then challenger, each a name and
 * eleven labelled figures with two spaces after each, the two lines joined by two CR LF pairs. An
 * empty figure leaves its label and spacing in place, and figures are copied as given, with no
 * units added.
 */
#include "arena/result_report.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

TEST(ResultReport, EmptyBoxesGiveTheLabelsOnly) {
  const GbkText report = BuildResultReport(G("甲"), PanelFigures{}, G("乙"), PanelFigures{});
  EXPECT_EQ(U(report),
            "擂主：甲——总按键：  平均每字按键：  每分钟打字速度：  选字数：  选字率：  "
            "英文数字符号数：  一码字：  二码字：  三码字：  四码字：  五码字：  \r\n\r\n"
            "擂客：乙——总按键：  平均每字按键：  每分钟打字速度：  选字数：  选字率：  "
            "英文数字符号数：  一码字：  二码字：  三码字：  四码字：  五码字：  ");
  // The dashes are two full-width dashes.
  EXPECT_NE(report.find("\xA1\xAA\xA1\xAA"), GbkText::npos);
}

TEST(ResultReport, FiguresFollowTheirLabelsWithoutUnits) {
  // Figures go in label order: here the seventh, 一码字, is empty for the champion, and the eleventh,
  // 五码字, is 7 for the challenger.
  const PanelFigures champion = {"4", "2", "240", "0", "0", "1", "", "1", "", "", ""};
  const PanelFigures challenger = {"3", "1.5", "320", "1", "33.33", "1", "1", "", "", "", "7"};
  EXPECT_EQ(U(BuildResultReport("A", champion, "B", challenger)),
            "擂主：A——总按键：4  平均每字按键：2  每分钟打字速度：240  选字数：0  选字率：0  "
            "英文数字符号数：1  一码字：  二码字：1  三码字：  四码字：  五码字：  \r\n\r\n"
            "擂客：B——总按键：3  平均每字按键：1.5  每分钟打字速度：320  选字数：1  "
            "选字率：33.33  英文数字符号数：1  一码字：1  二码字：  三码字：  四码字：  "
            "五码字：7  ");
}

}  // namespace
}  // namespace xuanshu
