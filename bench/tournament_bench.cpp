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
// registration does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/session_state.h"
#include "arena/code_lookup.h"
#include "arena/race.h"
#include "cin_table.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "stats/side_reports.h"
#include "tournament/tournament.h"

namespace {

using namespace xuanshu;

GbkText TableFromCin(const char* file) {
  const std::string lines = testing::CinAsLines(testing::kOpenVanillaTables / file);
  return BuildEntryTable(Utf8ToGbkSkippingLines(lines).text, PunctuationCodes{});
}

struct Data {
  std::vector<TournamentEntry> entries;
  GbkText article;
  Data() {
    for (const char* file :
         {"wubizixing2.cin", "zhengma.cin", "wubizixing.cin", "wbx.cin", "erbi-kuai.cin",
          "fcitx-erbi.cin", "fcitx-qxm.cin", "fcitx-wanfeng.cin"}) {
      entries.push_back({GbkText(file), TableFromCin(file)});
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
      benchmark::DoNotOptimize(reports.combinedSpeed.data());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  raceSeconds = seconds / static_cast<double>(runs);
  state.counters["article_bytes"] = static_cast<double>(data.article.size());
}
BENCHMARK(BM_RaceWithReports)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Tournament(benchmark::State& state) {
  const Data& data = TheData();
  double seconds = 0;
  std::int64_t runs = 0;
  std::int64_t raced = 0;
  for (auto _ : state) {
    TournamentOptions options;
    options.rateIndex = kFastRateIndex;
    options.keytimeFolder = XUANSHU_KEYTIME_FOLDER;
    const auto start = std::chrono::steady_clock::now();
    const TournamentResult result = RunTournament(data.entries, data.article, options);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    raced = 0;
    for (const PairResult& race : result.races)
      raced += race.raced ? 1 : 0;
    if (result.races.size() != 28) state.SkipWithError("not 28 races");
  }
  tournamentSeconds = seconds / static_cast<double>(runs);
  state.counters["pairs_on_the_clock"] = static_cast<double>(raced);
}
BENCHMARK(BM_Tournament)->Unit(benchmark::kMillisecond)->Iterations(3);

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
  return 0;
}
