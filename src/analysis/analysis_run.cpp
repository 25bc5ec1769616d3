#include "analysis/analysis_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "arena/code_lookup.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "session/session_state.h"
#include "text/hanzi.h"

namespace xuanshu {

namespace {

// The most weighted keys and characters an analysis over a corpus counts for one entry.
constexpr std::int64_t kMaxAnalysisTotal = 100'000'000'000'000;

// The source of the analysis of the solo race just run into `s`: with `useWords` (and a word
// table) its stream is the word-aware path's typed list, kept in `wordItems`.
AnalysisSource SoloSource(const SessionState& s, const CodeIndex& table, const WordIndex* words,
                          bool useWords, std::string_view article, const SideTyping& typing,
                          CodeList& wordItems) {
  if (useWords && words != nullptr) wordItems = WordTypedItems(table, words, article, typing);
  AnalysisSource source;
  source.charList = &s.championTypedList;
  source.streamList = useWords && words != nullptr ? &wordItems : &s.championTypedList;
  source.missing = &s.championMissingChars;
  source.raceCharTotal = s.raceCharTotal;
  source.table = &table;
  return source;
}

void MarkTyping(EntryAnalysis& analysis, const SideTyping& typing, const WordIndex* words,
                bool useWords) {
  analysis.model = typing.model;
  analysis.words = useWords;
  analysis.wordTable = useWords && words != nullptr;
}

// What a run of several entries works out over their analyses: the hanzi every entry types and
// each entry's excess keys.
void CompareEntries(AnalysisResult& result) {
  std::vector<const CharCharges*> charges;
  for (const EntryAnalysis& a : result.entries)
    charges.push_back(&a.charges);
  const CharSet common = CommonHanziOf(charges);
  result.commonHanzi = static_cast<std::int64_t>(common.size());
  std::vector<EntryAnalysis*> analyses;
  for (EntryAnalysis& a : result.entries) {
    a.hanzi = HanziFiguresOf(a.charges, &common);
    analyses.push_back(&a);
  }
  FillExcessKeys(analyses);
}

// What a run of the analysis reads of its options: the rate, the key-time table (read here unless
// the options give it) and the race's options.
struct RunSetup {
  explicit RunSetup(const AnalysisOptions& options)
      : rateIndex(std::clamp(options.rateIndex, 0, kFastRateIndex)),
        costs(options.costs != nullptr ? *options.costs : read.emplace(options.keytimeFolder)) {
    raceOptions.rateIndex = rateIndex;
    raceOptions.cancel = options.cancel;
  }
  int rateIndex;
  std::optional<KeyPairCosts> read;
  const KeyPairCosts& costs;
  RaceRunOptions raceOptions;
};

// Races an entry against itself over `article` into `s`; false, with `into` cancelled or refused,
// when the race did not finish.
bool RaceSolo(SessionState& s, const ArticleProfile& profile, const CodeIndex& table,
              const SideTyping& typing, std::string_view article, const RaceRunOptions& options,
              AnalysisResult& into) {
  const EntryProfile entryProfile(table, profile, typing);
  SoloRace solo;
  switch (RunSoloRace(s, solo, profile, entryProfile, table, article, options, nullptr, nullptr,
                      typing)) {
    case RaceOutcome::kDone:
      return true;
    case RaceOutcome::kCancelled:
      into.cancelled = true;
      return false;
    case RaceOutcome::kRefused:
      into.refusal = solo.keysPerChar;
      return false;
  }
  return false;
}

// What a corpus analysis keeps of each entry.
struct CorpusEntry {
  const RaceEntry* entry = nullptr;
  EntryTyping typing;
  std::unique_ptr<CodeIndex> table;
  std::unique_ptr<WordIndex> words;
};

}  // namespace

EntryAnalysis AnalyzeSoloRace(const GbkText& name, const SessionState& s, const CodeIndex& table,
                              const WordIndex* words, bool useWords, std::string_view article,
                              const KeyPairCosts& costs, const SideTyping& typing) {
  CodeList wordItems;
  EntryAnalysis analysis =
      AnalyzeStream(name, SoloSource(s, table, words, useWords, article, typing, wordItems), costs);
  MarkTyping(analysis, typing, words, useWords);
  return analysis;
}

CorpusAnalysisResult RunCorpusAnalysis(const std::vector<RaceEntry>& entries, const Corpus& corpus,
                                       SourceEncoding encoding, const AnalysisOptions& options) {
  CorpusAnalysisResult result;
  AnalysisResult& pooled = result.pooled;
  const RunSetup setup(options);
  const KeyPairCosts& costs = setup.costs;
  pooled.keysPerSecond = setup.rateIndex + 1;
  pooled.words = options.words;
  pooled.keytimeProblem = costs.problem();
  const auto cancelled = [&options] {
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
  };

  std::vector<CorpusEntry> runs(entries.size());
  std::vector<StreamAnalyzer> pooledAnalyzers;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    CorpusEntry& run = runs[e];
    run.entry = &entries[e];
    run.typing = TypingOf(entries[e]);
    run.table = std::make_unique<CodeIndex>(entries[e].table);
    if (options.words && entries[e].words)
      run.words = std::make_unique<WordIndex>(*entries[e].words);
    pooledAnalyzers.emplace_back(entries[e].name, costs, run.table.get());
  }

