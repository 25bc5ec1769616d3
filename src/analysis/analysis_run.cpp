#include "analysis/analysis_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "arena/code_lookup.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "session/session_state.h"

namespace xuanshu {

EntryAnalysis AnalyzeSoloRace(const GbkText& name, const SessionState& s, const CodeIndex& table,
                              const WordIndex* words, bool useWords, std::string_view article,
                              int keysPerSecond, const KeyPairCosts& costs,
                              const SideTyping& typing) {
  // The one place that reads the race's typed list.
  GbkText wordTypedList;
  if (useWords && words != nullptr) {
    wordTypedList =
        std::move(WordRace(table, table, words, words, article, keysPerSecond, typing, typing)
                      .champion.typedList);
  }
  AnalysisSource source;
  source.charList = &s.championTypedList;
  if (useWords && words != nullptr) {
    source.stream = wordTypedList;
  } else {
    source.streamList = &s.championTypedList;
  }
  source.missing = &s.championMissingChars;
  source.raceCharTotal = s.raceCharTotal;
  source.table = &table;
  EntryAnalysis analysis = AnalyzeStream(name, source, costs);
  analysis.model = typing.model;
  analysis.words = useWords;
  analysis.wordTable = useWords && words != nullptr;
  return analysis;
}

AnalysisResult RunAnalysis(const std::vector<RaceEntry>& entries, std::string_view article,
                           const AnalysisOptions& options) {
  AnalysisResult result;
  const int rateIndex = std::clamp(options.rateIndex, 0, kFastRateIndex);
  result.keysPerSecond = rateIndex + 1;
  result.words = options.words;
  const ArticleProfile profile(NormaliseArticle(article));
  result.articleChars = static_cast<std::int64_t>(profile.sequence().size());
  std::optional<KeyPairCosts> read;
  if (options.costs == nullptr) read.emplace(options.keytimeFolder);
  const KeyPairCosts& costs = options.costs != nullptr ? *options.costs : *read;
  result.keytimeProblem = costs.problem();

  RaceRunOptions raceOptions;
  raceOptions.rateIndex = rateIndex;
  raceOptions.cancel = options.cancel;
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
    const EntryProfile entryProfile(table, profile, typing.typing);
    SessionState s;
    SoloRace solo;
    switch (RunSoloRace(s, solo, profile, entryProfile, table, article, raceOptions, nullptr,
                        nullptr, typing.typing)) {
      case RaceOutcome::kDone:
        break;
      case RaceOutcome::kCancelled:
        result.cancelled = true;
        return result;
      case RaceOutcome::kRefused:
        result.refusal = solo.keysPerChar;
        return result;
    }
    std::unique_ptr<WordIndex> words;
    if (options.words && entry.words) words = std::make_unique<WordIndex>(*entry.words);
    result.entries.push_back(AnalyzeSoloRace(entry.name, s, table, words.get(), options.words,
                                             article, result.keysPerSecond, costs, typing.typing));
    const EquivalentFigures& eq = result.entries.back().equivalents;
    if (!eq.available && result.keytimeProblem.empty()) result.keytimeProblem = eq.problem;
    if (options.progress) options.progress(i + 1, entries.size());
  }
  return result;
}

}  // namespace xuanshu
