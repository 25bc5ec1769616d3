/*
 * Writes the shared pieces of a result's JSON through a JsonWriter: the stamp under "meta", the
 * entry header, race counts, word-aware and hanzi figures, reports and confidence objects.
 * BeginResultJson opens the outer object and leaves it open for the verb's own members.
 * EndResultJson must come last to close it and flush. Long GBK texts pass through
 * WriteCutGbkString, which caps them at kMaxJsonTextBytes, appends an ellipsis and returns the
 * counts that a sibling "…Cut" member reports.
 */
#include "cli/result_output.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "text/gbk.h"
#include "text/number_format.h"

namespace xuanshu::cli {

ResultStamp StampOfEntries(const ArticleDigest& article, std::int64_t raceChars, std::int64_t rate,
                           const BootstrapSettings& settings,
                           const std::vector<RaceEntry>& entries) {
  ResultStamp stamp = MakeResultStamp(article.sha256, article.bytes, raceChars, rate, settings);
  for (const RaceEntry& entry : entries) {
    // An entry without a word table stamps no word hash, which WriteStampJson later writes as a
    // null "wordsSha256".
    AddStampedEntry(stamp, entry.name, entry.table,
                    entry.words ? std::optional<std::string_view>(*entry.words) : std::nullopt);
  }
  return stamp;
}

void WriteStampJson(JsonWriter& json, const ResultStamp& stamp) {
  json.BeginObject();
  json.String("program", stamp.program);
  json.BeginObject("article");
  json.String("sha256", stamp.articleSha256);
  json.Int("bytes", stamp.articleBytes);
  json.Int("raceChars", stamp.raceChars);
  json.EndObject();
  json.BeginArray("entries");
  for (const StampedFile& entry : stamp.entries) {
    json.BeginObject();
    json.GbkString("name", entry.name);
    json.String("sha256", entry.sha256);
    if (entry.wordsSha256) {
      json.String("wordsSha256", *entry.wordsSha256);
    } else {
      json.Null("wordsSha256");
    }
    json.EndObject();
  }
  json.EndArray();
  json.Int("rate", stamp.rate);
  json.Number("seed", std::to_string(stamp.bootstrap.seed));
  json.Int("replicates", stamp.bootstrap.replicates);
  json.Int("block", stamp.bootstrap.block);
  json.EndObject();
}

void BeginResultJson(JsonWriter& json, const ResultStamp& stamp, std::int64_t rate) {
  json.BeginObject();
  json.Key("meta");
  WriteStampJson(json, stamp);
  // The outer object stays open here. Members the caller writes next land beside "meta" and "rate"
  // until EndResultJson closes it.
  json.Int("rate", rate);
}

int EndResultJson(JsonWriter& json) {
  json.EndObject();
  // The checks short-circuit in order: a failed Finish skips the line end. The flush makes a late
  // write error show up here, before the status is returned.
  if (!json.Finish() || std::fputs("\n", stdout) == EOF || std::fflush(stdout) != 0) {
    return Fail("cannot write the output");
  }
  return 0;
}

void BeginEntryJson(JsonWriter& json, std::string_view gbkName, const TypingModel& model) {
  json.BeginObject();
  json.GbkString("name", gbkName);
  json.String("model", TypingModelText(model));
}

void WriteRaceCounts(JsonWriter& json, const RaceFigures& figures) {
  json.Int("keyCount", figures.keyCount);
  json.Int("speed", figures.speed);
  json.Int("selectCount", figures.selectCount);
  json.Int("asciiCount", figures.asciiCount);
  WriteCodeLengthCounts(json, figures.codeLengthCounts);
}

namespace {

void WriteClassKeys(JsonWriter& json, std::string_view key, const ClassKeys& k) {
  json.BeginObject(key);
  json.Int("count", k.count);
  json.Int("keys", k.keys);
  json.Int("spaceKeys", k.spaceKeys);
  // A class with no characters has no ratio to compute, so both per-hanzi figures become null
  // instead.
  if (k.count > 0) {
    json.String("keysPerHanzi", FormatFixed(k.KeysPerChar(), 2));
    json.String("keysPerHanziWithoutSpace", FormatFixed(k.KeysPerCharWithoutSpace(), 2));
  } else {
    json.Null("keysPerHanzi");
    json.Null("keysPerHanziWithoutSpace");
  }
  json.EndObject();
}

}  // namespace

void WriteHanziFigures(JsonWriter& json, const HanziFigures& figures, bool withCommon) {
  WriteClassKeys(json, "hanzi", figures.hanzi);
  WriteClassKeys(json, "other", figures.other);
  if (withCommon) WriteClassKeys(json, "common", figures.common);
}

void WriteWordFiguresObject(JsonWriter& json, const WordRaceFigures& f, bool withTypedList,
                            const HanziFigures* hanzi, bool withCommon) {
  json.BeginObject();
  json.Int("keyCount", f.keyCount);
  json.String("keysPerChar", WordKeysPerCharText(f));
  json.String("speed", WordSpeedText(f));
  json.Int("selectCount", f.selectCount);
  json.Int("wordCount", f.wordCount);
  json.Int("wordChars", f.wordChars);
  if (hanzi != nullptr) WriteHanziFigures(json, *hanzi, withCommon);
  if (withTypedList) {
    json.Key("typedList");
    // The typed list's cut, if any, follows it as "typedListCut", counted in characters.
    if (const std::optional<TextCut> cut = WriteCutGbkString(json, f.typedList)) {
      json.Key("typedListCut");
      WriteTextCut(json, *cut, false);
    }
  }
  json.EndObject();
}

namespace {
constexpr std::string_view kGbkEllipsis = "\xA1\xAD";  // "…"
}  // namespace

std::optional<TextCut> WriteCutGbkString(JsonWriter& json, std::string_view gbk) {
  // A text of exactly kMaxJsonTextBytes bytes is still written whole. Only a longer one is cut to
  // a prefix of that limit and handed to the TextPrefix overload.
  if (gbk.size() <= kMaxJsonTextBytes) {
    json.GbkString(gbk);
    return std::nullopt;
  }
  return WriteCutGbkString(json, TextPrefix::Of(gbk, kMaxJsonTextBytes));
}

std::optional<TextCut> WriteCutGbkString(JsonWriter& json, const TextPrefix& text) {
  if (!text.cut()) {
    json.GbkString(text.kept());
    return std::nullopt;
  }
  // The cut text is written as one JSON string in pieces, the kept head and then the ellipsis, so
  // the ellipsis comes on top of the kept bytes.
  json.BeginGbkString();
  json.GbkStringPiece(text.kept());
  json.GbkStringPiece(kGbkEllipsis);
  json.EndGbkString();
  // The whole and kept character counts come from the prefix: for 5000 characters of which 1200
  // were kept, whole is 5000 and shown is 1200.
  return TextCut{text.characters(), text.keptCharacters()};
}

void WriteTextCut(JsonWriter& json, const TextCut& cut, bool items) {
  json.BeginObject();
  json.Int(items ? "items" : "characters", cut.whole);
  json.Int(items ? "shownItems" : "shownCharacters", cut.shown);
  json.EndObject();
}

void WriteReportsJson(JsonWriter& json, const RaceReports& reports) {
  // Cuts are gathered while "reports" is open, because "reportsCut" is its sibling and can only
  // begin after that object ends. The keys are views into reports and are used only within this
  // call.
  std::vector<std::pair<std::string_view, TextCut>> cuts;
  json.BeginObject("reports");
  for (const auto& [key, text] : reports) {
    json.Key(key);
    if (const std::optional<TextCut> cut = WriteCutGbkString(json, text))
      cuts.emplace_back(key, *cut);
  }
  json.EndObject();
  // With nothing cut, no "reportsCut" member appears at all.
  if (cuts.empty()) return;
  json.BeginObject("reportsCut");
  for (const auto& [key, cut] : cuts) {
    json.Key(key);
    WriteTextCut(json, cut, false);
  }
  json.EndObject();
}

void WritePairConfidence(JsonWriter& json, const PairConfidence& confidence) {
  json.BeginObject();
  // Without a figure, the literal null goes through Number, so the member is still present.
  json.Number("championBetter", confidence.championBetter
                                    ? FormatTenThousandths(*confidence.championBetter)
                                    : "null");
  json.Int("blocks", confidence.blocks);
  json.EndObject();
}

void WriteSideConfidence(JsonWriter& json, const SideConfidence& confidence) {
  json.BeginObject();
  if (confidence.keysPerChar) {
    json.BeginObject("keysPerChar");
    json.Number("low", FormatHundredths(confidence.keysPerChar->low));
    json.Number("high", FormatHundredths(confidence.keysPerChar->high));
    json.EndObject();
  } else {
    json.Null("keysPerChar");
  }
  json.Int("blocks", confidence.blocks);
  json.EndObject();
}

}  // namespace xuanshu::cli
