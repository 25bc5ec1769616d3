// A race at "快" over a 1 MB article of real prose under the typing model `unique,topup` against
// the same race under `spec`, between two real tables with their words (Debian's
// openvanilla-imgeneric-data-zh-cn: the large Wubi table wubizixing2.cin and Zhengma, characters
// and words, about 90,000 key sequences together), and the one pass that builds a table's set of
// key sequences and their prefixes. The ratio of the two races is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "arena/race.h"
#include "arena/typing_model.h"
#include "arena/word_table.h"
#include "cin_table.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"

namespace {

using namespace xuanshu;

// Every output method does nothing, so a timed race measures only the race's own work; RateIndex
// always answers kFastRateIndex, so each race is asked for the fast rate.
class DiscardingView : public RaceView {
 public:
  void SetBoxText(Side, ResultBox, std::string_view) override {}
  void AppendBoxText(Side, ResultBox, std::string_view) override {}
  void SetMarked(MarkButton, bool) override {}
  void SetStatusText(std::string_view) override {}
  void SetPrecheckVisible(bool) override {}
  void CloseStatsWindows() override {}
  void Yield() override {}
  void Wait(int) override {}
  int RateIndex() override { return kFastRateIndex; }
};

struct Table {
  GbkText entry;
  GbkText words;
  // The table's lines are converted once, and both the single-character entry table and the word
  // table are built from that same text.
  explicit Table(const char* cin) {
    const GbkText lines =
        Utf8ToGbkSkippingLines(testing::CinAsLines(testing::kOpenVanillaTables / cin)).text;
    entry = BuildEntryTable(lines, PunctuationCodes{});
    words = BuildWordTable(lines);
  }
  // Each space in either table is counted as one key sequence; the sum is reported as the
  // key_sequences counter.
  std::size_t tokens() const {
    return static_cast<std::size_t>(std::count(entry.begin(), entry.end(), ' ') +
                                    std::count(words.begin(), words.end(), ' '));
  }
};

struct Data {
  Table wubi{"wubizixing2.cin"};
  Table zhengma{"zhengma.cin"};
  GbkText article;
  Data() {
    const GbkText prose = PrepareArticle(ReadWholeFile(XUANSHU_ARTICLE)).text;
    // Whole copies of the prose are appended until the article reaches at least 1 << 20 =
    // 1,048,576 bytes, so its final size can exceed that by up to one copy.
    while (article.size() < (1u << 20))
      article += prose;
  }
};

// The data is built on the first call and shared by all three benchmarks, so reading files and
// building tables stay out of every timing loop.
const Data& TheData() {
  static const Data data;
  return data;
}

// Each race benchmark stores its mean seconds per race in its slot, and main reads both slots; a
// slot stays 0 when its benchmark did not run.
double secondsPerRace[2] = {0, 0};  // spec, unique,topup

void Race(benchmark::State& state, const char* modelText, int slot) {
  const Data& data = TheData();
  // Indexes, key sets and the model are built before the loop, so the timed span covers only the
  // race.
  const CodeIndex wubi(data.wubi.entry);
  const CodeIndex zhengma(data.zhengma.entry);
  const ModelKeySet wubiKeys(data.wubi.entry, data.wubi.words);
  const ModelKeySet zhengmaKeys(data.zhengma.entry, data.zhengma.words);
  const TypingModel model = *ParseTypingModel(modelText);
  // Both sides use the same model, each paired with the key set of its own table.
  const RaceTyping typing{SideTyping{model, &wubiKeys}, SideTyping{model, &zhengmaKeys}};
  double seconds = 0;
  std::int64_t races = 0;
  std::int64_t keys = 0;
  for (auto _ : state) {
    // A fresh session and view are made each iteration, so no state carries over from one race to
    // the next.
    SessionState session;
    DiscardingView view;
    // Only the StartRaceOnTables call is timed here, while the framework's own time also includes
    // the session setup.
    const auto start = std::chrono::steady_clock::now();
    StartRaceOnTables(session, view, data.article, wubi, zhengma, nullptr, typing);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++races;
    keys = session.championKeyCount;
  }
  secondsPerRace[slot] = seconds / static_cast<double>(races);
  state.counters["champion_keys"] = static_cast<double>(keys);
  state.counters["key_sequences"] = static_cast<double>(data.wubi.tokens() + data.zhengma.tokens());
}

void BM_RaceSpec(benchmark::State& state) {
  Race(state, "spec", 0);
}
BENCHMARK(BM_RaceSpec)->Unit(benchmark::kMillisecond);

void BM_RaceUniqueTopup(benchmark::State& state) {
  Race(state, "unique,topup", 1);
}
BENCHMARK(BM_RaceUniqueTopup)->Unit(benchmark::kMillisecond);

void BM_BuildKeySets(benchmark::State& state) {
  const Data& data = TheData();
  std::size_t prefixes = 0;
  for (auto _ : state) {
    const ModelKeySet wubi(data.wubi.entry, data.wubi.words);
    const ModelKeySet zhengma(data.zhengma.entry, data.zhengma.words);
    // The counter reports the prefix count of the last iteration's two sets.
    prefixes = wubi.prefixCount() + zhengma.prefixCount();
  }
  state.counters["prefixes"] = static_cast<double>(prefixes);
}
BENCHMARK(BM_BuildKeySets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The line is printed only when both races ran; with a spec race of 200 ms and a unique,topup
  // race of 300 ms, the ratio printed is 1.50.
  if (secondsPerRace[0] > 0 && secondsPerRace[1] > 0) {
    std::printf("race of 1 MB: spec %.1f ms, unique,topup %.1f ms; ratio %.2f\n",
                secondsPerRace[0] * 1e3, secondsPerRace[1] * 1e3,
                secondsPerRace[1] / secondsPerRace[0]);
  }
  return 0;
}
