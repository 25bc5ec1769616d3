#include "tournament/corpus_tournament.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/bootstrap.h"
#include "arena/corpus_race.h"
#include "arena/race_view.h"
#include "arena/typing_model.h"
#include "arena/word_table.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

// Three entries of different strengths: 乙 selects 他 with a digit and has an empty code for 人
// (a race against it runs on the clock), and words of its own.
std::vector<RaceEntry> Entries() {
  return {RaceEntry(G("甲"), G("我wo 他ta 的de 人ren 好hao 们men ")),
          RaceEntry(G("乙"), G("我w 他t2 的d 人 好h 们m "),
                    BuildWordTable(G("我们wm\r\n他们tm\r\n好人hr\r\n"))),
          RaceEntry(G("丙"), G("我wz 他t 的dz 人r 好hz 们mz "))};
}

CorpusSource Article(const fs::path& dir, const std::string& name, std::string_view gbk,
                     std::int64_t weight = 1) {
  std::ofstream(dir / name, std::ios::binary) << gbk;
  CorpusSource source;
  source.path = dir / name;
  source.weight = weight;
  return source;
}

CorpusTournamentResult RunOver(const std::vector<RaceEntry>& entries, const Corpus& corpus,
                               bool words) {
  CorpusTournamentOptions options;
  options.rateIndex = kFastRateIndex;
  options.words = words;
  options.encoding = SourceEncoding::kGbk;
  const CorpusTournamentResult result = RunCorpusTournament(entries, corpus, options);
  EXPECT_TRUE(result.ok()) << CorpusErrorMessage(result.error);
  return result;
}

std::vector<std::pair<std::size_t, int>> Ranks(const std::vector<Standing>& standings) {
  std::vector<std::pair<std::size_t, int>> out;
  for (const Standing& s : standings)
    out.emplace_back(s.entry, s.halfPoints);
  return out;
}

// Each article's standings are the tournament's over that article alone: the same races, the same
// winners, the same solo figures, the same ranks; the pooled figures are their sums.
TEST(CorpusTournamentTest, EachArticleIsTheTournamentOverItAloneAndThePooledTheirSums) {
  TempRunDirectory dir;
  const std::vector<GbkText> texts = {G("我他的人好我们ab/\r\n他们好人"), G("/好好的他。x我们我")};
  Corpus corpus;
  for (std::size_t i = 0; i < texts.size(); ++i)
    corpus.sources.push_back(Article(dir.path(), std::to_string(i) + ".txt", texts[i]));
  const std::vector<RaceEntry> entries = Entries();
  for (const bool words : {false, true}) {
    SCOPED_TRACE(words);
    const CorpusTournamentResult result = RunOver(entries, corpus, words);
    ASSERT_EQ(result.sources.size(), texts.size());
    ASSERT_EQ(result.pooled.races.size(), 3u);
    for (std::size_t a = 0; a < texts.size(); ++a) {
      TournamentOptions options;
      options.rateIndex = kFastRateIndex;
      options.words = words;
      const TournamentResult alone = RunTournament(entries, texts[a], options);
      const CorpusStandings& got = result.sources[a];
      EXPECT_EQ(Ranks(got.standings), Ranks(alone.standings));
      ASSERT_EQ(got.races.size(), alone.races.size());
      for (std::size_t p = 0; p < got.races.size(); ++p) {
        EXPECT_EQ(got.races[p].winner, alone.races[p].winner) << p;
        for (std::size_t k = 0; k < 2; ++k) {
          EXPECT_EQ(got.races[p].figures.sides[k].keyCount, alone.races[p].figures[k].keyCount);
          EXPECT_EQ(got.races[p].figures.wordSides[k].keyCount,
                    words ? alone.races[p].words[k].keyCount : 0);
        }
      }
      for (std::size_t e = 0; e < entries.size(); ++e) {
        EXPECT_EQ(got.solos[e].sides[0].keyCount, alone.solos[e].figures.keyCount) << e;
        EXPECT_EQ(got.solos[e].sides[0].typedCount, alone.solos[e].figures.typedCount) << e;
        if (words) {
          EXPECT_EQ(got.solos[e].wordSides[0].keyCount, alone.solos[e].words.keyCount);
        }
      }
    }
    for (std::size_t p = 0; p < result.pooled.races.size(); ++p) {
      for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(result.pooled.races[p].figures.sides[k].keyCount,
                  result.sources[0].races[p].figures.sides[k].keyCount +
                      result.sources[1].races[p].figures.sides[k].keyCount);
      }
    }
    EXPECT_EQ(result.pooled.raceChars, result.sources[0].raceChars + result.sources[1].raceChars);
  }
}

