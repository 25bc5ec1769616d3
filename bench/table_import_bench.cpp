// Reading real tables and rendering their native lines, against merely reading the same file and
// splitting it into lines: wubi86.dict.yaml (Rime, 136,816 lines) and wubi-haifeng86.db
// (ibus-table, 148,319 rows), both unpacked by scripts/samples.sh. The floor is the file read
// whole and cut at LF into views; the naive reference reads it with std::getline into strings.
// Prints the ratios of the times (CPU and wall) per table (limit 3 against the floor).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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

// The naive reference: std::getline into a vector of strings.
void ReadLinesNaively(benchmark::State& state, const fs::path& path) {
  if (!fs::exists(path)) return state.SkipWithError("missing sample: run scripts/samples.sh");
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
      lines.push_back(line);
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
BENCHMARK_CAPTURE(ReadLinesNaively, rime, kRime)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import, rime, kRime)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndSplit, ibus, kIbus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadLinesNaively, ibus, kIbus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import, ibus, kIbus)->Unit(benchmark::kMillisecond);

// Remembers the times per iteration of each benchmark so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        wall[run.benchmark_name()] = run.GetAdjustedRealTime();
        cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string table : {"rime", "ibus"}) {
    for (const char* floor : {"ReadAndSplit/", "ReadLinesNaively/"}) {
      const std::string importName = "Import/" + table;
      const std::string floorName = floor + table;
      if (!reporter.cpu.contains(importName) || !reporter.cpu.contains(floorName)) continue;
      std::cout << table << ": import / " << floorName << ": CPU "
                << reporter.cpu[importName] / reporter.cpu[floorName] << ", wall "
                << reporter.wall[importName] / reporter.wall[floorName] << "\n";
    }
  }
  return 0;
}
