/*
 * Runs a round-robin over a corpus one source at a time, with each entry's solo race and every
 * pair's race worked out over that source. A list is raced item by item through PairRacer, and an
 * article is raced through RacePairOnArticle after being profiled once. Each race's figures go
 * both into that source's own standings and into the pooled standings. Per-entry code indexes,
 * typings and word indexes are built once before the loop, while article profiles are rebuilt for
 * each article. When confidence is asked for, each race's keys over a source fill a two-series
 * buffer that is resampled and cleared after that source; the replicate sums give the pooled
 * confidence once every source is done, and ranking runs last.
 */
#include "tournament/corpus_tournament.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "arena/code_lookup.h"
#include "arena/corpus_keys.h"
#include "arena/corpus_race.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/solo_race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "session/session_state.h"

namespace xuanshu {
namespace {

// The winner of a pair's figures: fewer keys (word-aware keys when `words`).
std::optional<std::size_t> WinnerOf(const CorpusPairResult& race, bool words) {
  // Only pair races reach this function, because Rank walks s.races and prepare fills that from
  // the pair races alone. Side 0 is the champion and side 1 the challenger.
  const std::int64_t a =
      words ? race.figures.wordSides[0].keyCount : race.figures.sides[0].keyCount;
  const std::int64_t b =
      words ? race.figures.wordSides[1].keyCount : race.figures.sides[1].keyCount;
  // Equal key counts give no winner, which RankOutcomes scores as a draw worth one half-point to
  // each side.
  if (a < b) return race.champion;
  if (b < a) return race.challenger;
  return std::nullopt;
}

// Ranks `s` by its races and its solos' keys per character.
void Rank(CorpusStandings& s, const std::vector<GbkText>& names, bool words) {
  // Winners are decided here, after every source has been added, so a pooled race's winner comes
  // from the weighted totals and not from any single article.
  std::vector<PairOutcome> outcomes;
  for (CorpusPairResult& race : s.races) {
    race.winner = WinnerOf(race, words);
    outcomes.push_back({race.champion, race.challenger, race.winner});
  }
  std::vector<SoloKeys> keys;
  for (const PooledPair& solo : s.solos) {
    // In word-aware mode the word keys are divided by race characters; otherwise the keys are
    // divided by the typed count. commonHanzi stays 0, so RankOutcomes skips the common-hanzi
    // tiebreak and goes straight to keys per character.
    keys.push_back(words ? SoloKeys{solo.wordSides[0].keyCount, solo.wordSides[0].raceChars}
                         : SoloKeys{solo.sides[0].keyCount, solo.sides[0].typedCount});
  }
  s.standings = RankOutcomes(names, outcomes, keys);
}

// The confidence figures of every race (the solos first, then the pairs; race r's sides are the
// series 2r and 2r + 1 of `resampler`), each as ConfidenceOfCorpusPair gives it.
void AddConfidence(CorpusTournamentResult& result, const CorpusResampler& resampler,
                   std::size_t races, std::size_t solos) {
  // Races are numbered as in RunCorpusTournament: r below `solos` is a solo, and the rest are
  // pairs at index r - solos. For example, with 3 entries, r 0 to 2 are the solos and r 3 is the
  // pair (0,1), read from series 6 and 7.
  for (std::size_t r = 0; r < races; ++r) {
    const ReplicateSums sums = resampler.Sums({2 * r, 2 * r + 1});
    if (r < solos) {
      // Only the first series, the entry's own side, gives a solo's interval.
      result.pooled.soloConfidence.push_back({IntervalOf(sums, 0), sums.blocks});
      result.blocks = static_cast<std::size_t>(sums.blocks);
    } else {
      // ChampionBetter is asked both ways: series 0 over series 1 for the champion, then series 1
      // over series 0 for the challenger.
      result.pooled.races[r - solos].confidence = {ChampionBetter(sums, 0, 1),
                                                   ChampionBetter(sums, 1, 0), sums.blocks};
    }
  }
}

}  // namespace

// Returns true at the first solo or pair whose pooled figures report an overflow. Standings with
// no races return false.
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
  // The rate index is clamped to 0 … kFastRateIndex, and the keys per second is one more than the
  // index, so index 0 gives 1 key per second.
  const int rateIndex = std::clamp(options.rateIndex, 0, kFastRateIndex);
  result.keysPerSecond = rateIndex + 1;
  result.words = options.words;
  result.confidence = options.confidence;
  for (const RaceEntry& entry : entries) {
    result.names.push_back(entry.name);
    result.models.push_back(entry.model);
    result.wordTables.push_back(options.words && entry.words.has_value());
  }
  const std::size_t n = entries.size();
  result.sources.resize(corpus.sources.size());
  const bool confidence = options.confidence.has_value();
  const std::int64_t block = confidence ? options.confidence->block : 100;
  const PairRaceSettings settings{options.rateIndex, options.words, block};

