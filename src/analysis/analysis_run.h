// Running the analysis of entries over an article: each entry races itself exactly as a
// tournament's solo race (single characters, and word-aware on request), and its typed list is
// analysed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "arena/corpus.h"
#include "arena/solo_race.h"

namespace xuanshu {

struct SessionState;
class WordIndex;

struct AnalysisOptions {
  // The rate selector's index: 0 ("1") … 13 ("快").
  int rateIndex = 7;
  // Analyse the word-aware typed list (an entry without a word table types characters only).
  bool words = false;
  // Where the key-time table is read.
  std::filesystem::path keytimeFolder;
  // The costs of the key-time table when the caller has read it already (for many analyses):
  // keytimeFolder is then not read. Must outlive the call.
  const KeyPairCosts* costs = nullptr;
  // Set from any thread to stop; checked between entries and inside the race.
  const std::atomic<bool>* cancel = nullptr;
  // Called after each entry with the entries done and their total.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct AnalysisResult {
  int keysPerSecond = 0;          // the race's rate (14 at "快")
  std::int64_t articleChars = 0;  // characters of the article as the scan reads it
  bool words = false;
  std::vector<EntryAnalysis> entries;
  bool cancelled = false;
  // Why an entry could not be raced (the race's status text, GBK); empty when all ran.
  GbkText refusal;
  // Why the equivalents are missing (UTF-8); empty when the key-time table was read.
  std::string keytimeProblem;
  // The distinct hanzi every entry holds (the characters of each entry's hanzi.common).
  std::int64_t commonHanzi = 0;
};

// The hanzi every one of `entries` types (in its stream), for their "common" figures.
CharSet CommonHanziOf(const std::vector<const CharCharges*>& entries);

// Fills each entry's DrillDown::excess ("超额") against the others: per race character of two
// bytes or more that it types, occurrences × (its keys − the fewest keys any entry of the run
// types that character with) — over the keys each entry's stream charges the character (its
// `charges`: every entry that types a character types all its occurrences, so the totals compare
// alike). The greatest kDrillRows, ties by first appearance in the entry's stream; characters
// without excess are left out. Nothing in a run of fewer than two entries.
void FillExcessKeys(const std::vector<EntryAnalysis*>& entries);

// The analysis of every entry over `article` (GBK, line breaks as CR LF, as PrepareArticle gives
// it), each typed under its model. An entry's `words` is raced only with options.words (a model
// that asks the table's key sequences reads them there either way).
AnalysisResult RunAnalysis(const std::vector<RaceEntry>& entries, std::string_view article,
                           const AnalysisOptions& options);

// The analysis of every entry over a corpus (arena/corpus.h): each entry races itself over each
// article on its own and over each item of a frequency list on its own, and its stream is fed to
// the analysis of that source and, with the article's weight (an item's count), to the pooled
// analysis (StreamAnalyzer). The articles are read one at a time.
struct CorpusAnalysisResult {
  // Per source of the corpus, in its order: the analysis over that article alone (its weight not
  // applied) or over that list (each item counted its count). Its entries hold no `charges`: the
  // figures drawn from them (hanzi, excess keys) are worked out.
  std::vector<AnalysisResult> sources;
  // The analysis over the whole corpus; articleChars counts each article its weight times.
  AnalysisResult pooled;
  // Why the corpus could not be analysed to its end (an article unreadable, a race refused: then
  // also pooled.refusal); pooled.cancelled when stopped.
  CorpusError error;
  bool ok() const { return !error && pooled.refusal.empty() && !pooled.cancelled; }
};

CorpusAnalysisResult RunCorpusAnalysis(const std::vector<RaceEntry>& entries, const Corpus& corpus,
                                       SourceEncoding encoding, const AnalysisOptions& options);

// The analysis of the solo race just run into `s` (RunSoloRace, under `typing`): with `useWords`
// the stream is the entry's word-aware race against itself over `article` under the same typing
// (characters only when `words` is null).
EntryAnalysis AnalyzeSoloRace(const GbkText& name, const SessionState& s, const CodeIndex& table,
                              const WordIndex* words, bool useWords, std::string_view article,
                              const KeyPairCosts& costs, const SideTyping& typing = {});

}  // namespace xuanshu
