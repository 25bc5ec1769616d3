// What the race, tournament and analyze verbs write alike: the stamp of a result and its "meta"
// object, the opening and the close of a result's JSON, an entry's header, a side's race counts
// and code-length counts, its word-aware figures, its reports, and the confidence figures with
// their intervals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/bootstrap.h"
#include "arena/char_charges.h"
#include "arena/pair_figures.h"
#include "arena/solo_race.h"
#include "arena/typing_model.h"
#include "arena/word_race.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/race_reports.h"
#include "report/result_stamp.h"

namespace xuanshu::cli {

// The stamp of a run of `entries` over the article read as `article` (`raceChars` race characters
// at `rate` keys per second): each entry's table and, when it carries one, its word table.
ResultStamp StampOfEntries(const ArticleDigest& article, std::int64_t raceChars, std::int64_t rate,
                           const BootstrapSettings& settings,
                           const std::vector<RaceEntry>& entries);

// The "meta" object of a result.
void WriteStampJson(JsonWriter& json, const ResultStamp& stamp);

// Opens the object of a result with its stamp and rate: {"meta": {…}, "rate": 8 — the verb writes
// its own members after them.
void BeginResultJson(JsonWriter& json, const ResultStamp& stamp, std::int64_t rate);

// Closes the object of a result and ends the output with a line end. The exit status: 0, or 1
// ("cannot write the output") when the output could not be written.
int EndResultJson(JsonWriter& json);

// Opens the object of an entry with its header: {"name": "五笔", "model": "spec".
void BeginEntryJson(JsonWriter& json, std::string_view gbkName, const TypingModel& model);

// "codeLengthCounts": [one-code … five-code characters]
template <typename Count>
void WriteCodeLengthCounts(JsonWriter& json, const std::array<Count, 5>& counts) {
  json.BeginArray("codeLengthCounts");
  for (const Count count : counts)
    json.Int(count);
  json.EndArray();
}

// A side's counts after a race: "keyCount", "speed", "selectCount", "asciiCount" and
// its code-length counts.
void WriteRaceCounts(JsonWriter& json, const RaceFigures& figures);

// The "words" object of a side's word-aware figures; the typed list only when `withTypedList`,
// the figures over hanzi (WriteHanziFigures) when `hanzi` is given.
void WriteWordFiguresObject(JsonWriter& json, const WordRaceFigures& f, bool withTypedList,
                            const HanziFigures* hanzi = nullptr, bool withCommon = false);

// "hanzi" and "other" (and "common" when `withCommon`), each {"count", "keys", "spaceKeys",
// "keysPerHanzi", "keysPerHanziWithoutSpace"}: the last two as text with two decimals (keys ÷
// count, and without the "_" keys), null when there is no such character.
void WriteHanziFigures(JsonWriter& json, const HanziFigures& figures, bool withCommon);

// The most bytes (GBK) of one text a JSON result holds: a typed list, a code-length list, a report.
// A longer text (a long code typed many times makes them as long as the keystrokes) is cut at an
// item (a list) or a character (a report) boundary and ends with "…"; a member beside it, named
// after it with "Cut", gives its full count.
inline constexpr std::size_t kMaxJsonTextBytes = kMaxKeptTextBytes;

// How much of a text was written, when it was cut: the whole count and the count written (items
// of a list, characters of a report).
struct TextCut {
  std::int64_t whole = 0;
  std::int64_t shown = 0;
};

// Writes the GBK text `gbk` as a JSON string, cut as above; says how when it was cut.
std::optional<TextCut> WriteCutGbkString(JsonWriter& json, std::string_view gbk);

// The same for a text of which `text` kept the head (its limit kMaxJsonTextBytes).
std::optional<TextCut> WriteCutGbkString(JsonWriter& json, const TextPrefix& text);

// Writes {"characters": whole, "shownCharacters": shown} for a cut text, or {"items": whole,
// "shownItems": shown} for a cut list (`items`).
void WriteTextCut(JsonWriter& json, const TextCut& cut, bool items);

// "reports": {"coverageOneTwo": …, …}, each report under its key, cut as above; when any is cut,
// "reportsCut": {"keyBalance": {"characters": …, "shownCharacters": …}} beside it.
void WriteReportsJson(JsonWriter& json, const RaceReports& reports);

// {"championBetter": 0.8125 or null, "blocks": 55}
void WritePairConfidence(JsonWriter& json, const PairConfidence& confidence);

// {"keysPerChar": {"low": 1.98, "high": 2.1} or null, "blocks": 55}
void WriteSideConfidence(JsonWriter& json, const SideConfidence& confidence);

}  // namespace xuanshu::cli
