// xuanshu-cli diff: the head-to-head of two entries over an article or a corpus, character by
// character (analysis/head_to_head.h), as text, as JSON or as an HTML page.
#include <cstdio>
#include <iostream>

#include "analysis/analysis.h"
#include "analysis/head_to_head.h"
#include "analysis/key_pair_costs.h"
#include "cli/cli_common.h"
#include "cli/confidence_args.h"
#include "cli/corpus_args.h"
#include "cli/entry_arg.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/result_output.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "report/head_to_head_report.h"
#include "report/result_stamp.h"
#include "text/number_format.h"

namespace xuanshu::cli {
namespace {

// A side: {"name", "model", "keyCount", "equivalent", "missingPairs", "wordTable"}.
void WriteDiffSide(JsonWriter& json, const RaceEntry& entry, std::int64_t keys,
                   std::int64_t equivalent, std::int64_t missing, const HeadToHead& h,
                   bool wordTable) {
  // keyCount is always written. equivalent and missingPairs are written only when the key-time
  // table gave equivalents, and as null otherwise. wordTable appears only in a words run.
  BeginEntryJson(json, entry.name, entry.model);
  json.Int("keyCount", keys);
  if (h.equivalentsAvailable) {
    json.Number("equivalent", FormatMillionths(equivalent));
    json.Int("missingPairs", missing);
  } else {
    json.Null("equivalent");
    json.Null("missingPairs");
  }
  if (h.words) json.Bool("wordTable", wordTable);
  json.EndObject();
}

// Writes members into the result object that BeginResultJson opened: A as champion, B as
// challenger, the key delta beside the sum of the per-character deltas that checks it, its
// interval, the equivalents, the confidence, and the characters in the order h holds them.
void WriteDiffJson(JsonWriter& json, const HeadToHead& h, const RaceEntry& a, const RaceEntry& b) {
  json.Bool("words", h.words);
  json.Int("raceChars", h.raceChars);
  json.Key("champion");
  // wordTables[0] belongs to A and wordTables[1] to B, matching the order of entries in RunDiff.
  WriteDiffSide(json, a, h.keysA, h.equivalentA, h.missingA, h, h.wordTables[0]);
  json.Key("challenger");
  WriteDiffSide(json, b, h.keysB, h.equivalentB, h.missingB, h, h.wordTables[1]);
  json.Int("deltaKeys", h.deltaKeys);
  json.Int("sumOfDeltaKeys", h.sumOfDeltaKeys);
  if (h.deltaInterval) {
    json.BeginObject("deltaKeysInterval");
    json.Int("low", h.deltaInterval->low);
    json.Int("high", h.deltaInterval->high);
    json.EndObject();
  } else {
    json.Null("deltaKeysInterval");
  }
  if (h.equivalentsAvailable) {
    json.Number("deltaEquivalent", FormatMillionths(h.deltaEquivalent));
    json.Number("sumOfDeltaEquivalent", FormatMillionths(h.sumOfDeltaEquivalent));
  } else {
    json.Null("deltaEquivalent");
    json.Null("sumOfDeltaEquivalent");
  }
  json.Key("confidence");
  WritePairConfidence(json, h.confidence);
  json.BeginArray("characters");
  for (const CharacterDelta& c : h.characters) {
    json.BeginObject();
    json.GbkString("text", c.text);
    json.Int("occurrences", c.occurrences);
    json.Int("keysA", c.keysA);
    json.Int("keysB", c.keysB);
    // Per the usage, the difference is B minus A, so a positive value means B spends more keys on
    // that character.
    json.Int("deltaKeys", c.DeltaKeys());
    if (h.equivalentsAvailable) {
      json.Number("deltaEquivalent", FormatMillionths(c.deltaEquivalent));
    } else {
      json.Null("deltaEquivalent");
    }
    json.String("tier", TierName(c.tier));
    json.GbkString("codeA", c.codeA);
    json.GbkString("codeB", c.codeB);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

int RunDiff(std::vector<std::string> argv) {
  Args args(std::move(argv));
  // --html is diff's own option, so it is taken out before the shared race options are parsed.
  const std::optional<std::string> htmlArg = args.TakeOption("--html");
  RaceArgs race;
  ConfidenceArgs confidence;
  std::vector<std::string> positionals;
  if (const std::string error = TakeRaceArgs(args, race, confidence, positionals); !error.empty())
    return UsageError(error);
  if (positionals.size() != 2) return UsageError("diff takes two entries, A and B");
  // Without any source there is nothing to race, so this stops the run before any entry is loaded.
  if (race.sources.empty()) return UsageError("diff needs --article (or --corpus, --char-freq, …)");
  for (const ArticleArg& source : race.sources) {
    // diff reads every article from a file, so an --article of "-" is refused rather than taken as
    // standard input.
    if (source.option == "--article" && source.value == "-")
      return UsageError("diff reads its articles from files, not from standard input");
  }
  // An empty --html value is caught here, before anything is loaded or raced.
  if (htmlArg && htmlArg->empty()) return UsageError("--html needs a file name");
  // The run directory is set before any entry loads, so entry names resolve under DIR.
  if (race.folder) SetRunDirectory(*race.folder);

  std::vector<RaceEntry> entries;
  for (const std::string& arg : positionals) {
    // Entries load in command-line order, so entries[0] is A, the champion, and entries[1] is B. A
    // failed load returns 1 at once.
    const std::optional<Entry> entry = LoadRaceEntry(arg);
    if (!entry) return 1;
    entries.push_back(RaceEntryOf(*entry, race));
  }
  int status = 0;
  // The corpus is read only after both entries have loaded, so a bad entry is reported without any
  // article being read.
  const std::optional<CorpusInput> input = ReadCorpusArgs(race, status);
  if (!input) return status;

  // Without --keytime-folder, the key-time table comes from the program's own folder.
  const KeyPairCosts costs(race.reports.keytimeFolder.value_or(ProgramKeyTimeFolder()));
  const HeadToHead h = RunHeadToHead(input->corpus, race.encoding, entries[0], entries[1],
                                     race.rateIndex, race.words, costs, confidence.settings);
  if (!h.error.empty()) return Fail(h.error);
  // Missing equivalents are only a warning: the run goes on, and the JSON writes those members as
  // null.
  if (!h.equivalentsAvailable) {
    std::cerr << "xuanshu-cli: the equivalents are not computed: " << h.equivalentsProblem << "\n";
  }

  // What the result rests on: the article (or the corpus's manifest), the rate and both tables.
  ResultStamp stamp = input->corpus.IsSingleArticle()
                          ? MakeResultStamp(input->digests[0].sha256, input->digests[0].bytes,
                                            h.raceChars, h.keysPerSecond, confidence.settings)
                          : CorpusStamp(*input, h.raceChars, h.keysPerSecond, confidence.settings);
  // Stamps A's table, then B's. A word table is added only when that side was raced with words and
  // the entry has words.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const RaceEntry& entry = entries[k];
    const bool raced = h.wordTables[k] && entry.words.has_value();
    AddStampedEntry(stamp, entry.name, entry.table,
                    raced ? std::optional<std::string_view>(*entry.words) : std::nullopt);
  }

  // The page first: when it cannot be written, nothing else is.
  if (htmlArg && !WriteOutput(*htmlArg, HeadToHeadHtml(h, &stamp))) {
    return Fail("cannot write the report " + *htmlArg);
  }
  // --json prints to standard output even when the page was written as well. The text report is
  // skipped only when --html was given alone.
  if (race.json) {
    JsonWriter json(stdout);
    BeginResultJson(json, stamp, h.keysPerSecond);
    WriteDiffJson(json, h, entries[0], entries[1]);
    // EndResultJson closes the result object and yields the exit status.
    return EndResultJson(json);
  }
  if (htmlArg) return 0;
  // Names come from file names: their control characters never reach the terminal.
  return WriteOutputOrFail("-", PrintableLines(GbkToUtf8(HeadToHeadText(h))));
}

}  // namespace xuanshu::cli
