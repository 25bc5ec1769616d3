#include "stats/list_entries.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST(ListEntries, FourByteCharactersNextToBars) {
  // 𠀀 is 95 32 82 36, "│" A9 A6; the last entry is a four-byte character with no code.
  const GbkText list = G("𠀀 ab_│風 h_││𠂇 a│𠀀");
  EXPECT_EQ(SplitListEntries(list),
            (std::vector<std::string_view>{G("𠀀 ab_"), G("風 h_"), G("𠂇 a"), G("𠀀")}));
  // A race's list of book items reads back item by item, as its text would be cut.
  auto book = std::make_shared<CodeBook>();
  CodeList items(book);
  items.push_back(book->Add(G("𠀀"), "ab_"), CodeForm::kAsIs);
  items.push_back(book->Add(G("風"), "h_"), CodeForm::kAsIs);
  EXPECT_TRUE(items.ReadsBackAsItems());
  EXPECT_EQ(items.Text(), G("𠀀 ab_│風 h_│"));
  std::vector<std::string> characters;
  ForEachListEntry({&items},
                   [&](const ListEntry& entry) { characters.emplace_back(entry.character); });
  EXPECT_EQ(characters, (std::vector<std::string>{G("𠀀"), G("風")}));
}

TEST(ListEntries, SpacesCutIntoPiecesKeepingEmptyOnes) {
  EXPECT_EQ(SplitAtSpaces("a b"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(SplitAtSpaces("a  b"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(SplitAtSpaces("ab"), (std::vector<std::string_view>{"ab"}));
  EXPECT_EQ(SplitAtSpaces("a "), (std::vector<std::string_view>{"a", ""}));
}

}  // namespace
}  // namespace xuanshu
