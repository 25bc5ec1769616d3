/*
 * Tests how BuildCoverageReport turns one side's code-length lists into a frequency-coverage
 * report. For the chosen level it reads that side's lists, looks up each entry's character in the
 * frequency-rank table and writes a headline. The headline gives the entry count, the rank sum,
 * the average rank with its fraction dropped and the entries' share of the race's characters. A
 * "character rank│" list follows the blank line. The helpers build the expected text from the same
 * rank table and lists. The fixture names the champion side and counts calls to the yield callback
 * passed to the builder.
 */
#include "stats/coverage_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/code_length_lists.h"
#include "stats/frequency_rank.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

// The character at a rank, read from the table text.
GbkText CharacterOfRank(int rank) {
  // Each row is a two-byte character, a space and the rank, ending in "\r\n" except the last.
  // Comparing everything after the first two bytes with " N" finds the row: for rank 3, " 3"
  // matches "国 3".
  const std::string_view table = FrequencyRankTable();
  const std::string row = " " + std::to_string(rank);
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = table.find("\r\n", pos);
    const std::string_view line =
        table.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (line.substr(2) == row) return GbkText(line.substr(0, 2));
    // A rank missing from the table yields an empty text rather than a failure.
    if (end == std::string_view::npos) return {};
    pos = end + 2;
  }
}

// Concatenates the entry the given number of times, so zero times gives an empty list.
GbkText Repeat(std::string_view entry, int times) {
  GbkText text;
  for (int i = 0; i < times; ++i)
    text.append(entry);
  return text;
}

// The report line with its figures, in UTF-8, followed by the rank list.
std::string OneTwoReport(std::string_view name, long count, long sum, long average, long share,
                         std::string_view rankList) {
  // std::to_string prints the figures without decimals, matching the report's whole-number
  // figures; the rank list is appended verbatim after the blank line.
  return "\r\n    " + std::string(name) +
         "一二级简码字频覆盖率统计结果：一二级简码（含标点符号）字数为" + std::to_string(count) +
         "个；其中的国标字总字频为" + std::to_string(sum) + "，平均频数为" +
         std::to_string(average) + "；一二级简码出现次数占赛文（含标点符号）总字数的" +
         std::to_string(share) + "%。\r\n\r\n" + std::string(rankList);
}

class CoverageReportTest : public ::testing::Test {
 protected:
  CoverageReportTest() { session_.championName = G("五笔"); }

  // raceCharTotal defaults to 10 and is the divisor of the share; the lambda counts each yield
  // into yields_.
  std::string Report(CoverageLevel level, std::int32_t raceCharTotal = 10) {
    return U(BuildCoverageReport(StatsSideOf(session_, Side::kChampion), level, raceCharTotal,
                                 [this] { ++yields_; }));
  }

  SessionState session_;
  int yields_ = 0;
};

TEST_F(CoverageReportTest, EmptyListsGiveZerosAndEndAfterTheBlankLine) {
  EXPECT_EQ(Report(CoverageLevel::kOneTwo),
            "\r\n    五笔一二级简码字频覆盖率统计结果：一二级简码（含标点符号）字数为0个；"
            "其中的国标字总字频为0，平均频数为0；一二级简码出现次数占赛文（含标点符号）总字数的"
            "0%。\r\n\r\n");
  EXPECT_EQ(Report(CoverageLevel::kThree),
            "\r\n    五笔三级简码字频覆盖率统计结果：三级简码（含标点符号）字数为0个；"
            "其中的国标字总字频为0，平均频数为0；三级简码出现次数占赛文（含标点符号）总字数的"
            "0%。\r\n\r\n");
  // Empty lists are never iterated, so no yield happens.
  EXPECT_EQ(yields_, 0);
}

TEST_F(CoverageReportTest, FullWidthPunctuationIsSkippedButCountsInTheTotal) {
  session_.championOneCodeList = G("， ,_│的 d_│");
  session_.championTwoCodeList = G("。 ._│！ !_│");
  // Four characters in the race, one of them ranked.
  EXPECT_EQ(Report(CoverageLevel::kOneTwo, 4), OneTwoReport("五笔", 1, 1, 1, 25, "的 1│"));
  // 的 is rank 1 and 1 of the 4 race characters, so the share is 25%.
  EXPECT_EQ(yields_, 4);  // once per entry, skipped ones included
}

TEST_F(CoverageReportTest, CharactersOutsideGb2312AreUnrankedButCountInTheTotal) {
  // 風 (GBK EF 4C) and 𠀀 (four bytes) have no rank; 的 is rank 1.
  session_.championOneCodeList = G("風 h_│𠀀 a_│的 d_│");
  EXPECT_EQ(Report(CoverageLevel::kOneTwo, 4), OneTwoReport("五笔", 1, 1, 1, 25, "的 1│"));
}

TEST_F(CoverageReportTest, EveryOccurrenceCountsAndIsListed) {
  session_.championOneCodeList = Repeat(G("胙 z_│"), 5);
  // 胙 has rank 6763, so five entries sum to 33815 with average 6763, and 5 of 20 characters is
  // 25%.
  EXPECT_EQ(Report(CoverageLevel::kOneTwo, 20),
            OneTwoReport("五笔", 5, 5 * 6763, 6763, 25, U(Repeat(G("胙 6763│"), 5))));
}