  // Races every entry against itself over one article (or item) and feeds its stream to the
  // source's analysis once per `weight` and to the pooled one once per `pooledWeight`.
  std::vector<StreamAnalyzer> sourceAnalyzers;
  // Each entry's weighted keys and characters so far: the pooled counts stay below them, and the
  // figures multiply a count by up to 10,000 (a share in hundredths of a percent), so past
  // kMaxAnalysisTotal the corpus is refused rather than counted wrong.
  std::vector<std::int64_t> pooledTotal(runs.size(), 0);
  const auto feed = [&](std::string_view article, std::int64_t weight, std::int64_t pooledWeight) {
    const ArticleProfile profile(NormaliseArticle(article));
    const auto chars = static_cast<std::int64_t>(profile.sequence().size());
    result.sources.back().articleChars += weight * chars;
    pooled.articleChars += pooledWeight * chars;
    for (std::size_t e = 0; e < runs.size(); ++e) {
      if (cancelled()) {
        pooled.cancelled = true;
        return false;
      }
      const CorpusEntry& run = runs[e];
      SessionState s;
      if (!RaceSolo(s, profile, *run.table, run.typing.typing, article, setup.raceOptions, pooled))
        return false;
      CodeList wordItems;
      const AnalysisSource source = SoloSource(s, *run.table, run.words.get(), options.words,
                                               article, run.typing.typing, wordItems);
      // A word-aware stream may type more keys than the characters' race: counted twice over.
      const std::int64_t bound =
          (std::int64_t{s.championKeyCount} + chars + 1) * (options.words ? 2 : 1);
      std::int64_t weighted = 0;
      if (__builtin_mul_overflow(bound, pooledWeight, &weighted) ||
          __builtin_add_overflow(pooledTotal[e], weighted, &pooledTotal[e]) ||
          pooledTotal[e] > kMaxAnalysisTotal) {
        result.error = CorpusError{CorpusProblem::kTooMuch, {}, 0, {}};
        return false;
      }
      sourceAnalyzers[e].Feed(source, weight);
      pooledAnalyzers[e].Feed(source, pooledWeight);
    }
    return true;
  };
  // The analyses of every entry, finished, compared and marked with its typing.
  const auto finish = [&](std::vector<StreamAnalyzer>& analyzers, AnalysisResult& into) {
    for (std::size_t e = 0; e < runs.size(); ++e) {
      into.entries.push_back(analyzers[e].Finish());
      MarkTyping(into.entries.back(), runs[e].typing.typing, runs[e].words.get(), options.words);
      const EquivalentFigures& eq = into.entries.back().equivalents;
      if (!eq.available && into.keytimeProblem.empty()) into.keytimeProblem = eq.problem;
    }
    CompareEntries(into);
  };

