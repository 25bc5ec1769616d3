/*
 * Sorts each entry of a side's typed list by how its code falls under the fingers. FingerGroup
 * maps a key to one of ten groups, and HandOfGroup maps the groups to hands. ClassifyCode then
 * scans the code's adjacent key pairs. WriteKeyBalanceReport walks the list once to classify and
 * count. It then, for each class, writes a head and walks the list again for that class's entries,
 * and ends with a summary. The output passes through a buffering lambda into the caller's `write`.
 * BuildKeyBalanceReport just collects those pieces into one string.
 */
#include "stats/key_balance_report.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// Groups 'a' to 'e' are left. Every other value, including 'j' for unmapped keys, is right.
KeyHand HandOfGroup(char group) {
  return group <= 'e' ? KeyHand::kLeft : KeyHand::kRight;
}

// Example codes: "jd" is g then c, right then left, so alternate hands. "df" is c then d, both
// left, so same hand. "ki" is h then h, so same finger. A code of one key or none has no pair and
// counts as alternate hands.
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
      // Same finger outranks same hand, so the scan stops here and `trace` holds only the keys
      // examined so far.
      break;
    }
  }
  if (sameFinger) return KeyPairClass::kSameFinger;
  if (sameHand) return KeyPairClass::kSameHandOtherFinger;
  return KeyPairClass::kAlternateHands;
}

KeyBalanceCounts WriteKeyBalanceReport(StatsSide& side, std::int32_t raceCharTotal,
                                       const YieldFn& yield,
                                       const std::function<void(std::string_view)>& write) {
  // The report holds the entries of each class in list order after the head that counts them. A
  // first walk classifies every entry (remembering its class); each head is then written, followed
  // by a walk that writes its class's entries.
  constexpr std::uint8_t kNoCode = 3;
  // One byte per entry, kNoCode included, so that index i in the later walks lines up with the
  // entry order.
  std::vector<std::uint8_t> classes;
  classes.reserve(side.typedList.size());
  std::array<std::int64_t, 3> classCounts{};
  ForEachListEntry({&side.typedList}, [&](const ListEntry& entry) {
    if (yield) yield();
    // Cleared before the code check, so after the walk the trace holds the last entry's groups, or
    // is empty if that entry had no code.
    side.fingerTrace.clear();
    const std::optional<std::string_view> piece = entry.code;
    // Entries without a code get class 3, which no head matches. They are never counted, so a + b
    // + c can be fewer than the entries.
    if (!piece) {
      classes.push_back(kNoCode);
      return;
    }
    std::string_view code = *piece;
    if (!code.empty() && code.back() == '_') code.remove_suffix(1);

    std::uint8_t k = 0;
    switch (ClassifyCode(code, side.fingerTrace)) {
      case KeyPairClass::kAlternateHands:
        k = 0;
        break;
      case KeyPairClass::kSameHandOtherFinger:
        k = 1;
        break;
      case KeyPairClass::kSameFinger:
        k = 2;
        break;
    }
    classes.push_back(k);
    ++classCounts[k];
  });
  const std::int64_t a = classCounts[0];
  const std::int64_t b = classCounts[1];
  const std::int64_t c = classCounts[2];

  // Percentages are of the race's character total, not of the classified entries.
  const std::int64_t n = raceCharTotal;
  const std::string pA = FormatInt(WholePercent(a, n));
  const std::string pB = FormatInt(WholePercent(b, n));
  const std::string pC = FormatInt(WholePercent(c, n));
  // a − c can be negative when same-finger entries outnumber alternating ones.
  const std::int64_t d = a - c;
  // D ÷ N × 100 in hundredths; with no characters raced this is 0.
  const std::string pD = FormatHundredths(RoundedHundredths(d * 100, n));

  const BalanceTexts& t = Texts();
  // The report: each head followed by its class's entries, then the summary.
  const std::array<GbkText, 3> heads = {
      GbkText(kCrLf) + side.name + t.alternateCount + FormatInt(a) + t.countRate + pA + "%\r\n",
      "\r\n\r\n" + t.sameHandCount + FormatInt(b) + t.sameHandRate + pB + "%\r\n",
      "\r\n\r\n" + t.sameFingerCount + FormatInt(c) + t.sameFingerRate + pC + "%\r\n"};
  // Short pieces are gathered before they are written; a long one (a long code) goes as it is.
  constexpr std::size_t kGather = std::size_t{1} << 16;
  GbkText gathered;
  // Flushes the buffer before an append would pass 64 KiB. A piece of at least 64 KiB then follows
  // the flushed buffer directly, so the written order always matches the `put` order.
  const auto put = [&](std::string_view piece) {
    if (gathered.size() + piece.size() > kGather && !gathered.empty()) {
      write(gathered);
      gathered.clear();
    }
    if (piece.size() >= kGather) {
      write(piece);
    } else {
      gathered.append(piece);
    }
  };
  for (std::size_t k = 0; k < heads.size(); ++k) {
    put(heads[k]);
    // An empty class still gets its head but skips the second walk.
    if (classCounts[k] == 0) continue;
    std::size_t i = 0;
    ForEachListEntry({&side.typedList}, [&](const ListEntry& entry) {
      // Relies on this walk visiting the same entries in the same order as the first. It does not
      // call `yield`.
      if (classes[i++] != k) return;
      for (std::string_view part : entry.parts)
        put(part);
      put(kBar);
    });
  }
  GbkText summary = "\r\n\r\n" + side.name + t.alternateCount + FormatInt(a) + t.countRate + pA;
  summary += t.summarySameHand + FormatInt(b) + t.sameHandRate + pB;
  summary += t.summarySameFinger + FormatInt(c) + t.sameFingerRate + pC;
  summary += t.ratio + FormatInt(a) + "-" + FormatInt(c) + t.equals + FormatInt(d);
  summary += t.ofTotal + FormatInt(n) + t.among + pD + t.end;
  put(summary);
  // The last buffered pieces, the summary among them, are written only here.
  if (!gathered.empty()) write(gathered);
  return KeyBalanceCounts{a, b, c};
}

GbkText BuildKeyBalanceReport(StatsSide& side, std::int32_t raceCharTotal, const YieldFn& yield,
                              KeyBalanceCounts* counts) {
  GbkText report;
  const KeyBalanceCounts written = WriteKeyBalanceReport(
      side, raceCharTotal, yield, [&](std::string_view piece) { report.append(piece); });
  // The counts are returned through `counts` only when the caller asks for them.
  if (counts != nullptr) *counts = written;
  return report;
}

}  // namespace xuanshu