TEST_F(CoverageReportTest, AverageRankDropsItsFraction) {
  // Ranks 1 to 6 and 79: seven entries, rank sum 100, average 14.28….
  GbkText list;
  GbkText rankList;
  for (int rank : {1, 2, 3, 4, 5, 6, 79}) {
    list += CharacterOfRank(rank) + " a_" + GbkText(kBar);
    rankList += CharacterOfRank(rank) + " " + std::to_string(rank) + GbkText(kBar);
  }
  session_.championTwoCodeList = list;
  // 100 / 7 = 14.28…, shown as 14; all 7 race characters are entries, so the share is 100%.
  EXPECT_EQ(Report(CoverageLevel::kOneTwo, 7), OneTwoReport("五笔", 7, 100, 14, 100, U(rankList)));
}

TEST_F(CoverageReportTest, ShareIsRoundedToHundredthsBeforeItsFractionIsDropped) {
  struct Case {
    int count;
    std::int32_t total;
    long share;
  };
  const std::vector<Case> cases = {
      {11499, 25000, 46},             // 45.996
      {22997, 50000, 45},             // 45.994
      {109, 237, 45},                 // 45.9916 → 45.99
      {3, 3, 100},        {3, 0, 0},  // no characters in the race
  };
  for (const Case& c : cases) {
    session_.championOneCodeList = Repeat(G("的 d_│"), c.count);
    const std::string report = Report(CoverageLevel::kOneTwo, c.total);
    const std::string expectedLine =
        OneTwoReport("五笔", c.count, c.count, c.count ? 1 : 0, c.share, "");
    EXPECT_TRUE(report.starts_with(expectedLine))
        << c.count << " of " << c.total << ": " << report.substr(0, expectedLine.size());
  }
}

TEST_F(CoverageReportTest, LevelsReadTheirOwnListsInOrder) {
  session_.championOneCodeList = G("国 g_│");
  session_.championTwoCodeList = G("的 de_│");
  session_.championThreeCodeList = G("人 rr_│在 zz_│");
  session_.championFourCodeList = G("上 shan│");
  // 国 (3) plus 的 (1) is 4 with average 2, and 2 of 4 is 50%. The three-level case gives 人 (5) plus
  // 在 (4) = 9, with 4.5 shown as 4; the four-code list is never read.
  EXPECT_EQ(Report(CoverageLevel::kOneTwo, 4), OneTwoReport("五笔", 2, 4, 2, 50, "国 3│的 1│"));
  const std::string three = Report(CoverageLevel::kThree, 4);
  EXPECT_TRUE(three.find("三级简码（含标点符号）字数为2个；其中的国标字总字频为9，平均频数为4；"
                         "三级简码出现次数占赛文（含标点符号）总字数的50%。\r\n\r\n人 5│在 4│") !=
              std::string::npos)
      << three;
}

TEST_F(CoverageReportTest, ListsAreTrimmedAndCutIntoEntries) {
  struct Case {
    std::string one;
    std::string two;
    std::string rankList;
  };
  const std::vector<Case> cases = {
      // Spaces at the ends of each list go; empty pieces are ignored.
      {"  国 g_│ ", "  的 d_││", "国 3│的 1│"},
      // An entry without a code is its character alone.
      {"国│", "", "国 3│"},
      // A list without its final "│" runs into the next one: one entry, character 国.
      {"国 g_", "的 d_│", "国 3│"},
      // A "│" inside a code would still cut; the piece after it starts with no character.
      {"国 g│x│", "", "国 3│"},
      // Only the text before the first space is the character.
      {"的人 dr_│", "", ""},
  };
  for (const Case& c : cases) {
    session_.championOneCodeList = G(c.one);
    session_.championTwoCodeList = G(c.two);
    const std::string report = Report(CoverageLevel::kOneTwo);
    // Only the tail after the headline is compared, so each case checks which entries yielded a
    // ranked character.
    EXPECT_TRUE(report.ends_with("%。\r\n\r\n" + c.rankList)) << c.one << " + " << c.two;
  }
}

TEST_F(CoverageReportTest, ChallengerSideUsesItsOwnNameAndLists) {
  session_.challengerName = G("郑码");
  session_.challengerThreeCodeList = G("人 rr_│");
  session_.championThreeCodeList = G("的 d_│");
  // No yield callback is given here, and the report is still built.
  const std::string report = U(BuildCoverageReport(StatsSideOf(session_, Side::kChallenger),
                                                   CoverageLevel::kThree, 1, nullptr));
  EXPECT_TRUE(report.starts_with("\r\n    郑码三级简码")) << report;
  EXPECT_TRUE(report.ends_with("100%。\r\n\r\n人 5│")) << report;
}

TEST(ShowCodeLengthList, ShowsEachListExactlyAsStored) {
  SessionState s;
  s.challengerOneCodeList = G(" 的 d_│的 d_│的 d_│");
  s.challengerTwoCodeList = G("国 gy_│");
  s.challengerFiveCodeList = G("鲰 qqqq1│");
  const StatsSide side = StatsSideOf(s, Side::kChallenger);
  // Stored lists come back unchanged, the leading space and repeated entries included; a level
  // with no list gives empty text.
  EXPECT_EQ(ShowCodeLengthList(side, 1), G(" 的 d_│的 d_│的 d_│"));
  EXPECT_EQ(ShowCodeLengthList(side, 2), G("国 gy_│"));
  EXPECT_EQ(ShowCodeLengthList(side, 3), "");
  EXPECT_EQ(ShowCodeLengthList(side, 5), G("鲰 qqqq1│"));
  EXPECT_EQ(ShowCodeLengthList(StatsSideOf(s, Side::kChampion), 1), "");
}

}  // namespace
}  // namespace xuanshu
