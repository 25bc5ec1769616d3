#include "session/code_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/list_entries.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;

TEST(CodeList, CodeFormsAreViewsOfTheOneStoredCode) {
  struct Case {
    std::string code;
    std::string asIs, without, with;
  };
  const std::vector<Case> cases = {
      {"wo_", "wo_", "wo", "wo__"},
      {"wo", "wo", "wo", "wo_"},
      {"", "", "", "_"},
      {"_", "_", "", "__"},
  };
  CodeBook book;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::uint32_t id = book.Add(G("我"), c.code);
    EXPECT_EQ(book.Character(id), G("我"));
    EXPECT_EQ(book.Code(id), c.asIs);
    EXPECT_EQ(book.Code(id, CodeForm::kWithoutUnderscore), c.without);
    EXPECT_EQ(book.Code(id, CodeForm::kWithUnderscore), c.with);
  }
  // A list of items in several forms reads as the text of those forms; the forms are kept per
  // item only once one differs.
  auto shared = std::make_shared<CodeBook>();
  const std::uint32_t wo = shared->Add(G("我"), "wo_");
  const std::uint32_t a = shared->Add("a", "a");
  CodeList list(shared);
  list.push_back(wo);
  list.push_back(a);
  list.push_back(wo, CodeForm::kWithoutUnderscore);
  list.push_back(wo, CodeForm::kWithUnderscore);
  EXPECT_EQ(list.Text(), G("我 wo_│a a│我 wo│我 wo__│"));
  EXPECT_EQ(list.TextSize(), list.Text().size());
  EXPECT_EQ(shared->textBytes(), 2u + 3u + 1u + 1u);
  // The first item's form counts too (a model may type the first character's code differently).
  CodeList first(shared);
  first.push_back(wo, CodeForm::kWithoutUnderscore);
  first.push_back(a);
  first.push_back(wo);
  EXPECT_EQ(first.Text(), G("我 wo│a a│我 wo_│"));
  EXPECT_EQ(first[0].code, "wo");
}

TEST(CodeList, BookTextsStayWhereTheyAreAsTheBookGrows) {
  CodeBook book;
  const std::uint32_t first = book.Add(G("我"), "w");
  const std::string_view code = book.Code(first);
  const char* where = code.data();
  for (int i = 0; i < 10000; ++i)
    book.Add("a", std::string(static_cast<std::size_t>(i % 50), 'x'));
  EXPECT_EQ(book.Code(first).data(), where);
  EXPECT_EQ(code, "w");
}

// The readers walk a list item by item only when its text would cut into exactly its items; every
// other list is cut as text. Either way they see the entries of the text.
TEST(CodeList, ReadersSeeTheEntriesOfTheTextWhateverTheCodes) {
  struct Pair {
    std::string ch, code;
    bool readsBack;
  };
  const std::vector<Pair> pairs = {
      {G("我"), "wo_", true},
      {"a", "a", true},
      {G("的"), "", true},
      {"/", "/----", true},
      {G("是"), "a" + G("│") + "b", false},  // a bar inside the code cuts the entry
      {G("人"), "a\x81", false},             // a lone lead byte swallows the bar's first byte
      {"\x81", "x", true},  // a lone lead byte as the character takes the space, yet cuts the same
      {G("国"), G("国") + "1", true},  // a two-byte character in the code is whole
  };
  auto book = std::make_shared<CodeBook>();
  std::vector<std::uint32_t> ids;
  for (const Pair& p : pairs) {
    ids.push_back(book->Add(p.ch, p.code));
    EXPECT_EQ(book->ReadsBack(ids.back(), CodeForm::kAsIs), p.readsBack) << p.code;
  }
  const auto entriesOf = [](std::initializer_list<const CodeList*> lists) {
    std::vector<std::string> seen;
    ForEachListEntry(lists, [&](const ListEntry& e) {
      GbkText whole;
      e.AppendTo(whole);
      seen.push_back(std::string(e.character) + "|" + (e.code ? std::string(*e.code) : "-") + "|" +
                     whole);
    });
    return seen;
  };
  const auto textEntriesOf = [](const GbkText& joined) {
    std::vector<std::string> seen;
    ForEachListEntry(std::string_view(joined), [&](std::string_view entry) {
      const ListEntry e = ListEntry::OfText(entry);
      seen.push_back(std::string(e.character) + "|" + (e.code ? std::string(*e.code) : "-") + "|" +
                     std::string(entry));
    });
    return seen;
  };
  // Each pair after the clean ones, alone and in a list of two.
  for (std::size_t bad = 3; bad < ids.size(); ++bad) {
    SCOPED_TRACE(pairs[bad].code);
    CodeList first(book);
    CodeList second(book);
    for (std::size_t i = 0; i < 3; ++i)
      first.push_back(ids[i]);
    second.push_back(ids[bad]);
    second.push_back(ids[0]);
    EXPECT_EQ(second.ReadsBackAsItems(), pairs[bad].readsBack);
    EXPECT_EQ(entriesOf({&first, &second}), textEntriesOf(first.Text() + second.Text()));
    EXPECT_EQ(entriesOf({&second}), textEntriesOf(second.Text()));
  }
  // A list given as text is read as text, spaces at its ends and all.
  const CodeList given(G("  我 wo_│无码│a a b│  "));
  EXPECT_FALSE(given.ReadsBackAsItems());
  EXPECT_EQ(entriesOf({&given}), textEntriesOf(G("我 wo_│无码│a a b│")));
}

TEST(CodeList, ClearLetsGoOfTheBookAndTextAssignmentReplacesItems) {
  CodeList list;
  list.push_back(G("我"), "wo");
  ASSERT_TRUE(list.book());
  EXPECT_EQ(list.size(), 1u);
  list = G("的 d_│");
  EXPECT_EQ(list, G("的 d_│"));
  EXPECT_EQ(list.size(), 0u);
  EXPECT_FALSE(list.empty());
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.book());
  EXPECT_EQ(list.Text(), "");
}

}  // namespace
}  // namespace xuanshu
