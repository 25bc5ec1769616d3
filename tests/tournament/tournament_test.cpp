#include "tournament/tournament.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "analysis/analysis.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "platform/files.h"
#include "stats/key_time_table.h"
#include "stats/side_reports.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

// a and d type every character in one key, b in two; c lacks 的 and types 他 in one key; e has
// an empty code for 我, which sends its pairs to the race clock.
std::vector<RaceEntry> Entries() {
  return {{"a", G("我w 他t 的d ")},
          {"b", G("我wo 他ta 的de ")},
          {"c", G("我wo 他t ")},
          {"d", G("我w 他t 的d ")},
          {"e", G("我 他t1 的d ")}};
}

const GbkText kArticle = G("我他的。我他的\r\nab/");

TournamentOptions Options() {
  TournamentOptions options;
  options.rateIndex = kFastRateIndex;
  options.keytimeFolder = XUANSHU_SOURCE_DATA_DIR;
  return options;
}

// Every figure equals the race engine's own, pairs and solos, shortcut or clock.
TEST(TournamentTest, EveryRaceAndSoloEqualsTheRaceEngine) {
  const std::vector<RaceEntry> entries = Entries();
  const TournamentResult result = RunTournament(entries, kArticle, Options());
  ASSERT_FALSE(result.cancelled);
  ASSERT_EQ(result.races.size(), 10u);
  ASSERT_EQ(result.solos.size(), 5u);
  EXPECT_EQ(result.keysPerSecond, 14);
  EXPECT_EQ(result.equivRate, 14);
  EXPECT_EQ(result.articleChars, 10);  // 。 counts, the line break does not

  const auto engineRace = [](const RaceEntry& x, const RaceEntry& y, SessionState& s,
                             HeadlessRaceView& view) {
    InitSessionState(s);
    s.championName = x.name;
    s.challengerName = y.name;
    s.championTable = x.table;
    s.challengerTable = y.table;
    s.keysPerSecond = 14;
    StartRace(s, view, kArticle);
  };
  for (const PairResult& race : result.races) {
    SessionState s;
    HeadlessRaceView view(kFastRateIndex);
    engineRace(entries[race.champion], entries[race.challenger], s, view);
    EXPECT_EQ(race.figures[0], FiguresOf(s, true));
    EXPECT_EQ(race.figures[1], FiguresOf(s, false));
    EXPECT_EQ(race.raceCharTotal, s.raceCharTotal);
    EXPECT_EQ(race.raced, race.challenger == 4);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SessionState s;
    HeadlessRaceView view(kFastRateIndex);
    engineRace(entries[i], entries[i], s, view);
    const SoloResult& solo = result.solos[i];
    EXPECT_EQ(solo.figures, FiguresOf(s, true)) << i;
    EXPECT_EQ(solo.raceCharTotal, s.raceCharTotal);
    EXPECT_EQ(U(solo.keysPerChar), U(view.BoxText(Side::kChampion, ResultBox::kKeysPerChar)));
    const SideReportTexts reports =
        BuildSideReports(s, Side::kChampion, 14, XUANSHU_SOURCE_DATA_DIR);
    EXPECT_EQ(U(solo.reports.coverageOneTwo.kept()), U(reports.coverageOneTwo.kept()));
    EXPECT_EQ(U(solo.reports.coverageThree.kept()), U(reports.coverageThree.kept()));
    EXPECT_EQ(U(solo.reports.keyBalance.kept()), U(reports.keyBalance.kept()));
    EXPECT_EQ(U(solo.reports.combinedSpeed.kept()), U(reports.combinedSpeed.kept()));
  }
}

