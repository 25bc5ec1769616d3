/*
 * Checks the built-in frequency-rank table and LookupRank against it. Rows splits the table text
 * at each "\r\n" and then at the first space into a character and its rank text. IsGb2312Hanzi and
 * IsLevelOne judge a character from its two GBK bytes. The tests check the table's stored form,
 * that it holds each GB2312 hanzi once with ranks 1 to 6763 in row order, where level one ends,
 * and a few fixed ranks. They also check that LookupRank agrees with every row and gives no rank
 * to punctuation, non-GB2312 text, partial or multiple characters.
 */
#include "stats/frequency_rank.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

struct Row {
  std::string character;
  std::string rank;
};

// A row without a space keeps the whole row as its character and an empty rank; the last row has
// no trailing break and is taken by the npos branch.
std::vector<Row> Rows(std::string_view table) {
  std::vector<Row> rows;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = table.find("\r\n", pos);
    const std::string_view row = table.substr(pos, end == std::string_view::npos ? end : end - pos);
    const std::size_t space = row.find(' ');
    rows.push_back({std::string(row.substr(0, space)),
                    space == std::string_view::npos ? "" : std::string(row.substr(space + 1))});
    if (end == std::string_view::npos) break;
    pos = end + 2;
  }
  return rows;
}

bool IsGb2312Hanzi(std::string_view c) {
  if (c.size() != 2) return false;
  const auto lead = static_cast<unsigned char>(c[0]);
  const auto trail = static_cast<unsigned char>(c[1]);
  // Rows 16 to 87, cells 1 to 94; row 55 ends at cell 89.
  if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
  return !(lead == 0xD7 && trail > 0xF9);
}

// Reads only the lead byte, so the caller must pass a non-empty string.
bool IsLevelOne(std::string_view c) {
  return static_cast<unsigned char>(c[0]) < 0xD8;
}

TEST(FrequencyRankTable, StoredFormHasItsSizeStartAndNoFinalBreak) {
  const std::string_view table = FrequencyRankTable();
  EXPECT_EQ(table.size(), 59758u);
  EXPECT_TRUE(table.starts_with(G("的 1\r\n一 2\r\n国 3\r\n")));
  EXPECT_TRUE(table.ends_with(G("\r\n胙 6763")));
}

TEST(FrequencyRankTable, HoldsEveryGb2312HanziOnceRankedByRowNumber) {
  const std::vector<Row> rows = Rows(FrequencyRankTable());
  ASSERT_EQ(rows.size(), 6763u);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + U(rows[i].character));
    // The rank text must equal the 1-based row number, so ranks are consecutive with no gaps or
    // repeats.
    EXPECT_EQ(rows[i].rank, std::to_string(i + 1));
    EXPECT_TRUE(IsGb2312Hanzi(rows[i].character));
    EXPECT_TRUE(seen.insert(rows[i].character).second) << "listed twice";
  }
  // 6763 distinct characters from a set of exactly 6763: all of GB2312's hanzi.
  EXPECT_EQ(seen.size(), 6763u);
}

TEST(FrequencyRankTable, LevelOneFillsRanksUpTo867AndLevelTwoBeginsAt868) {
  const std::vector<Row> rows = Rows(FrequencyRankTable());
  ASSERT_EQ(rows.size(), 6763u);
  for (std::size_t i = 0; i < 867; ++i) {
    EXPECT_TRUE(IsLevelOne(rows[i].character)) << "rank " << i + 1 << ": " << U(rows[i].character);
  }
  // Index 867 is rank 868, the first rank that must not be level one.
  EXPECT_FALSE(IsLevelOne(rows[867].character)) << U(rows[867].character);
}

TEST(FrequencyRankTable, FixedRowsStandAtTheirRanks) {
  const std::vector<Row> rows = Rows(FrequencyRankTable());
  ASSERT_EQ(rows.size(), 6763u);
  const std::string_view top = "的一国在人了有中是年和大业不为发会工经上";
  const GbkText topGbk = G(top);
  for (std::size_t i = 0; i < 20; ++i) {
    // Each character of the expected string is two GBK bytes, so rank i + 1 sits at byte 2 × i.
    EXPECT_EQ(U(rows[i].character), U(topGbk.substr(2 * i, 2))) << "rank " << i + 1;
  }
  const std::vector<std::pair<int, std::string_view>> fixed = {
      {100, "面"},  {500, "坚"},  {1000, "堂"}, {3000, "砚"}, {5000, "绀"},
      {6760, "鲰"}, {6761, "躜"}, {6762, "撙"}, {6763, "胙"}};
  for (const auto& [rank, character] : fixed) {
    EXPECT_EQ(U(rows[rank - 1].character), character) << "rank " << rank;
  }
}

TEST(LookupRank, AgreesWithEveryRowOfTheTable) {
  const std::vector<Row> rows = Rows(FrequencyRankTable());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // ASSERT stops at the first row that disagrees instead of reporting all 6763.
    ASSERT_EQ(LookupRank(rows[i].character), static_cast<int>(i + 1)) << U(rows[i].character);
  }
  EXPECT_EQ(LookupRank(G("胙")), 6763);
  EXPECT_EQ(LookupRank(G("的")), 1);
}

TEST(LookupRank, CharactersOutsideTheRankingHaveNone) {
  const std::vector<std::string> none = {G("，"),
                                         G("。"),
                                         G("　"),
                                         G("丂") /* GBK, not GB2312 */,
                                         "a",
                                         "",
                                         "\xB5",
                                         G("的一") /* two characters */,
                                         std::string("\xD7\xFA", 2) /* empty GB2312 cell */};
  for (const std::string& c : none) {
    EXPECT_EQ(LookupRank(c), std::nullopt) << U(c);
  }
}

}  // namespace
}  // namespace xuanshu
