#include "stats/key_balance_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stats/side_reports.h"
#include "text/text_prefix.h"

#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

// The three lists of the report, read back from its text (between the headline of a class and
// the next blank line).
struct Lists {
  std::string alternate, sameHand, sameFinger;
};

Lists ListsOf(const std::string& reportUtf8) {
  auto between = [&](const std::string& head) {
    const std::size_t at = reportUtf8.find(head);
    const std::size_t start = reportUtf8.find("%\r\n", at) + 3;
    return reportUtf8.substr(start, reportUtf8.find("\r\n\r\n", start) - start);
  };
  return {between("赛文中异手连击字数为"), between("\r\n\r\n同手异指连击字数为"),
          between("\r\n\r\n同指连击字数为")};
}

struct ClassCase {
  const char* entry;  // UTF-8
  KeyPairClass expected;
  const char* trace;  // group letters of the keys examined
};

TEST(KeyBalance, ClassifiesEachCodeByItsSuccessiveKeys) {
  const ClassCase cases[] = {
      {"的 fj_", KeyPairClass::kAlternateHands, "dg"},      // f left, j right
      {"的 de", KeyPairClass::kSameFinger, "cc"},           // one finger group
      {"的 sd", KeyPairClass::kSameHandOtherFinger, "bc"},  // left hand, two fingers
      {"的 rt", KeyPairClass::kSameHandOtherFinger, "de"},  // the two left-index columns
      {"的 uj", KeyPairClass::kSameFinger, "gg"},           // one right-index column
      {"的 fjj", KeyPairClass::kSameFinger, "dgg"},         // alternate, then same finger
      {"的 jjf", KeyPairClass::kSameFinger, "gg"},          // scan ends at the same finger
      {"的 sdj", KeyPairClass::kSameHandOtherFinger, "bcg"},
      {"的 a", KeyPairClass::kAlternateHands, "a"},    // one key
      {"a a", KeyPairClass::kAlternateHands, "a"},     // single-byte character
      {"的 _", KeyPairClass::kAlternateHands, ""},     // only the commit space
      {"的 f_", KeyPairClass::kAlternateHands, "d"},   // "_" never pairs
      {"的 16", KeyPairClass::kAlternateHands, "af"},  // digits 1..5 left, 6..9 right
      {"的 15", KeyPairClass::kSameHandOtherFinger, "ae"},
      {"的 90", KeyPairClass::kSameHandOtherFinger, "ij"},  // 0 is group j
      {"的 p0", KeyPairClass::kSameFinger, "jj"},
      {"的 aQ", KeyPairClass::kAlternateHands, "aj"},    // capitals are group j
      {"的 qQ", KeyPairClass::kAlternateHands, "aj"},    // compared exactly
      {"的 a_b", KeyPairClass::kAlternateHands, "aje"},  // "_" inside the code is a key
      {"的 p_a", KeyPairClass::kSameFinger, "jj"},
  };
  for (const ClassCase& c : cases) {
    SessionState state;
    state.championName = G("甲");
    state.championTypedList = G(std::string(c.entry) + "│");
    StatsSide side = StatsSideOf(state, Side::kChampion);
    const std::string report = U(BuildKeyBalanceReport(side, 1, {}));
    const Lists lists = ListsOf(report);
    const std::string listed = std::string(c.entry) + "│";
    EXPECT_EQ(lists.alternate == listed, c.expected == KeyPairClass::kAlternateHands) << c.entry;
    EXPECT_EQ(lists.sameHand == listed, c.expected == KeyPairClass::kSameHandOtherFinger)
        << c.entry;
    EXPECT_EQ(lists.sameFinger == listed, c.expected == KeyPairClass::kSameFinger) << c.entry;
    EXPECT_EQ(state.championFingerTrace, c.trace) << c.entry;
  }
}

TEST(KeyBalance, TwoByteCharacterBytesAreGroupJ) {
  const GbkText code = G("中");
  GbkText trace;
  EXPECT_EQ(ClassifyCode(code, trace), KeyPairClass::kSameFinger);
  EXPECT_EQ(trace, "jj");
  trace.clear();
  EXPECT_EQ(ClassifyCode("a" + code, trace), KeyPairClass::kSameFinger);
  EXPECT_EQ(trace, "ajj");
}

