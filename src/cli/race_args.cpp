/*
 * Parses the options that the race and tournament verbs share into RaceArgs, reads and checks the
 * article file, and turns a loaded entry into the RaceEntry that is raced. Every option is taken
 * from the Args before any value is judged, so Positionals and the confidence parser later see
 * only what is left. The four-argument TakeRaceArgs chains the race and confidence parsing and
 * ranks their errors. ReadRaceArticle builds on ReadArticleArg, and its failures come back as an
 * empty result with a status code.
 */
#include "cli/race_args.h"

#include <iostream>

#include "analysis/bootstrap_bounds.h"
#include "arena/race.h"
#include "cli/race_words.h"
#include "registration/entry_file.h"
#include "text/sha256.h"

namespace xuanshu::cli {

namespace {
// Shared by both usage texts below, so --model and the model verb list the same forms.
constexpr std::string_view kModelForms =
    "spec, space, auto=N (N 1 to 8) or unique, optionally followed by ,topup, or topup alone";
}  // namespace

const std::string kModelUsage = "--model takes " + std::string(kModelForms);
const std::string kModelArgUsage = "a model is " + std::string(kModelForms);

std::string TakeRaceArgs(Args& args, RaceArgs& out) {
  // Sources keep their command-line order whatever the mix of options.
  for (auto& [option, value] :
       args.TakeOptionsInOrder({"--article", "--corpus", "--char-freq", "--word-freq"})) {
    out.sources.push_back({std::move(option), std::move(value)});
  }
  // Only a single --article fills article; for example, "--article a --article b" gives two
  // sources and no article, so IsCorpus is true.
  if (out.sources.size() == 1 && out.sources[0].option == "--article")
    out.article = out.sources[0].value;
  const std::optional<std::string> rate = args.TakeOption("--rate");
  const std::optional<std::string> encoding = args.TakeOption("--encoding");
  out.folder = args.TakeOption("--folder");
  out.json = args.TakeFlag("--json");
  out.words = args.TakeFlag("--words");
  const std::optional<std::string> model = args.TakeOption("--model");
  // Every option above is already taken when this can return early, so an error here never leaves
  // them among the positionals.
  if (std::string error = TakeRaceReportOptions(args, out.reports); !error.empty()) return error;
  if (rate) {
    const std::optional<int> index = ParseRaceRate(*rate);
    if (!index) return "--rate takes 1 to 13 or fast";
    out.rateIndex = *index;
  }
  if (model) {
    out.model = ParseTypingModel(*model);
    if (!out.model) return kModelUsage;
  }
  if (encoding) {
    const std::optional<SourceEncoding> parsed = ParseEncoding(*encoding);
    if (!parsed) return "--encoding takes gbk, utf-8 or auto";
    out.encoding = *parsed;
  }
  // An empty string means every value parsed.
  return {};
}

std::string TakeRaceArgs(Args& args, RaceArgs& out, ConfidenceArgs& confidence,
                         std::vector<std::string>& positionals) {
  // Both parsers run even when the first fails, so all their options are consumed before
  // Positionals. Args' own error (unknown or incomplete option) outranks a race value error, which
  // outranks a confidence error.
  const std::string error = TakeRaceArgs(args, out);
  const std::string confidenceError = TakeConfidenceArgs(args, confidence);
  positionals = args.Positionals();
  if (!args.error().empty()) return args.error();
  return error.empty() ? confidenceError : error;
}

std::optional<GbkConversion> ReadArticleArg(const std::string& arg, SourceEncoding encoding,
                                            ArticleDigest* digest) {
  const std::optional<std::string> bytes = ReadInputFile(arg);
  if (!bytes) {
    Fail("cannot read " + arg);
    return std::nullopt;
  }
  // The digest is taken from the bytes as read, before any conversion, so the stamp identifies the
  // file itself.
  if (digest != nullptr) *digest = {Sha256Hex(*bytes), static_cast<std::int64_t>(bytes->size())};
  GbkConversion article = PrepareArticle(*bytes, encoding);
  WarnDroppedBytes(article, "the article " + arg);
  if (article.unconvertible != 0) {
    std::cerr << "xuanshu-cli: " << article.unconvertible
              << " character(s) of the article cannot be written in GBK and were dropped\n";
  }
  return article;
}

std::optional<GbkConversion> ReadRaceArticle(const RaceArgs& race, const ConfidenceArgs& confidence,
                                             ArticleDigest& digest, int& status,
                                             std::int64_t races) {
  // Status is 1 by default, which covers an unreadable or blank article; only the block and bounds
  // checks replace it with UsageError's value.
  status = 1;
  std::optional<GbkConversion> article = ReadArticleArg(*race.article, race.encoding, &digest);
  if (!article) return std::nullopt;
  if (IsBlankArticle(article->text)) {
    status = Fail("the article " + *race.article + " holds nothing to race");
    return std::nullopt;
  }
  const std::int64_t chars = ArticleCharCount(article->text);
  std::string error = CheckBlockAgainstArticle(confidence, chars);
  // The bounds are checked only when the block fits, so at most one error is printed.
  if (error.empty()) error = BootstrapBoundsProblem(confidence.settings, chars, races);
  if (!error.empty()) {
    status = UsageError(error);
    return std::nullopt;
  }
  return article;
}

std::optional<Entry> LoadRaceEntry(const std::string& arg) {
  std::optional<Entry> entry = LoadEntry(arg);
  // A failed LoadEntry passes through untouched; only a loaded entry that is not a table is
  // reported here.
  if (entry && !LooksLikeEntryTable(entry->table)) {
    Fail(arg + " is not an entry table (GBK text of characters and their codes)");
    return std::nullopt;
  }
  return entry;
}

RaceEntry RaceEntryOf(const Entry& entry, const RaceArgs& race) {
  RaceEntry raced(entry.name, entry.table, std::nullopt, race.model.value_or(entry.model));
  // The word table is built for raced.model, the model chosen by --model when it is given, not for
  // the entry's own model.
  raced.words = EntryWordTable(entry.file, entry.name, entry.table, race.words, raced.model);
  return raced;
}

}  // namespace xuanshu::cli
