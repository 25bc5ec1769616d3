#include "analysis/head_to_head.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "arena/race.h"
#include "arena/word_table.h"
#include "cin_table.h"
#include "registration/entry_table.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::U;

struct RealTable {
  GbkText entry;
  GbkText words;
};

RealTable ReadCin(const char* file) {
  const fs::path path = testing::kOpenVanillaTables / file;
  if (!fs::exists(path)) return {};
  const GbkText paste = Utf8ToGbkSkippingLines(testing::CinAsLines(path)).text;
  return {BuildEntryTable(paste, PunctuationCodes{}), BuildWordTable(paste)};
}

GbkText Article() {
  std::ifstream in(fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return PrepareArticle(bytes.str()).text;
}

// The equivalent total of a typed list as the analysis reads its stream.
std::int64_t StreamEquivalent(std::string_view typedList, const KeyPairCosts& costs) {
  AnalysisSource source;
  source.stream = typedList;
  source.charTypedList = typedList;
  TextList missing;
  source.missing = &missing;
  const CodeIndex none(GbkText{});
  source.table = &none;
  return AnalyzeStream(G("甲"), source, costs).equivalents.sumMillionths;
}

// One race of the two entries as the race engine runs it: key counts and typed lists, of the
// word-aware race with `words`.
struct PlainRace {
  std::array<std::int64_t, 2> keys{};
  std::array<GbkText, 2> typed;
};
PlainRace RaceOnce(const RaceEntry& a, const RaceEntry& b, std::string_view article, bool words) {
  const EntryTyping ta = TypingOf(a);
  const EntryTyping tb = TypingOf(b);
  PlainRace out;
  if (words) {
    const WordIndex wa(*a.words);
    const WordIndex wb(*b.words);
    const WordRaceResult w = WordRace(CodeIndex(a.table), CodeIndex(b.table), &wa, &wb, article, 14,
                                      ta.typing, tb.typing);
    out.keys = {w.champion.keyCount, w.challenger.keyCount};
    out.typed = {w.champion.typedList.kept(), w.challenger.typedList.kept()};
    return out;
  }
  SessionState s;
  InitSessionState(s);
  s.championTable = a.table;
  s.challengerTable = b.table;
  HeadlessRaceView view(kFastRateIndex);
  StartRace(s, view, article, nullptr, RaceTyping{ta.typing, tb.typing});
  out.keys = {s.championKeyCount, s.challengerKeyCount};
  out.typed = {s.championTypedList.Text(), s.challengerTypedList.Text()};
  return out;
}

Corpus CorpusOf(const std::vector<std::pair<fs::path, std::int64_t>>& articles) {
  Corpus corpus;
  for (const auto& [path, weight] : articles) {
    CorpusSource source;
    source.path = path;
    source.weight = weight;
    corpus.sources.push_back(source);
  }
  return corpus;
}

class HeadToHeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wubi = ReadCin("wubizixing2.cin");
    erbi = ReadCin("fcitx-erbi.cin");
    if (wubi.entry.empty() || erbi.entry.empty())
      GTEST_SKIP() << "install openvanilla-imgeneric-data-zh-cn";
    // Both tables carry words: the word-aware races take other paths.
    ASSERT_GT(WordIndex(wubi.words).wordCount(), 1000u);
    ASSERT_GT(WordIndex(erbi.words).wordCount(), 1000u);
    article = Article();
    second = G("我们的江边小城。早晨，天亮了！ab/x");
    std::ofstream(dir.path() / "a.txt", std::ios::binary) << article;
    std::ofstream(dir.path() / "b.txt", std::ios::binary) << second;
  }

  testing::TempRunDirectory dir;
  RealTable wubi;
  RealTable erbi;
  GbkText article;
  GbkText second;
  const KeyPairCosts costs{XUANSHU_SOURCE_DATA_DIR};
};

