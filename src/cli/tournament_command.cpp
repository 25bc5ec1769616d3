// xuanshu-cli tournament: every pair of the given entries races over one article; prints the
// standings as a table or every figure as JSON, and writes the HTML report on request.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <set>

#include "analysis/analysis.h"
#include "arena/race.h"
#include "cli/analysis_json.h"
#include "cli/cli_common.h"
#include "cli/confidence_args.h"
#include "cli/entry_arg.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/race_reports.h"
#include "cli/race_words.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "report/tournament_report.h"
#include "tournament/tournament.h"

namespace xuanshu::cli {
namespace {

void WriteFigures(JsonWriter& json, const RaceFigures& f) {
  json.Key("keyCount");
  json.Int(f.keyCount);
  json.Key("speed");
  json.Int(f.speed);
  json.Key("selectCount");
  json.Int(f.selectCount);
  json.Key("asciiCount");
  json.Int(f.asciiCount);
  json.Key("codeLengthCounts");
  json.BeginArray();
  for (const std::int32_t count : f.codeLengthCounts)
    json.Int(count);
  json.EndArray();
  json.Key("missingCount");
  json.Int(f.missingCount);
}

void WriteJson(JsonWriter& json, const TournamentResult& r, const ResultStamp& stamp,
               bool analysis) {
  std::vector<const Standing*> standingOf(r.names.size());
  for (const Standing& standing : r.standings)
    standingOf[standing.entry] = &standing;
  json.BeginObject();
  json.Key("meta");
  WriteStampJson(json, stamp);
  json.Key("rate");
  json.Int(r.keysPerSecond);
  json.Key("equivRate");
  json.Int(r.equivRate);
  json.Key("articleChars");
  json.Int(r.articleChars);
  json.Key("entries");
  json.BeginArray();
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    const Standing& standing = *standingOf[i];
    const SoloResult& solo = r.solos[i];
    json.BeginObject();
    json.Key("name");
    json.GbkString(r.names[i]);
    json.Key("model");
    json.String(TypingModelText(r.models[i]));
    json.Key("rank");
    json.Int(standing.rank);
    json.Key("points");
    json.Number(FormatPoints(standing.halfPoints));
    json.Key("wins");
    json.Int(standing.wins);
    json.Key("draws");
    json.Int(standing.draws);
    json.Key("losses");
    json.Int(standing.losses);
    if (r.words) {
      json.Key("wordTable");
      json.Bool(r.wordTables[i]);
    }
    json.Key("solo");
    json.BeginObject();
    WriteFigures(json, solo.figures);
    if (r.words) {
      json.Key("words");
      WriteWordFiguresObject(json, solo.words, false);
    }
    json.Key("raceCharTotal");
    json.Int(solo.raceCharTotal);
    // Key pairs the combined speed found no equivalent for: when not 0, it rests on missing data.
    json.Key("missingTransitions");
    json.Int(solo.reports.combinedSpeedMissingTransitions);
    json.Key("keysPerChar");
    json.GbkString(solo.keysPerChar);
    if (r.confidence) {
      json.Key("confidence");
      WriteSideConfidence(json, solo.confidence);
    }
    json.Key("reports");
    json.BeginObject();
    json.Key("coverageOneTwo");
    json.GbkString(solo.reports.coverageOneTwo);
    json.Key("coverageThree");
    json.GbkString(solo.reports.coverageThree);
    json.Key("keyBalance");
    json.GbkString(solo.reports.keyBalance);
    json.Key("combinedSpeed");
    json.GbkString(solo.reports.combinedSpeed);
    json.EndObject();
    json.EndObject();
    if (analysis && solo.analysis) {
      json.Key("analysis");
      WriteAnalysisJson(json, *solo.analysis);
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("races");
  json.BeginArray();
  for (const PairResult& race : r.races) {
    json.BeginObject();
    json.Key("champion");
    json.GbkString(r.names[race.champion]);
    json.Key("challenger");
    json.GbkString(r.names[race.challenger]);
    json.Key("raceCharTotal");
    json.Int(race.raceCharTotal);
    json.Key("winner");
    if (race.winner) {
      json.GbkString(r.names[*race.winner]);
    } else {
      json.Number("null");
    }
    json.Key("figures");
    json.BeginArray();
    for (std::size_t side = 0; side < race.figures.size(); ++side) {
      json.BeginObject();
      WriteFigures(json, race.figures[side]);
      if (r.words) {
        json.Key("words");
        WriteWordFiguresObject(json, race.words[side], false);
      }
      json.EndObject();
    }
    json.EndArray();
    if (r.confidence) {
      json.Key("confidence");
      WritePairConfidence(json, race.confidence);
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

int RunTournamentCommand(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> htmlArg = args.TakeOption("--html");
  const bool analysis = args.TakeFlag("--analysis");
  RaceArgs race;
  ConfidenceArgs confidence;
  std::vector<std::string> positionals;
  if (const std::string error = TakeRaceArgs(args, race, confidence, positionals); !error.empty())
    return UsageError(error);
  if (!race.article) return UsageError("tournament needs --article");
  if (htmlArg) {
    int error = ENOENT;
    if (htmlArg->empty() || (*htmlArg != "-" && !CanWriteOutputFile(*htmlArg, &error))) {
      return Fail(CannotWriteMessage(*htmlArg, error));
    }
  }
  if (race.folder) SetRunDirectory(*race.folder);

  // Each entry once, in the order given; a name given twice is raced once.
  std::vector<RaceEntry> entries;
  std::set<std::string> duplicatesReported;
  std::string duplicateLines;
  for (const std::string& arg : positionals) {
    const std::optional<Entry> entry = LoadRaceEntry(arg);
    if (!entry) return 1;
    bool seen = false;
    for (const RaceEntry& earlier : entries) {
      if (earlier.name != entry->name) continue;
      if (earlier.table != entry->table) {
        return Fail("two different entries are named " + GbkToUtf8(entry->name));
      }
      seen = true;
    }
    if (seen) {
      if (duplicatesReported.insert(entry->name).second) {
        duplicateLines += "xuanshu-cli: " + PrintableText(GbkToUtf8(entry->name)) +
                          " is given more than once and races once\n";
      }
      continue;
    }
    entries.push_back(RaceEntryOf(*entry, race));
  }
  if (entries.size() < 2) return UsageError("tournament needs at least two different entries");
  std::cerr << duplicateLines;

  ArticleDigest digest;
  int readStatus = 0;
  const std::optional<GbkConversion> article =
      ReadRaceArticle(race, confidence, digest, readStatus);
  if (!article) return readStatus;

  TournamentOptions options;
  options.confidence = confidence.settings;
  options.rateIndex = race.rateIndex;
  options.words = race.words;
  options.equivRate = race.reports.equivRate.value_or(0);
  options.keytimeFolder = race.reports.keytimeFolder.value_or(ProgramKeyTimeFolder());
  // The report always shows each entry's analysis; the JSON on request.
  options.analysis = analysis || htmlArg.has_value();
  options.progress = TerminalProgress("races");
  TournamentResult result = xuanshu::RunTournament(entries, article->text, options);
  if (!result.refusal.empty()) return Fail(GbkToUtf8(result.refusal));
  if (options.analysis && !result.solos.empty() && result.solos[0].analysis &&
      !result.solos[0].analysis->equivalents.available) {
    std::cerr << "xuanshu-cli: the equivalents of the analysis are not computed: "
              << result.solos[0].analysis->equivalents.problem << "\n";
  }

  ResultStamp stamp = MakeResultStamp(digest.sha256, digest.bytes, result.articleChars,
                                      result.keysPerSecond, confidence.settings);
  // The tables are the files' bytes as read.
  for (const RaceEntry& entry : entries) {
    AddStampedEntry(stamp, entry.name, entry.table,
                    entry.words ? std::optional<std::string_view>(*entry.words) : std::nullopt);
  }

  // The report first: when it cannot be written, nothing else is.
  if (htmlArg) {
    if (const int status = WriteOutputOrFail(*htmlArg, BuildTournamentHtml(result, &stamp)))
      return status;
  }
  if (race.json) {
    JsonWriter json(stdout);
    WriteJson(json, result, stamp, analysis);
    if (!json.Finish() || std::fputs("\n", stdout) == EOF || std::fflush(stdout) != 0) {
      return Fail("cannot write the output");
    }
    return 0;
  }
  // Names come from file names: their control characters never reach the terminal (escaped
  // before the table is aligned).
  for (GbkText& name : result.names)
    name = PrintableName(name);
  return WriteOutputOrFail("-", GbkToUtf8(StandingsTable(result)));
}

}  // namespace xuanshu::cli
