// What the race and tournament verbs share on the command line: the article, the rate, the
// encoding, the folder, the output form, the word-aware option and the reports' settings, and the
// reading of the article file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arena/solo_race.h"
#include "arena/typing_model.h"
#include "cli/cli_common.h"
#include "cli/confidence_args.h"
#include "cli/entry_arg.h"
#include "cli/race_reports.h"
#include "text/gbk.h"

namespace xuanshu::cli {

// One source of what is raced, as given: --article FILE, --corpus PATH, --char-freq FILE or
// --word-freq FILE.
struct ArticleArg {
  std::string option;
  std::string value;
};

struct RaceArgs {
  // Every --article, --corpus, --char-freq and --word-freq, in the order given.
  std::vector<ArticleArg> sources;
  // The one --article when it is all that was given (one article, raced as it always was).
  std::optional<std::string> article;               // --article FILE (or -)
  int rateIndex = 7;                                // --rate 1..13|fast, as the selector's index
  SourceEncoding encoding = SourceEncoding::kAuto;  // --encoding gbk|utf-8|auto
  std::optional<std::string> folder;                // --folder DIR
  bool json = false;                                // --json
  bool words = false;                               // --words
  RaceReportOptions reports;                        // --equiv-rate, --keytime-folder
  std::optional<TypingModel> model;                 // --model M: every entry's model

  // Whether a corpus was given: several articles, a --corpus or a frequency list.
  bool IsCorpus() const { return !sources.empty() && !article; }
};

// The usage error of a bad --model text.
extern const std::string kModelUsage;
// What a model is, for the usage error of a bad model given as an argument (model NAME MODEL).
extern const std::string kModelArgUsage;

// Takes the options above from `args`. Returns the usage error of a bad value, empty when all is
// well.
std::string TakeRaceArgs(Args& args, RaceArgs& out);

// The same, then the confidence options (TakeConfidenceArgs) and the positional arguments left
// after them. Returns the first usage error (an unknown or incomplete option, then a bad value of
// the race's options, then of the confidence options), empty when all is well.
std::string TakeRaceArgs(Args& args, RaceArgs& out, ConfidenceArgs& confidence,
                         std::vector<std::string>& positionals);

// Reads the article file `arg` and prepares it for the race, with one warning line on standard
// error for bytes valid in neither encoding and one for characters GBK cannot hold. Nothing (the
// error printed) when the file cannot be read. `digest` (when given) gets the SHA-256 and the size
// of the bytes read, for the result's stamp.
struct ArticleDigest {
  std::string sha256;
  std::int64_t bytes = 0;
};
std::optional<GbkConversion> ReadArticleArg(const std::string& arg, SourceEncoding encoding,
                                            ArticleDigest* digest = nullptr);

// The article of a race or a tournament: ReadArticleArg of --article, refused when it holds
// nothing to race, --block checked against it, and the resampling of `races` races over it
// checked against the bounds of its work and memory (BootstrapBoundsProblem). On failure prints
// the error, sets `status` (1, or 2 for a --block longer than the article or a resampling past
// its bounds) and returns nothing.
std::optional<GbkConversion> ReadRaceArticle(const RaceArgs& race, const ConfidenceArgs& confidence,
                                             ArticleDigest& digest, int& status,
                                             std::int64_t races);

// LoadEntry of `arg`, refusing a table that cannot be raced (empty, binary, not GBK text). Prints
// the error itself and returns nothing on failure.
std::optional<Entry> LoadRaceEntry(const std::string& arg);

// An entry as a tournament or an analysis runs it: typed under --model or its own model, with
// the word table EntryWordTable gives it.
RaceEntry RaceEntryOf(const Entry& entry, const RaceArgs& race);

}  // namespace xuanshu::cli
