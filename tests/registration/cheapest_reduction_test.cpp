#include "registration/cheapest_reduction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace xuanshu {
namespace {
using testing::G;
using testing::U;

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) {
    out += l;
    out += "\n";
  }
  return out;
}

ReducedTable Reduce(std::string_view utf8Lines, const FormKeys& keysOf = FormOwnKeys,
                    ReductionOptions options = {true, true, false}) {
  ConversionProgress none;
  return ReduceToCheapest(G(utf8Lines), keysOf, options, none);
}

TEST(ReduceToCheapest, EveryCharacterTakesItsCheapestForm) {
  struct Case {
    std::string lines;
    std::string characters;
    std::size_t laterCode;
    std::size_t selection;
  };
  const std::vector<Case> cases = {
      // A character that moves to a later code is still a candidate of it: 乙 and 丙 are the
      // second and third candidates of "ab", never both "abc_".
      {Lines({"甲ab", "乙ab", "丙ab", "甲abc", "乙abc", "丙abc"}), "甲ab_ 乙ab2 丙ab3 ", 0, 2},
      // A shorter later code wins; an equally cheap later one does not.
      {Lines({"甲abcd", "甲a"}), "甲a_ ", 1, 0},
      {Lines({"甲abc", "甲xyz"}), "甲abc_ ", 0, 0},
      // A selection that costs fewer keys than the later unique code, and one that costs more.
      {Lines({"兑pcru", "悦pcru", "悦xpcru"}), "兑pcru 悦pcru2 ", 0, 1},
      {Lines({"兑ab", "乙ab", "丙ab", "乙x"}), "兑ab_ 乙x_ 丙ab3 ", 1, 1},
      // Codes compare without regard to letter case; each character writes its own spelling.
      {Lines({"的d", "地D", "地d", "得dD"}), "的d_ 地D2 得dD_ ", 0, 1},
      {Lines({"工AAAA", "式aaaa", "戈aaAA"}), "工AAAA 式aaaa2 戈aaAA3 ", 0, 2},
      // A code is compared as the registration rule stores it: "abc" and "abc_" are one code.
      {Lines({"甲abc", "乙abc_"}), "甲abc_ 乙abc2 ", 0, 1},
      // Words are no candidates of the characters' codes.
      {Lines({"工a", "工人a", "式a"}), "工a_ 式a2 ", 0, 1},
  };
  for (const Case& c : cases) {
    const ReducedTable t = Reduce(c.lines);
    EXPECT_EQ(U(t.characters), c.characters) << c.lines;
    EXPECT_EQ(t.counts.laterCode, c.laterCode) << c.lines;
    EXPECT_EQ(t.counts.selection, c.selection) << c.lines;
  }
}

TEST(ReduceToCheapest, PositionsPastSevenTurnPages) {
  const std::string chars = "一二三四五六七八九十百千万亿兆";
  std::string lines;
  ForEachGbkChar(G(chars), [&](std::string_view ch) { lines += U(ch) + "a\n"; });
  // The sixteenth candidate of "a" would be "a==2": its own "qq_" costs fewer keys.
  lines += "京a\n京qq\n";
  EXPECT_EQ(U(Reduce(lines).characters),
            "一a_ 二a2 三a3 四a4 五a5 六a6 七a7 八a=1 九a=2 十a=3 百a=4 千a=5 万a=6 亿a=7 兆a==1 "
            "京qq_ ");
}

TEST(ReduceToCheapest, TheCostComesFromTheGivenKeys) {
  // Every "_" costs three keys here: the cheapest form of 乙 is its selection.
  const FormKeys heavySpace = [](std::string_view, std::string_view form, std::string& keys) {
    keys.clear();
    for (const char c : form)
      keys += c == '_' ? std::string("___") : std::string(1, c);
  };
  const std::string lines = Lines({"甲ab", "乙ab", "乙x"});
  EXPECT_EQ(U(Reduce(lines).characters), "甲ab_ 乙x_ ");
  EXPECT_EQ(U(Reduce(lines, heavySpace).characters), "甲ab_ 乙ab2 ");
}

