#include "stats/combined_speed_report.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "stats/key_time_table.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::TempRunDirectory;
using testing::U;

class RecordingProgress : public SpeedProgress {
 public:
  void SetTitle(const GbkText& title) override { titles.push_back(U(title)); }
  void Yield() override { ++yields; }
  std::vector<std::string> titles;
  int yields = 0;
};

const char kSevenEmptyLines[] = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";

// A side of a session with a typed list and a key count.
struct Race {
  SessionState state;
  StatsSide side;
  Race(const char* typedListUtf8, std::int32_t keyCount)
      : side(StatsSideOf(state, Side::kChallenger)) {
    state.challengerName = G("乙");
    state.challengerTypedList = G(typedListUtf8);
    state.challengerKeyCount = keyCount;
    side.keyCount = keyCount;
  }
};

void WriteTable(const std::filesystem::path& folder, std::string_view text) {
  ASSERT_TRUE(WriteFileAtomic(KeyTimeTablePath(folder), text));
}

TEST(CombinedSpeed, WorkedExampleLooksUpTheLaterKeyFirst) {
  TempRunDirectory dir;
  // wo_a: o after w is "ow", _ after o is "_o", a after _ is "a_". The reversed keys hold other
  // values, which must not be used.
  WriteTable(dir.path(), "# test\now\t1.2\n_o\t0.9\na_\t1.0\nwo\t5\no_\t5\n_a\t5\n");
  Race race("我 wo_│a a│", 4);
  RecordingProgress progress;
  const std::string report = U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), progress));
  EXPECT_EQ(report, std::string("\r\n乙：赛文中击键时间平均当量为1.03，当量总按键为4.12当量键，"
                                "字均当量码长为4.12当量键，若每秒按10个当量键，"
                                "则当量打字速度为145.63字/分。") +
                        kSevenEmptyLines + "*误差测试：原始码长：4，原始按键：4");
  EXPECT_EQ(progress.titles,
            (std::vector<std::string>{"总文本：wo_", "总文本：a", "组合总当量：1.2",
                                      "组合总当量：2.1", "组合总当量：3.1"}));
  EXPECT_EQ(progress.yields, 2 + 4);                    // per entry and per key position
  EXPECT_EQ(race.state.challengerLastSpeedReport, "");  // storing is a separate step
  StoreLastSpeedReport(race.side, G(report));
  EXPECT_EQ(U(race.state.challengerLastSpeedReport), report);
}

TEST(CombinedSpeed, ReportStartsWithAnEmptyLineAndHasSevenBeforeTheCheck) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "ow\t1.2\n");
  Race race("我 wo│", 2);
  NoSpeedProgress none;
  const std::string report = U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none));
  ASSERT_TRUE(report.starts_with("\r\n乙："));
  const std::size_t check = report.find("*误差测试：");
  ASSERT_NE(check, std::string::npos);
  EXPECT_EQ(report.substr(check - 16, 16), kSevenEmptyLines);
  EXPECT_NE(report[check - 17], '\n');
  EXPECT_TRUE(report.substr(0, check - 16).ends_with("字/分。")) << report;
}

// A capital is typed on its letter's key: a table in capitals weighs exactly as the same table in
// small letters, no transition of it is missing, and the report says how capitals were read.
TEST(CombinedSpeed, CapitalsAreLookedUpAsTheirSmallLetters) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\na_\t1.0\nOW\t9\n_O\t9\n");
  NoSpeedProgress none;
  Race small("我 wo_│a a│", 4);
  std::int64_t smallMissing = -1;
  const std::string expected =
      U(BuildCombinedSpeedReport(small.side, 1, 10, dir.path(), none, nullptr, &smallMissing));
  ASSERT_NE(expected.find("145.63"), std::string::npos) << expected;
  for (const char* list : {"我 WO_│A A│", "我 Wo_│a a│", "我 wO_│a A│"}) {
    Race capitals(list, 4);
    std::int64_t missing = -1;
    const std::string report =
        U(BuildCombinedSpeedReport(capitals.side, 1, 10, dir.path(), none, nullptr, &missing));
    const std::string note = "（编码中的大写字母在其小写字母的键上打出，按小写字母查当量。）";
    const std::size_t at = expected.find("字/分。") + std::string("字/分。").size();
    EXPECT_EQ(report, expected.substr(0, at) + note + expected.substr(at)) << list;
    EXPECT_EQ(missing, smallMissing) << list;
  }
}