// Under models every pair and solo still equals the race engine with the same models; the
// shortcut serves the models whose codes do not depend on the next character, the clock the
// others.
TEST(TournamentTest, UnderModelsEveryRaceAndSoloEqualsTheRaceEngine) {
  const GbkText table = G("我wo_ 他ta_ 的d_ 地d2 五abcde ");
  const GbkText words = G("我们wm_ ");
  const char* const models[] = {"spec", "unique", "space", "topup", "auto=2,topup", "auto=3"};
  std::vector<RaceEntry> entries;
  for (const char* model : models)
    entries.emplace_back(model, table, words, *ParseTypingModel(model));
  const GbkText article = G("我他的地五，我们的\r\nab/五");
  const TournamentResult result = RunTournament(entries, article, Options());
  ASSERT_EQ(result.races.size(), 15u);
  ASSERT_EQ(result.models.size(), entries.size());

  std::vector<std::unique_ptr<ModelKeySet>> keys;
  for (const RaceEntry& entry : entries)
    keys.push_back(std::make_unique<ModelKeySet>(entry.table, *entry.words));
  const auto engineRace = [&](std::size_t x, std::size_t y, SessionState& s,
                              HeadlessRaceView& view) {
    InitSessionState(s);
    s.championName = entries[x].name;
    s.challengerName = entries[y].name;
    s.championTable = entries[x].table;
    s.challengerTable = entries[y].table;
    s.keysPerSecond = 14;
    StartRace(s, view, article, nullptr,
              RaceTyping{SideTyping{entries[x].model, keys[x].get()},
                         SideTyping{entries[y].model, keys[y].get()}});
  };
  for (const PairResult& race : result.races) {
    SCOPED_TRACE(std::string(models[race.champion]) + " against " + models[race.challenger]);
    SessionState s;
    HeadlessRaceView view(kFastRateIndex);
    engineRace(race.champion, race.challenger, s, view);
    EXPECT_EQ(race.figures[0], FiguresOf(s, true));
    EXPECT_EQ(race.figures[1], FiguresOf(s, false));
    EXPECT_EQ(race.raced,
              entries[race.champion].model.topup || entries[race.challenger].model.topup);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(models[i]);
    SessionState s;
    HeadlessRaceView view(kFastRateIndex);
    engineRace(i, i, s, view);
    const SoloResult& solo = result.solos[i];
    EXPECT_EQ(solo.figures, FiguresOf(s, true));
    EXPECT_EQ(U(solo.keysPerChar), U(view.BoxText(Side::kChampion, ResultBox::kKeysPerChar)));
    // The key balance reads the typed list, the coverage the code-length lists.
    const SideReportTexts reports =
        BuildSideReports(s, Side::kChampion, 14, XUANSHU_SOURCE_DATA_DIR);
    EXPECT_EQ(U(solo.reports.keyBalance.kept()), U(reports.keyBalance.kept()));
    EXPECT_EQ(U(solo.reports.coverageOneTwo.kept()), U(reports.coverageOneTwo.kept()));
    EXPECT_EQ(U(solo.reports.combinedSpeed.kept()), U(reports.combinedSpeed.kept()));
  }
  // The keys the confidence figures charge each character add up to the typed codes' keys.
  const ArticleProfile profile(NormaliseArticle(article));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].model.topup) continue;  // raced on the clock
    SCOPED_TRACE(models[i]);
    const CodeIndex index(entries[i].table);
    const EntryProfile entry(index, profile, SideTyping{entries[i].model, keys[i].get()});
    const std::array<BlockKeys, 2> charged = ShortcutBlockKeys(profile, entry, entry, 1);
    EXPECT_EQ(charged[0].keyTotal(), result.solos[i].figures.keyCount);
  }
  // The models make a difference: unique types 我 and 五 without their space, space adds one.
  EXPECT_LT(result.solos[1].figures.keyCount, result.solos[0].figures.keyCount);
  EXPECT_GT(result.solos[2].figures.keyCount, result.solos[0].figures.keyCount);
}

