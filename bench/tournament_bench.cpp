// An eight-entry tournament (28 pairs and 8 solos) over a 1 MB article of real prose against
// one two-entry race over the same article, the ratio printed at the end of one run.
//
// Both sides of the ratio do the same kinds of work:
// - the race: index both tables, StartRace at "快" with a view that keeps every box (as the
//   command line's), then the four statistics reports of both sides as `race --json` computes
//   them (coverage one-two and three, key balance, combined speed with the shipped key-time
//   table);
// - the tournament: RunTournament over the eight tables, which indexes each table, works out all
//   28 pairs and races each entry against itself, with the same four reports for each of the 8
//   entries.
// The tables are eight real tables of Debian's openvanilla-imgeneric-data-zh-cn, converted as
// registration does (with their word tables, as registration writes NAME.WORDS).
//
// The word-aware tournament (--words) is timed against the tournament without words, and its
// shared word work against a reference that runs WordRace for every pair and solo.
//
// The confidence figures (block bootstrap, R = 2000, L = 100) are timed as the same tournament
// with them against without them, word-aware or not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arena/code_lookup.h"
#include "arena/race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "cin_table.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"
#include "stats/side_reports.h"
#include "tournament/tournament.h"

namespace {

using namespace xuanshu;

GbkText PasteFromCin(const char* file) {
  return Utf8ToGbkSkippingLines(testing::CinAsLines(testing::kOpenVanillaTables / file)).text;
}

struct Data {
  std::vector<RaceEntry> entries;
  GbkText article;
  Data() {
    for (const char* file :
         {"wubizixing2.cin", "zhengma.cin", "wubizixing.cin", "wbx.cin", "erbi-kuai.cin",
          "fcitx-erbi.cin", "fcitx-qxm.cin", "fcitx-wanfeng.cin"}) {
      const GbkText paste = PasteFromCin(file);
      entries.push_back({GbkText(file), BuildEntryTable(paste, PunctuationCodes{})});
      const GbkText words = BuildWordTable(paste);
      if (!words.empty()) entries.back().words = words;
    }
    const GbkText prose = PrepareArticle(ReadWholeFile(XUANSHU_ARTICLE)).text;
    while (article.size() < (1u << 20))
      article += prose;
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

double raceSeconds = 0;
double tournamentSeconds = 0;
double wordTournamentSeconds = 0;
double wordRacePerPairSeconds = 0;
// With confidence figures: [words].
double confidenceSeconds[2] = {0, 0};

void BM_RaceWithReports(benchmark::State& state) {
  const Data& data = TheData();
  double seconds = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const CodeIndex champion(data.entries[0].table);
    const CodeIndex challenger(data.entries[1].table);
    SessionState s;
    InitSessionState(s);
    s.keysPerSecond = kFastRateIndex + 1;
    HeadlessRaceView view(kFastRateIndex);
    StartRaceOnTables(s, view, data.article, champion, challenger);
    for (const Side side : {Side::kChampion, Side::kChallenger}) {
      const SideReportTexts reports =
          BuildSideReports(s, side, s.keysPerSecond, XUANSHU_KEYTIME_FOLDER);
      benchmark::DoNotOptimize(reports.combinedSpeed.kept().data());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  raceSeconds = seconds / static_cast<double>(runs);
  state.counters["article_bytes"] = static_cast<double>(data.article.size());
}
BENCHMARK(BM_RaceWithReports)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Tournament(benchmark::State& state) {
  const bool words = (state.range(0) & 1) != 0;
  const bool confidence = (state.range(0) & 2) != 0;
  const Data& data = TheData();
  double seconds = 0;
  std::int64_t runs = 0;
  std::int64_t raced = 0;
  for (auto _ : state) {
    TournamentOptions options;
    options.rateIndex = kFastRateIndex;
    options.keytimeFolder = XUANSHU_KEYTIME_FOLDER;
    options.words = words;
    if (confidence) options.confidence = BootstrapSettings{1, 2000, 100};
    const auto start = std::chrono::steady_clock::now();
    const TournamentResult result = RunTournament(data.entries, data.article, options);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    raced = 0;
    for (const PairResult& race : result.races)
      raced += race.raced ? 1 : 0;
    if (result.races.size() != 28) state.SkipWithError("not 28 races");
  }
  if (confidence) {
    confidenceSeconds[words ? 1 : 0] = seconds / static_cast<double>(runs);
  } else {
    (words ? wordTournamentSeconds : tournamentSeconds) = seconds / static_cast<double>(runs);
  }
  state.counters["pairs_on_the_clock"] = static_cast<double>(raced);
}
BENCHMARK(BM_Tournament)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The reference for the word-aware part: WordRace for each of the 28 pairs and 8 solos.
void BM_WordRacePerPair(benchmark::State& state) {
  const Data& data = TheData();
  std::vector<std::unique_ptr<CodeIndex>> tables;
  std::vector<std::unique_ptr<WordIndex>> words;
  for (const RaceEntry& entry : data.entries) {
    tables.push_back(std::make_unique<CodeIndex>(entry.table));
    words.push_back(entry.words ? std::make_unique<WordIndex>(*entry.words) : nullptr);
  }
  double seconds = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < tables.size(); ++i) {
      for (std::size_t j = i; j < tables.size(); ++j) {
        const WordRaceResult r = WordRace(*tables[i], *tables[j], words[i].get(), words[j].get(),
                                          data.article, kFastRateIndex + 1);
        benchmark::DoNotOptimize(r.champion.keyCount);
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  wordRacePerPairSeconds = seconds / static_cast<double>(runs);
}
BENCHMARK(BM_WordRacePerPair)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (raceSeconds > 0 && tournamentSeconds > 0) {
    std::printf(
        "one race with both sides' reports %.3f s; 8-entry tournament (28 pairs, 8 solos with "
        "reports) %.3f s; ratio %.2f (target at most 4)\n",
        raceSeconds, tournamentSeconds, tournamentSeconds / raceSeconds);
  }
  if (tournamentSeconds > 0 && wordTournamentSeconds > 0 && wordRacePerPairSeconds > 0) {
    std::printf(
        "8-entry tournament without words %.3f s, with --words %.3f s: ratio %.2f; the word-aware "
        "part alone %.3f s, against %.3f s for WordRace per pair and solo (ratio %.2f)\n",
        tournamentSeconds, wordTournamentSeconds, wordTournamentSeconds / tournamentSeconds,
        wordTournamentSeconds - tournamentSeconds, wordRacePerPairSeconds,
        (wordTournamentSeconds - tournamentSeconds) / wordRacePerPairSeconds);
  }
  for (const bool words : {false, true}) {
    const double without = words ? wordTournamentSeconds : tournamentSeconds;
    const double with = confidenceSeconds[words ? 1 : 0];
    if (without > 0 && with > 0) {
      std::printf(
          "8-entry tournament%s without confidence %.3f s, with (R = 2000, L = 100) %.3f s: ratio "
          "%.2f (target at most 1.5)\n",
          words ? " --words" : "", without, with, with / without);
    }
  }
  return 0;
}
