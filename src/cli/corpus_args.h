// The corpus the race and diff verbs race, from their --article, --corpus, --char-freq and
// --word-freq options, read and checked before anything is raced, and its stamp.
#pragma once

#include <optional>
#include <vector>

#include "arena/corpus.h"
#include "arena/pooled_figures.h"
#include "arena/solo_race.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "report/result_stamp.h"

namespace xuanshu::cli {

struct CorpusInput {
  Corpus corpus;
  // Per source: the SHA-256 and size of its file's bytes.
  std::vector<ArticleDigest> digests;
};

// Reads every source of race.sources in the order given, and reads every article once as the race
// will (readable, something to race), saying on standard error what reading drops (bytes that are
// no text, characters GBK cannot hold, lines of a frequency list skipped). On anything wrong
// prints one line, sets `status` and returns nothing.
std::optional<CorpusInput> ReadCorpusArgs(const RaceArgs& race, int& status);

// The stamp of a run over the corpus: its "article" is the corpus's manifest, one line per source
// "SHA-256<TAB>weight<LF>" (a list's weight 1), its SHA-256, the sources' bytes summed and
// `raceChars`, so that the stamp names every file and weight the run rests on.
ResultStamp CorpusStamp(const CorpusInput& input, std::int64_t raceChars, std::int64_t rate,
                        const BootstrapSettings& settings);

// A source's path as shown: its control characters escaped.
std::string PathText(const std::filesystem::path& path);

// A source's kind in JSON: "article", "charFreq" or "wordFreq".
const char* KindName(const CorpusSource& source);

// Adds each entry's table to the stamp, and its word table when the run raced words (`words`)
// and the entry has one.
void AddStampedEntries(ResultStamp& stamp, const std::vector<RaceEntry>& entries, bool words);

// The members that open a source's object in "articles": "article", "kind", "weight" and a list's
// "items".
void WriteCorpusSourceHead(JsonWriter& json, const CorpusSource& source);

// "corpus": [{"article", "kind", "weight", "sha256", "bytes"} per source].
void WriteCorpusManifestJson(JsonWriter& json, const CorpusInput& input);

// A side's pooled figures: {"name", "model", "keyCount", "raceCharTotal", "selectCount", …,
// "keysPerChar", "speed", with words "wordTable" and "words", and "confidence" when given}.
void WritePooledSide(JsonWriter& json, const RaceEntry& entry, const PooledPair& pair,
                     std::size_t k, const SideConfidence* confidence, int keysPerSecond);

}  // namespace xuanshu::cli