// Over two real tables and a corpus of two articles (one of weight 3), with and without words and
// under typing models: the characters' Δs sum exactly to the races' differences, of keys and of
// equivalents, and each side's totals are those of its races (keys as the race counts them,
// equivalents as the analysis reads the typed stream).
TEST_F(HeadToHeadTest, TheCharactersSumToTheRacesDifference) {
  ASSERT_TRUE(costs.available());
  const Corpus corpus = CorpusOf({{dir.path() / "a.txt", 3}, {dir.path() / "b.txt", 1}});
  for (const char* model : {"spec", "space", "unique,topup"}) {
    const RaceEntry a(G("五笔"), wubi.entry, wubi.words, *ParseTypingModel(model));
    const RaceEntry b(G("二笔"), erbi.entry, erbi.words, *ParseTypingModel(model));
    for (const bool words : {false, true}) {
      const std::string where = std::string(model) + (words ? " words" : "");
      const HeadToHead h = RunHeadToHead(corpus, SourceEncoding::kGbk, a, b, kFastRateIndex, words,
                                         costs, BootstrapSettings{});
      ASSERT_TRUE(h.error.empty()) << h.error;
      const PlainRace x = RaceOnce(a, b, article, words);
      const PlainRace y = RaceOnce(a, b, second, words);
      EXPECT_EQ(h.keysA, 3 * x.keys[0] + y.keys[0]) << where;
      EXPECT_EQ(h.keysB, 3 * x.keys[1] + y.keys[1]) << where;
      EXPECT_EQ(h.deltaKeys, h.keysB - h.keysA) << where;
      EXPECT_EQ(h.sumOfDeltaKeys, h.deltaKeys) << where;
      EXPECT_NE(h.deltaKeys, 0) << where;
      for (std::size_t k = 0; k < 2; ++k) {
        const std::int64_t want =
            3 * StreamEquivalent(x.typed[k], costs) + StreamEquivalent(y.typed[k], costs);
        EXPECT_EQ(k == 0 ? h.equivalentA : h.equivalentB, want) << where << " " << k;
      }
      EXPECT_EQ(h.sumOfDeltaEquivalent, h.deltaEquivalent) << where;
      std::int64_t keys = 0;
      std::int64_t equivalents = 0;
      for (const CharacterDelta& c : h.characters) {
        keys += c.DeltaKeys();
        equivalents += c.deltaEquivalent;
        EXPECT_GT(c.occurrences, 0) << where;
      }
      EXPECT_EQ(keys, h.deltaKeys) << where;
      EXPECT_EQ(equivalents, h.deltaEquivalent) << where;
      ASSERT_TRUE(h.confidence.championBetter) << where;
      ASSERT_TRUE(h.deltaInterval) << where;
      EXPECT_LE(h.deltaInterval->low, h.deltaInterval->high) << where;
      EXPECT_EQ(h.strata, 2u);
    }
  }
}

