// The analysis of an entry over a 1 MB article of real prose against the solo race it analyses,
// the ratios printed at the end of one run:
// - one entry: RunAnalysis (its solo race included, as the tournament runs it, then the analysis
//   of the typed list) against the solo race alone (target at most 1.5);
// - eight entries against one (target at most 8);
// - one entry over half the article against the whole (linear: about 0.5).
// The tables are real tables of Debian's openvanilla-imgeneric-data-zh-cn, converted as
// registration does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/analysis_run.h"
#include "arena/code_lookup.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "cin_table.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"
#include "tournament/tournament.h"

namespace {

using namespace xuanshu;

struct Data {
  std::vector<RaceEntry> entries;
  GbkText article;
  GbkText halfArticle;
  Data() {
    for (const char* file :
         {"wubizixing.cin", "zhengma.cin", "wubizixing2.cin", "wbx.cin", "erbi-kuai.cin",
          "fcitx-erbi.cin", "fcitx-qxm.cin", "fcitx-wanfeng.cin"}) {
      const GbkText paste =
          Utf8ToGbkSkippingLines(testing::CinAsLines(testing::kOpenVanillaTables / file)).text;
      entries.push_back({GbkText(file), BuildEntryTable(paste, PunctuationCodes{})});
    }
    const GbkText prose = PrepareArticle(ReadWholeFile(XUANSHU_ARTICLE)).text;
    while (article.size() < (1u << 20))
      article += prose;
    while (halfArticle.size() < (1u << 19))
      halfArticle += prose;
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

double raceSeconds = 0;
double oneSeconds = 0;
double eightSeconds = 0;
double halfSeconds = 0;

template <typename F>
double Timed(benchmark::State& state, F&& f) {
  double seconds = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  return seconds / static_cast<double>(runs);
}

// The solo race as RunAnalysis runs it: the article's profile, the entry's index and profile, the
// race (the tournament's shortcut where it holds).
void BM_SoloRace(benchmark::State& state) {
  const Data& data = TheData();
  raceSeconds = Timed(state, [&] {
    const ArticleProfile profile(NormaliseArticle(data.article));
    const CodeIndex table(data.entries[0].table);
    const EntryProfile entry(table, profile);
    SessionState s;
    SoloResult solo;
    TournamentOptions options;
    options.rateIndex = kFastRateIndex;
    RunSoloRace(s, solo, profile, entry, table, data.article, options);
    benchmark::DoNotOptimize(s.championTypedList.size());
  });
}
BENCHMARK(BM_SoloRace)->Unit(benchmark::kMillisecond)->Iterations(3);

AnalysisResult Analyse(const std::vector<RaceEntry>& entries, const GbkText& article) {
  AnalysisOptions options;
  options.rateIndex = kFastRateIndex;
  options.keytimeFolder = XUANSHU_KEYTIME_FOLDER;
  return RunAnalysis(entries, article, options);
}

void BM_AnalysisOfOne(benchmark::State& state) {
  const Data& data = TheData();
  const std::vector<RaceEntry> one = {data.entries[0]};
  const bool half = state.range(0) != 0;
  const double seconds = Timed(state, [&] {
    const AnalysisResult r = Analyse(one, half ? data.halfArticle : data.article);
    if (r.entries.size() != 1 || !r.entries[0].equivalents.available) {
      state.SkipWithError("no analysis with equivalents");
    }
    benchmark::DoNotOptimize(r.entries[0].keys);
  });
  (half ? halfSeconds : oneSeconds) = seconds;
}
BENCHMARK(BM_AnalysisOfOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnalysisOfEight(benchmark::State& state) {
  const Data& data = TheData();
  eightSeconds = Timed(state, [&] {
    const AnalysisResult r = Analyse(data.entries, data.article);
    benchmark::DoNotOptimize(r.entries.back().keys);
  });
}
BENCHMARK(BM_AnalysisOfEight)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (raceSeconds > 0 && oneSeconds > 0 && eightSeconds > 0 && halfSeconds > 0) {
    std::printf(
        "1 MB article: solo race %.3f s; analysis of one entry (race included) %.3f s, ratio %.2f "
        "(target at most 1.5); eight entries %.3f s, %.2f times one (target at most 8); half the "
        "article %.3f s, %.2f of the whole (linear: 0.5)\n",
        raceSeconds, oneSeconds, oneSeconds / raceSeconds, eightSeconds, eightSeconds / oneSeconds,
        halfSeconds, halfSeconds / oneSeconds);
  }
  return 0;
}