TEST(TournamentTest, StandingsCountWinsDrawsAndBreakTiesByKeysPerCharacterThenName) {
  std::vector<RaceEntry> entries = Entries();
  entries.pop_back();
  const TournamentResult result = RunTournament(entries, kArticle, Options());
  // a beats b and c and draws with d; c beats b (他 in one key where b needs two).
  ASSERT_EQ(result.standings.size(), 4u);
  std::vector<std::string> order;
  for (const Standing& standing : result.standings)
    order.push_back(entries[standing.entry].name);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "c", "b"}));
  const Standing& a = result.standings[0];
  EXPECT_EQ(a.rank, 1);
  EXPECT_EQ(a.halfPoints, 5);
  EXPECT_EQ(a.wins, 2);
  EXPECT_EQ(a.draws, 1);
  EXPECT_EQ(a.losses, 0);
  const Standing& b = result.standings[3];
  EXPECT_EQ(b.rank, 4);
  EXPECT_EQ(b.halfPoints, 0);
  EXPECT_EQ(b.losses, 3);
  EXPECT_EQ(result.races[2].winner, std::nullopt);                   // a–d
  EXPECT_EQ(result.races[0].winner, std::optional<std::size_t>(0));  // a–b
}

TEST(TournamentTest, KeysPerCharacterTiesAreComparedExactlyNotAsShown) {
  // 101/100 and 102/101 both show 1.01; the second is fewer keys per character.
  std::vector<SoloResult> solos(3);
  solos[0].figures.keyCount = 101;
  solos[0].figures.typedCount = 100;
  solos[1].figures.keyCount = 102;
  solos[1].figures.typedCount = 101;
  solos[2].figures.keyCount = 0;  // typed nothing: last
  const std::vector<Standing> standings = RankStandings({"x", "y", "a"}, solos, {});
  ASSERT_EQ(standings.size(), 3u);
  EXPECT_EQ(standings[0].entry, 1u);
  EXPECT_EQ(standings[1].entry, 0u);
  EXPECT_EQ(standings[2].entry, 2u);
  EXPECT_EQ(standings[2].rank, 3);
}

// Solo and pair figures over hanzi, the other characters and the hanzi every entry holds (c lacks
// 的, so the common hanzi are 我 and 他), by character and by words alike.
TEST(TournamentTest, HanziOtherAndCommonFiguresOfSolosAndPairs) {
  std::vector<RaceEntry> entries = Entries();
  entries.pop_back();
  for (const bool words : {false, true}) {
    TournamentOptions options = Options();
    options.words = words;
    const TournamentResult result = RunTournament(entries, kArticle, options);
    ASSERT_EQ(result.solos.size(), 4u);
    EXPECT_EQ(result.commonHanzi, 2);
    const auto solo = [&](std::size_t i) -> const HanziFigures& {
      return words ? result.solos[i].wordHanzi : result.solos[i].hanzi;
    };
    EXPECT_EQ(solo(0).hanzi, (ClassKeys{6, 6, 0}));
    EXPECT_EQ(solo(0).common, (ClassKeys{4, 4, 0}));
    EXPECT_EQ(solo(1).hanzi, (ClassKeys{6, 12, 0}));
    EXPECT_EQ(solo(1).common, (ClassKeys{4, 8, 0}));
    EXPECT_EQ(solo(2).hanzi, (ClassKeys{4, 6, 0}));
    EXPECT_EQ(solo(2).common, (ClassKeys{4, 6, 0}));
    EXPECT_EQ(solo(1).hanzi.KeysPerChar(), 200);
    // The ASCII and punctuation the race types by itself are the other characters.
    EXPECT_EQ(solo(0).other, solo(1).other);
    // a against c: the race sets 的 aside, so both sides count 我 and 他 only.
    const PairResult& ac = result.races[1];
    ASSERT_EQ(ac.champion, 0u);
    ASSERT_EQ(ac.challenger, 2u);
    const std::array<HanziFigures, 2>& pair = words ? ac.wordHanzi : ac.hanzi;
    EXPECT_EQ(pair[0].hanzi, (ClassKeys{4, 4, 0}));
    EXPECT_EQ(pair[1].hanzi, (ClassKeys{4, 6, 0}));
  }
}