TEST(CombinedSpeed, MissingTransitionsCountInTheDivisor) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\n");  // no "a_"
  Race race("我 wo_│a a│", 4);
  NoSpeedProgress none;
  const std::string report = U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none));
  // 2.1 / 3 = 0.7; 4 × 0.7 = 2.8; 600 / 2.8 = 214.2857…
  EXPECT_NE(report.find("平均当量为0.7，当量总按键为2.8当量键，字均当量码长为2.8当量键，"
                        "若每秒按10个当量键，则当量打字速度为214.29字/分。"),
            std::string::npos)
      << report;
}

TEST(CombinedSpeed, RateAndRoundingFollowTheExactValues) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\na_\t1.0\n");
  const struct {
    int rate;
    std::int32_t chars;
    std::int32_t keys;
    const char* figures;
  } cases[] = {
      // "快" is 20.
      {20, 1, 4,
       "为1.03，当量总按键为4.12当量键，字均当量码长为4.12当量键，若每秒按20个当量键，"
       "则当量打字速度为291.26字/分。"},
      // 4.12 × 3 / 2 characters: 6.18 ÷ 2 = 3.09; 60 × 2 ÷ 6.18 = 19.417… → 19.42.
      {1, 2, 6,
       "为1.03，当量总按键为6.18当量键，字均当量码长为3.09当量键，若每秒按1个当量键，"
       "则当量打字速度为19.42字/分。"},
      // 9.27 ÷ 7 = 1.3242… → 1.32, while the speed uses the unrounded quotient:
      // 60 × 7 ÷ 9.27 = 45.307… → 45.31 (1.32 would give 45.45).
      {1, 7, 9,
       "为1.03，当量总按键为9.27当量键，字均当量码长为1.32当量键，若每秒按1个当量键，"
       "则当量打字速度为45.31字/分。"},
  };
  for (const auto& c : cases) {
    Race race("我 wo_│a a│", c.keys);
    NoSpeedProgress none;
    const std::string report =
        U(BuildCombinedSpeedReport(race.side, c.chars, c.rate, dir.path(), none));
    EXPECT_NE(report.find(std::string("平均当量") + c.figures), std::string::npos) << report;
  }
}

TEST(CombinedSpeed, DegenerateCountsGiveWordsNotFigures) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\na_\t1.0\n");
  NoSpeedProgress none;
  {
    // One key: no transition to average over.
    Race race("a a│", 1);
    EXPECT_EQ(U(BuildCombinedSpeedReport(race.side, 0, 10, dir.path(), none)),
              std::string("\r\n乙：赛文中的按键不足两个，没有可以计算当量的击键组合。") +
                  kSevenEmptyLines + "*误差测试：原始码长：1，原始按键：1");
    Race empty("", 0);
    EXPECT_TRUE(U(BuildCombinedSpeedReport(empty.side, 5, 10, dir.path(), none))
                    .ends_with(std::string("不足两个，没有可以计算当量的击键组合。") +
                               kSevenEmptyLines + "*误差测试：原始码长：0，原始按键：0"));
  }
  {
    // No two-byte character raced: no code length and no speed.
    Race race("a a│b b│", 2);
    const std::string report = U(BuildCombinedSpeedReport(race.side, 0, 10, dir.path(), none));
    EXPECT_TRUE(
        report.starts_with("\r\n乙：赛文中击键时间平均当量为0，当量总按键为0当量键；"
                           "赛文中没有汉字，无法计算字均当量码长和当量打字速度。\r\n"))
        << report;
  }
  {
    Race race("我 wo_│a a│", 4);
    const std::string report = U(BuildCombinedSpeedReport(race.side, 0, 10, dir.path(), none));
    EXPECT_TRUE(
        report.starts_with("\r\n乙：赛文中击键时间平均当量为1.03，当量总按键为4.12当量键；"
                           "赛文中没有汉字"))
        << report;
  }
  {
    // No transition in the table: zero equivalent keys, no speed.
    Race race("我 xy│", 2);
    const std::string report = U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none));
    EXPECT_TRUE(
        report.starts_with("\r\n乙：赛文中击键时间平均当量为0，当量总按键为0当量键，"
                           "字均当量码长为0当量键；当量总按键为0，无法计算当量打字速度。"
                           "\r\n"))
        << report;
  }
}

