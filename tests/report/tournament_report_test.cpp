#include "report/tournament_report.h"

#include <gtest/gtest.h>

#include <string>

#include "arena/race.h"
#include "report/charts.h"
#include "stats/key_time_table.h"
#include "test_support.h"
#include "text/number_format.h"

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

  // b's keys: w o t a d e _ repeated; its covered transitions are the ones among w t d _ and
  // "ow". The speed over them averages only those, so it is slower than the one counting the
  // missing pairs as 0, and the same for a, which misses none.
  const CombinedSpeedCover& coverA = r.solos[0].reports.combinedSpeedCover;
  const CombinedSpeedCover& coverB = r.solos[1].reports.combinedSpeedCover;
  EXPECT_EQ(coverA.missing, 0);
  EXPECT_EQ(coverA.coverageTenths, 1000);
  EXPECT_EQ(coverA.coveredSpeedHundredths, r.solos[0].reports.combinedSpeedHundredths);
  EXPECT_EQ(coverB.missing, missing);
  EXPECT_EQ(coverB.transitions, r.solos[1].figures.keyCount - 1);
  const std::int64_t covered = coverB.transitions - missing;
  EXPECT_EQ(coverB.coverageTenths,
            (covered * 1000 * 2 + coverB.transitions) / (2 * coverB.transitions));
  EXPECT_LT(coverB.coveredSpeedHundredths, r.solos[1].reports.combinedSpeedHundredths);
  EXPECT_GT(coverB.coveredSpeedHundredths, 0);

  EXPECT_EQ(MissingEquivalentNote(r, 0), "");
  const std::string coveredText = CoveredSpeedText(coverB);
  EXPECT_EQ(MissingEquivalentNote(r, 1),
            "* b：综合速度中有 " + std::to_string(missing) +
                " 个按键组合在按键时间当量表里没有当量（按 0 计），该速度偏高；只计有当量的组合：" +
                coveredText + "。");
  EXPECT_NE(coveredText.find("（当量覆盖 " + FormatFixed(coverB.coverageTenths, 1) + " %）"),
            std::string::npos);
  const std::string note = MissingEquivalentsNote(r);
  EXPECT_EQ(note, "* 综合速度把按键时间当量表里没有当量的按键组合按 0 计，因而偏高：b 缺 " +
                      std::to_string(missing) + " 个，只计有当量的组合 " + coveredText + "。");

  // The text table: b marked, a not, the note below the table.
  const std::string table = U(StandingsTable(r));
  EXPECT_NE(table.find(" b*"), std::string::npos) << table;
  EXPECT_EQ(table.find(" a*"), std::string::npos) << table;
  // Below the table: the note, then what the per-character columns divide by.
  const std::string tail = note + "\n" + HanziColumnsNote(r) + "\n";
  EXPECT_EQ(table.substr(table.size() - tail.size()), tail) << table;

  // The HTML: the note, the marked name, and the marked bar of the combined-speed chart.
  const std::string html = BuildTournamentHtml(r);
  EXPECT_NE(html.find("<p class=\"note\">" + note + "</p>"), std::string::npos);
  // Once per report.
  EXPECT_EQ(html.find("综合速度把按键时间当量表"), html.rfind("综合速度把按键时间当量表"));
  EXPECT_NE(html.find("<th>当量覆盖</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>" + FormatFixed(coverB.coverageTenths, 1) + " %</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td>b*</td>"), std::string::npos);
  EXPECT_EQ(html.find("<td>a*</td>"), std::string::npos);
  for (const TournamentChart& chart : TournamentCharts(r)) {
    if (chart.id != "combined") continue;
    EXPECT_NE(chart.title.find("缺当量"), std::string::npos) << chart.title;
    EXPECT_NE(chart.title.find("只计有当量"), std::string::npos) << chart.title;
    EXPECT_NE(chart.svg.find("（" + FormatFixed(coverB.coverageTenths, 1) + "%）"),
              std::string::npos);
    EXPECT_NE(chart.svg.find(FormatHundredths(coverB.coveredSpeedHundredths) + "（"),
              std::string::npos);
    // The title and b's bar carry the mark; a's bar does not.
    EXPECT_EQ(std::count(chart.svg.begin(), chart.svg.end(), '*'), 2) << chart.svg;
  }
}

// In a word-aware tournament every view follows the word-aware keys that decide it: the pair
// matrix shows their difference, the word-aware keys and keys per hanzi come first among the
// charts, and the single-character keys stay in a chart labelled as such.
TEST(TournamentReport, AWordAwareTournamentShowsTheWordFiguresThatDecideIt) {
  TournamentOptions options;
  options.rateIndex = kFastRateIndex;
  options.keytimeFolder = XUANSHU_SOURCE_DATA_DIR;
  options.words = true;
  // a types a character in one key; b in two, but 我他的 as one word of one key.
  const TournamentResult r =
      RunTournament({{"a", G("我w 他t 的d ")}, {"b", G("我wo 他ta 的de "), G("我他的x ")}},
                    G("我他的我他的我他的。"), options);
  ASSERT_EQ(r.races.size(), 1u);
  ASSERT_EQ(r.races[0].winner, std::optional<std::size_t>(1));
  const std::vector<TournamentChart> charts = TournamentCharts(r);
  std::vector<std::string> ids;
  for (const TournamentChart& chart : charts)
    ids.push_back(chart.id);
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
            (std::vector<std::string>{"wordKeys", "hanzi", "keys"}));
  EXPECT_NE(charts[2].title.find("单字"), std::string::npos);
  for (const TournamentChart& chart : charts) {
    if (chart.id != "pairs") continue;
    EXPECT_NE(chart.title.find("按词组"), std::string::npos);
    // a: 10 keys by words; b: 3 words of one key and 。 (typed as itself).
    const std::int64_t d = r.races[0].words[0].keyCount - r.races[0].words[1].keyCount;
    ASSERT_GT(d, 0);
    EXPECT_NE(chart.svg.find(">+" + std::to_string(d) + "<"), std::string::npos) << chart.svg;
  }
  // Keys per hanzi by words: b charges each word's key to 我, so 3 keys over 9 hanzi.
  EXPECT_EQ(r.solos[1].wordHanzi.hanzi, (ClassKeys{9, 3, 0}));
  const std::string html = BuildTournamentHtml(r);
  EXPECT_NE(html.find("<th>按词组每汉字</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>0.33</td>"), std::string::npos);
  EXPECT_NE(html.find(HanziColumnsNote(r)), std::string::npos);
  EXPECT_NE(U(StandingsTable(r)).find("按词组共同汉字每字"), std::string::npos);
}

// A key's count on the heat map fits its key from five digits on; its tooltip keeps it exact.
TEST(TournamentReport, HeatMapCountsFitTheirKeys) {
  LoadFigures load;
  load.keys[0] = {12345, 5000};
  load.keys[1] = {9999, 4000};
  load.total = 24690;
  const std::string svg = KeyboardHeatMapSvg(load, "load");
  EXPECT_NE(svg.find(">12.3k<"), std::string::npos) << svg;
  EXPECT_NE(svg.find(" 12345（"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">9999<"), std::string::npos) << svg;
}

}  // namespace
}  // namespace xuanshu
