#include "report/tournament_report.h"

#include <gtest/gtest.h>

#include <string>

#include "arena/race.h"
#include "report/charts.h"
#include "stats/key_time_table.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::TempRunDirectory;
using testing::U;

// A key-time table that holds every pair of the keys w, t, d and the space bar, and one pair more:
// "a" types with these keys only, "b" also with o, a and e, most of whose pairs are missing.
void WriteKeyTimeTable(const std::filesystem::path& folder) {
  std::string table = "# test\n";
  for (const char later : std::string("wtd_")) {
    for (const char earlier : std::string("wtd_"))
      table += std::string{later, earlier} + "\t1.5\n";
  }
  table += "ow\t1\n";
  ASSERT_TRUE(WriteFileAtomic(KeyTimeTablePath(folder), table));
}

TEST(TournamentReport, ACombinedSpeedOnMissingEquivalentsIsMarkedInEveryView) {
  TempRunDirectory dir;
  WriteKeyTimeTable(dir.path());
  TournamentOptions options;
  options.rateIndex = kFastRateIndex;
  options.keytimeFolder = dir.path();
  const TournamentResult r = RunTournament({{"a", G("我w 他t 的d ")}, {"b", G("我wo 他ta 的de ")}},
                                           G("我他的我他的我他的"), options);
  ASSERT_EQ(r.solos.size(), 2u);
  EXPECT_EQ(r.solos[0].reports.combinedSpeedMissingTransitions, 0);
  const std::int64_t missing = r.solos[1].reports.combinedSpeedMissingTransitions;
  EXPECT_GT(missing, 0);
  // Both have a speed: the figure itself gives no hint that b's rests on missing data.
  EXPECT_GT(r.solos[0].reports.combinedSpeedHundredths, 0);
  EXPECT_GT(r.solos[1].reports.combinedSpeedHundredths, 0);

  EXPECT_EQ(MissingEquivalentNote(r, 0), "");
  const std::string note = MissingEquivalentNote(r, 1);
  EXPECT_EQ(note, "* b：综合速度中有 " + std::to_string(missing) +
                      " 个按键组合在按键时间当量表里没有当量（按 0 计），该速度偏高。");

  // The text table: b marked, a not, the note below the table.
  const std::string table = U(StandingsTable(r));
  EXPECT_NE(table.find(" b*"), std::string::npos) << table;
  EXPECT_EQ(table.find(" a*"), std::string::npos) << table;
  EXPECT_EQ(table.substr(table.size() - note.size() - 1), note + "\n") << table;

  // The HTML: the note, the marked name, and the marked bar of the combined-speed chart.
  const std::string html = BuildTournamentHtml(r);
  EXPECT_NE(html.find("<p class=\"note\">" + note + "</p>"), std::string::npos);
  EXPECT_NE(html.find("<td>b*</td>"), std::string::npos);
  EXPECT_EQ(html.find("<td>a*</td>"), std::string::npos);
  for (const TournamentChart& chart : TournamentCharts(r)) {
    if (chart.id != "combined") continue;
    EXPECT_NE(chart.title.find("没有当量"), std::string::npos) << chart.title;
    // The title and b's bar carry the mark; a's bar does not.
    EXPECT_EQ(std::count(chart.svg.begin(), chart.svg.end(), '*'), 2) << chart.svg;
  }
}

}  // namespace
}  // namespace xuanshu
