#include "stats/list_entries.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;

TEST(ListEntries, CutsAtBarsOnCharacterBoundariesOnly) {
  // "┆" is A9 A8 and "┃" A9 A7; "吵" is B3 B3. A byte pair A9 A6 that straddles two characters
  // ("\xB3\xA9" then "\xA6…") is not a bar.
  const GbkText list = "  " + G("我 wo_│││a a│") + "\xB3\xA9\xA6\xA1 x" + G("│末 m") + "  ";
  const std::vector<std::string_view> entries = SplitListEntries(list);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], G("我 wo_"));
  EXPECT_EQ(entries[1], "a a");
  EXPECT_EQ(entries[2], "\xB3\xA9\xA6\xA1 x");
  EXPECT_EQ(entries[3], G("末 m"));
  EXPECT_TRUE(SplitListEntries("   ").empty());
  EXPECT_TRUE(SplitListEntries(G("│││")).empty());
}

TEST(ListEntries, SpacesCutIntoPiecesKeepingEmptyOnes) {
  EXPECT_EQ(SplitAtSpaces("a b"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(SplitAtSpaces("a  b"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(SplitAtSpaces("ab"), (std::vector<std::string_view>{"ab"}));
  EXPECT_EQ(SplitAtSpaces("a "), (std::vector<std::string_view>{"a", ""}));
}

}  // namespace
}  // namespace xuanshu
