#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_run.h"
#include "arena/code_lookup.h"
#include "arena/race.h"
#include "platform/files.h"
#include "test_support.h"
#include "tournament/tournament.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::TempRunDirectory;
using testing::U;

// The worked example's key-time values (later key first), and reversed keys that must not be used.
constexpr std::string_view kWorkedTable = "ow\t1.2\n_o\t0.9\na_\t1.0\nwo\t5\no_\t5\n_a\t5\n";

void WriteKeyTime(const std::filesystem::path& folder, std::string_view text) {
  ASSERT_TRUE(WriteFileAtomic(KeyTimeTablePath(folder), text));
}

// Analyses a typed list (UTF-8) as its own single-character typed list.
struct Stream {
  GbkText typed;
  TextList missing;
  std::unique_ptr<CodeIndex> table;
  explicit Stream(std::string_view utf8, std::string_view tableUtf8 = "")
      : typed(G(utf8)), table(std::make_unique<CodeIndex>(G(tableUtf8))) {}
  EntryAnalysis Analyze(const KeyPairCosts& costs, std::int32_t raceCharTotal = 0) const {
    AnalysisSource source;
    source.stream = typed;
    source.charTypedList = typed;
    source.missing = &missing;
    source.raceCharTotal = raceCharTotal;
    source.table = table.get();
    return AnalyzeStream(G("甲"), source, costs);
  }
};

TEST(Analysis, WorkedExample) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const KeyPairCosts costs(dir.path());
  ASSERT_TRUE(costs.available()) << costs.problem();
  const EntryAnalysis a = Stream("我 wo_│a a│").Analyze(costs, 1);
  EXPECT_EQ(a.raceCharTotal, 1);
  EXPECT_EQ(a.characters, 2);
  EXPECT_EQ(a.keys, 4);
  EXPECT_EQ(a.all.total, 3);
  EXPECT_EQ(a.all.rows[kAlternate], (CountShare{1, 3333}));
  EXPECT_EQ(a.all.rows[kSpaceTransition], (CountShare{2, 6667}));
  EXPECT_EQ(a.within.total, 2);
  EXPECT_EQ(a.within.rows[kAlternate], (CountShare{1, 5000}));
  EXPECT_EQ(a.within.rows[kSpaceTransition], (CountShare{1, 5000}));
  for (const char key : std::string("wo_a")) {
    EXPECT_EQ(a.load.keys[static_cast<std::size_t>(PlaceOfKey(key).slot)], (CountShare{1, 2500}))
        << key;
  }
  EXPECT_EQ(a.load.fingers[static_cast<int>(Finger::kL4)].count, 1);
  EXPECT_EQ(a.load.fingers[static_cast<int>(Finger::kL5)].count, 1);
  EXPECT_EQ(a.load.hands[static_cast<int>(Hand::kLeft)], (CountShare{2, 5000}));
  EXPECT_EQ(a.load.hands[static_cast<int>(Hand::kThumb)], (CountShare{1, 2500}));
  EXPECT_EQ(a.load.rows[1], (CountShare{2, 5000}));
  EXPECT_EQ(a.load.total, 4);
  const EquivalentFigures& eq = a.equivalents;
  EXPECT_TRUE(eq.available);
  EXPECT_EQ(eq.sumMillionths, 3100000);
  EXPECT_EQ(eq.sum, 31000);
  EXPECT_EQ(eq.transitions, 3);
  EXPECT_EQ(eq.missing, 0);
  EXPECT_EQ(eq.mean, 10333);
  EXPECT_EQ(eq.perChar, 15500);
  EXPECT_EQ(eq.coveredMean, eq.mean);  // every transition has its equivalent
  EXPECT_EQ(eq.coverage, 1000);
  // Fewer than 100 characters: the one window is kept.
  EXPECT_EQ(a.windows.count, 1);
  EXPECT_EQ(a.windows.keysPerChar.median, 20000);
  EXPECT_EQ(a.windows.equivalentPerChar.mean, 15500);
}