TEST(ReduceToCheapest, WordsAreReducedAmongAllTextsOfTheirCodes) {
  const ReducedTable t =
      Reduce(Lines({"工a", "工人a", "工人aw", "式a", "人们a", "人们wu", "工作aw"}));
  // 工人: second text of "a" (a2, two keys) beats "aw_"; 人们 is the fourth text of "a" (a4)
  // and beats "wu_"; 工作 is the second text of "aw".
  EXPECT_EQ(U(t.words), "工人a2 人们a4 工作aw2 ");
  EXPECT_EQ(U(t.characters), "工a_ 式a2 ");
  ConversionProgress none;
  EXPECT_EQ(ReduceToCheapest(G("工人a\n"), FormOwnKeys, {false, false}, none).words, "");
}

TEST(ReduceToCheapest, ExplainsEveryCharacter) {
  const ReducedTable t = Reduce(Lines({"兑pcru", "悦pcru", "悦xpcru", "悦xpcru", "乙ab"}));
  EXPECT_EQ(t.explanation,
            "兑\tpcru\tpcru\n"
            "悦\tpcru2\tpcru2\txpcru\t1\txpcru\txpcru\n"
            "乙\tab_\tab_\n");
}

TEST(ReduceToCheapest, ReportsEachCharacterOnce) {
  struct Recording : ConversionProgress {
    void OnLine() override { ++lines; }
    void OnCharacterAdded(std::string_view ch, std::string_view code) override {
      added += U(ch) + U(code) + " ";
    }
    int lines = 0;
    std::string added;
  } progress;
  ReduceToCheapest(G("甲ab\n乙ab\n甲a"), FormOwnKeys, {}, progress);
  EXPECT_EQ(progress.added, "甲a_ 乙ab2 ");
  EXPECT_EQ(progress.lines, 4);
}

TEST(CountRegistrationRuleChoices, CountsWhatTheRegistrationRuleDid) {
  const std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> cases = {
      // 乙 and 丙 trade their selections for the later "abc_".
      {Lines({"甲ab", "乙ab", "丙ab", "甲abc", "乙abc", "丙abc"}), {2, 0}},
      // 地 takes the unheld "dd_", 得 stays the third candidate of "d_".
      {Lines({"的d", "地d", "得d", "地dd", "的de"}), {1, 1}},
      {Lines({"的d", "地D"}), {0, 1}},
  };
  for (const auto& [lines, expected] : cases) {
    const GbkText text = G(lines);
    const GbkText entry = BuildEntryTable(text, {});
    GbkText tail;
    AppendEntryTableTail(tail, {});
    const ReductionCounts counts = CountRegistrationRuleChoices(
        text, std::string_view(entry).substr(0, entry.size() - tail.size()));
    EXPECT_EQ(counts.laterCode, expected.first) << lines;
    EXPECT_EQ(counts.selection, expected.second) << lines;
  }
}

TEST(SetAsideTablePunctuation, EveryMarkOfEveryRowIsSetAside) {
  for (const PunctuationRow& row : PunctuationRows()) {
    for (const GbkText& mark : row.marks) {
      // An ASCII mark cannot stand as the text of a table line.
      if (!IsHighByte(mark[0])) continue;
      const GbkText table = G("甲a\n") + mark + "zzbd3\n" + mark + "zzbd\n" + G("乙b\n");
      std::size_t setAside = 99;
      EXPECT_EQ(U(SetAsideTablePunctuation(table, setAside)), "甲a\n乙b\n") << U(mark);
      EXPECT_EQ(setAside, 1u) << U(mark);
      EXPECT_TRUE(IsPunctuationMark(mark));
    }
  }
  // The cheapest reduction sets them aside while it reads the lines.
  const ReducedTable reduced =
      Reduce("，zzbd3\n甲zzbd\n。zzbd2\n，，a\n乙zzbd\n", FormOwnKeys, {true, false, true});
  EXPECT_EQ(U(reduced.characters), "甲zzbd 乙zzbd2 ");
  EXPECT_EQ(U(reduced.words), "，，a_ ");
  EXPECT_EQ(reduced.counts.punctuationSetAside, 2u);

  std::size_t setAside = 99;
  // Words that hold marks, and characters that are none, stay.
  EXPECT_EQ(U(SetAsideTablePunctuation(G("，。a\n甲b\n"), setAside)), "，。a\n甲b\n");
  EXPECT_EQ(setAside, 0u);
  EXPECT_FALSE(IsPunctuationMark(G("甲")));
}

}  // namespace
}  // namespace xuanshu