TEST(KeyBalance, WholeReportWithCountsSharesAndSummary) {
  SessionState state;
  state.challengerName = G("乙");
  // Spaces at both ends, an empty piece and an entry without a space are ignored.
  state.challengerTypedList = G("  我 fj_│是 de│││在 sd│a a│无码│了 uj_│  ");
  StatsSide side = StatsSideOf(state, Side::kChallenger);
  int yields = 0;
  const std::string report = U(BuildKeyBalanceReport(side, 3, [&] { ++yields; }));
  EXPECT_EQ(report,
            "\r\n乙：赛文中异手连击字数为2个，比率为66%\r\n"
            "我 fj_│a a│"
            "\r\n\r\n同手异指连击字数为1个，同手异指率为33%\r\n"
            "在 sd│"
            "\r\n\r\n同指连击字数为2个，同指率为66%\r\n"
            "是 de│了 uj_│"
            "\r\n\r\n乙：赛文中异手连击字数为2个，比率为66%；同手异指连击字数为1个，"
            "同手异指率为33%；同指连击字数为2个，同指率为66%；"
            "异手连击字数与同指连击字数之比为2-2＝0，占总字数3中的0%。");
  EXPECT_EQ(yields, 6);  // once per non-empty entry
  // The trace holds the last examined entry.
  EXPECT_EQ(state.challengerFingerTrace, "gg");
}

TEST(KeyBalance, SameFingerAboveAlternateGivesNegativeDifference) {
  SessionState state;
  state.championName = G("甲");
  state.championTypedList = G("是 de│了 uj│在 ki│我 fj│");
  StatsSide side = StatsSideOf(state, Side::kChampion);
  const std::string report = U(BuildKeyBalanceReport(side, 7, {}));
  // D = 1 - 3 = -2, pD = -2 / 7 × 100 = -28.571… → -28.57
  EXPECT_NE(report.find("之比为1-3＝-2，占总字数7中的-28.57%。"), std::string::npos) << report;
  EXPECT_NE(report.find("同指连击字数为3个，同指率为42%"), std::string::npos) << report;
}

TEST(KeyBalance, DifferenceShareKeepsItsDecimals) {
  // A = 120, C = 30, N = 400: pD = 22.5.
  std::string list;
  for (int i = 0; i < 120; ++i)
    list += "我 fj│";
  for (int i = 0; i < 30; ++i)
    list += "是 de│";
  SessionState state;
  state.championName = G("甲");
  state.championTypedList = G(list);
  StatsSide side = StatsSideOf(state, Side::kChampion);
  const std::string report = U(BuildKeyBalanceReport(side, 400, {}));
  EXPECT_TRUE(report.ends_with("之比为120-30＝90，占总字数400中的22.5%。")) << report;
  EXPECT_NE(report.find("异手连击字数为120个，比率为30%"), std::string::npos);
}

TEST(KeyBalance, EmptyListAndNoCharactersGiveZeros) {
  SessionState state;
  state.championName = G("甲");
  state.championFingerTrace = "abc";
  StatsSide side = StatsSideOf(state, Side::kChampion);
  const std::string empty = U(BuildKeyBalanceReport(side, 0, {}));
  EXPECT_EQ(empty,
            "\r\n甲：赛文中异手连击字数为0个，比率为0%\r\n"
            "\r\n\r\n同手异指连击字数为0个，同手异指率为0%\r\n"
            "\r\n\r\n同指连击字数为0个，同指率为0%\r\n"
            "\r\n\r\n甲：赛文中异手连击字数为0个，比率为0%；同手异指连击字数为0个，"
            "同手异指率为0%；同指连击字数为0个，同指率为0%；"
            "异手连击字数与同指连击字数之比为0-0＝0，占总字数0中的0%。");

  // Characters typed but no two-byte character raced: every share, pD included, is 0.
  state.championTypedList = G("a a│b b│");
  const std::string noTotal = U(BuildKeyBalanceReport(side, 0, {}));
  EXPECT_TRUE(noTotal.ends_with("之比为2-0＝2，占总字数0中的0%。")) << noTotal;
  EXPECT_NE(noTotal.find("异手连击字数为2个，比率为0%\r\n"), std::string::npos);
}

