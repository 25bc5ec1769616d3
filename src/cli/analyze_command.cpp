// xuanshu-cli analyze: the analysis of each given entry over one article or a corpus, as an
// aligned table with the entries side by side, as JSON, or as an HTML page.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/analysis_run.h"
#include "arena/race.h"
#include "cli/analysis_json.h"
#include "cli/cli_common.h"
#include "cli/corpus_args.h"
#include "cli/entry_arg.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/result_output.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "report/analysis_page.h"
#include "report/analysis_report.h"
#include "report/result_stamp.h"

namespace xuanshu::cli {
namespace {

// The analysis's options from the command line; its progress counts `steps`.
AnalysisOptions OptionsOf(const RaceArgs& race, const char* steps) {
  AnalysisOptions options;
  options.rateIndex = race.rateIndex;
  options.words = race.words;
  options.keytimeFolder = race.reports.keytimeFolder.value_or(ProgramKeyTimeFolder());
  options.progress = TerminalProgress(steps);
  return options;
}

// The analysis over a corpus: each entry's analysis over every article and list on its own and
// pooled with the weights.
int RunCorpus(const RaceArgs& race, const std::vector<RaceEntry>& entries,
              const std::optional<std::string>& htmlArg) {
  int status = 0;
  const std::optional<CorpusInput> input = ReadCorpusArgs(race, status);
  if (!input) return status;
  const AnalysisOptions options = OptionsOf(race, "articles");
  CorpusAnalysisResult result = RunCorpusAnalysis(entries, input->corpus, race.encoding, options);
  if (!result.ok()) {
    // Checked before the races: only a file changed meanwhile or a race refused gets here.
    return Fail(result.error ? CorpusErrorMessage(result.error) : GbkToUtf8(result.pooled.refusal));
  }
  if (!result.pooled.keytimeProblem.empty()) {
    std::cerr << "xuanshu-cli: the equivalents are not computed: "
              << PrintableText(result.pooled.keytimeProblem) << "\n";
  }

  ResultStamp stamp = CorpusStamp(*input, result.pooled.articleChars, result.pooled.keysPerSecond,
                                  BootstrapSettings{});
  AddStampedEntries(stamp, entries, race.words);
  const std::vector<CorpusSourceLabel> labels = CorpusSourceLabels(input->corpus, PathText);
  // The page first: when it cannot be written, nothing else is.
  if (htmlArg) {
    if (const int written =
            WriteOutputOrFail(*htmlArg, BuildCorpusAnalysisHtml(result, labels, &stamp))) {
      return written;
    }
  }
  if (race.json) {
    JsonWriter json(stdout);
    BeginResultJson(json, stamp, result.pooled.keysPerSecond);
    json.Bool("words", result.pooled.words);
    WriteCorpusManifestJson(json, *input);
    json.BeginArray("articles");
    for (std::size_t i = 0; i < result.sources.size(); ++i) {
      json.BeginObject();
      WriteCorpusSourceHead(json, input->corpus.sources[i]);
      json.Int("articleChars", result.sources[i].articleChars);
      json.BeginArray("entries");
      for (const EntryAnalysis& a : result.sources[i].entries)
        WriteAnalysisJson(json, a);
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
    json.BeginObject("pooled");
    json.Int("articleChars", result.pooled.articleChars);
    json.BeginArray("entries");
    for (const EntryAnalysis& a : result.pooled.entries)
      WriteAnalysisJson(json, a);
    json.EndArray();
    json.EndObject();
    return EndResultJson(json);
  }
  if (htmlArg) return 0;
  // Names come from file names: their control characters never reach the terminal.
  for (EntryAnalysis& entry : result.pooled.entries)
    entry.name = PrintableName(entry.name);
  for (AnalysisResult& r : result.sources) {
    for (EntryAnalysis& entry : r.entries)
      entry.name = PrintableName(entry.name);
  }
  return WriteOutputOrFail("-", GbkToUtf8(CorpusAnalysisTable(result, labels)));
}

}  // namespace

int RunAnalyzeCommand(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> htmlArg = args.TakeOption("--html");
  RaceArgs race;
  const std::string raceArgsError = TakeRaceArgs(args, race);
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (!raceArgsError.empty()) return UsageError(raceArgsError);
  if (race.sources.empty()) return UsageError("analyze needs --article");
  if (positionals.empty()) return UsageError("analyze needs at least one entry");
  if (htmlArg && htmlArg->empty()) return UsageError("--html needs a file name");
  // The page's path is checked before the analysis, so that its result is not lost.
  if (htmlArg) {
    int error = ENOENT;
    if (*htmlArg != "-" && !CanWriteOutputFile(*htmlArg, &error)) {
      return Fail(CannotWriteMessage(*htmlArg, error));
    }
  }
  if (race.folder) SetRunDirectory(*race.folder);

  std::vector<RaceEntry> entries;
  // Each entry's lock is held to the end, so that its word table read later belongs to the same
  // registration as its table.
  std::vector<std::shared_ptr<const FileLock>> locks;
  for (const std::string& arg : positionals) {
    const std::optional<Entry> entry = LoadRaceEntry(arg);
    if (!entry) return 1;
    locks.push_back(entry->lock);
    entries.push_back(RaceEntryOf(*entry, race));
  }
  if (race.IsCorpus()) return RunCorpus(race, entries, htmlArg);

  // An article with nothing to race is refused as the race refuses it.
  ArticleDigest digest;
  int readStatus = 0;
  const std::optional<GbkConversion> prepared =
      ReadRaceArticle(race, ConfidenceArgs{}, digest, readStatus, 0);
  if (!prepared) return readStatus;

  const AnalysisOptions options = OptionsOf(race, "entries");
  AnalysisResult result = RunAnalysis(entries, prepared->text, options);
  if (!result.refusal.empty()) return Fail(GbkToUtf8(result.refusal));
  if (!result.keytimeProblem.empty()) {
    std::cerr << "xuanshu-cli: the equivalents are not computed: "
              << PrintableText(result.keytimeProblem) << "\n";
  }

  // What the result rests on: the article, the rate and every table as read.
  const ResultStamp stamp = StampOfEntries(digest, result.articleChars, result.keysPerSecond,
                                           BootstrapSettings{}, entries);

  // The page first: when it cannot be written, nothing else is.
  if (htmlArg) {
    if (const int status = WriteOutputOrFail(*htmlArg, BuildAnalysisHtml(result, &stamp)))
      return status;
  }
  if (race.json) {
    JsonWriter json(stdout);
    BeginResultJson(json, stamp, result.keysPerSecond);
    json.Int("articleChars", result.articleChars);
    json.BeginArray("entries");
    for (const EntryAnalysis& a : result.entries)
      WriteAnalysisJson(json, a);
    json.EndArray();
    return EndResultJson(json);
  }
  if (htmlArg) return 0;
  // Names come from file names: their control characters never reach the terminal (escaped
  // before the table is aligned).
  for (EntryAnalysis& entry : result.entries)
    entry.name = PrintableName(entry.name);
  return WriteOutputOrFail("-", GbkToUtf8(AnalysisTable(result)));
}

}  // namespace xuanshu::cli