TEST(CombinedSpeed, TableProblemsAreReportedInOneSentence) {
  TempRunDirectory dir;
  NoSpeedProgress none;
  Race race("我 wo_│a a│", 4);
  const std::string tail = std::string(kSevenEmptyLines) + "*误差测试：原始码长：4，原始按键：4";

  EXPECT_EQ(U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none)),
            "\r\n乙：找不到按键时间当量表“按键时间当量表.tdb”，无法计算综合速度。" + tail);

  WriteTable(dir.path(), "# t\now\t1.2\n_o\tslow\na_\t1\n");
  EXPECT_EQ(U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none)),
            "\r\n乙：按键时间当量表第3行的当量“slow”不是数字，无法计算综合速度。" + tail);

  WriteTable(dir.path(), "ow\t1.2\nbroken line\n");
  EXPECT_EQ(
      U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none)),
      "\r\n乙：按键时间当量表第2行不是“两个键、TAB、当量”形式的记录，无法计算综合速度。" + tail);

  std::filesystem::remove(KeyTimeTablePath(dir.path()));
  ASSERT_TRUE(CreateFolder(KeyTimeTablePath(dir.path())));
  EXPECT_EQ(U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none)),
            "\r\n乙：按键时间当量表“按键时间当量表.tdb”无法读取，无法计算综合速度。" + tail);
}

// A sum of millionths in 64 bits holds 9,223,372 transitions of 999999.999999 and no more: one
// more is refused in words, never shown as a wrapped figure.
TEST(CombinedSpeed, EquivalentsThatCouldOverflowTheSumAreRefused) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "aa\t999999.999999\n");
  NoSpeedProgress none;
  const std::int64_t most = INT64_MAX / 999999999999;
  ASSERT_EQ(most, 9223372);
  for (const std::int64_t transitions : {most, most + 1}) {
    const std::string typed =
        "我 " + std::string(static_cast<std::size_t>(transitions + 1), 'a') + "│";
    Race race(typed.c_str(), 4);
    const std::string report = U(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none));
    const std::string tail = std::string(kSevenEmptyLines) + "*误差测试：原始码长：" +
                             std::to_string(transitions + 1) + "，原始按键：4";
    if (transitions == most) {
      EXPECT_EQ(report,
                "\r\n乙：赛文中击键时间平均当量为1000000，当量总按键为4000000当量键，"
                "字均当量码长为4000000当量键，若每秒按10个当量键，"
                "则当量打字速度为0字/分。" +
                    tail);
    } else {
      EXPECT_EQ(report,
                "\r\n乙：按键时间当量表的当量过大：赛文的9223373个击键组合的当量之和"
                "可能超出计数范围，无法计算综合速度。" +
                    tail);
    }
  }
}

TEST(CombinedSpeed, StaleIndexGivesTheSameFigures) {
  TempRunDirectory dir;
  WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\na_\t1.0\n");
  ASSERT_EQ(
      WriteKeyTimeIndex(KeyTimeTablePath(dir.path()), KeyTimeIndexPath(dir.path()), nullptr).status,
      KeyTimeStatus::kOk);
  Race race("我 wo_│a a│", 4);
  NoSpeedProgress none;
  const GbkText fresh = BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none);
  // The table is rewritten with the records in another order; the index is now stale.
  WriteTable(dir.path(), "# moved\na_\t1.0\n_o\t0.9\nzz\t3\now\t1.2\n");
  EXPECT_EQ(BuildCombinedSpeedReport(race.side, 1, 10, dir.path(), none), fresh);
  EXPECT_NE(U(fresh).find("145.63"), std::string::npos);
}

TEST(CombinedSpeed, ShippedTableWeighsARealCode) {
  // The shipped table: w then o 1.1, o then space 1.3, space then a 1.4 (the pairs "wo", "o_",
  // "_a" of the study, stored as "ow", "_o", "a_"). Sum 3.8, average 1.27.
  Race race("我 wo_│a a│", 4);
  NoSpeedProgress none;
  const std::string report =
      U(BuildCombinedSpeedReport(race.side, 1, 10, XUANSHU_SOURCE_DATA_DIR, none));
  EXPECT_NE(report.find("平均当量为1.27，当量总按键为5.08当量键"), std::string::npos) << report;
}

}  // namespace
}  // namespace xuanshu
