// xuanshu-cli tournament: every pair of the given entries races over one article, or over each
// article of a corpus with the standings pooled; prints the standings as a table or every figure
// as JSON, and writes the HTML report on request.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>

#include "analysis/analysis.h"
#include "arena/race.h"
#include "cli/analysis_json.h"
#include "cli/cli_common.h"
#include "cli/confidence_args.h"
#include "cli/corpus_args.h"
#include "cli/entry_arg.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/race_reports.h"
#include "cli/result_output.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "report/corpus_tournament_report.h"
#include "report/tournament_report.h"
#include "text/number_format.h"
#include "tournament/corpus_tournament.h"
#include "tournament/tournament.h"

namespace xuanshu::cli {
namespace {

// A side's figures of a race, with its word-aware figures when the tournament raced words.
// With them, the figures over hanzi, the other characters and the hanzi every entry holds
// ("common"), of the single-character race and, inside "words", of the word-aware one.
void WriteFigures(JsonWriter& json, const RaceFigures& f, const WordRaceFigures* words,
                  const HanziFigures& hanzi, const HanziFigures& wordHanzi) {
  WriteRaceCounts(json, f);
  json.Int("missingCount", f.missingCount);
  WriteHanziFigures(json, hanzi, true);
  if (words != nullptr) {
    json.Key("words");
    WriteWordFiguresObject(json, *words, false, &wordHanzi, true);
  }
}

// Writes every figure as JSON on standard output; returns the exit status.
int WriteJson(const TournamentResult& r, const ResultStamp& stamp, bool analysis) {
  std::vector<const Standing*> standingOf(r.names.size());
  for (const Standing& standing : r.standings)
    standingOf[standing.entry] = &standing;
  JsonWriter json(stdout);
  BeginResultJson(json, stamp, r.keysPerSecond);
  json.Int("equivRate", r.equivRate);
  json.Int("articleChars", r.articleChars);
  // Equal points are broken by the solo keys per hanzi over the hanzi every entry holds
  // ("common"; the word-aware ones in a word-aware tournament), then by keys per race character.
  json.Int("commonHanzi", r.commonHanzi);
  json.String("tieBreak", r.words ? "words.common.keysPerHanzi" : "common.keysPerHanzi");
  json.BeginArray("entries");
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    const Standing& standing = *standingOf[i];
    const SoloResult& solo = r.solos[i];
    BeginEntryJson(json, r.names[i], r.models[i]);
    json.Int("rank", standing.rank);
    json.Number("points", FormatPoints(standing.halfPoints));
    json.Int("wins", standing.wins);
    json.Int("draws", standing.draws);
    json.Int("losses", standing.losses);
    if (r.words) json.Bool("wordTable", r.wordTables[i]);
    json.BeginObject("solo");
    WriteFigures(json, solo.figures, r.words ? &solo.words : nullptr, solo.hanzi, solo.wordHanzi);
    json.Int("raceCharTotal", solo.raceCharTotal);
    // Key pairs the combined speed found no equivalent for: when not 0, it rests on missing data.
    json.Int("missingTransitions", solo.reports.combinedSpeedMissingTransitions);
    // The combined speed over the key pairs that have an equivalent, and their share.
    {
      const CombinedSpeedCover& cover = solo.reports.combinedSpeedCover;
      json.BeginObject("equivalents");
      json.Int("transitions", cover.transitions);
      json.Int("missing", cover.missing);
      if (cover.coveredSpeedHundredths >= 0) {
        json.Number("coveredSpeed", FormatHundredths(cover.coveredSpeedHundredths));
      } else {
        json.Null("coveredSpeed");
      }
      if (cover.coverageTenths >= 0) {
        json.Number("coverage", FormatFixed(cover.coverageTenths, 1));
      } else {
        json.Null("coverage");
      }
      json.EndObject();
    }
    json.GbkString("keysPerChar", solo.keysPerChar);
    if (r.confidence) {
      json.Key("confidence");
      WriteSideConfidence(json, solo.confidence);
    }
    WriteReportsJson(json, NamedReports(solo.reports));
    json.EndObject();
    if (analysis && solo.analysis) {
      json.Key("analysis");
      WriteAnalysisJson(json, *solo.analysis);
    }
    json.EndObject();
  }
  json.EndArray();
  json.BeginArray("races");
  for (const PairResult& race : r.races) {
    json.BeginObject();
    json.GbkString("champion", r.names[race.champion]);
    json.GbkString("challenger", r.names[race.challenger]);
    json.Int("raceCharTotal", race.raceCharTotal);
    if (race.winner) {
      json.GbkString("winner", r.names[*race.winner]);
    } else {
      json.Null("winner");
    }
    json.BeginArray("figures");
    for (std::size_t side = 0; side < race.figures.size(); ++side) {
      json.BeginObject();
      WriteFigures(json, race.figures[side], r.words ? &race.words[side] : nullptr,
                   race.hanzi[side], race.wordHanzi[side]);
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
  return EndResultJson(json);
}

// Standings over one source or pooled: {"raceChars", "standings": [each entry in rank order with
// its points and its solo figures], "races": [each pair's figures, winner and, pooled, its
// confidence]}.
void WriteCorpusStandings(JsonWriter& json, const CorpusTournamentResult& r,
                          const CorpusStandings& s, const std::vector<RaceEntry>& entries,
                          bool pooled) {
  json.Int("raceChars", s.raceChars);
  json.BeginArray("standings");
  for (const Standing& standing : s.standings) {
    json.BeginObject();
    json.Int("rank", standing.rank);
    json.Number("points", FormatPoints(standing.halfPoints));
    json.Int("wins", standing.wins);
    json.Int("draws", standing.draws);
    json.Int("losses", standing.losses);
    json.Key("solo");
    const bool confidence = pooled && standing.entry < s.soloConfidence.size();
    WritePooledSide(json, entries[standing.entry], s.solos[standing.entry], 0,
                    confidence ? &s.soloConfidence[standing.entry] : nullptr, r.keysPerSecond);
    json.EndObject();
  }
  json.EndArray();
  json.BeginArray("races");
  for (const CorpusPairResult& race : s.races) {
    json.BeginObject();
    json.GbkString("champion", r.names[race.champion]);
    json.GbkString("challenger", r.names[race.challenger]);
    json.Int("raceCharTotal", race.figures.raceCharTotal);
    if (race.winner) {
      json.GbkString("winner", r.names[*race.winner]);
    } else {
      json.Null("winner");
    }
    json.BeginArray("figures");
    for (std::size_t side = 0; side < 2; ++side) {
      WritePooledSide(json, entries[side == 0 ? race.champion : race.challenger], race.figures,
                      side, nullptr, r.keysPerSecond);
    }
    json.EndArray();
    if (pooled && r.confidence) {
      json.Key("confidence");
      WritePairConfidence(json, race.confidence);
    }
    json.EndObject();
  }
  json.EndArray();
}

// The tournament over a corpus: every pair raced over each article on its own, the standings per
// article and pooled with the weights.
int RunCorpus(const RaceArgs& race, const ConfidenceArgs& confidence,
              const std::vector<RaceEntry>& entries, const std::optional<std::string>& htmlArg) {
  int status = 0;
  const std::optional<CorpusInput> input = ReadCorpusArgs(race, status);
  if (!input) return status;
  CorpusTournamentOptions options;
  options.rateIndex = race.rateIndex;
  options.words = race.words;
  options.encoding = race.encoding;
  options.confidence = confidence.settings;
  options.progress = TerminalProgress("races");
  const CorpusTournamentResult result = RunCorpusTournament(entries, input->corpus, options);
  if (!result.ok()) {
    // Checked before the races: only a file changed meanwhile or a race too long gets here.
    return Fail(result.error ? CorpusErrorMessage(result.error) : GbkToUtf8(result.refusal));
  }
  bool overflow = result.pooled.Overflowed();
  for (const CorpusStandings& s : result.sources)
    overflow = overflow || s.Overflowed();
  if (overflow) return Fail(CorpusErrorMessage({CorpusProblem::kTooMuch, {}, 0, {}}));

  ResultStamp stamp =
      CorpusStamp(*input, result.pooled.raceChars, result.keysPerSecond, confidence.settings);
  AddStampedEntries(stamp, entries, race.words);
  const std::vector<CorpusSourceLabel> labels = CorpusSourceLabels(input->corpus, PathText);
  // The report first: when it cannot be written, nothing else is.
  if (htmlArg) {
    if (const int written =
            WriteOutputOrFail(*htmlArg, CorpusTournamentHtml(result, labels, &stamp))) {
      return written;
    }
  }
  if (!race.json) {
    CorpusTournamentResult shown = result;
    for (GbkText& name : shown.names)
      name = PrintableName(name);
    return WriteOutputOrFail("-", GbkToUtf8(CorpusStandingsText(shown, labels)));
  }
  JsonWriter json(stdout);
  BeginResultJson(json, stamp, result.keysPerSecond);
  json.Bool("words", result.words);
  WriteCorpusManifestJson(json, *input);
  json.BeginArray("articles");
  for (std::size_t i = 0; i < result.sources.size(); ++i) {
    const CorpusSource& source = input->corpus.sources[i];
    json.BeginObject();
    WriteCorpusSourceHead(json, source);
    WriteCorpusStandings(json, result, result.sources[i], entries, false);
    json.EndObject();
  }
  json.EndArray();
  json.BeginObject("pooled");
  WriteCorpusStandings(json, result, result.pooled, entries, true);
  json.EndObject();
  return EndResultJson(json);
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
  if (race.sources.empty()) return UsageError("tournament needs --article");
  if (race.IsCorpus() && analysis) {
    return UsageError(
        "tournament --analysis takes one --article; over a corpus the standings come without it");
  }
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
  // Each entry's lock is held to the end, so that its word table read later belongs to the same
  // registration as its table.
  std::vector<std::shared_ptr<const FileLock>> locks;
  for (const std::string& arg : positionals) {
    const std::optional<Entry> entry = LoadRaceEntry(arg);
    if (!entry) return 1;
    locks.push_back(entry->lock);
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
  if (race.IsCorpus()) return RunCorpus(race, confidence, entries, htmlArg);

  // Every entry's solo race and every pair is resampled.
  const auto n = static_cast<std::int64_t>(entries.size());
  ArticleDigest digest;
  int readStatus = 0;
  const std::optional<GbkConversion> article =
      ReadRaceArticle(race, confidence, digest, readStatus, n + n * (n - 1) / 2);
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
              << PrintableText(result.solos[0].analysis->equivalents.problem) << "\n";
  }

  const ResultStamp stamp = StampOfEntries(digest, result.articleChars, result.keysPerSecond,
                                           confidence.settings, entries);

  // The report first: when it cannot be written, nothing else is.
  if (htmlArg) {
    if (const int status = WriteOutputOrFail(*htmlArg, BuildTournamentHtml(result, &stamp)))
      return status;
  }
  if (race.json) return WriteJson(result, stamp, analysis);
  // Names come from file names: their control characters never reach the terminal (escaped
  // before the table is aligned).
  for (GbkText& name : result.names)
    name = PrintableName(name);
  return WriteOutputOrFail("-", GbkToUtf8(StandingsTable(result)));
}

}  // namespace xuanshu::cli
