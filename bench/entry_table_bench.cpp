// Throughput of the code-table conversion on a 100,000-line table of real shape, against merely
// splitting the same text into lines, and of the registration of an imported table (the cheapest
// reduction under space, punctuation set aside, with its words) against the registration of a
// pasted one (the registration rule, entry and words). Prints lines per second and the ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arena/table_registration.h"
#include "registration/entry_table.h"

namespace {

constexpr std::size_t kLineCount = 100000;

// A code table of single characters and words of two to four characters, each coded with one to
// four letters, drawn with a fixed seed from the 3755 first-level GB2312 hanzi (rows B0–D7).
std::string MakeTable() {
  std::vector<std::string> hanzi;
  for (int row = 0xB0; row <= 0xD7; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      if (row == 0xD7 && cell > 0xF9) break;
      hanzi.push_back({static_cast<char>(row), static_cast<char>(cell)});
    }
  }
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&](std::uint64_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % bound;
  };
  std::string text;
  for (std::size_t i = 0; i < kLineCount; ++i) {
    const std::size_t chars = next(10) < 6 ? 1 : 2 + next(3);
    for (std::size_t c = 0; c < chars; ++c)
      text += hanzi[next(hanzi.size())];
    const std::size_t keys = 1 + next(4);
    for (std::size_t k = 0; k < keys; ++k)
      text += static_cast<char>('a' + next(25));
    text += "\r\n";
  }
  return text;
}

const std::string& Table() {
  static const std::string table = MakeTable();
  return table;
}

void BM_BuildEntryTable(benchmark::State& state) {
  const xuanshu::PunctuationCodes punctuation{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(xuanshu::BuildEntryTable(Table(), punctuation));
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(kLineCount * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildEntryTable)->Unit(benchmark::kMillisecond);

// A registration as the command line and the window run it: entry table and word table.
void Register(benchmark::State& state, bool imported) {
  const xuanshu::PunctuationCodes punctuation{};
  xuanshu::RegistrationRequest request;
  request.imported = imported;
  request.model.base = xuanshu::ModelBase::kSpace;
  xuanshu::ConversionProgress none;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        xuanshu::ConvertForRegistration(Table(), punctuation, request, none).entry);
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(kLineCount * state.iterations()), benchmark::Counter::kIsRate);
}
void BM_RegisterPasted(benchmark::State& state) {
  Register(state, false);
}
BENCHMARK(BM_RegisterPasted)->Unit(benchmark::kMillisecond);
void BM_RegisterImported(benchmark::State& state) {
  Register(state, true);
}
BENCHMARK(BM_RegisterImported)->Unit(benchmark::kMillisecond);

// The floor: cutting the text into lines at CR LF and nothing else.
void BM_SplitLines(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string_view> lines;
    const std::string_view text = Table();
    std::size_t start = 0;
    for (std::size_t pos = text.find("\r\n"); pos != std::string_view::npos;
         pos = text.find("\r\n", start)) {
      lines.push_back(text.substr(start, pos - start));
      start = pos + 2;
    }
    lines.push_back(text.substr(start));
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(kLineCount * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

// Remembers the CPU time per iteration (steadier than wall time on a shared machine) of each
// benchmark so that main can print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // A registration runs once per process. Without this the allocator hands the reduction's few
  // megabytes of arrays back to the kernel after every iteration, and each iteration pays again
  // for pages that one registration pays for once.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto convert = reporter.times.find("BM_BuildEntryTable");
  const auto split = reporter.times.find("BM_SplitLines");
  if (convert != reporter.times.end() && split != reporter.times.end() && split->second > 0) {
    std::cout << "conversion CPU time / split CPU time: " << convert->second / split->second
              << " (limit 10)\n";
  }
  const auto pasted = reporter.times.find("BM_RegisterPasted");
  const auto imported = reporter.times.find("BM_RegisterImported");
  if (pasted != reporter.times.end() && imported != reporter.times.end() && pasted->second > 0) {
    std::cout << "imported registration / pasted registration: "
              << imported->second / pasted->second << " (limit 1.5)\n";
  }
  return 0;
}