TEST(TournamentTest, TiesAreBrokenByKeysOverTheCommonHanziBeforeKeysPerCharacter) {
  // x types more keys per race character, but fewer over the hanzi every entry types.
  std::vector<SoloResult> solos(2);
  solos[0].figures = {};
  solos[0].figures.keyCount = 300;
  solos[0].figures.typedCount = 100;
  solos[0].hanzi.common = {90, 181, 0};
  solos[1].figures.keyCount = 200;
  solos[1].figures.typedCount = 100;
  solos[1].hanzi.common = {90, 182, 0};
  const std::vector<Standing> standings = RankStandings({"y", "x"}, solos, {});
  EXPECT_EQ(standings[0].entry, 0u);
  solos[1].hanzi.common = {90, 181, 0};  // equal over the common hanzi: keys per character decide
  EXPECT_EQ(RankStandings({"y", "x"}, solos, {})[0].entry, 1u);
  solos[1].words.keyCount = 1;
  solos[1].wordHanzi.common = {90, 200, 0};
  solos[0].wordHanzi.common = {90, 100, 0};
  EXPECT_EQ(RankStandings({"y", "x"}, solos, {}, true)[0].entry, 0u);
}

void ExpectSameWordFigures(const WordRaceFigures& got, const WordRaceFigures& want,
                           const std::string& where) {
  EXPECT_EQ(got.wordTable, want.wordTable) << where;
  EXPECT_EQ(got.raceChars, want.raceChars) << where;
  EXPECT_EQ(got.keyCount, want.keyCount) << where;
  EXPECT_EQ(got.keysPerChar, want.keysPerChar) << where;
  EXPECT_EQ(got.speed, want.speed) << where;
  EXPECT_EQ(got.selectCount, want.selectCount) << where;
  EXPECT_EQ(got.wordCount, want.wordCount) << where;
  EXPECT_EQ(got.wordChars, want.wordChars) << where;
  EXPECT_EQ(got.stepCount, want.stepCount) << where;
}

// a types every character in one key and has no words; b needs two keys a character but types
// 我他的 as one word; c lacks 的, so its word 他的 never applies. By characters a wins everything
// it meets; by words each entry wins once and the solo word keys per character decide.
TEST(TournamentTest, WordAwareTournamentRanksByWordKeysAndEqualsTheWordRaceOfEveryPair) {
  std::vector<RaceEntry> entries = {{"a", G("我w 他t 的d ")},
                                    {"b", G("我wo 他ta 的de "), G("我他的x ")},
                                    {"c", G("我wo 他t "), G("他的z ")}};
  TournamentOptions options = Options();
  const TournamentResult chars = RunTournament(entries, kArticle, options);
  options.words = true;
  const TournamentResult words = RunTournament(entries, kArticle, options);
  ASSERT_FALSE(words.cancelled);
  EXPECT_TRUE(words.words);
  EXPECT_FALSE(chars.words);
  EXPECT_EQ(words.wordTables, (std::vector<bool>{false, true, true}));

  std::vector<std::unique_ptr<WordIndex>> indexes;
  for (const RaceEntry& entry : entries)
    indexes.push_back(entry.words ? std::make_unique<WordIndex>(*entry.words) : nullptr);
  ASSERT_EQ(words.races.size(), 3u);
  for (std::size_t r = 0; r < words.races.size(); ++r) {
    const PairResult& race = words.races[r];
    // The single-character figures do not change.
    EXPECT_EQ(race.figures, chars.races[r].figures);
    const WordRaceResult want =
        WordRace(CodeIndex(entries[race.champion].table), CodeIndex(entries[race.challenger].table),
                 indexes[race.champion].get(), indexes[race.challenger].get(), kArticle, 14);
    const std::string where = entries[race.champion].name + "-" + entries[race.challenger].name;
    ExpectSameWordFigures(race.words[0], want.champion, where);
    ExpectSameWordFigures(race.words[1], want.challenger, where);
    EXPECT_TRUE(race.words[0].typedList.kept().empty());
    const std::int64_t k0 = race.words[0].keyCount;
    const std::int64_t k1 = race.words[1].keyCount;
    EXPECT_EQ(race.winner, k0 == k1  ? std::nullopt
                           : k0 < k1 ? std::optional(race.champion)
                                     : std::optional(race.challenger))
        << where;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CodeIndex table(entries[i].table);
    const WordRaceResult want =
        WordRace(table, table, indexes[i].get(), indexes[i].get(), kArticle, 14);
    ExpectSameWordFigures(words.solos[i].words, want.champion, entries[i].name);
    EXPECT_EQ(words.solos[i].figures, chars.solos[i].figures);
  }
  // b typed both 我他的 as words; c's 他的 crosses its missing 的 and is never typed.
  EXPECT_EQ(words.solos[1].words.wordCount, 2);
  EXPECT_EQ(words.solos[2].words.wordCount, 0);
  EXPECT_LT(words.solos[1].words.keyCount, words.solos[1].figures.keyCount);

  const auto order = [&](const TournamentResult& result) {
    std::vector<std::string> names;
    for (const Standing& standing : result.standings)
      names.push_back(entries[standing.entry].name + ":" + std::to_string(standing.halfPoints));
    return names;
  };
  EXPECT_EQ(order(chars), (std::vector<std::string>{"a:4", "c:2", "b:0"}));
  EXPECT_EQ(order(words), (std::vector<std::string>{"b:2", "a:2", "c:2"}));
}