TEST(KeyBalance, SharesMayExceedAHundredWithSingleByteCharacters) {
  SessionState state;
  state.championName = G("甲");
  state.championTypedList = G("我 fj│a a│b b│");
  StatsSide side = StatsSideOf(state, Side::kChampion);
  const std::string report = U(BuildKeyBalanceReport(side, 1, {}));
  EXPECT_NE(report.find("异手连击字数为3个，比率为300%"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("之比为3-0＝3，占总字数1中的300%。")) << report;
}

// A typed list of the race's kind (items of a book) whose codes are long: each code many times
// the report's gathering, a short one between them, the same long pair typed again.
SessionState LongCodeSession() {
  SessionState state;
  state.championName = G("甲");
  auto book = std::make_shared<CodeBook>();
  state.championTypedList = CodeList(book);
  std::string alternate;  // f j f j …: alternate hands
  for (int i = 0; i < 450000; ++i)
    alternate += i % 2 == 0 ? 'f' : 'j';
  const std::uint32_t longPair = book->Add(G("我"), alternate + "_");
  const std::uint32_t shortPair = book->Add(G("是"), "de");
  const std::uint32_t sameHand = book->Add(G("在"), "sd" + alternate);
  for (int i = 0; i < 4; ++i) {
    state.championTypedList.push_back(longPair);
    state.championTypedList.push_back(shortPair);
    state.championTypedList.push_back(sameHand);
  }
  return state;
}

// Written in pieces as it is made, the report of long codes is the one text the lists give: each
// class's entries in list order, long and short ones alike.
TEST(KeyBalance, WrittenInPiecesTheReportOfLongCodesKeepsListOrder) {
  SessionState state = LongCodeSession();
  StatsSide side = StatsSideOf(state, Side::kChampion);
  std::string written;
  std::size_t pieces = 0;
  const KeyBalanceCounts counts = WriteKeyBalanceReport(side, 12, {}, [&](std::string_view piece) {
    written.append(piece);
    ++pieces;
  });
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(counts.alternateHands, 4);
  EXPECT_EQ(counts.sameHandOtherFinger, 4);
  EXPECT_EQ(counts.sameFinger, 4);
  std::string alternate, sameHand, sameFinger;
  state.championTypedList.ForEachItem([&](const CodeListItem& item) {
    const std::string entry = U(std::string(item.ch)) + " " + std::string(item.code) + "│";
    (item.code == "de" ? sameFinger : item.code.starts_with("sd") ? sameHand : alternate) += entry;
  });
  const Lists lists = ListsOf(U(written));
  EXPECT_TRUE(lists.alternate == alternate);
  EXPECT_TRUE(lists.sameHand == sameHand);
  EXPECT_TRUE(lists.sameFinger == sameFinger);
  EXPECT_EQ(written, BuildKeyBalanceReport(side, 12, {}));
  EXPECT_TRUE(U(written).ends_with("之比为4-4＝0，占总字数12中的0%。"));
}

// The reports a race's JSON and a tournament keep hold the key balance's head only, with its full
// count: a report of millions of keys costs its head, not its length.
TEST(KeyBalance, SideReportsKeepTheHeadOfALongReport) {
  SessionState state = LongCodeSession();
  state.raceCharTotal = 12;
  StatsSide side = StatsSideOf(state, Side::kChampion);
  const std::string whole = BuildKeyBalanceReport(side, 12, {});
  ASSERT_GT(whole.size(), 3 * kMaxKeptTextBytes);
  const SideReportTexts reports =
      BuildSideReports(state, Side::kChampion, 14, XUANSHU_SOURCE_DATA_DIR);
  const TextPrefix& kept = reports.keyBalance;
  EXPECT_TRUE(kept.cut());
  EXPECT_EQ(kept.bytes(), whole.size());
  EXPECT_LE(kept.kept().size(), kMaxKeptTextBytes);
  EXPECT_GE(kept.kept().size(), kMaxKeptTextBytes - 1);
  EXPECT_TRUE(whole.starts_with(kept.kept()));
  std::int64_t characters = 0;
  ForEachGbkChar(whole, [&](std::string_view) { ++characters; });
  EXPECT_EQ(kept.characters(), characters);
  EXPECT_EQ(reports.keyBalanceCounts.alternateHands, 4);
  EXPECT_EQ(reports.keyBalanceCounts.sameFinger, 4);
  // The short reports are kept whole.
  EXPECT_FALSE(reports.combinedSpeed.cut());
  EXPECT_EQ(reports.combinedSpeed.kept(), state.championLastSpeedReport);
}

}  // namespace
}  // namespace xuanshu
