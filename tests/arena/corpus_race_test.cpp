#include "arena/corpus_race.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arena/race.h"
#include "arena/word_table.h"
#include "registration/entry_table.h"
#include "test_support.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

// The champion types every character in two or three keys and lacks 们; the challenger types most
// in one, selects 他 with a digit, has an empty code for 人 (which sends a race to the clock) and
// words of its own.
RaceEntry Champion(const TypingModel& model = {}) {
  return RaceEntry(G("甲"), G("我wo 他ta 的de 人ren 好hao "), std::nullopt, model);
}
RaceEntry Challenger(const TypingModel& model = {}) {
  return RaceEntry(G("乙"), G("我w 他t2 的d 人 好h 们m "),
                   BuildWordTable(G("我们wm\r\n他们tm\r\n好人hr\r\n")), model);
}

// The figures of a race of the two over `article` as the race engine gives them (no corpus, no
// racer): its session's figures and, with words, the word race's.
struct EngineRace {
  PairFigures figures;
  std::int64_t raceChars = 0;
  WordRaceResult words;
};
EngineRace RaceByEngine(const RaceEntry& a, const RaceEntry& b, std::string_view article) {
  SessionState s;
  InitSessionState(s);
  s.championTable = a.table;
  s.challengerTable = b.table;
  HeadlessRaceView view(kFastRateIndex);
  s.keysPerSecond = 14;
  const EntryTyping ta = TypingOf(a);
  const EntryTyping tb = TypingOf(b);
  EXPECT_TRUE(StartRace(s, view, article, nullptr, RaceTyping{ta.typing, tb.typing}));
  EngineRace out;
  out.figures.raceCharTotal = s.raceCharTotal;
  out.figures.sides = {FiguresOf(s, true), FiguresOf(s, false)};
  out.raceChars = static_cast<std::int64_t>(s.raceChars.size());
  const WordIndex words(*b.words);
  out.words = WordRace(CodeIndex(a.table), CodeIndex(b.table), nullptr, &words, article, 14,
                       ta.typing, tb.typing);
  return out;
}

fs::path WriteArticle(const fs::path& dir, const std::string& name, std::string_view gbk) {
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << gbk;
  return path;
}

CorpusSource Article(const fs::path& path, std::int64_t weight = 1) {
  CorpusSource source;
  source.path = path;
  source.weight = weight;
  return source;
}

PooledPair Pooled(const Corpus& corpus, const RaceEntry& a, const RaceEntry& b, bool words) {
  PairRacer racer(a, b, PairRaceSettings{kFastRateIndex, words, 100});
  const CorpusPairRace race = RaceCorpusPair(corpus, racer, SourceEncoding::kGbk);
  EXPECT_TRUE(race.ok()) << CorpusErrorMessage(race.error);
  EXPECT_FALSE(race.pooled.Overflowed());
  return race.pooled;
}

TEST(CorpusRaceTest, TwoArticlesPooledAreTheSumsOfTheirRaces) {
  TempRunDirectory dir;
  const GbkText first = G("我他的人好我们ab/\r\n他们好人");
  const GbkText second = G("/好好的他。x我们我");
  Corpus corpus;
  corpus.sources = {Article(WriteArticle(dir.path(), "1.txt", first)),
                    Article(WriteArticle(dir.path(), "2.txt", second))};
  const RaceEntry a = Champion();
  const RaceEntry b = Challenger();
  const PooledPair pooled = Pooled(corpus, a, b, true);
  const EngineRace x = RaceByEngine(a, b, first);
  const EngineRace y = RaceByEngine(a, b, second);
  EXPECT_EQ(pooled.raceChars, x.raceChars + y.raceChars);
  EXPECT_EQ(pooled.raceCharTotal, x.figures.raceCharTotal + y.figures.raceCharTotal);
  for (std::size_t k = 0; k < 2; ++k) {
    const RaceFigures& fx = x.figures.sides[k];
    const RaceFigures& fy = y.figures.sides[k];
    const PooledFigures& p = pooled.sides[k];
    EXPECT_EQ(p.keyCount, fx.keyCount + fy.keyCount) << k;
    EXPECT_EQ(p.selectCount, fx.selectCount + fy.selectCount) << k;
    EXPECT_EQ(p.asciiCount, fx.asciiCount + fy.asciiCount) << k;
    EXPECT_EQ(p.missingCount, fx.missingCount + fy.missingCount) << k;
    EXPECT_EQ(p.typedCount, fx.typedCount + fy.typedCount) << k;
    for (std::size_t c = 0; c < 5; ++c)
      EXPECT_EQ(p.codeLengthCounts[c], fx.codeLengthCounts[c] + fy.codeLengthCounts[c]) << k;
    EXPECT_EQ(p.KeysPerChar(),
              RoundedHundredths(fx.keyCount + fy.keyCount, fx.typedCount + fy.typedCount));
  }
  EXPECT_EQ(pooled.wordSides[0].keyCount, x.words.champion.keyCount + y.words.champion.keyCount);
  EXPECT_EQ(pooled.wordSides[1].keyCount,
            x.words.challenger.keyCount + y.words.challenger.keyCount);
  EXPECT_EQ(pooled.wordSides[1].wordCount,
            x.words.challenger.wordCount + y.words.challenger.wordCount);
  EXPECT_TRUE(pooled.wordSides[1].wordTable);
  EXPECT_FALSE(pooled.wordSides[0].wordTable);
  // Raced apart, not as one text: the second article's "/----" is its first character, typed
  // whole.
  EXPECT_NE(pooled.sides[0].keyCount, RaceByEngine(a, b, first + second).figures.sides[0].keyCount);
}

