// Reading real tables and rendering their native lines, against merely reading the same file and
// splitting it into lines: wubi86.dict.yaml (Rime, 136,816 lines) and wubi-haifeng86.db
// (ibus-table, 148,319 rows), both unpacked by scripts/samples.sh. Prints the ratio of the two
// times per table (limit 3).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table_import.h"
#include "platform/files.h"

namespace {
namespace fs = std::filesystem;

const fs::path kShare = fs::path(XUANSHU_SAMPLES_DIR) / "usr/share";
const fs::path kRime = kShare / "rime-data/wubi86.dict.yaml";
const fs::path kIbus = kShare / "ibus-table/tables/wubi-haifeng86.db";

// The floor: the file read whole and cut into lines at LF.
void ReadAndSplit(benchmark::State& state, const fs::path& path) {
  if (!fs::exists(path)) return state.SkipWithError("missing sample: run scripts/samples.sh");
  for (auto _ : state) {
    const std::string bytes = xuanshu::ReadWholeFile(path);
    std::vector<std::string_view> lines;
    const std::string_view text = bytes;
    std::size_t start = 0;
    for (std::size_t pos = text.find('\n'); pos != std::string_view::npos;
         pos = text.find('\n', start)) {
      lines.push_back(text.substr(start, pos - start));
      start = pos + 1;
    }
    lines.push_back(text.substr(start));
    benchmark::DoNotOptimize(lines.data());
  }
}

// The import: the file read whole, its format found, its entries read in emission order and
// rendered as native lines.
void Import(benchmark::State& state, const fs::path& path) {
  if (!fs::exists(path)) return state.SkipWithError("missing sample: run scripts/samples.sh");
  std::size_t entries = 0;
  for (auto _ : state) {
    const std::string bytes = xuanshu::ReadWholeFile(path);
    xuanshu::formats::ImportOptions options;
    options.sourcePath = path;
    const xuanshu::formats::ImportResult result = xuanshu::formats::ImportTable(bytes, options);
    if (!result.ok()) return state.SkipWithError("import failed");
    entries = result.summary.counts.entries;
    benchmark::DoNotOptimize(result.nativeText.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
}

BENCHMARK_CAPTURE(ReadAndSplit, rime, kRime)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import, rime, kRime)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndSplit, ibus, kIbus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import, ibus, kIbus)->Unit(benchmark::kMillisecond);

// Remembers the time per iteration of each benchmark so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* table : {"rime", "ibus"}) {
    const auto import = reporter.times.find(std::string("Import/") + table);
    const auto split = reporter.times.find(std::string("ReadAndSplit/") + table);
    if (import != reporter.times.end() && split != reporter.times.end() && split->second > 0) {
      std::cout << table
                << ": import time / read-and-split time: " << import->second / split->second
                << " (limit 3)\n";
    }
  }
  return 0;
}