TEST(Analysis, CapitalsAreLookedUpAsSmallLettersAndMissingPairsAreCounted) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const KeyPairCosts costs(dir.path());
  // W then O is looked up as "ow"; "a" after "O" ("ao") is not in the table.
  const EntryAnalysis a = Stream("我 WO│a a│").Analyze(costs, 1);
  EXPECT_EQ(a.equivalents.sumMillionths, 1200000);
  EXPECT_EQ(a.equivalents.missing, 1);
  EXPECT_EQ(a.equivalents.transitions, 2);
  // The mean over the one transition the table has (1.2), which covers half of them; the mean over
  // both counts the missing one as 0.
  EXPECT_EQ(a.equivalents.mean, 6000);
  EXPECT_EQ(a.equivalents.coveredMean, 12000);
  EXPECT_EQ(a.equivalents.coverage, 500);
  EXPECT_EQ(a.load.keys[static_cast<std::size_t>(PlaceOfKey('w').slot)].count, 1);
}

TEST(Analysis, AnItemsKeysGoToTheCharacterItStartsWithAndHanziAreCountedApart) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  // A word item charges its three keys to 我; 们 is counted with none; 。 and a are the others.
  const EntryAnalysis a = Stream("我 wq_│。 .│我们 wwg│a a│").Analyze(costs);
  EXPECT_EQ(a.hanzi.hanzi, (ClassKeys{3, 6, 1}));
  EXPECT_EQ(a.hanzi.other, (ClassKeys{2, 2, 0}));
  EXPECT_EQ(a.hanzi.common, a.hanzi.hanzi);  // until a run names the hanzi every entry holds
  EXPECT_EQ(a.hanzi.hanzi.KeysPerChar(), 200);
  EXPECT_EQ(a.hanzi.hanzi.KeysPerCharWithoutSpace(), 167);
}

TEST(Analysis, WithoutAKeyTimeTableEquivalentsAreMarkedAndTheRestIsComputed) {
  TempRunDirectory dir;
  const KeyPairCosts missing(dir.path());
  EXPECT_FALSE(missing.available());
  EXPECT_NE(missing.problem().find("按键时间当量表"), std::string::npos);
  const EntryAnalysis a = Stream("我 wo_│a a│").Analyze(missing, 1);
  EXPECT_FALSE(a.equivalents.available);
  EquivalentFigures none;
  none.problem = missing.problem();
  EXPECT_EQ(a.equivalents, none);
  EXPECT_EQ(a.all.total, 3);
  EXPECT_EQ(a.windows.keysPerChar.mean, 20000);

  WriteKeyTime(dir.path(), "ow\tfast\n");
  const KeyPairCosts broken(dir.path());
  EXPECT_FALSE(broken.available());
  EXPECT_NE(broken.problem().find("fast"), std::string::npos);
}

TEST(Analysis, EmptyStreamGivesZeroesWithoutDividing) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const KeyPairCosts costs(dir.path());
  const EntryAnalysis a = Stream("").Analyze(costs, 0);
  EXPECT_EQ(a.characters, 0);
  EXPECT_EQ(a.keys, 0);
  EXPECT_EQ(a.all, TransitionFigures{});
  EXPECT_EQ(a.load, LoadFigures{});
  EXPECT_EQ(a.windows, WindowFigures{});
  EXPECT_EQ(a.equivalents.mean, 0);
  EXPECT_EQ(a.equivalents.perChar, 0);
  for (int t = 0; t < kTierCount; ++t)
    EXPECT_EQ(a.tiers[static_cast<std::size_t>(t)].dynamic, DynamicTier{}) << t;
  EXPECT_TRUE(a.drill.costliest.empty());
}

// n windows of 100 one-key characters ... keys per character 1 … n: item i of window w has w keys.
std::string Windows(const std::vector<int>& keysPerChar, int trailingChars) {
  std::string list;
  for (const int k : keysPerChar) {
    for (int i = 0; i < 100; ++i)
      list += "我 " + std::string(static_cast<std::size_t>(k), 'a') + "│";
  }
  for (int i = 0; i < trailingChars; ++i)
    list += "a a│";
  return list;
}

