// What the race and tournament verbs share on the command line: the article, the rate, the
// encoding, the folder, the output form, the word-aware option and the reports' settings, and the
// reading of the article file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "arena/typing_model.h"
#include "cli/cli_common.h"
#include "cli/race_reports.h"
#include "text/gbk.h"

namespace xuanshu::cli {

struct RaceArgs {
  std::optional<std::string> article;               // --article FILE (or -)
  int rateIndex = 7;                                // --rate 1..13|fast, as the selector's index
  SourceEncoding encoding = SourceEncoding::kAuto;  // --encoding gbk|utf-8|auto
  std::optional<std::string> folder;                // --folder DIR
  bool json = false;                                // --json
  bool words = false;                               // --words
  RaceReportOptions reports;                        // --equiv-rate, --keytime-folder
  std::optional<TypingModel> model;                 // --model M: every entry's model
};

// The usage error of a bad model text.
extern const char* const kModelUsage;

// Takes the options above from `args`. Returns the usage error of a bad value, empty when all is
// well.
std::string TakeRaceArgs(Args& args, RaceArgs& out);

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

// The one error line for an entry `arg` whose table cannot be raced (empty, binary, not GBK
// text), and for an article `arg` that holds nothing to race; empty when it can be raced.
std::string EntryTableRefusal(const std::string& arg, std::string_view table);
std::string BlankArticleRefusal(const std::string& arg, std::string_view preparedArticle);

}  // namespace xuanshu::cli