  // The races in the order of the results: the solos (i, i), then the pairs (0,1) … (n-2,n-1).
  std::vector<std::pair<std::size_t, std::size_t>> races;
  // With 3 entries the order is (0,0), (1,1), (2,2), (0,1), (0,2), (1,2). An index r below n is a
  // solo, and r - n indexes the pairs in the order CorpusStandings::races keeps.
  for (std::size_t i = 0; i < n; ++i)
    races.emplace_back(i, i);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j)
      races.emplace_back(i, j);
  }
  // Maps race index r to the PooledPair it accumulates into. The reference stays valid because
  // prepare has sized both vectors before any race runs.
  const auto pooledOf = [&](CorpusStandings& s, std::size_t r) -> PooledPair& {
    return r < n ? s.solos[r] : s.races[r - n].figures;
  };
  // Must run on every standings before the race loop: it sizes solos to n and appends one pair
  // result per pair race, whose winner stays empty until Rank.
  const auto prepare = [&](CorpusStandings& s) {
    s.solos.resize(n);
    for (std::size_t r = n; r < races.size(); ++r)
      s.races.push_back({races[r].first, races[r].second, {}, std::nullopt, {}});
  };
  prepare(result.pooled);
  for (CorpusStandings& s : result.sources)
    prepare(s);
  // Each race's keys over the source being raced, champion first, resampled into the replicates'
  // sums (two series a race) once all its races are run and then let go.
  std::vector<std::array<CorpusKeys, 2>> keys(confidence ? races.size() : 0);
  std::optional<CorpusResampler> resampler;
  // Holds two series per race, with race r at 2r and 2r + 1; AddConfidence reads them back in that
  // numbering.
  if (confidence) resampler.emplace(2 * races.size(), *options.confidence);
  // Flattens the buffer into the 2r, 2r + 1 order, adds it to the resampler and then empties every
  // CorpusKeys, so the next source starts clean. It is called once per source, after all of that
  // source's races.
  const auto resample = [&] {
    std::vector<const CorpusKeys*> series;
    for (const std::array<CorpusKeys, 2>& race : keys) {
      series.push_back(&race[0]);
      series.push_back(&race[1]);
    }
    resampler->Add(series);
    for (std::array<CorpusKeys, 2>& race : keys)
      race = {};
  };

  // What depends only on the entries, built once for the corpus.
  std::vector<std::unique_ptr<CodeIndex>> indexes;
  std::vector<EntryTyping> typings;
  std::vector<std::unique_ptr<WordIndex>> words(n);
  indexes.reserve(n);
  typings.reserve(n);
  // words[e] stays null for an entry without a word table, or when the tournament is not
  // word-aware.
  for (std::size_t e = 0; e < n; ++e) {
    indexes.push_back(std::make_unique<CodeIndex>(entries[e].table));
    typings.push_back(TypingOf(entries[e]));
    if (options.words && entries[e].words) {
      words[e] = std::make_unique<WordIndex>(*entries[e].words);
    }
  }

  // One progress step per race per source. For example, 3 entries over 2 sources give 6 × 2 = 12
  // steps.
  const std::size_t total = races.size() * corpus.sources.size();
  std::size_t done = 0;
  // Checked before each race. On cancellation the caller returns the partial result at once, so
  // later sources are not raced and no standings are ranked.
  const auto cancelled = [&] {
    if (options.cancel == nullptr || !options.cancel->load()) return false;
    result.cancelled = true;
    return true;
  };
  const auto step = [&] {
    if (options.progress) options.progress(++done, total);
  };
  // The article races' clock takes the clamped rate index and the shared cancel flag.
  RaceRunOptions clockOptions;
  clockOptions.rateIndex = rateIndex;
  clockOptions.cancel = options.cancel;

  for (std::size_t source = 0; source < corpus.sources.size(); ++source) {
    const CorpusSource& item = corpus.sources[source];
    CorpusStandings& own = result.sources[source];
    if (item.IsList()) {
      // A list's items are short: each race runs them as the race over the list does.
      for (std::size_t r = 0; r < races.size(); ++r) {
        if (cancelled()) return result;
        const auto [a, b] = races[r];
        PairRacer racer(entries[a], entries[b], settings);
        if (confidence) {
          // Each side's CorpusKeys is told a list begins before its items are added.
          for (CorpusKeys& k : keys[r])
            k.BeginList();
        }
        racer.RaceList(item, [&](const ItemPairRace& raced) {
          // Both the list's own figures and the pooled figures take the item's count as the
          // weight; the list's own weight is not applied here.
          for (PooledPair* pooled : {&pooledOf(own, r), &pooledOf(result.pooled, r)}) {
            pooled->Add(raced.figures, raced.raceChars, raced.count);
            if (raced.words != nullptr) pooled->AddWords(*raced.words, raced.count);
          }
          if (confidence) {
            for (std::size_t k = 0; k < 2; ++k)
              keys[r][k].AddItem(raced.keys[k], raced.raceChars, raced.count);
          }
        });
        step();
      }
      if (confidence) resample();
      continue;
    }

    // An article: read once, profiled once, and every race worked out on it as a tournament over
    // that article alone works it out: the shortcut where it is proven, else the race clock.
    std::optional<CorpusArticleText> text = ReadCorpusArticle(item, options.encoding, result.error);
    // ReadCorpusArticle reports a failure through result.error, and the result returns with the
    // sources raced so far.
    if (!text) return result;
    const std::string_view article = text->prepared.text;
    // The profile is built from the normalised text, while the word-aware race below scans the
    // prepared article as it stands.
    const ArticleProfile profile(NormaliseArticle(article));
    std::vector<EntryProfile> profiles;
    profiles.reserve(n);
    for (std::size_t e = 0; e < n; ++e)
      profiles.emplace_back(*indexes[e], profile, typings[e].typing);
    std::optional<WordRaceArticle> wordArticle;
    std::vector<WordRaceEntry> wordEntries;
    if (options.words) {
      wordArticle.emplace(article);
      wordEntries.reserve(n);
      for (std::size_t e = 0; e < n; ++e) {
        // The confidence flag is passed on, so the word entries keep per-block keys only when they
        // are asked for.
        wordEntries.emplace_back(*wordArticle, *indexes[e], words[e].get(), confidence,
                                 typings[e].typing);
      }
    }

    for (std::size_t r = 0; r < races.size(); ++r) {
      if (cancelled()) return result;
      const auto [a, b] = races[r];
      // The race's own key record is kept only for single-character confidence. Word-aware
      // confidence takes its keys from the word race below instead.
      const bool recorded = confidence && !options.words;
      ArticlePairOutcome raced = RacePairOnArticle(
          profile, profiles[a], profiles[b], *indexes[a], *indexes[b], article, clockOptions,
          RaceTyping{typings[a].typing, typings[b].typing}, block, recorded, false);
      if (raced.outcome == RaceOutcome::kCancelled) {
        result.cancelled = true;
        return result;
      }
      if (raced.outcome == RaceOutcome::kRefused) {
        result.refusal = raced.refusal;
        return result;
      }
      const PairFigures& figures = raced.figures;
      const std::int64_t raceChars = raced.raceChars;
      RaceKeyRecord record(block);
      if (recorded) {
        record.champion = std::move(raced.keys[0]);
        record.challenger = std::move(raced.keys[1]);
      }
      std::optional<WordRaceResult> wordRace;
      if (options.words) {
        // Starts the record afresh so that it holds only the word race's keys.
        if (confidence) record = RaceKeyRecord(block);
        WordRaceResult& w = wordRace.emplace();
        BlockKeys* championKeys = confidence ? &record.champion : nullptr;
        BlockKeys* challengerKeys = confidence ? &record.challenger : nullptr;
        w.champion = wordEntries[a].Against(wordEntries[b], result.keysPerSecond, championKeys);
        // A solo reuses the champion's word figures and keys for the challenger side instead of
        // racing the entry against itself a second time.
        if (a == b) {
          w.challenger = w.champion;
          if (confidence) record.challenger = record.champion;
        } else {
          w.challenger =
              wordEntries[b].Against(wordEntries[a], result.keysPerSecond, challengerKeys);
        }
      }
      // The article's own standings take weight 1, and the pooled standings take the article's
      // weight.
      for (const auto& [pooled, weight] : {std::pair{&pooledOf(own, r), std::int64_t{1}},
                                           std::pair{&pooledOf(result.pooled, r), item.weight}}) {
        pooled->Add(figures, raceChars, weight);
        if (wordRace) pooled->AddWords(*wordRace, weight);
      }
      if (confidence) {
        // The article's keys enter the resampling buffer with the article's weight, like the
        // pooled figures above.
        keys[r][0].AddArticle(record.champion, item.weight);
        keys[r][1].AddArticle(record.challenger, item.weight);
      }
      step();
    }
    if (confidence) resample();
  }

  // Runs only after every source has been resampled, so the sums cover the whole corpus.
  if (confidence) AddConfidence(result, *resampler, races.size(), n);
  for (CorpusStandings& s : result.sources) {
    // Taken from the first entry's solo; with no entries it stays 0.
    if (n > 0) s.raceChars = s.solos[0].raceChars;
    Rank(s, result.names, options.words);
  }
  if (n > 0) result.pooled.raceChars = result.pooled.solos[0].raceChars;
  Rank(result.pooled, result.names, options.words);
  return result;
}

}  // namespace xuanshu
