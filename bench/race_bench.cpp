// A race at "快" over a 1 MB article of real prose between two real full tables, against a naive
// reference that searches the table text for every lookup. The tables are the largest Wubi and
// Zhengma tables of Debian's openvanilla-imgeneric-data-zh-cn (about 14,000 registrable characters
// each), converted as registration does. The reference is far too slow for the whole article, so
// it races a prefix; both report race characters per second, and the speed-up is printed at the
// end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "arena/code_lookup.h"
#include "arena/race.h"
#include "cin_table.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"
#include "text/number_format.h"

namespace {

using namespace xuanshu;

// A view that throws everything away.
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

GbkText TableFromCin(const char* file) {
  const std::string lines = testing::CinAsLines(testing::kOpenVanillaTables / file);
  return BuildEntryTable(Utf8ToGbkSkippingLines(lines).text, PunctuationCodes{});
}

struct Data {
  GbkText wubi = TableFromCin("wubizixing2.cin");
  GbkText zhengma = TableFromCin("zhengma.cin");
  GbkText article;
  Data() {
    const GbkText prose = PrepareArticle(ReadWholeFile(XUANSHU_ARTICLE)).text;
    while (article.size() < (1u << 20))
      article += prose;
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

// The naive reference: the article normalised, then for every character the table searches of
// the scan, then the clock with one key per side per tick and a search of the table text for
// every next code. Figures are formatted as the boxes would show them.
struct NaiveSide {
  const GbkText* table = nullptr;
  std::int64_t index = 1, keysInChar = 0, keyCount = 0, selectCount = 0;
  GbkText code, typedList;
};

std::int64_t NaiveRace(const GbkText& championTable, const GbkText& challengerTable,
                       std::string_view articleText, GbkText& championTyped) {
  const GbkText article = NormaliseArticle(articleText);
  std::vector<GbkText> chars;
  std::int64_t ticks[2] = {0, 0};
  for (std::size_t pos = 0; pos < article.size();) {
    const std::size_t width = IsHighByte(article[pos]) ? 2 : 1;
    GbkText ch = article.substr(pos, width);
    const auto b = ch.size() == 2 ? static_cast<unsigned char>(ch[1]) : 0;
    if (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xA3) {
      if (b >= 0xB0 && b <= 0xB9) ch = GbkText(1, static_cast<char>('0' + b - 0xB0));
      if (b >= 0xE1 && b <= 0xFA) ch = GbkText(1, static_cast<char>('a' + b - 0xE1));
    }
    if (ch.size() == 2 &&
        (!LinearTableContains(championTable, ch) || !LinearTableContains(challengerTable, ch))) {
      ++ticks[0];
      ++ticks[1];
    } else {
      chars.push_back(ch);
      ticks[0] += static_cast<std::int64_t>(LinearRaceCode(championTable, ch).size());
      ticks[1] += static_cast<std::int64_t>(LinearRaceCode(challengerTable, ch).size());
    }
    pos += width;
  }
  NaiveSide sides[2];
  sides[0].table = &championTable;
  sides[1].table = &challengerTable;
  const auto count = static_cast<std::int64_t>(chars.size());
  for (NaiveSide& side : sides) {
    if (!chars.empty()) side.code = LinearRaceCode(*side.table, chars[0]);
  }
  std::string shown;
  for (std::int64_t tick = 0; tick < std::max(ticks[0], ticks[1]); ++tick) {
    for (NaiveSide& side : sides) {
      const auto codeLength = static_cast<std::int64_t>(side.code.size());
      if (side.index > count) continue;
      ++side.keyCount;
      ++side.keysInChar;
      shown = FormatInt(side.keyCount) +
              FormatHundredths(RoundedHundredths(side.keyCount, side.index)) +
              FormatInt(14 * 60 * side.index / side.keyCount);
      benchmark::DoNotOptimize(shown);
      if (side.keysInChar < codeLength) continue;
      const GbkText& c = chars[static_cast<std::size_t>(side.index - 1)];
      if (!side.code.empty()) side.typedList += c + " " + side.code + std::string(kBar);
      side.keysInChar = 0;
      if (++side.index > count) continue;
      const GbkText& next = chars[static_cast<std::size_t>(side.index - 1)];
      side.code = LinearRaceCode(*side.table, next);
      if (next.size() == 1) side.keysInChar = 1;
    }
  }
  championTyped = sides[0].typedList;
  return count;
}

double engineRate = 0;
double naiveRate = 0;

void BM_Race(benchmark::State& state) {
  const Data& data = TheData();
  std::int64_t chars = 0;
  double seconds = 0;
  for (auto _ : state) {
    SessionState session;
    session.championTable = data.wubi;
    session.challengerTable = data.zhengma;
    DiscardingView view;
    const auto start = std::chrono::steady_clock::now();
    StartRace(session, view, data.article);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    chars += static_cast<std::int64_t>(session.raceChars.size());
  }
  engineRate = static_cast<double>(chars) / seconds;
  state.counters["race_chars_per_s"] = engineRate;
  state.counters["article_bytes"] = static_cast<double>(data.article.size());
  state.counters["champion_tokens"] =
      static_cast<double>(std::count(data.wubi.begin(), data.wubi.end(), ' '));
  state.counters["challenger_tokens"] =
      static_cast<double>(std::count(data.zhengma.begin(), data.zhengma.end(), ' '));
}
BENCHMARK(BM_Race)->Unit(benchmark::kMillisecond);

void BM_RaceNaiveReference(benchmark::State& state) {
  const Data& data = TheData();
  const std::string_view prefix = std::string_view(data.article).substr(0, 6000);
  // The engine and the reference must agree before their speeds are compared.
  {
    SessionState session;
    session.championTable = data.wubi;
    session.challengerTable = data.zhengma;
    DiscardingView view;
    StartRace(session, view, prefix);
    GbkText typed;
    NaiveRace(data.wubi, data.zhengma, prefix, typed);
    if (typed != session.championTypedList) state.SkipWithError("reference disagrees");
  }
  std::int64_t chars = 0;
  double seconds = 0;
  for (auto _ : state) {
    GbkText typed;
    const auto start = std::chrono::steady_clock::now();
    chars += NaiveRace(data.wubi, data.zhengma, prefix, typed);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  naiveRate = static_cast<double>(chars) / seconds;
  state.counters["race_chars_per_s"] = naiveRate;
}
BENCHMARK(BM_RaceNaiveReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (engineRate > 0 && naiveRate > 0) {
    std::printf("race characters per second: engine %.0f, naive reference %.0f; speed-up %.0fx\n",
                engineRate, naiveRate, engineRate / naiveRate);
  }
  return 0;
}