// A table against a copy with ten codes changed (longer, shorter, and of the same length on other
// keys): exactly the characters of the article among those ten are listed, each with its codes,
// and each change lands on its own character, not on its neighbours.
TEST_F(HeadToHeadTest, ATableAgainstItsChangedCopyListsExactlyTheChangedCharacters) {
  const CodeIndex table(wubi.entry);
  // Ten characters of the article, the first of each new one met.
  std::vector<GbkText> chosen;
  std::set<GbkText> seen;
  const GbkText norm = NormaliseArticle(article);
  for (std::size_t pos = 0; pos < norm.size() && chosen.size() < 10;) {
    const std::size_t width = CharWidthAt(norm, pos);
    const GbkText ch = norm.substr(pos, width);
    pos += width;
    if (width == 2 && table.ContainsChar(ch) && !table.CodeOf(ch).empty() &&
        seen.insert(ch).second && pos > 60) {
      chosen.push_back(ch);
    }
  }
  ASSERT_EQ(chosen.size(), 10u);
  GbkText changed;
  std::map<GbkText, GbkText> newCodes;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const GbkText old(table.CodeOf(chosen[i]));
    // Three longer, three shorter, four on other keys of the same length.
    GbkText code = i < 3 ? old + "q" : i < 6 ? old.substr(0, 1) : GbkText(old.size(), 'z');
    if (code == old) code = old + "x";
    newCodes[chosen[i]] = code;
    changed += chosen[i] + code + " ";
  }
  changed += wubi.entry;  // the first occurrence of a character is its code
  const RaceEntry a(G("五笔"), wubi.entry);
  const RaceEntry b(G("五笔改"), changed);
  const HeadToHead h = RunHeadToHead(CorpusOf({{dir.path() / "a.txt", 1}}), SourceEncoding::kGbk, a,
                                     b, kFastRateIndex, false, costs, BootstrapSettings{});
  ASSERT_TRUE(h.error.empty()) << h.error;
  std::set<GbkText> listed;
  for (const CharacterDelta& c : h.characters) {
    listed.insert(c.text);
    EXPECT_EQ(c.codeA, GbkText(table.CodeOf(c.text))) << U(c.text);
    EXPECT_EQ(c.codeB, newCodes[c.text]) << U(c.text);
    EXPECT_EQ(c.DeltaKeys(), c.occurrences * (static_cast<std::int64_t>(c.codeB.size()) -
                                              static_cast<std::int64_t>(c.codeA.size())))
        << U(c.text);
  }
  EXPECT_EQ(listed, std::set<GbkText>(chosen.begin(), chosen.end()));
  EXPECT_EQ(h.sumOfDeltaEquivalent, h.deltaEquivalent);
  // Largest |Δkeys| first.
  for (std::size_t i = 1; i < h.characters.size(); ++i) {
    EXPECT_GE(std::abs(h.characters[i - 1].DeltaKeys()), std::abs(h.characters[i].DeltaKeys()));
  }
}

// A frequency list counts each item's race as often as the item is counted: the same as the
// articles made of its items, each of weight `count`.
TEST_F(HeadToHeadTest, AFrequencyListEqualsTheArticlesOfItsItems) {
  const std::vector<std::pair<std::string, std::int64_t>> items = {
      {"江边", 4}, {"早晨", 2}, {"天亮", 7}, {"的", 30}, {"我们", 3}, {"a", 2}};
  std::string text;
  Corpus articles;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += items[i].first + "\t" + std::to_string(items[i].second) + "\n";
    const fs::path path = dir.path() / (std::to_string(i) + ".item");
    std::ofstream(path, std::ios::binary) << G(items[i].first);
    CorpusSource source;
    source.path = path;
    source.weight = items[i].second;
    articles.sources.push_back(source);
  }
  CorpusError error;
  Corpus list;
  list.sources = {*ParseFrequencyList(text, "w", true, SourceEncoding::kUtf8, error)};
  const RaceEntry a(G("五笔"), wubi.entry, wubi.words);
  const RaceEntry b(G("二笔"), erbi.entry, erbi.words);
  for (const bool words : {false, true}) {
    const HeadToHead x =
        RunHeadToHead(list, SourceEncoding::kGbk, a, b, kFastRateIndex, words, costs, {});
    const HeadToHead y =
        RunHeadToHead(articles, SourceEncoding::kGbk, a, b, kFastRateIndex, words, costs, {});
    EXPECT_EQ(x.characters, y.characters) << words;
    EXPECT_EQ(x.keysA, y.keysA) << words;
    EXPECT_EQ(x.equivalentB, y.equivalentB) << words;
    EXPECT_TRUE(x.lists);
    // Resampled as one list of six items, not six articles.
    EXPECT_EQ(x.strata, 1u);
    EXPECT_EQ(x.confidence.blocks, 6);
  }
}

}  // namespace
}  // namespace xuanshu
