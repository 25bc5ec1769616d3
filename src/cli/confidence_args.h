// The options of the confidence figures the race and tournament verbs share: --seed, --replicates
// and --block, and the check of --block against the article.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/bootstrap.h"
#include "cli/cli_common.h"

namespace xuanshu::cli {

// The options as given (unchecked against the article yet).
struct ConfidenceArgs {
  BootstrapSettings settings;
  bool blockGiven = false;
};

// Takes --seed (0 … 2⁶⁴ − 1), --replicates (1 … 1,000,000) and --block (at least 1). Returns the
// usage error of a bad value (one line), empty when all is well.
std::string TakeConfidenceArgs(Args& args, ConfidenceArgs& out);

// The usage error of a --block longer than an article of `articleChars` characters, or empty.
std::string CheckBlockAgainstArticle(const ConfidenceArgs& args, std::int64_t articleChars);

// The characters of a prepared article as the race's scan reads them (spaces and CR LF pairs
// removed).
std::int64_t ArticleCharCount(std::string_view preparedArticle);

}  // namespace xuanshu::cli
