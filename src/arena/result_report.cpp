/*
 * Builds the clipboard report by joining fixed labels with both panels' figure texts. The labels
 * are converted from UTF-8 to GBK once, on the first call, and kept in a function-local static.
 */
#include "arena/result_report.h"

#include <string>

namespace xuanshu {
namespace {

struct ReportTexts {
  GbkText championLead;
  GbkText keyCountLabel;
  // One label fewer than figures: the first figure, the key count, follows keyCountLabel and the
  // side's name.
  std::array<GbkText, kFigureBoxes.size() - 1> labels;
  GbkText sideBreak;
  GbkText end;
};

const ReportTexts& Texts() {
  static const ReportTexts texts = [] {
    auto g = [](const char* utf8) { return Utf8ToGbk(utf8).text; };
    ReportTexts t;
    t.championLead = g("擂主：");
    t.keyCountLabel = g("——总按键：");
    t.labels = {g("  平均每字按键："),   g("  每分钟打字速度："), g("  选字数："), g("  选字率："),
                g("  英文数字符号数："), g("  一码字："),         g("  二码字："), g("  三码字："),
                g("  四码字："),         g("  五码字：")};
    t.sideBreak = g("  \r\n\r\n擂客：");
    // Two ASCII spaces are the same bytes in GBK, so no conversion is needed.
    t.end = "  ";
    return t;
  }();
  return texts;
}

void AppendSide(GbkText& out, std::string_view name, const PanelFigures& figures) {
  const ReportTexts& t = Texts();
  // labels[i] goes before figures[i + 1]; for example figures[1], the keys per character, follows
  // "  平均每字按键：".
  out.append(name).append(t.keyCountLabel).append(figures[0]);
  for (std::size_t i = 0; i < t.labels.size(); ++i)
    out.append(t.labels[i]).append(figures[i + 1]);
}

}  // namespace

GbkText BuildResultReport(std::string_view championName, const PanelFigures& champion,
                          std::string_view challengerName, const PanelFigures& challenger) {
  const ReportTexts& t = Texts();
  GbkText out = t.championLead;
  AppendSide(out, championName, champion);
  out += t.sideBreak;
  AppendSide(out, challengerName, challenger);
  out += t.end;
  return out;
}

}  // namespace xuanshu
