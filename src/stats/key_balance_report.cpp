#include "stats/key_balance_report.h"

#include <string_view>

#include "stats/list_entries.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// The report's fixed texts, converted to GBK once.
struct BalanceTexts {
  GbkText alternateCount = Utf8ToGbk("：赛文中异手连击字数为").text;
  GbkText countRate = Utf8ToGbk("个，比率为").text;
  GbkText sameHandCount = Utf8ToGbk("同手异指连击字数为").text;
  GbkText sameHandRate = Utf8ToGbk("个，同手异指率为").text;
  GbkText sameFingerCount = Utf8ToGbk("同指连击字数为").text;
  GbkText sameFingerRate = Utf8ToGbk("个，同指率为").text;
  GbkText summarySameHand = Utf8ToGbk("%；同手异指连击字数为").text;
  GbkText summarySameFinger = Utf8ToGbk("%；同指连击字数为").text;
  GbkText ratio = Utf8ToGbk("%；异手连击字数与同指连击字数之比为").text;
  GbkText equals = Utf8ToGbk("＝").text;
  GbkText ofTotal = Utf8ToGbk("，占总字数").text;
  GbkText among = Utf8ToGbk("中的").text;
  GbkText end = Utf8ToGbk("%。").text;
};

const BalanceTexts& Texts() {
  static const BalanceTexts texts;
  return texts;
}

}  // namespace

char FingerGroup(char key) {
  switch (key) {
    case 'q':
    case 'a':
    case 'z':
    case '1':
      return 'a';
    case 'w':
    case 's':
    case 'x':
    case '2':
      return 'b';
    case 'e':
    case 'd':
    case 'c':
    case '3':
      return 'c';
    case 'r':
    case 'f':
    case 'v':
    case '4':
      return 'd';
    case 't':
    case 'g':
    case 'b':
    case '5':
      return 'e';
    case 'y':
    case 'h':
    case 'n':
    case '6':
      return 'f';
    case 'u':
    case 'j':
    case 'm':
    case '7':
      return 'g';
    case 'i':
    case 'k':
    case ',':
    case '8':
      return 'h';
    case 'o':
    case 'l':
    case '.':
    case '9':
      return 'i';
    default:
      return 'j';
  }
}

KeyHand HandOfGroup(char group) {
  return group <= 'e' ? KeyHand::kLeft : KeyHand::kRight;
}

KeyPairClass ClassifyCode(std::string_view code, GbkText& trace) {
  bool sameHand = false;
  bool sameFinger = false;
  for (std::size_t j = 0; j < code.size(); ++j) {
    const char group = FingerGroup(code[j]);
    trace += group;
    if (j == 0) continue;
    const char previous = FingerGroup(code[j - 1]);
    if (HandOfGroup(group) == HandOfGroup(previous)) sameHand = true;
    if (group == previous) {
      sameFinger = true;
      break;
    }
  }
  if (sameFinger) return KeyPairClass::kSameFinger;
  if (sameHand) return KeyPairClass::kSameHandOtherFinger;
  return KeyPairClass::kAlternateHands;
}

GbkText BuildKeyBalanceReport(StatsSide& side, std::int32_t raceCharTotal, const YieldFn& yield,
                              KeyBalanceCounts* counts) {
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
  GbkText alternateList;
  GbkText sameHandList;
  GbkText sameFingerList;

  ForEachListEntry({&side.typedList}, [&](const ListEntry& entry) {
    if (yield) yield();
    side.fingerTrace.clear();
    const std::optional<std::string_view> piece = entry.code;
    if (!piece) return;
    std::string_view code = *piece;
    if (!code.empty() && code.back() == '_') code.remove_suffix(1);

    GbkText* list = nullptr;
    switch (ClassifyCode(code, side.fingerTrace)) {
      case KeyPairClass::kSameFinger:
        ++c;
        list = &sameFingerList;
        break;
      case KeyPairClass::kSameHandOtherFinger:
        ++b;
        list = &sameHandList;
        break;
      case KeyPairClass::kAlternateHands:
        ++a;
        list = &alternateList;
        break;
    }
    entry.AppendTo(*list);
    list->append(kBar);
  });

  if (counts != nullptr) *counts = KeyBalanceCounts{a, b, c};
  const std::int64_t n = raceCharTotal;
  const std::string pA = FormatInt(WholePercent(a, n));
  const std::string pB = FormatInt(WholePercent(b, n));
  const std::string pC = FormatInt(WholePercent(c, n));
  const std::int64_t d = a - c;
  // D ÷ N × 100 in hundredths; with no characters raced this is 0.
  const std::string pD = FormatHundredths(RoundedHundredths(d * 100, n));

  const BalanceTexts& t = Texts();
  GbkText report;
  report += kCrLf;
  report += side.name + t.alternateCount + FormatInt(a) + t.countRate + pA + "%\r\n";
  report += alternateList;
  report += "\r\n\r\n" + t.sameHandCount + FormatInt(b) + t.sameHandRate + pB + "%\r\n";
  report += sameHandList;
  report += "\r\n\r\n" + t.sameFingerCount + FormatInt(c) + t.sameFingerRate + pC + "%\r\n";
  report += sameFingerList;
  report += "\r\n\r\n" + side.name + t.alternateCount + FormatInt(a) + t.countRate + pA;
  report += t.summarySameHand + FormatInt(b) + t.sameHandRate + pB;
  report += t.summarySameFinger + FormatInt(c) + t.sameFingerRate + pC;
  report += t.ratio + FormatInt(a) + "-" + FormatInt(c) + t.equals + FormatInt(d);
  report += t.ofTotal + FormatInt(n) + t.among + pD + t.end;
  return report;
}

}  // namespace xuanshu