// The pooled standings come from the pooled keys, not from the articles' winners: 甲 wins a short
// article of weight 10, 丙 a longer one, and 甲 the pooled race; a weight of 3 gives what the
// article listed three times gives.
TEST(CorpusTournamentTest, ThePooledWinnerHasFewerPooledKeysAndWeightsCountAsRepeats) {
  TempRunDirectory dir;
  const std::vector<RaceEntry> entries = {RaceEntry(G("甲"), G("我w 他tat ")),
                                          RaceEntry(G("丙"), G("我wo 他t "))};
  Corpus corpus;
  corpus.sources = {Article(dir.path(), "wo.txt", G("我我我"), 10),
                    Article(dir.path(), "ta.txt", G("他他他他他他"))};
  const CorpusTournamentResult result = RunOver(entries, corpus, false);
  ASSERT_EQ(result.pooled.races.size(), 1u);
  EXPECT_EQ(result.sources[0].races[0].winner, std::optional<std::size_t>(0));
  EXPECT_EQ(result.sources[1].races[0].winner, std::optional<std::size_t>(1));
  // 甲: 30 keys + 18 keys; 丙: 60 keys + 6 keys.
  EXPECT_EQ(result.pooled.races[0].figures.sides[0].keyCount, 10 * 3 + 18);
  EXPECT_EQ(result.pooled.races[0].figures.sides[1].keyCount, 10 * 6 + 6);
  EXPECT_EQ(result.pooled.races[0].winner, std::optional<std::size_t>(0));
  EXPECT_EQ(result.pooled.standings[0].entry, 0u);
  EXPECT_EQ(result.pooled.standings[0].wins, 1);
  EXPECT_EQ(result.sources[1].standings[0].entry, 1u);

  Corpus weighted;
  weighted.sources = {Article(dir.path(), "1.txt", G("我他的人好我们ab/"), 3),
                      Article(dir.path(), "2.txt", G("好好的他。x我们我"))};
  Corpus listed;
  listed.sources = {weighted.sources[0], weighted.sources[1], weighted.sources[0],
                    weighted.sources[0]};
  for (CorpusSource* source : {&listed.sources[0], &listed.sources[2], &listed.sources[3]})
    source->weight = 1;
  for (const bool words : {false, true}) {
    const CorpusTournamentResult a = RunOver(Entries(), weighted, words);
    const CorpusTournamentResult b = RunOver(Entries(), listed, words);
    EXPECT_EQ(a.pooled.solos, b.pooled.solos) << words;
    EXPECT_EQ(a.pooled.raceChars, b.pooled.raceChars);
    EXPECT_EQ(Ranks(a.pooled.standings), Ranks(b.pooled.standings));
    for (std::size_t p = 0; p < a.pooled.races.size(); ++p) {
      EXPECT_EQ(a.pooled.races[p].figures, b.pooled.races[p].figures) << p;
      EXPECT_EQ(a.pooled.races[p].winner, b.pooled.races[p].winner) << p;
    }
  }
}

// Each race's confidence over the corpus is that of the pair raced over the corpus on its own
// (RaceCorpusPair): the keys the tournament keeps per block are the race's, whether the figures
// were proven from the article (甲 against 丙) or came from the race clock (乙, with an empty code,
// and every race under top-up), word-aware or not, over articles of several weights and a list.
TEST(CorpusTournamentTest, EachRacesConfidenceIsThatOfThePairRacedOverTheCorpus) {
  TempRunDirectory dir;
  Corpus corpus;
  corpus.sources = {Article(dir.path(), "1.txt", G("我他的人好我们ab/\r\n他们好人的我"), 3),
                    Article(dir.path(), "2.txt", G("好好的他。x我们我他们")), CorpusSource{}};
  corpus.sources[2].kind = CorpusSourceKind::kWordList;
  corpus.sources[2].items = {{G("我们"), 4}, {G("好人"), 1}, {G("的"), 7}};
  BootstrapSettings settings;
  settings.block = 3;
  settings.replicates = 200;
  std::vector<RaceEntry> topUp = Entries();
  for (RaceEntry& entry : topUp)
    entry.model = *ParseTypingModel("topup");
  for (const std::vector<RaceEntry>& entries : {Entries(), topUp}) {
    for (const bool words : {false, true}) {
      SCOPED_TRACE(words);
      CorpusTournamentOptions options;
      options.rateIndex = kFastRateIndex;
      options.words = words;
      options.encoding = SourceEncoding::kGbk;
      options.confidence = settings;
      const CorpusTournamentResult result = RunCorpusTournament(entries, corpus, options);
      ASSERT_TRUE(result.ok());
      const auto alone = [&](std::size_t a, std::size_t b) {
        PairRacer racer(entries[a], entries[b], {kFastRateIndex, words, settings.block});
        const CorpusPairRace raced = RaceCorpusPair(corpus, racer, SourceEncoding::kGbk);
        EXPECT_TRUE(raced.ok());
        return std::pair{raced.pooled,
                         ConfidenceOfCorpusPair(raced.keys[0], raced.keys[1], settings)};
      };
      ASSERT_EQ(result.pooled.soloConfidence.size(), entries.size());
      for (std::size_t e = 0; e < entries.size(); ++e) {
        const auto [pooled, confidence] = alone(e, e);
        EXPECT_EQ(result.pooled.solos[e], pooled) << e;
        EXPECT_EQ(result.pooled.soloConfidence[e], confidence.champion) << e;
      }
      for (const CorpusPairResult& race : result.pooled.races) {
        const auto [pooled, confidence] = alone(race.champion, race.challenger);
        EXPECT_EQ(race.figures, pooled) << race.champion << race.challenger;
        EXPECT_EQ(race.confidence, confidence.pair) << race.champion << race.challenger;
        EXPECT_TRUE(race.confidence.championBetter.has_value());
      }
    }
  }
}

// An article that cannot be read ends the tournament with its error, never with standings.
TEST(CorpusTournamentTest, AnUnreadableArticleIsItsError) {
  TempRunDirectory dir;
  Corpus corpus;
  corpus.sources = {Article(dir.path(), "1.txt", G("我他")), CorpusSource{}};
  corpus.sources[1].path = dir.path() / "gone.txt";
  CorpusTournamentOptions options;
  options.encoding = SourceEncoding::kGbk;
  const CorpusTournamentResult result = RunCorpusTournament(Entries(), corpus, options);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error.path, dir.path() / "gone.txt");
  EXPECT_TRUE(result.pooled.standings.empty());
}

}  // namespace
}  // namespace xuanshu