  for (std::size_t i = 0; i < corpus.sources.size(); ++i) {
    const CorpusSource& source = corpus.sources[i];
    AnalysisResult& own = result.sources.emplace_back();
    own.keysPerSecond = pooled.keysPerSecond;
    own.words = options.words;
    own.keytimeProblem = pooled.keytimeProblem;
    sourceAnalyzers.clear();
    for (const CorpusEntry& run : runs)
      sourceAnalyzers.emplace_back(run.entry->name, costs, run.table.get());
    if (source.IsList()) {
      for (const FrequencyItem& item : source.items) {
        if (!feed(NormaliseArticle(item.text), item.count, item.count)) return result;
      }
    } else {
      std::optional<CorpusArticleText> text = ReadCorpusArticle(source, encoding, result.error);
      if (!text) return result;
      if (!feed(text->prepared.text, 1, source.weight)) return result;
    }
    finish(sourceAnalyzers, own);
    // The figures drawn from the charges are worked out: a corpus of many articles keeps only
    // the pooled ones.
    for (EntryAnalysis& a : own.entries)
      a.charges = CharCharges{};
    if (options.progress) options.progress(i + 1, corpus.sources.size());
  }
  finish(pooledAnalyzers, pooled);
  return result;
}

AnalysisResult RunAnalysis(const std::vector<RaceEntry>& entries, std::string_view article,
                           const AnalysisOptions& options) {
  AnalysisResult result;
  const RunSetup setup(options);
  const KeyPairCosts& costs = setup.costs;
  result.keysPerSecond = setup.rateIndex + 1;
  result.words = options.words;
  const ArticleProfile profile(NormaliseArticle(article));
  result.articleChars = static_cast<std::int64_t>(profile.sequence().size());
  result.keytimeProblem = costs.problem();
  const auto cancelled = [&options] {
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (cancelled()) {
      result.cancelled = true;
      return result;
    }
    const RaceEntry& entry = entries[i];
    const EntryTyping typing = TypingOf(entry);
    const CodeIndex table(entry.table);
    SessionState s;
    if (!RaceSolo(s, profile, table, typing.typing, article, setup.raceOptions, result))
      return result;
    std::unique_ptr<WordIndex> words;
    if (options.words && entry.words) words = std::make_unique<WordIndex>(*entry.words);
    result.entries.push_back(AnalyzeSoloRace(entry.name, s, table, words.get(), options.words,
                                             article, costs, typing.typing));
    const EquivalentFigures& eq = result.entries.back().equivalents;
    if (!eq.available && result.keytimeProblem.empty()) result.keytimeProblem = eq.problem;
    if (options.progress) options.progress(i + 1, entries.size());
  }
  CompareEntries(result);
  return result;
}

void FillExcessKeys(const std::vector<EntryAnalysis*>& entries) {
  for (EntryAnalysis* a : entries) {
    a->drill.excess.clear();
    a->drill.compared = entries.size() >= 2;
  }
  if (entries.size() < 2) return;
  std::unordered_map<std::uint32_t, std::int64_t> fewest;
  for (const EntryAnalysis* a : entries) {
    for (const CharCharges::Entry& e : a->charges.entries()) {
      const auto [at, inserted] = fewest.try_emplace(e.value, e.keys.keys);
      if (!inserted) at->second = std::min(at->second, e.keys.keys);
    }
  }
  for (EntryAnalysis* a : entries) {
    std::vector<DrillRow> rows;
    for (const CharCharges::Entry& e : a->charges.entries()) {
      const GbkText ch = CharOfValue(e.value);
      if (ch.size() < 2) continue;
      const std::int64_t least = fewest.at(e.value);
      if (e.keys.keys <= least) continue;
      DrillRow row;
      row.text = ch;
      row.count = e.keys.count;
      row.keys = e.keys.keys;
      row.fewestKeys = least;
      row.excess = e.keys.keys - least;
      rows.push_back(std::move(row));
    }
    // The entries are in order of first appearance: a stable sort keeps it among equals.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DrillRow& x, const DrillRow& y) { return x.excess > y.excess; });
    if (rows.size() > kDrillRows) rows.resize(kDrillRows);
    a->drill.excess = std::move(rows);
  }
}

CharSet CommonHanziOf(const std::vector<const CharCharges*>& entries) {
  CharSet common;
  if (entries.empty()) return common;
  for (const CharCharges::Entry& e : entries[0]->entries()) {
    const GbkText ch = CharOfValue(e.value);
    if (!IsHanzi(ch)) continue;
    if (std::all_of(entries.begin() + 1, entries.end(),
                    [&](const CharCharges* other) { return other->Find(ch) != nullptr; })) {
      common.Insert(ch);
    }
  }
  return common;
}

}  // namespace xuanshu
