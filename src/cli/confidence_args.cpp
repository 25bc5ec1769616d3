/*
 * Parses the bootstrap options shared by the race verbs into BootstrapSettings and counts a
 * prepared article's characters. TakeConfidenceArgs runs while the arguments are parsed, before
 * any article is read; CheckBlockAgainstArticle runs afterwards, once the article's length is
 * known.
 */
#include "cli/confidence_args.h"

#include <charconv>
#include <limits>
#include <optional>

#include "arena/race.h"

namespace xuanshu::cli {
namespace {

// A whole number written in decimal digits only, within [low, high].
std::optional<std::uint64_t> ParseWhole(const std::string& text, std::uint64_t low,
                                        std::uint64_t high) {
  // Only digits pass, so "+5", " 5" and the empty text fail here; from_chars is then left to catch
  // a value beyond 2⁶⁴ − 1 as a range error.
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
  // All three options are taken before any is checked, so a bad --seed still removes --replicates
  // and --block from args.
  const std::optional<std::string> seed = args.TakeOption("--seed");
  const std::optional<std::string> replicates = args.TakeOption("--replicates");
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
    out.settings.block = static_cast<std::int64_t>(*value);
    // Only a block the user gave is checked against the article later; the default block is never
    // checked.
    out.blockGiven = true;
  }
  return {};
}

std::string CheckBlockAgainstArticle(const ConfidenceArgs& args, std::int64_t articleChars) {
  // A block equal to the article's length passes. For a 100-character article, --block 100 returns
  // empty and --block 101 returns the message ending "(100)".
  if (!args.blockGiven || args.settings.block <= articleChars) return {};
  return "--block takes a whole number of characters from 1 to the article's length (" +
         std::to_string(articleChars) + ")";
}

std::int64_t ArticleCharCount(std::string_view preparedArticle) {
  const GbkText text = NormaliseArticle(preparedArticle);
  std::int64_t count = 0;
  // Steps by CharWidthAt rather than by one byte, so the result counts characters, not bytes.
  for (std::size_t pos = 0; pos < text.size(); pos += CharWidthAt(text, pos))
    ++count;
  return count;
}

}  // namespace xuanshu::cli
