// LookupRank (an index built once) against a search of the ranking text for every character, over
// the characters of a long rank list: every row of the table, many times over.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/frequency_rank.h"

namespace {

// The naive reference: find the row that begins with the character and read its rank.
std::optional<int> SearchRank(std::string_view character) {
  const std::string_view table = xuanshu::FrequencyRankTable();
  if (character.size() != 2) return std::nullopt;
  std::size_t pos = 0;
  while (pos < table.size()) {
    std::size_t end = table.find("\r\n", pos);
    if (end == std::string_view::npos) end = table.size();
    if (table.substr(pos, 2) == character && table[pos + 2] == ' ') {
      int rank = 0;
      for (char c : table.substr(pos + 3, end - pos - 3))
        rank = rank * 10 + (c - '0');
      return rank;
    }
    pos = end + 2;
  }
  return std::nullopt;
}

// Characters in an order that visits every part of the table: every 7th row, wrapping around.
std::vector<std::string> Characters() {
  const std::string_view table = xuanshu::FrequencyRankTable();
  std::vector<std::string> rows;
  std::size_t pos = 0;
  while (pos < table.size()) {
    rows.emplace_back(table.substr(pos, 2));
    const std::size_t end = table.find("\r\n", pos);
    if (end == std::string_view::npos) break;
    pos = end + 2;
  }
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < 2000; ++i)
    chars.push_back(rows[(i * 7) % rows.size()]);
  chars.emplace_back("\xA3\xAC");  // "，", not ranked
  return chars;
}

void BM_LookupRank(benchmark::State& state) {
  const std::vector<std::string> chars = Characters();
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& c : chars)
      sum += xuanshu::LookupRank(c).value_or(0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(chars.size()));
}
BENCHMARK(BM_LookupRank);

void BM_SearchRankReference(benchmark::State& state) {
  const std::vector<std::string> chars = Characters();
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& c : chars)
      sum += SearchRank(c).value_or(0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(chars.size()));
}
BENCHMARK(BM_SearchRankReference);

}  // namespace

BENCHMARK_MAIN();
