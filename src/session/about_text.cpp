/*
 * Assembles the about text in UTF-8 with CR LF breaks and converts it to GBK once, at the end. The
 * overload without arguments builds the text with the product's closing lines on its first call
 * and keeps it in a function-local static, so later calls return the same object.
 */
#include "session/about_text.h"

#include <string>

#include "session/product_settings.h"

namespace xuanshu {
namespace {

constexpr std::string_view kParagraphs[] = {
    "现实中的输入法比赛，由于受参赛者打字水平的影响，实际上无法反映出一个输入法的优劣。可以说，"
    "高手用哪个输入法参赛，就是哪个输入法的幸运。",
    "本输入法比赛系统摒弃人为因素的影响，相当客观准确公平地反映各种输入法的一些主要技术参数，以"
    "此作为评价一个输入法编码水平的参考指标，但无法反映一个输入法的易学易用性。",
    "选字是指在不用数字键来编码的输入法中，需要用数字键来上屏的字，缺字指参赛码表里没有的字。",
    "声明：如果有某个杀毒软件提示本软件含有病毒，纯属该杀毒软件技术不过关而对正常软件误报病毒！本"
    "软件绝不含病毒，请放心使用。",
};

constexpr std::string_view kParagraphIndent = "    ";
constexpr std::size_t kClosingIndent = 29;

}  // namespace

GbkText AboutText(std::string_view creditLineUtf8, std::string_view contactLineUtf8) {
  std::string utf8(kCrLf);
  for (std::string_view paragraph : kParagraphs) {
    utf8 += kParagraphIndent;
    utf8 += paragraph;
    utf8 += kCrLf;
  }
  // A blank line, then a line holding only the paragraph indent, separate the paragraphs from the
  // closing lines.
  utf8 += kCrLf;
  utf8 += kParagraphIndent;
  utf8 += kCrLf;
  // The closing lines are pushed right by 29 spaces.
  utf8 += std::string(kClosingIndent, ' ');
  utf8 += creditLineUtf8;
  utf8 += kCrLf;
  utf8 += std::string(kClosingIndent, ' ');
  utf8 += contactLineUtf8;
  // No line break follows the contact line; any conversion status beyond the text is dropped.
  return Utf8ToGbk(utf8).text;
}

const GbkText& AboutText() {
  static const GbkText text = AboutText(kAboutCreditLine, kAboutContactLine);
  return text;
}

}  // namespace xuanshu
