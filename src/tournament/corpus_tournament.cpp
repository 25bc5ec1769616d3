#include "tournament/corpus_tournament.h"

#include <algorithm>

#include "arena/corpus_race.h"
#include "arena/race.h"

namespace xuanshu {
namespace {

// The winner of a pair's figures: fewer keys (word-aware keys when `words`).
std::optional<std::size_t> WinnerOf(const CorpusPairResult& race, bool words) {
  const std::int64_t a =
      words ? race.figures.wordSides[0].keyCount : race.figures.sides[0].keyCount;
  const std::int64_t b =
      words ? race.figures.wordSides[1].keyCount : race.figures.sides[1].keyCount;
  if (a < b) return race.champion;
  if (b < a) return race.challenger;
  return std::nullopt;
}

// Ranks `s` by its races and its solos' keys per character.
void Rank(CorpusStandings& s, const std::vector<GbkText>& names, bool words) {
  std::vector<PairOutcome> outcomes;
  for (CorpusPairResult& race : s.races) {
    race.winner = WinnerOf(race, words);
    outcomes.push_back({race.champion, race.challenger, race.winner});
  }
  std::vector<SoloKeys> keys;
  for (const PooledPair& solo : s.solos) {
    keys.push_back(words ? SoloKeys{solo.wordSides[0].keyCount, solo.wordSides[0].raceChars}
                         : SoloKeys{solo.sides[0].keyCount, solo.sides[0].typedCount});
  }
  s.standings = RankOutcomes(names, outcomes, keys);
}

}  // namespace

bool CorpusStandings::Overflowed() const {
  for (const PooledPair& solo : solos) {
    if (solo.Overflowed()) return true;
  }
  for (const CorpusPairResult& race : races) {
    if (race.figures.Overflowed()) return true;
  }
  return false;
}

CorpusTournamentResult RunCorpusTournament(const std::vector<RaceEntry>& entries,
                                           const Corpus& corpus,
                                           const CorpusTournamentOptions& options) {
  CorpusTournamentResult result;
  result.keysPerSecond = std::clamp(options.rateIndex, 0, kFastRateIndex) + 1;
  result.words = options.words;
  result.confidence = options.confidence;
  for (const RaceEntry& entry : entries) {
    result.names.push_back(entry.name);
    result.models.push_back(entry.model);
    result.wordTables.push_back(options.words && entry.words.has_value());
  }
  const std::size_t n = entries.size();
  result.sources.resize(corpus.sources.size());
  const PairRaceSettings settings{options.rateIndex, options.words,
                                  options.confidence ? options.confidence->block : 100};
  const std::size_t total = n + n * (n > 0 ? n - 1 : 0) / 2;
  std::size_t done = 0;

  // Races a over b over the whole corpus: each source's own figures go to its standings, the
  // pooled ones to the corpus's. False when the corpus could not be raced to its end.
  const auto race = [&](std::size_t a, std::size_t b, PooledPair& pooled,
                        const std::function<PooledPair&(std::size_t)>& own,
                        PairRaceConfidence* confidence) {
    if (options.cancel != nullptr && options.cancel->load()) {
      result.cancelled = true;
      return false;
    }
    PairRacer racer(entries[a], entries[b], settings);
    CorpusPairRace raced =
        RaceCorpusPair(corpus, racer, options.encoding,
                       [&](const CorpusRaceEvent& event) { own(event.source) = *event.figures; });
    if (!raced.ok()) {
      result.error = raced.error;
      result.refusal = raced.refusal;
      return false;
    }
    pooled = raced.pooled;
    if (confidence != nullptr) {
      *confidence = ConfidenceOfCorpusPair(raced.keys[0], raced.keys[1], *options.confidence);
    }
    if (options.progress) options.progress(++done, total);
    return true;
  };

  for (CorpusStandings& s : result.sources)
    s.solos.resize(n);
  result.pooled.solos.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    PairRaceConfidence confidence;
    if (!race(
            i, i, result.pooled.solos[i],
            [&](std::size_t source) -> PooledPair& { return result.sources[source].solos[i]; },
            options.confidence ? &confidence : nullptr)) {
      return result;
    }
    if (options.confidence) {
      result.pooled.soloConfidence.push_back(confidence.champion);
      result.blocks = confidence.champion.blocks;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (CorpusStandings& s : result.sources)
        s.races.push_back({i, j, {}, std::nullopt, {}});
      CorpusPairResult& pooled = result.pooled.races.emplace_back();
      pooled.champion = i;
      pooled.challenger = j;
      PairRaceConfidence confidence;
      if (!race(
              i, j, pooled.figures,
              [&](std::size_t source) -> PooledPair& {
                return result.sources[source].races.back().figures;
              },
              options.confidence ? &confidence : nullptr)) {
        return result;
      }
      pooled.confidence = confidence.pair;
    }
  }
  for (std::size_t source = 0; source < result.sources.size(); ++source) {
    CorpusStandings& s = result.sources[source];
    if (n > 0) s.raceChars = s.solos[0].raceChars;
    Rank(s, result.names, options.words);
  }
  if (n > 0) result.pooled.raceChars = result.pooled.solos[0].raceChars;
  Rank(result.pooled, result.names, options.words);
  return result;
}

}  // namespace xuanshu