TEST(Analysis, WindowStatisticsOverFullWindowsDropTheShortLastOne) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  // Ten windows 1 … 10 (in a shuffled order) and a short last one of 99 characters, dropped.
  const EntryAnalysis a = Stream(Windows({3, 10, 1, 7, 2, 9, 4, 6, 8, 5}, 99)).Analyze(costs);
  EXPECT_EQ(a.windows.count, 10);
  const WindowStats& s = a.windows.keysPerChar;
  EXPECT_EQ(s.mean, 55000);
  EXPECT_EQ(s.median, 55000);       // (5 + 6) ÷ 2
  EXPECT_EQ(s.p90, 90000);          // rank ⌈0.9 × 10⌉ = 9
  EXPECT_EQ(s.worstTenth, 100000);  // the ⌈0.1 × 10⌉ = 1 highest
  EXPECT_EQ(s.min, 10000);
  EXPECT_EQ(s.max, 100000);

  // Eleven windows: median the 6th, p90 rank 10, worst tenth the mean of the two highest.
  const EntryAnalysis b = Stream(Windows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, 0)).Analyze(costs);
  EXPECT_EQ(b.windows.count, 11);
  EXPECT_EQ(b.windows.keysPerChar.median, 60000);
  EXPECT_EQ(b.windows.keysPerChar.p90, 100000);
  EXPECT_EQ(b.windows.keysPerChar.worstTenth, 110000);
  EXPECT_EQ(b.windows.keysPerChar.mean, 60909);  // 67 ÷ 11 = 6.090909…
}

TEST(Analysis, AWordOvershootsItsWindowAndStatisticsAreExact) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  // 99 one-key characters, then a word of 61 characters typed with one key: a window of 160
  // characters and 100 keys (0.625), and a second one of 160 characters and 1 key (0.00625, which
  // rounds up to 0.0063 only when computed exactly).
  std::string word;
  for (int i = 0; i < 61; ++i)
    word += "的";
  std::string list;
  for (int i = 0; i < 99; ++i)
    list += "我 a│";
  list += word + " a│";
  for (int i = 0; i < 99; ++i)
    list += "我 │";  // an item without keys
  list += word + " a│";
  const EntryAnalysis a = Stream(list).Analyze(costs);
  EXPECT_EQ(a.characters, 320);
  EXPECT_EQ(a.windows.count, 2);
  EXPECT_EQ(a.windows.keysPerChar.min, 63);
  EXPECT_EQ(a.windows.keysPerChar.max, 6250);
  // (100 + 1) ÷ 160 ÷ 2 = 0.315625
  EXPECT_EQ(a.windows.keysPerChar.mean, 3156);
  EXPECT_EQ(a.windows.keysPerChar.median, 3156);
}

TEST(Analysis, WindowEquivalentsTakeTheTransitionsWhoseLaterKeyIsInTheWindow) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), "ab\t2\nba\t3\n");
  const KeyPairCosts costs(dir.path());
  // Window 1: 100 items "a"; window 2: 100 items "b". Transitions a→a (none), a→b once (the first
  // key of window 2, cost 3 under "ba"), b→b none.
  std::string list;
  for (int i = 0; i < 100; ++i)
    list += "我 a│";
  for (int i = 0; i < 100; ++i)
    list += "我 b│";
  const EntryAnalysis a = Stream(list).Analyze(costs);
  ASSERT_EQ(a.windows.count, 2);
  EXPECT_EQ(a.windows.equivalentPerChar.min, 0);
  EXPECT_EQ(a.windows.equivalentPerChar.max, 300);  // 3 ÷ 100
  EXPECT_EQ(a.equivalents.missing, 198);
  // 1 of 199 transitions covered: 0.5 %, and its mean is its own cost.
  EXPECT_EQ(a.equivalents.coverage, 5);
  EXPECT_EQ(a.equivalents.coveredMean, 30000);
}