// The confidence figures of each race come from the keys of that race: over the word-aware path in
// a word-aware tournament (as WordRace charges them), over the characters otherwise; a pair with no
// race character has none, a race of one block its point value.
TEST(TournamentTest, ConfidenceOfEveryRaceFromItsOwnKeys) {
  std::vector<RaceEntry> entries = {{"a", G("我w 他t 的d 是s ")},
                                    {"b", G("我wo 他ta 的de 是sh "), G("我他的x ")},
                                    {"c", G("他t 是shi 的d "), G("他的z ")},
                                    {"d", G("我wo ")}};
  // 36 race characters at most, in blocks of 5.
  const GbkText article =
      G("我他的是我他的是。他的他是\r\n我他的是我是的他我他的是我他的是他的他是ab");
  TournamentOptions options = Options();
  const BootstrapSettings settings{11, 300, 5};
  const TournamentResult plain = RunTournament(entries, article, options);
  EXPECT_FALSE(plain.confidence);
  options.confidence = settings;
  for (const bool byWords : {false, true}) {
    SCOPED_TRACE(byWords ? "words" : "characters");
    options.words = byWords;
    const TournamentResult result = RunTournament(entries, article, options);
    ASSERT_EQ(result.confidence, settings);
    std::vector<std::unique_ptr<WordIndex>> indexes;
    for (const RaceEntry& entry : entries)
      indexes.push_back(byWords && entry.words ? std::make_unique<WordIndex>(*entry.words)
                                               : nullptr);
    for (const PairResult& race : result.races) {
      const std::string where = entries[race.champion].name + "-" + entries[race.challenger].name;
      BlockKeys keys[2] = {BlockKeys(5), BlockKeys(5)};
      WordRace(CodeIndex(entries[race.champion].table), CodeIndex(entries[race.challenger].table),
               indexes[race.champion].get(), indexes[race.challenger].get(), article, 14, &keys[0],
               &keys[1]);
      const PairRaceConfidence want = ConfidenceOfPair(keys[0], keys[1], settings);
      EXPECT_EQ(race.confidence, want.pair) << where;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CodeIndex table(entries[i].table);
      BlockKeys keys(5);
      WordRace(table, table, indexes[i].get(), indexes[i].get(), article, 14, &keys);
      EXPECT_EQ(result.solos[i].confidence, ConfidenceOfSolo(keys, settings)) << entries[i].name;
    }
    // c and d hold no character in common but the ASCII letters: two race characters, one block.
    const PairResult& cd = result.races.back();
    EXPECT_EQ(cd.confidence.blocks, 1);
    ASSERT_TRUE(cd.confidence.championBetter);
    EXPECT_EQ(*cd.confidence.championBetter + *cd.confidence.challengerBetter, 10000);
    // d races 我 and the letters alone: more than one block, an interval around its 2 keys.
    ASSERT_TRUE(result.solos[3].confidence.keysPerChar);
    EXPECT_GT(result.solos[3].confidence.blocks, 1);
  }
  // Pairs the race clock runs (e has an empty code) take the clock's record of their keys.
  options.words = false;
  const TournamentResult clocked = RunTournament(Entries(), kArticle, options);
  for (const PairResult& race : clocked.races) {
    if (!race.raced) continue;
    SessionState s;
    InitSessionState(s);
    HeadlessRaceView view(kFastRateIndex);
    RaceKeyRecord record(5);
    StartRaceOnTables(s, view, kArticle, CodeIndex(Entries()[race.champion].table),
                      CodeIndex(Entries()[race.challenger].table), &record);
    EXPECT_EQ(race.confidence, ConfidenceOfPair(record.champion, record.challenger, settings).pair);
    EXPECT_TRUE(race.confidence.championBetter);
  }
  // Without any race character: no figure at all.
  const TournamentResult none =
      RunTournament({{"x", G("我w ")}, {"y", G("他t ")}}, G("我他"), options);
  ASSERT_EQ(none.races.size(), 1u);
  EXPECT_FALSE(none.races[0].confidence.championBetter);
  EXPECT_EQ(none.races[0].confidence.blocks, 0);
  ASSERT_TRUE(none.solos[0].confidence.keysPerChar);
  EXPECT_EQ(*none.solos[0].confidence.keysPerChar, (KeysPerCharInterval{100, 100}));
}