TEST(CorpusRaceTest, AWeightOfThreeIsTheArticleListedThreeTimes) {
  TempRunDirectory dir;
  const fs::path first = WriteArticle(dir.path(), "1.txt", G("我他的人好我们ab/"));
  const fs::path second = WriteArticle(dir.path(), "2.txt", G("好好的他。x我们我"));
  Corpus weighted;
  weighted.sources = {Article(first, 3), Article(second)};
  Corpus listed;
  listed.sources = {Article(first), Article(second), Article(first), Article(first)};
  for (const bool words : {false, true}) {
    EXPECT_EQ(Pooled(weighted, Champion(), Challenger(), words),
              Pooled(listed, Champion(), Challenger(), words))
        << words;
  }
}

// A frequency list is the corpus of its items, each an article of its own counted `count` times:
// under every kind of model (top-up and the empty code send items to the race clock), with words,
// with characters one side lacks, one-byte characters and "/" first in an item or not.
TEST(CorpusRaceTest, AFrequencyListEqualsTheArticlesOfItsItems) {
  TempRunDirectory dir;
  const std::vector<std::pair<std::string, std::int64_t>> items = {
      {"我们", 5},  {"他", 3}, {"的", 7},         {"人", 2}, {"好人", 4}, {"a我", 1},
      {"/他们", 2}, {"们", 6}, {"我的他们好", 1}, {"x/", 3}, {"。", 2}};
  std::string listText;
  Corpus articles;
  for (std::size_t i = 0; i < items.size(); ++i) {
    listText += items[i].first + "\t" + std::to_string(items[i].second) + "\n";
    articles.sources.push_back(Article(
        WriteArticle(dir.path(), std::to_string(i) + ".txt", G(items[i].first)), items[i].second));
  }
  CorpusError error;
  const std::optional<CorpusSource> list =
      ParseFrequencyList(listText, "words.txt", true, SourceEncoding::kUtf8, error);
  ASSERT_TRUE(list) << CorpusErrorMessage(error);
  Corpus asList;
  asList.sources = {*list};
  for (const char* model : {"spec", "space", "auto=2", "unique", "topup", "space,topup"}) {
    const RaceEntry a = Champion(*ParseTypingModel(model));
    const RaceEntry b = Challenger(*ParseTypingModel(model));
    for (const bool words : {false, true}) {
      EXPECT_EQ(Pooled(asList, a, b, words), Pooled(articles, a, b, words))
          << model << " " << words;
    }
  }
}

TEST(CorpusRaceTest, AListKeepsOneBlockAnItemAndAnArticleItsBlocks) {
  TempRunDirectory dir;
  GbkText longText;
  for (int i = 0; i < 25; ++i)
    longText += G("我他的人好");  // 125 characters, 我 and 他 raced by both
  Corpus corpus;
  corpus.sources = {Article(WriteArticle(dir.path(), "long.txt", longText), 2)};
  CorpusError error;
  corpus.sources.push_back(*ParseFrequencyList("我\t4\n们\t9\n他\t2\n", "chars.txt", false,
                                               SourceEncoding::kUtf8, error));
  // The racer keeps references to its entries: they must outlive it.
  const RaceEntry champion = Champion();
  const RaceEntry challenger = Challenger();
  PairRacer racer(champion, challenger, PairRaceSettings{kFastRateIndex, false, 100});
  std::vector<std::size_t> sources;
  const CorpusPairRace race =
      RaceCorpusPair(corpus, racer, SourceEncoding::kGbk, [&](const CorpusRaceEvent& event) {
        sources.push_back(event.source);
        EXPECT_EQ(event.race != nullptr, event.source == 0);
        EXPECT_EQ(event.keys->at(0).strata().size(), 1u);
      });
  ASSERT_TRUE(race.ok());
  EXPECT_EQ(sources, (std::vector<std::size_t>{0, 1}));
  const CorpusKeys& keys = race.keys[0];
  ASSERT_EQ(keys.strata().size(), 2u);
  const CorpusKeys::Stratum& article = keys.strata()[0];
  const CorpusKeys::Stratum& items = keys.strata()[1];
  // 125 race characters (们 is set aside: the champion lacks it) in blocks of 100 and 25.
  EXPECT_EQ(article.end - article.begin, 2u);
  EXPECT_EQ(keys.Chars(article, article.begin), 100);
  EXPECT_EQ(keys.Chars(article, article.begin + 1), 25);
  EXPECT_EQ(keys.Weight(article, article.begin), 2);
  // 们 is no race character of its item: no block. 我 (wo) and 他 (ta) are.
  ASSERT_EQ(items.end - items.begin, 2u);
  EXPECT_EQ(keys.Keys(items.begin), 2);
  EXPECT_EQ(keys.Weight(items, items.begin), 4);
  EXPECT_EQ(keys.Chars(items, items.begin + 1), 1);
  EXPECT_EQ(keys.Weight(items, items.begin + 1), 2);
  EXPECT_EQ(race.pooled.sides[0].missingCount, 9);
}

}  // namespace
}  // namespace xuanshu