TEST(Analysis, TiersOfTheTableAndOfTheArticle) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  // Ranks: 的 1, 是 9 (T1); 堂 1000 (T2); 砚 3000 (T3); 绀 5000 (T4). "，" is unranked.
  Stream stream("的 a_│的 a_│一 b1│， ,│a a│堂 cdef│", "的a_ 一b1 堂cdef 绀fghij ，, ");
  stream.missing = {G("是"), G("砚"), G("是")};
  const EntryAnalysis a = stream.Analyze(costs, 5);
  const StaticTier& t1 = a.tiers[0].fixed;
  EXPECT_EQ(t1.characters, 500);
  EXPECT_EQ(t1.held, 2);
  EXPECT_EQ(t1.missing, 498);
  EXPECT_EQ(t1.selections, 1);
  EXPECT_EQ(t1.codeLengthCounts, (std::array<std::int64_t, 5>{2, 0, 0, 0, 0}));
  EXPECT_EQ(t1.keys, 4);
  EXPECT_EQ(t1.keysPerChar, 200);
  EXPECT_EQ(a.tiers[1].fixed.characters, 1000);
  EXPECT_EQ(a.tiers[1].fixed.codeLengthCounts, (std::array<std::int64_t, 5>{0, 0, 0, 1, 0}));
  EXPECT_EQ(a.tiers[2].fixed.characters, 1500);
  EXPECT_EQ(a.tiers[2].fixed.held, 0);
  EXPECT_EQ(a.tiers[2].fixed.keysPerChar, 0);
  EXPECT_EQ(a.tiers[3].fixed.characters, 3763);
  EXPECT_EQ(a.tiers[3].fixed.codeLengthCounts, (std::array<std::int64_t, 5>{0, 0, 0, 0, 1}));

  const DynamicTier& d1 = a.tiers[0].dynamic;
  EXPECT_EQ(d1, (DynamicTier{3, 6, 1, 2, 200, 6000}));
  EXPECT_EQ(a.tiers[1].dynamic, (DynamicTier{1, 4, 0, 0, 400, 2000}));
  EXPECT_EQ(a.tiers[2].dynamic, (DynamicTier{0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(a.tiers[kUnrankedTier].dynamic, (DynamicTier{1, 1, 0, 0, 100, 2000}));
  EXPECT_EQ(a.characters, 6);  // the one-byte "a" counts as a character of the stream
}

TEST(Analysis, DrillDownRanksItemsAndBreaksTiesByFirstAppearance) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  Stream stream("a a│他 ta3│我 wo1│我 wo1│的 de│你 ni1│我们 ww│他 ta3│");
  stream.missing = {G("是"), G("砚"), G("砚"), G("是"), G("在")};
  const EntryAnalysis a = stream.Analyze(costs, 7);
  const auto texts = [](const std::vector<DrillRow>& rows) {
    std::vector<std::string> out;
    for (const DrillRow& row : rows)
      out.push_back(U(row.text) + " " + U(row.code) + " " + std::to_string(row.count));
    return out;
  };
  // 他 and 我 twice each (他 first), 你 once.
  EXPECT_EQ(texts(a.drill.selections),
            (std::vector<std::string>{"他 ta3 2", "我 wo1 2", "你 ni1 1"}));
  // Keys: 他 6, 我 6, 的 2, 你 3, 我们 2; "a" is one byte and left out.
  EXPECT_EQ(texts(a.drill.costliest),
            (std::vector<std::string>{"他 ta3 2", "我 wo1 2", "你 ni1 1", "的 de 1", "我们 ww 1"}));
  EXPECT_EQ(a.drill.costliest[0].keys, 6);
  // Same-finger pairs whose later key lies in an item of two bytes or more: "de" (d→e, small
  // jump) in 的, "ww" (same key) in 我们; "1d" crosses into 的 (L5 → L3: no same finger).
  ASSERT_EQ(a.drill.sameFinger.size(), 2u);
  EXPECT_EQ(a.drill.sameFinger[0].pair, "de");
  EXPECT_EQ(a.drill.sameFinger[0].transitionRow, kSameFingerSmallJump);
  EXPECT_EQ(U(a.drill.sameFinger[0].text), "的");
  EXPECT_EQ(a.drill.sameFinger[1].pair, "ww");
  EXPECT_EQ(a.drill.sameFinger[1].transitionRow, kSameKey);
  EXPECT_EQ(U(a.drill.sameFinger[1].code), "ww");
  // 是 and 砚 twice (是 first in the article), 在 once.
  EXPECT_EQ(texts(a.drill.missing), (std::vector<std::string>{"是  2", "砚  2", "在  1"}));
}

// A text typed under two codes (a model's top-up drops the space only before some keys) is one
// row of the drill-down, under its first code, while every key of each code counts.
TEST(Analysis, ATextUnderTwoCodesCountsEveryKeyOfEach) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const KeyPairCosts costs(dir.path());
  const EntryAnalysis a = Stream("我 wo│我 wo_│他 dd│他 dd│").Analyze(costs, 4);
  EXPECT_EQ(a.keys, 9);
  EXPECT_EQ(a.load.keys[kSpaceKeySlot].count, 1);
  EXPECT_EQ(a.load.hands[static_cast<std::size_t>(Hand::kLeft)].count, 6);
  // w→o, o→w, w→o, o→_, _→d, d→d three times; within: w→o twice, o→_, d→d twice.
  EXPECT_EQ(a.all.total, 8);
  EXPECT_EQ(a.within.total, 5);
  EXPECT_EQ(a.all.rows[kSameKey].count, 3);
  EXPECT_EQ(a.within.rows[kSameKey].count, 2);
  EXPECT_EQ(a.all.rows[kSpaceTransition].count, 2);
  // w→o 1.2 twice, o→w 5 and o→_ 0.9; _→d and d→d are not in the table.
  EXPECT_EQ(a.equivalents.sumMillionths, 8300000);
  EXPECT_EQ(a.equivalents.missing, 4);
  ASSERT_EQ(a.drill.costliest.size(), 2u);
  EXPECT_EQ(U(a.drill.costliest[0].text), "我");
  EXPECT_EQ(U(a.drill.costliest[0].code), "wo");
  EXPECT_EQ(a.drill.costliest[0].count, 2);
  EXPECT_EQ(a.drill.costliest[0].keys, 5);
  ASSERT_EQ(a.drill.sameFinger.size(), 1u);
  EXPECT_EQ(a.drill.sameFinger[0].pair, "dd");
  EXPECT_EQ(a.drill.sameFinger[0].count, 3);
  EXPECT_EQ(U(a.drill.sameFinger[0].text), "他");
}

