// xuanshu-cli analyze: the analysis of each given entry over one article, as an aligned table
// with the entries side by side, as JSON, or as an HTML page.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/analysis_run.h"
#include "arena/race.h"
#include "cli/analysis_json.h"
#include "cli/cli_common.h"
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

int RunAnalyzeCommand(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> htmlArg = args.TakeOption("--html");
  RaceArgs race;
  const std::string raceArgsError = TakeRaceArgs(args, race);
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (!raceArgsError.empty()) return UsageError(raceArgsError);
  if (const std::string error = OneArticleOnly(race, "analyze"); !error.empty())
    return UsageError(error);
  if (!race.article) return UsageError("analyze needs --article");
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

  // An article with nothing to race is refused as the race refuses it.
  ArticleDigest digest;
  int readStatus = 0;
  const std::optional<GbkConversion> prepared =
      ReadRaceArticle(race, ConfidenceArgs{}, digest, readStatus, 0);
  if (!prepared) return readStatus;

  AnalysisOptions options;
  options.rateIndex = race.rateIndex;
  options.words = race.words;
  options.keytimeFolder = race.reports.keytimeFolder.value_or(ProgramKeyTimeFolder());
  options.progress = TerminalProgress("entries");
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
