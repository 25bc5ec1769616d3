// What the race and tournament verbs (and the analysis) share about confidence figures and the
// result's stamp: the options --seed, --replicates and --block, and their JSON.
#pragma once

#include <optional>
#include <string>

#include "analysis/bootstrap.h"
#include "cli/cli_common.h"
#include "cli/json_writer.h"
#include "report/result_stamp.h"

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

// {"championBetter": 0.8125 or null, "blocks": 55}
void WritePairConfidence(JsonWriter& json, const PairConfidence& confidence);

// {"keysPerChar": {"low": 1.98, "high": 2.1} or null, "blocks": 55}
void WriteSideConfidence(JsonWriter& json, const SideConfidence& confidence);

// The "meta" object of a result.
void WriteStampJson(JsonWriter& json, const ResultStamp& stamp);

}  // namespace xuanshu::cli