// A same-finger pair met first between two items and later within one is credited to the item it
// first went into.
TEST(Analysis, SameFingerPairIsCreditedWhereItFirstOccurs) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  const EntryAnalysis a = Stream("我 d│的 e│他 de│").Analyze(costs, 3);
  // d→e into 的, e→d into 他, d→e within 他.
  ASSERT_EQ(a.drill.sameFinger.size(), 2u);
  EXPECT_EQ(a.drill.sameFinger[0].pair, "de");
  EXPECT_EQ(a.drill.sameFinger[0].count, 2);
  EXPECT_EQ(U(a.drill.sameFinger[0].text), "的");
  EXPECT_EQ(U(a.drill.sameFinger[0].code), "e");
  EXPECT_EQ(a.drill.sameFinger[1].pair, "ed");
  EXPECT_EQ(U(a.drill.sameFinger[1].text), "他");
}

TEST(Analysis, DrillDownListsHoldTwentyRowsAtMost) {
  TempRunDirectory dir;
  const KeyPairCosts costs(dir.path());
  std::string list;
  const std::string chars = "一二三四五六七八九十百千万亿甲乙丙丁戊己庚辛";
  for (std::size_t i = 0; i < chars.size(); i += 3)
    list += chars.substr(i, 3) + " ab1│";
  const EntryAnalysis a = Stream(list).Analyze(costs);
  EXPECT_EQ(a.drill.selections.size(), kDrillRows);
  EXPECT_EQ(a.drill.costliest.size(), kDrillRows);
  EXPECT_EQ(U(a.drill.costliest.back().text), "己");
}

