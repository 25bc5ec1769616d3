/*
 * Checks the about text, which is built as GBK around two closing lines; the product's version
 * must equal the general one given the product's credit and contact constants.
 */
#include "session/about_text.h"

#include <gtest/gtest.h>

#include "session/product_settings.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

// Paragraphs are indented four spaces and end in CRLF. A blank line and a line of four spaces come
// before the closing lines, each indented 29 spaces, and the match is checked in both encodings.
TEST(AboutText, LaysOutParagraphsBlankLinesAndIndentedClosingLines) {
  const std::string expected =
      "\r\n"
      "    现实中的输入法比赛，由于受参赛者打字水平的影响，实际上无法反映出一个输入法的优劣。可以说"
      "，高手用哪个输入法参赛，就是哪个输入法的幸运。\r\n"
      "    本输入法比赛系统摒弃人为因素的影响，相当客观准确公平地反映各种输入法的一些主要技术参数，"
      "以此作为评价一个输入法编码水平的参考指标，但无法反映一个输入法的易学易用性。\r\n"
      "    选字是指在不用数字键来编码的输入法中，需要用数字键来上屏的字，缺字指参赛码表里没有的字。"
      "\r\n"
      "    声明：如果有某个杀毒软件提示本软件含有病毒，纯属该杀毒软件技术不过关而对正常软件误报病毒"
      "！本软件绝不含病毒，请放心使用。\r\n"
      "\r\n"
      "    \r\n"
      "                             甲\r\n"
      "                             乙";
  EXPECT_EQ(U(AboutText("甲", "乙")), expected);
  EXPECT_EQ(AboutText("甲", "乙"), G(expected));
}

TEST(AboutText, ProductTextUsesTheProductClosingLinesAndIsGbk) {
  const GbkText& text = AboutText();
  EXPECT_EQ(text, AboutText(kAboutCreditLine, kAboutContactLine));
  EXPECT_TRUE(RoundTripsThroughUtf8(text));
  // The contact line must close the text, indented like the closing lines above.
  const std::string tail = "\r\n" + std::string(29, ' ') + std::string(kAboutContactLine);
  const std::string utf8 = U(text);
  ASSERT_GE(utf8.size(), tail.size());
  EXPECT_EQ(utf8.substr(utf8.size() - tail.size()), tail);
  EXPECT_EQ(utf8.find('?'), std::string::npos);
}

}  // namespace
}  // namespace xuanshu
