// The combined speed over a long typed list with the shipped key-time table (an index of the keys,
// one lookup per transition) against a reference that searches the table text for every
// transition.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/files.h"
#include "session/session_state.h"
#include "stats/combined_speed_report.h"
#include "stats/key_time_table.h"
#include "stats/list_entries.h"

namespace {

// 20000 entries with codes of one to four keys, GBK "啊" as the character.
std::string TypedList() {
  const std::string_view codes[] = {"wo_", "a", "ggll", "xian", "de_", "t", "jjj", "zhe1"};
  std::string list;
  for (int i = 0; i < 20000; ++i) {
    list += "\xB0\xA1 ";
    list += codes[i % 8];
    list += "\xA9\xA6";
  }
  return list;
}

// The naive reference: the key text, then for every transition a walk over the table's lines
// until the record of the reversed pair; its value summed in millionths.
std::int64_t ReferenceSum(const std::string& typedList, const std::string& table) {
  std::string keys;
  for (std::string_view entry : xuanshu::SplitListEntries(typedList)) {
    const auto pieces = xuanshu::SplitAtSpaces(entry);
    if (pieces.size() >= 2) keys.append(pieces[1]);
  }
  std::int64_t sum = 0;
  for (std::size_t j = 1; j < keys.size(); ++j) {
    const std::string key{keys[j], keys[j - 1]};
    std::size_t pos = 0;
    while (pos < table.size()) {
      std::size_t end = table.find('\n', pos);
      if (end == std::string::npos) end = table.size();
      const std::string_view line(table.data() + pos, end - pos);
      if (line[0] != '#' && line.substr(0, 2) == key && line[2] == '\t') {
        const std::string_view rest = line.substr(3);
        sum += xuanshu::ParseMillionths(rest.substr(0, rest.find('\t'))).value_or(0);
        break;
      }
      pos = end + 1;
    }
  }
  return sum;
}

void BM_CombinedSpeed(benchmark::State& state) {
  xuanshu::SessionState session;
  session.championTypedList = TypedList();
  session.championKeyCount = 50000;
  xuanshu::StatsSide side = xuanshu::StatsSideOf(session, xuanshu::Side::kChampion);
  xuanshu::NoSpeedProgress none;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        xuanshu::BuildCombinedSpeedReport(side, 20000, 10, XUANSHU_SOURCE_DATA_DIR, none));
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_CombinedSpeed)->Unit(benchmark::kMillisecond);

void BM_CombinedSpeedReference(benchmark::State& state) {
  const std::string list = TypedList();
  for (auto _ : state) {
    const std::string table =
        xuanshu::ReadWholeFile(xuanshu::KeyTimeTablePath(XUANSHU_SOURCE_DATA_DIR));
    benchmark::DoNotOptimize(ReferenceSum(list, table));
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_CombinedSpeedReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