TEST(TournamentTest, WordAwareTiesAreBrokenByExactSoloWordKeysPerCharacter) {
  // By words 102/101 is fewer than 101/100 (both show 1.01); the single-character figures say
  // the opposite and are not read.
  std::vector<SoloResult> solos(3);
  solos[0].words.keyCount = 101;
  solos[0].words.raceChars = 100;
  solos[1].words.keyCount = 102;
  solos[1].words.raceChars = 101;
  solos[0].figures.keyCount = 1;
  solos[0].figures.typedCount = 100;
  solos[1].figures.keyCount = 200;
  solos[1].figures.typedCount = 100;
  solos[2].figures.keyCount = 1;  // raced nothing word-aware: last
  solos[2].figures.typedCount = 100;
  const std::vector<Standing> byWords = RankStandings({"x", "y", "a"}, solos, {}, true);
  ASSERT_EQ(byWords.size(), 3u);
  EXPECT_EQ(byWords[0].entry, 1u);
  EXPECT_EQ(byWords[1].entry, 0u);
  EXPECT_EQ(byWords[2].entry, 2u);
  const std::vector<Standing> byChars = RankStandings({"x", "y", "a"}, solos, {});
  EXPECT_EQ(byChars[0].entry, 2u);  // "a" before "x" on equal keys per character
  EXPECT_EQ(byChars[1].entry, 0u);
  EXPECT_EQ(byChars[2].entry, 1u);
}