TEST(Analysis, RunAnalysisTypesTheSoloRaceAndTheWordAwarePath) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const std::vector<RaceEntry> entries = {
      {G("甲"), G("我wo_ 们men 他ta2 ")},
      {G("乙"), G("我w 们m 他t "), G("我们x ")},
  };
  const GbkText article = PrepareArticle("我们他 我们是a").text;
  AnalysisOptions options;
  options.keytimeFolder = dir.path();
  const AnalysisResult chars = RunAnalysis(entries, article, options);
  ASSERT_EQ(chars.entries.size(), 2u);
  EXPECT_EQ(chars.articleChars, 7);
  EXPECT_EQ(chars.keysPerSecond, 8);
  const EntryAnalysis& a = chars.entries[0];
  // 我 wo_, 们 men, 他 ta2, 我 wo_, 们 men, a: the article's 是 is missing.
  EXPECT_EQ(a.characters, 6);
  EXPECT_EQ(a.raceCharTotal, 5);
  EXPECT_EQ(a.keys, 3 + 3 + 3 + 3 + 3 + 1);
  EXPECT_EQ(a.tiers[0].dynamic.missing, 1);
  ASSERT_EQ(a.drill.missing.size(), 1u);
  EXPECT_EQ(U(a.drill.missing[0].text), "是");

  options.words = true;
  const AnalysisResult words = RunAnalysis(entries, article, options);
  ASSERT_EQ(words.entries.size(), 2u);
  EXPECT_FALSE(words.entries[0].wordTable);  // types characters only
  EXPECT_EQ(words.entries[0].keys, a.keys);
  const EntryAnalysis& b = words.entries[1];
  EXPECT_TRUE(b.wordTable);
  // 我们 x, 他 t, 我们 x, a (是 is set aside): a word counts both its characters.
  EXPECT_EQ(b.characters, 6);
  EXPECT_EQ(b.keys, 4);
  EXPECT_EQ(b.drill.costliest[0].count, 2);
  EXPECT_EQ(U(b.drill.costliest[0].text), "我们");
  // The tiers stay with the single-character typed list.
  EXPECT_EQ(b.tiers[0].dynamic.occurrences, chars.entries[1].tiers[0].dynamic.occurrences);
  EXPECT_EQ(b.tiers[0].dynamic.keys, 5);

  // Costs read beforehand stand for the folder, which is then not read.
  const KeyPairCosts costs(dir.path());
  options.costs = &costs;
  options.keytimeFolder = dir.path() / "absent";
  const AnalysisResult given = RunAnalysis(entries, article, options);
  EXPECT_TRUE(given.keytimeProblem.empty());
  EXPECT_EQ(given.entries, words.entries);
  options.costs = nullptr;
  EXPECT_FALSE(RunAnalysis(entries, article, options).keytimeProblem.empty());
}

TEST(Analysis, ABarTypedFromTheTableIsOneCharacterOfTheStream) {
  // "│" ends every entry of a typed list; typed from a table it is a race character all the same,
  // in the single-character list and in the word-aware one, as its own item or inside a word.
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const std::vector<RaceEntry> entries = {
      {G("甲"), G("我wo_ │x_ "), G("我│wx ")},
  };
  for (const char* text : {"我│我", "│我│"}) {
    SCOPED_TRACE(text);
    const GbkText article = PrepareArticle(text).text;
    AnalysisOptions options;
    options.keytimeFolder = dir.path();
    const AnalysisResult chars = RunAnalysis(entries, article, options);
    ASSERT_EQ(chars.entries.size(), 1u);
    EXPECT_EQ(chars.entries[0].characters, 3);
    EXPECT_EQ(chars.entries[0].raceCharTotal, 3);
    EXPECT_EQ(chars.entries[0].keys, text == std::string("我│我") ? 8 : 7);
    options.words = true;
    const AnalysisResult words = RunAnalysis(entries, article, options);
    ASSERT_EQ(words.entries.size(), 1u);
    EXPECT_EQ(words.entries[0].characters, 3);
  }
}

