/*
 * Holds the same option parsing and article count as the confidence options, and writes the
 * confidence figures and the result stamp as JSON objects through a JsonWriter. A figure that is
 * absent is written as the JSON null through Number("null"), so a reader still finds its key.
 * Figures held as fixed-point integers go out through the number-format helpers: ten-thousandths
 * for the champion's chance and hundredths for keys per character.
 */
#include "cli/confidence_output.h"

#include <charconv>
#include <limits>

#include "arena/race.h"
#include "text/number_format.h"

namespace xuanshu::cli {
namespace {

// A whole number written in decimal digits only, within [low, high].
std::optional<std::uint64_t> ParseWhole(const std::string& text, std::uint64_t low,
                                        std::uint64_t high) {
  // Digits only, then from_chars for overflow, then the range, so "", "-1" and a value past 2⁶⁴ −
  // 1 all give no value.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::string TakeConfidenceArgs(Args& args, ConfidenceArgs& out) {
  const std::optional<std::string> seed = args.TakeOption("--seed");
  const std::optional<std::string> replicates = args.TakeOption("--replicates");
  // All three are taken before checking, so a bad --seed still removes the other two options from
  // args.
  const std::optional<std::string> block = args.TakeOption("--block");
  if (seed) {
    const auto value = ParseWhole(*seed, 0, std::numeric_limits<std::uint64_t>::max());
    if (!value) return "--seed takes a whole number from 0 to 18446744073709551615";
    out.settings.seed = *value;
  }
  if (replicates) {
    const auto value = ParseWhole(*replicates, 1, kMaxReplicates);
    if (!value) return "--replicates takes a whole number from 1 to 1000000";
    out.settings.replicates = static_cast<std::int64_t>(*value);
  }
  if (block) {
    const auto value =
        ParseWhole(*block, 1, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!value) return "--block takes a whole number of characters from 1 to the article's length";
    // blockGiven marks a block the user chose; only such a block is later held against the
    // article's length.
    out.settings.block = static_cast<std::int64_t>(*value);
    out.blockGiven = true;
  }
  return {};
}

std::string CheckBlockAgainstArticle(const ConfidenceArgs& args, std::int64_t articleChars) {
  // A block equal to the article's length is accepted; a longer one yields the error with the
  // length in brackets.
  if (!args.blockGiven || args.settings.block <= articleChars) return {};
  return "--block takes a whole number of characters from 1 to the article's length (" +
         std::to_string(articleChars) + ")";
}

std::int64_t ArticleCharCount(std::string_view preparedArticle) {
  const GbkText text = NormaliseArticle(preparedArticle);
  std::int64_t count = 0;
  // Advances by CharWidthAt, so the count is of characters, not bytes.
  for (std::size_t pos = 0; pos < text.size(); pos += CharWidthAt(text, pos))
    ++count;
  return count;
}

void WritePairConfidence(JsonWriter& json, const PairConfidence& confidence) {
  json.BeginObject();
  json.Key("championBetter");
  // championBetter is optional: with no value the key is written as null, and otherwise it is
  // written through FormatTenThousandths.
  json.Number(confidence.championBetter ? FormatTenThousandths(*confidence.championBetter)
                                        : "null");
  json.Key("blocks");
  json.Int(confidence.blocks);
  json.EndObject();
}

void WriteSideConfidence(JsonWriter& json, const SideConfidence& confidence) {
  json.BeginObject();
  json.Key("keysPerChar");
  // When the bootstrap gave an interval, keysPerChar holds its low and high ends; otherwise the
  // key is still written, as null. blocks is written in both cases.
  if (confidence.keysPerChar) {
    json.BeginObject();
    json.Key("low");
    json.Number(FormatHundredths(confidence.keysPerChar->low));
    json.Key("high");
    json.Number(FormatHundredths(confidence.keysPerChar->high));
    json.EndObject();
  } else {
    json.Number("null");
  }
  json.Key("blocks");
  json.Int(confidence.blocks);
  json.EndObject();
}

// The stamp records what a result rests on: the program, the article's SHA-256, its byte size and
// raced characters, each entry's table hash and word-table hash, the rate and the bootstrap
// settings, so a result can be matched to its inputs.
void WriteStampJson(JsonWriter& json, const ResultStamp& stamp) {
  json.BeginObject();
  json.Key("program");
  json.String(stamp.program);
  json.Key("article");
  json.BeginObject();
  json.Key("sha256");
  json.String(stamp.articleSha256);
  json.Key("bytes");
  json.Int(stamp.articleBytes);
  json.Key("raceChars");
  json.Int(stamp.raceChars);
  json.EndObject();
  json.Key("entries");
  json.BeginArray();
  for (const StampedFile& entry : stamp.entries) {
    json.BeginObject();
    json.Key("name");
    // Entry names are GBK text, so they go through GbkString rather than String.
    json.GbkString(entry.name);
    json.Key("sha256");
    json.String(entry.sha256);
    json.Key("wordsSha256");
    if (entry.wordsSha256) {
      json.String(*entry.wordsSha256);
    } else {
      // An entry raced without words has no word-table hash, written as null.
      json.Number("null");
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("rate");
  json.Int(stamp.rate);
  json.Key("seed");
  // The seed is an unsigned 64-bit value that can reach 18446744073709551615, so it goes out as
  // its decimal text through Number rather than through Int.
  json.Number(std::to_string(stamp.bootstrap.seed));
  json.Key("replicates");
  json.Int(stamp.bootstrap.replicates);
  json.Key("block");
  json.Int(stamp.bootstrap.block);
  json.EndObject();
}

}  // namespace xuanshu::cli
