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

EntryAnalysis AnalyzeSoloRace(const GbkText& name, const SessionState& s, const CodeIndex& table,
                              const WordIndex* words, bool useWords, std::string_view article,
                              const KeyPairCosts& costs, const SideTyping& typing) {
  // The word-aware path's typed list, item by item.
  CodeList wordItems;
  if (useWords && words != nullptr) wordItems = WordTypedItems(table, words, article, typing);
  AnalysisSource source;
  source.charList = &s.championTypedList;
  source.streamList = useWords && words != nullptr ? &wordItems : &s.championTypedList;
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
                                             article, costs, typing.typing));
    const EquivalentFigures& eq = result.entries.back().equivalents;
    if (!eq.available && result.keytimeProblem.empty()) result.keytimeProblem = eq.problem;
    if (options.progress) options.progress(i + 1, entries.size());
  }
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
