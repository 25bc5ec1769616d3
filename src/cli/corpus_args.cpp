/*
 * Turns the race verbs' source options into a Corpus, reading every source and every article once
 * before anything is raced, so a bad file stops the run early. It records each source's SHA-256
 * and byte size in digests, which is indexed in step with corpus.sources. CorpusStamp and the JSON
 * writers read those digests by the same index, so ReadCorpusArgs must succeed before either is
 * used. The remaining functions write a source's opening members, the corpus manifest and one
 * side's pooled figures into a JsonWriter.
 */
#include "cli/corpus_args.h"

#include <iostream>

#include "cli/cli_common.h"
#include "cli/result_output.h"
#include "text/number_format.h"
#include "text/sha256.h"

namespace xuanshu::cli {

std::optional<CorpusInput> ReadCorpusArgs(const RaceArgs& race, int& status) {
  // status starts at 1, so every early return reports failure; it becomes 0 only at the end.
  status = 1;
  CorpusInput input;
  CorpusError error;
  // Sources are read in the order given, so the corpus keeps the command line's order. The last
  // branch serves both --char-freq and --word-freq, told apart by the option name.
  for (const ArticleArg& arg : race.sources) {
    if (arg.option == "--article") {
      std::optional<CorpusSource> source = ArticleSource(arg.value, error);
      // Each reader fills `error` on failure; break leaves the loop, and the check after it prints
      // the message, so the first failing source ends the reading.
      if (!source) break;
      input.corpus.sources.push_back(std::move(*source));
    } else if (arg.option == "--corpus") {
      std::optional<std::vector<CorpusSource>> sources = ReadCorpusPath(arg.value, error);
      if (!sources) break;
      for (CorpusSource& source : *sources)
        input.corpus.sources.push_back(std::move(source));
    } else {
      std::optional<CorpusSource> list =
          ReadFrequencyList(arg.value, arg.option == "--word-freq", race.encoding, error);
      if (!list) break;
      // Skipped lines are only a warning: the rest of the list is still used.
      if (list->skippedLines != 0) {
        std::cerr << "xuanshu-cli: " << list->skippedLines << " line(s) of "
                  << PrintableText(arg.value)
                  << " hold characters GBK cannot hold and were skipped\n";
      }
      input.corpus.sources.push_back(std::move(*list));
    }
  }
  if (error) {
    Fail(CorpusErrorMessage(error));
    return std::nullopt;
  }
  // One digest slot per source. A list's slot is filled now from its own read; the others are
  // filled in the callback below.
  input.digests.resize(input.corpus.sources.size());
  for (std::size_t i = 0; i < input.corpus.sources.size(); ++i) {
    const CorpusSource& source = input.corpus.sources[i];
    if (source.IsList()) input.digests[i] = {source.sha256, source.bytes};
  }
  // Reads every article once as the race will, warning about dropped bytes and characters GBK
  // cannot hold, and stores the digest of the article's file in slot i. A failure here also ends
  // the run before anything is raced.
  error = CheckCorpusArticles(
      input.corpus, race.encoding, [&](std::size_t i, const CorpusArticleText& text) {
        const std::string what = "the article " + input.corpus.sources[i].path.string();
        WarnDroppedBytes(text.prepared, what);
        if (text.prepared.unconvertible != 0) {
          std::cerr << "xuanshu-cli: " << text.prepared.unconvertible << " character(s) of "
                    << PrintableText(what) << " cannot be written in GBK and were dropped\n";
        }
        input.digests[i] = {text.sha256, text.bytes};
      });
  if (error) {
    Fail(CorpusErrorMessage(error));
    return std::nullopt;
  }
  status = 0;
  return input;
}

// Pairs each digest with its source's weight, by index, for MakeCorpusStamp.
ResultStamp CorpusStamp(const CorpusInput& input, std::int64_t raceChars, std::int64_t rate,
                        const BootstrapSettings& settings) {
  std::vector<StampedSource> sources;
  for (std::size_t i = 0; i < input.digests.size(); ++i) {
    sources.push_back(
        {input.digests[i].sha256, input.digests[i].bytes, input.corpus.sources[i].weight});
  }
  return MakeCorpusStamp(sources, raceChars, rate, settings);
}

std::string PathText(const std::filesystem::path& path) {
  return PrintableText(path.string());
}

const char* KindName(const CorpusSource& source) {
  switch (source.kind) {
    case CorpusSourceKind::kArticle:
      return "article";
    case CorpusSourceKind::kCharList:
      return "charFreq";
    case CorpusSourceKind::kWordList:
      return "wordFreq";
  }
  // Reached only for a kind value outside the three cases, which the switch alone would leave
  // without a return value.
  return "article";
}

void AddStampedEntries(ResultStamp& stamp, const std::vector<RaceEntry>& entries, bool words) {
  for (const RaceEntry& entry : entries) {
    // A word table is stamped only when the run raced words and the entry has one, so an entry
    // typed by characters alone is stamped with its table only.
    const bool raced = words && entry.words.has_value();
    AddStampedEntry(stamp, entry.name, entry.table,
                    raced ? std::optional<std::string_view>(*entry.words) : std::nullopt);
  }
}

void WriteCorpusSourceHead(JsonWriter& json, const CorpusSource& source) {
  json.String("article", PathText(source.path));
  json.String("kind", KindName(source));
  json.Int("weight", source.weight);
  // Only a list has items, so "items" appears for frequency lists alone.
  if (source.IsList()) json.Int("items", static_cast<std::int64_t>(source.items.size()));
}

void WriteCorpusManifestJson(JsonWriter& json, const CorpusInput& input) {
  json.BeginArray("corpus");
  for (std::size_t i = 0; i < input.corpus.sources.size(); ++i) {
    const CorpusSource& source = input.corpus.sources[i];
    json.BeginObject();
    json.String("article", PathText(source.path));
    json.String("kind", KindName(source));
    json.Int("weight", source.weight);
    // digests is read by the source's index, so input must come from ReadCorpusArgs, which sizes
    // it to match the sources.
    json.String("sha256", input.digests[i].sha256);
    json.Int("bytes", input.digests[i].bytes);
    json.EndObject();
  }
  json.EndArray();
}

void WritePooledSide(JsonWriter& json, const RaceEntry& entry, const PooledPair& pair,
                     std::size_t k, const SideConfidence* confidence, int keysPerSecond) {
  // k picks the side, and sides and wordSides are indexed alike, so the same k names one side in
  // both.
  const PooledFigures& f = pair.sides[k];
  // The EndObject at the end has no BeginObject in this function, so this call is the one that
  // opens the side's object.
  BeginEntryJson(json, entry.name, entry.model);
  json.Int("keyCount", f.keyCount);
  json.Int("raceCharTotal", pair.raceCharTotal);
  json.Int("selectCount", f.selectCount);
  json.Int("asciiCount", f.asciiCount);
  WriteCodeLengthCounts(json, f.codeLengthCounts);
  json.Int("missingCount", f.missingCount);
  json.Int("typedCount", f.typedCount);
  json.Number("keysPerChar", FormatHundredths(f.KeysPerChar()));
  // Speed is worked out from keysPerSecond, both here and for the word figures below.
  json.Int("speed", f.Speed(keysPerSecond));
  if (pair.words) {
    const PooledWordFigures& w = pair.wordSides[k];
    json.Bool("wordTable", w.wordTable);
    json.BeginObject("words");
    json.Int("keyCount", w.keyCount);
    json.Number("keysPerChar", FormatHundredths(w.KeysPerChar()));
    json.Int("speed", w.Speed(keysPerSecond));
    json.Int("selectCount", w.selectCount);
    json.Int("wordCount", w.wordCount);
    json.Int("wordChars", w.wordChars);
    json.EndObject();
  }
  // A null confidence pointer leaves the key out altogether, unlike the null members written
  // elsewhere.
  if (confidence != nullptr) {
    json.Key("confidence");
    WriteSideConfidence(json, *confidence);
  }
  json.EndObject();
}

}  // namespace xuanshu::cli