// "超额": per character, the keys beyond the fewest any entry of the run types it with, times its
// occurrences; the greatest first, ties by first appearance; a run of one compares nothing.
TEST(Analysis, ExcessKeysCompareEachCharacterWithTheEntryThatTypesItCheapest) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const std::vector<RaceEntry> entries = {
      {G("甲"), G("我wo_ 们men 他ta2 ")},
      {G("乙"), G("我w 们m 他t ")},
      {G("丙"), G("我wo 他tad ")},  // lacks 们
  };
  // 他 ×2, 我 ×3, 们 ×2.
  const GbkText article = PrepareArticle("他我们他我们我").text;
  AnalysisOptions options;
  options.keytimeFolder = dir.path();
  const AnalysisResult r = RunAnalysis(entries, article, options);
  ASSERT_EQ(r.entries.size(), 3u);
  struct Want {
    std::string text;
    std::int64_t count, keys, fewest, excess;
  };
  const auto check = [](const EntryAnalysis& a, const std::vector<Want>& want) {
    EXPECT_TRUE(a.drill.compared);
    ASSERT_EQ(a.drill.excess.size(), want.size()) << U(a.name);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const DrillRow& row = a.drill.excess[i];
      EXPECT_EQ(U(row.text), want[i].text) << U(a.name) << i;
      EXPECT_EQ(row.count, want[i].count) << U(a.name) << i;
      EXPECT_EQ(row.keys, want[i].keys) << U(a.name) << i;
      EXPECT_EQ(row.fewestKeys, want[i].fewest) << U(a.name) << i;
      EXPECT_EQ(row.excess, want[i].excess) << U(a.name) << i;
    }
  };
  // 甲: 我 3 × (3 − 1), then 他 and 们 at 2 × (3 − 1) each, 他 first in the article.
  check(r.entries[0], {{"我", 3, 9, 3, 6}, {"他", 2, 6, 2, 4}, {"们", 2, 6, 2, 4}});
  // 乙 types every character cheapest.
  check(r.entries[1], {});
  // 丙: 他 2 × (3 − 1), 我 3 × (2 − 1); 们 is missing, not typed.
  check(r.entries[2], {{"他", 2, 6, 2, 4}, {"我", 3, 6, 3, 3}});

  // A run of one entry has nothing to compare with.
  const AnalysisResult alone = RunAnalysis({entries[0]}, article, options);
  ASSERT_EQ(alone.entries.size(), 1u);
  EXPECT_FALSE(alone.entries[0].drill.compared);
  EXPECT_TRUE(alone.entries[0].drill.excess.empty());
}

TEST(Analysis, TournamentAnalysesEverySoloRaceAndKeepsItsFigures) {
  TempRunDirectory dir;
  WriteKeyTime(dir.path(), kWorkedTable);
  const std::vector<RaceEntry> entries = {
      {G("甲"), G("我wo_ 们men 他ta2 ")},
      {G("乙"), G("我w 们m 他t "), G("我们x ")},
      {G("丙"), G("我wo 他t ")},
  };
  const GbkText article = PrepareArticle("我们他 我们是a他").text;
  for (const bool words : {false, true}) {
    TournamentOptions options;
    options.keytimeFolder = dir.path();
    options.words = words;
    const TournamentResult plain = RunTournament(entries, article, options);
    options.analysis = true;
    const TournamentResult analysed = RunTournament(entries, article, options);
    AnalysisOptions analysisOptions;
    analysisOptions.keytimeFolder = dir.path();
    analysisOptions.words = words;
    const AnalysisResult want = RunAnalysis(entries, article, analysisOptions);
    ASSERT_EQ(analysed.solos.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(analysed.solos[i].figures, plain.solos[i].figures);
      EXPECT_EQ(plain.solos[i].analysis, nullptr);
      ASSERT_NE(analysed.solos[i].analysis, nullptr);
      EXPECT_EQ(*analysed.solos[i].analysis, want.entries[i]) << i << words;
      EXPECT_TRUE(analysed.solos[i].analysis->drill.compared);
    }
    // 甲 spends three keys on 我 where 乙 spends one: its excess is worked out in the tournament
    // too.
    EXPECT_FALSE(analysed.solos[0].analysis->drill.excess.empty());
    EXPECT_EQ(analysed.races.size(), plain.races.size());
    for (std::size_t r = 0; r < plain.races.size(); ++r)
      EXPECT_EQ(analysed.races[r].figures, plain.races[r].figures);
  }
}

}  // namespace
}  // namespace xuanshu