// The key-time table is read once for the whole run, not once per entry: a table changed on disk
// after the first solo race leaves every entry's combined speed and analysis on the first one.
TEST(TournamentTest, ReadsTheKeyTimeTableOncePerRun) {
  testing::TempRunDirectory dir;
  const std::filesystem::path table = KeyTimeTablePath(dir.path());
  ASSERT_TRUE(WriteFileAtomic(table, "ww\t1\ntw\t2\ndt\t3\nwd\t4\n"));
  TournamentOptions options = Options();
  options.keytimeFolder = dir.path();
  options.analysis = true;
  options.progress = [&](std::size_t done, std::size_t) {
    if (done == 1) {
      ASSERT_TRUE(WriteFileAtomic(table, "ww\t9\ntw\t9\ndt\t9\nwd\t9\n"));
    }
  };
  const std::vector<RaceEntry> entries = {{"a", G("我w 他t 的d ")}, {"d", G("我w 他t 的d ")}};
  const TournamentResult result = RunTournament(entries, kArticle, options);
  ASSERT_EQ(result.solos.size(), 2u);
  EXPECT_EQ(U(result.solos[1].reports.combinedSpeed.kept()),
            U(result.solos[0].reports.combinedSpeed.kept()).replace(2, 1, "d"));
  ASSERT_TRUE(result.solos[0].analysis && result.solos[1].analysis);
  EXPECT_EQ(result.solos[0].analysis->equivalents.perChar,
            result.solos[1].analysis->equivalents.perChar);
}

// A key-time table the caller has read is used in place of the folder's: the run gives the
// figures of a run that reads that table itself.
TEST(TournamentTest, UsesTheKeyTimeTableItIsGiven) {
  testing::TempRunDirectory given;
  testing::TempRunDirectory other;
  ASSERT_TRUE(WriteFileAtomic(KeyTimeTablePath(given.path()), "ww\t1\ntw\t2\ndt\t3\nwd\t4\n"));
  ASSERT_TRUE(WriteFileAtomic(KeyTimeTablePath(other.path()), "ww\t9\ntw\t9\ndt\t9\nwd\t9\n"));
  const std::vector<RaceEntry> entries = {{"a", G("我w 他t 的d ")}, {"b", G("我wo 他ta 的de ")}};
  TournamentOptions reading = Options();
  reading.keytimeFolder = given.path();
  reading.analysis = true;
  const KeyTimeTable table = OpenKeyTimeTable(given.path());
  TournamentOptions passing = reading;
  passing.keytimeFolder = other.path();
  passing.keyTimes = &table;
  const TournamentResult want = RunTournament(entries, kArticle, reading);
  const TournamentResult got = RunTournament(entries, kArticle, passing);
  ASSERT_EQ(got.solos.size(), 2u);
  ASSERT_EQ(want.solos.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(got.solos[i].reports.combinedSpeed.kept(),
              want.solos[i].reports.combinedSpeed.kept());
    ASSERT_TRUE(got.solos[i].analysis && want.solos[i].analysis);
    EXPECT_EQ(got.solos[i].analysis->equivalents.perChar,
              want.solos[i].analysis->equivalents.perChar);
  }
  // The folder's own table would give other figures.
  const TournamentResult folder = RunTournament(entries, kArticle, [&] {
    TournamentOptions o = reading;
    o.keytimeFolder = other.path();
    return o;
  }());
  EXPECT_NE(folder.solos[0].reports.combinedSpeed.kept(),
            want.solos[0].reports.combinedSpeed.kept());
}

TEST(TournamentTest, CancellationStopsBetweenAndInsideRaces) {
  std::atomic<bool> cancel{false};
  TournamentOptions options = Options();
  options.cancel = &cancel;
  std::size_t calls = 0;
  options.progress = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 15u);
    EXPECT_EQ(done, ++calls);
    if (done == 2) cancel = true;
  };
  const TournamentResult result = RunTournament(Entries(), kArticle, options);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(calls, 2u);
  EXPECT_EQ(result.solos.size(), 2u);
  EXPECT_TRUE(result.standings.empty());

  // Inside a long race on the clock: another thread's request ends it.
  cancel = false;
  // 我 has an empty code, so the solo race runs on the clock: a million ticks.
  std::vector<RaceEntry> slow = {{"x", G("我 他abcde ")}, {"y", G("我 他abcde ")}};
  GbkText long_article = G("我");
  for (int i = 0; i < 200000; ++i)
    long_article += G("他");
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel = true;
  });
  const TournamentResult stopped = RunTournament(slow, long_article, options);
  stopper.join();
  EXPECT_TRUE(stopped.cancelled);
}

}  // namespace
}  // namespace xuanshu
