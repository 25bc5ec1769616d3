#include "cli/race_args.h"

#include <iostream>

#include "arena/race.h"
#include "registration/entry_file.h"
#include "text/sha256.h"

namespace xuanshu::cli {

const char* const kModelUsage =
    "--model takes spec, space, auto=N (N 1 to 8) or unique, optionally followed by ,topup, "
    "or topup alone";

std::string TakeRaceArgs(Args& args, RaceArgs& out) {
  out.article = args.TakeOption("--article");
  const std::optional<std::string> rate = args.TakeOption("--rate");
  const std::optional<std::string> encoding = args.TakeOption("--encoding");
  out.folder = args.TakeOption("--folder");
  out.json = args.TakeFlag("--json");
  out.words = args.TakeFlag("--words");
  const std::optional<std::string> model = args.TakeOption("--model");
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
  return {};
}

std::optional<GbkConversion> ReadArticleArg(const std::string& arg, SourceEncoding encoding,
                                            ArticleDigest* digest) {
  const std::optional<std::string> bytes = ReadInputFile(arg);
  if (!bytes) {
    Fail("cannot read " + arg);
    return std::nullopt;
  }
  if (digest != nullptr) *digest = {Sha256Hex(*bytes), static_cast<std::int64_t>(bytes->size())};
  GbkConversion article = PrepareArticle(*bytes, encoding);
  WarnDroppedBytes(article, "the article " + arg);
  if (article.unconvertible != 0) {
    std::cerr << "xuanshu-cli: " << article.unconvertible
              << " character(s) of the article cannot be written in GBK and were dropped\n";
  }
  return article;
}

std::string EntryTableRefusal(const std::string& arg, std::string_view table) {
  if (LooksLikeEntryTable(table)) return {};
  return arg + " is not an entry table (GBK text of characters and their codes)";
}

std::string BlankArticleRefusal(const std::string& arg, std::string_view preparedArticle) {
  if (!IsBlankArticle(preparedArticle)) return {};
  return "the article " + arg + " holds nothing to race";
}

}  // namespace xuanshu::cli
