/*
 * Runs the round-robin over one article and ranks its entries. RunTournament normalises and
 * profiles the article once, and builds each entry's code index, profile, typing and, when
 * word-aware, its word entry. It then works out the hanzi every entry holds, runs each solo race
 * (reports, hanzi figures, optional analysis) and runs every pair (i, j) with i < j, doing the
 * word-aware race after the single-character one. Cancellation and refusals travel as the local
 * Cancelled and RaceRefused exceptions out of the race loops to one catch that returns the partial
 * result. Confidence is resampled after all races, and RankStandings turns the winners and the
 * solo keys into standings through RankOutcomes.
 */
#include "tournament/tournament.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "analysis/analysis_run.h"
#include "arena/code_lookup.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/word_table.h"
#include "session/session_state.h"
#include "text/hanzi.h"

namespace xuanshu {
namespace {

// Products of two 64-bit counts.
__extension__ using Wide = __int128;

// Thrown from the reports' yield when the tournament is cancelled.
struct Cancelled {};

// Thrown when a race is refused because its keystrokes would overflow the race's counters.
struct RaceRefused {
  // The race's status text, copied into TournamentResult::refusal.
  GbkText status;
};

bool IsCancelled(const TournamentOptions& options) {
  // A null cancel pointer means the tournament is never cancelled. The flag is only polled, here
  // with a relaxed load.
  return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// The confidence figures of every race from its keys per block: races with as many race characters
// share their draws (each race's generator starts at the seed all the same).
void AddConfidence(TournamentResult& result, const std::vector<BlockKeys>& soloKeys,
                   const std::vector<std::array<BlockKeys, 2>>& pairKeys,
                   const BootstrapSettings& settings) {
  // A pair needs only the difference of its sides' keys.
  std::vector<BlockKeys> differences;
  // Each pair is resampled as one series, the difference of its champion's and challenger's keys
  // per block.
  differences.reserve(pairKeys.size());
  for (const auto& keys : pairKeys)
    differences.push_back(KeyDifference(keys[0], keys[1]));
  // The series run solos first, then pair differences. So resampled[i] is solo i and
  // resampled[solos + p] is pair p, which needs one key series per solo and per pair, in race
  // order.
  std::vector<const BlockKeys*> series;
  for (const BlockKeys& keys : soloKeys)
    series.push_back(&keys);
  for (const BlockKeys& keys : differences)
    series.push_back(&keys);
  const std::vector<ResampledSeries> resampled = ResampleAll(series, settings);
  for (std::size_t i = 0; i < result.solos.size(); ++i) {
    const ResampledSeries& r = resampled[i];
    result.solos[i].confidence = {IntervalOf(*r.sums, r.column), r.sums->blocks};
  }
  for (std::size_t p = 0; p < result.races.size(); ++p) {
    const ResampledSeries& d = resampled[result.solos.size() + p];
    // BetterOfDifference turns the one difference series into the figures for both sides.
    const auto [champion, challenger] = BetterOfDifference(*d.sums, d.column);
    result.races[p].confidence = {champion, challenger, d.sums->blocks};
  }
  // The settings are stored only when the figures were actually filled.
  result.confidence = settings;
}

std::optional<std::size_t> WinnerOf(const PairResult& race, bool byWords) {
  const std::int64_t champion = byWords ? race.words[0].keyCount : race.figures[0].keyCount;
  const std::int64_t challenger = byWords ? race.words[1].keyCount : race.figures[1].keyCount;
  if (champion < challenger) return race.champion;
  if (challenger < champion) return race.challenger;
  return std::nullopt;
}

}  // namespace

std::vector<Standing> RankOutcomes(const std::vector<GbkText>& names,
                                   const std::vector<PairOutcome>& races,
                                   const std::vector<SoloKeys>& solos) {
  // Standings start indexed by entry, so race.champion and race.challenger index them directly
  // until the sort reorders them.
  std::vector<Standing> standings(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    standings[i].entry = i;
  for (const PairOutcome& race : races) {
    Standing& a = standings[race.champion];
    Standing& b = standings[race.challenger];
    // A draw gives each side one half-point; a win gives the winner two and the loser none.
    if (!race.winner) {
      ++a.draws;
      ++b.draws;
      ++a.halfPoints;
      ++b.halfPoints;
    } else {
      Standing& winner = *race.winner == race.champion ? a : b;
      Standing& loser = *race.winner == race.champion ? b : a;
      ++winner.wins;
      winner.halfPoints += 2;
      ++loser.losses;
    }
  }
  // Names are distinct, so the final name comparison breaks every tie that the points and keys
  // leave.
  std::stable_sort(standings.begin(), standings.end(), [&](const Standing& x, const Standing& y) {
    if (x.halfPoints != y.halfPoints) return x.halfPoints > y.halfPoints;
    // The solo tiebreaks apply only when both entries have solo keys; otherwise ties go straight
    // to names.
    if (x.entry < solos.size() && y.entry < solos.size()) {
      const SoloKeys& fx = solos[x.entry];
      const SoloKeys& fy = solos[y.entry];
      // Over one denominator first: the hanzi every entry types (keys ÷ count, compared exactly).
      if (fx.commonHanzi > 0 && fy.commonHanzi > 0) {
        const Wide left = Wide{fx.commonHanziKeys} * fy.commonHanzi;
        const Wide right = Wide{fy.commonHanziKeys} * fx.commonHanzi;
        if (left != right) return left < right;
      }
      // An entry that typed something ranks above one that typed nothing.
      const bool xTyped = fx.chars > 0;
      const bool yTyped = fy.chars > 0;
      if (xTyped != yTyped) return xTyped;
      if (xTyped) {
        // keys ÷ characters, compared exactly (pooled counts may pass 32 bits).
        const Wide left = Wide{fx.keys} * fy.chars;
        const Wide right = Wide{fy.keys} * fx.chars;
        if (left != right) return left < right;
      }
    }
    return names[x.entry] < names[y.entry];
  });
  // Ranks run from 1 and are distinct even for entries that tie on every key.
  for (std::size_t i = 0; i < standings.size(); ++i)
    standings[i].rank = static_cast<int>(i) + 1;
  return standings;
}

std::vector<Standing> RankStandings(const std::vector<GbkText>& names,
                                    const std::vector<SoloResult>& solos,
                                    const std::vector<PairResult>& races, bool byWords) {
  std::vector<PairOutcome> outcomes;
  outcomes.reserve(races.size());
  for (const PairResult& race : races)
    outcomes.push_back({race.champion, race.challenger, race.winner});
  std::vector<SoloKeys> keys;
  keys.reserve(solos.size());
  for (const SoloResult& solo : solos) {
    // Word-aware figures divide keys by race characters; otherwise keys are divided by the typed
    // count. The common-hanzi figures follow the same mode.
    SoloKeys& k =
        keys.emplace_back(byWords ? SoloKeys{solo.words.keyCount, solo.words.raceChars}
                                  : SoloKeys{solo.figures.keyCount, solo.figures.typedCount});
    const ClassKeys& common = byWords ? solo.wordHanzi.common : solo.hanzi.common;
    k.commonHanziKeys = common.keys;
    k.commonHanzi = common.count;
  }
  return RankOutcomes(names, outcomes, keys);
}

TournamentResult RunTournament(const std::vector<RaceEntry>& entries, std::string_view article,
                               const TournamentOptions& options) {
  TournamentResult result;
  const int rateIndex = std::clamp(options.rateIndex, 0, kFastRateIndex);
  result.keysPerSecond = rateIndex + 1;
  // An equivRate of 0 or less falls back to the race's own keys per second.
  result.equivRate = options.equivRate > 0 ? options.equivRate : result.keysPerSecond;
  result.words = options.words;
  for (const RaceEntry& entry : entries) {
    result.names.push_back(entry.name);
    result.wordTables.push_back(options.words && entry.words.has_value());
    result.models.push_back(entry.model);
  }

  const GbkText normalised = NormaliseArticle(article);
  const ArticleProfile profile(normalised);
  // Counts characters of the normalised profile, not bytes of the GBK article.
  result.articleChars = static_cast<std::int64_t>(profile.sequence().size());

  const std::size_t n = entries.size();
  std::vector<std::unique_ptr<CodeIndex>> indexes;
  std::vector<EntryProfile> profiles;
  // Word-aware: the article scanned once, each entry's path worked out once (see WordRaceEntry).
  std::optional<WordRaceArticle> wordArticle;
  // The word-aware scan reads the prepared article, not the normalised text.
  if (options.words) wordArticle.emplace(article);
  std::vector<std::unique_ptr<WordIndex>> words(n);
  std::vector<WordRaceEntry> wordEntries;
  // Each entry's model, with the key set of its table when the model asks it.
  std::vector<EntryTyping> typings;
  typings.reserve(n);
  indexes.reserve(n);
  profiles.reserve(n);
  for (const RaceEntry& entry : entries) {
    // Checked before each entry's setup, so a cancelled run returns without solos or races.
    if (IsCancelled(options)) {
      result.cancelled = true;
      return result;
    }
    const std::size_t e = indexes.size();
    // The reference stays valid because typings.reserve(n) prevents reallocation. The CodeIndex
    // objects live behind unique_ptr, so the profiles' references to them survive growth of
    // `indexes`.
    const SideTyping& typing = typings.emplace_back(TypingOf(entry)).typing;
    indexes.push_back(std::make_unique<CodeIndex>(entry.table));
    profiles.emplace_back(*indexes.back(), profile, typing);
    if (options.words) {
      // The index stays null for an entry without a word table, and its WordRaceEntry is built
      // from that null index.
      std::unique_ptr<WordIndex>& index = words[e];
      if (entry.words) index = std::make_unique<WordIndex>(*entry.words);
      wordEntries.emplace_back(*wordArticle, *indexes.back(), index.get(), true, typing);
    }
  }

  // The hanzi every entry holds: the characters of the "common" figures.
  CharSet common;
  // A hanzi counts as common only if every entry's profile holds it. With no entries, everyEntry
  // stays true and every hanzi of the article counts.
  for (std::uint32_t id = 0; id < profile.distinctCount(); ++id) {
    if (!IsHanzi(profile.charText(id))) continue;
    bool everyEntry = true;
    for (const EntryProfile& entry : profiles)
      everyEntry = everyEntry && entry.holds(id);
    if (everyEntry) common.Insert(profile.charText(id));
  }
  result.commonHanzi = static_cast<std::int64_t>(common.size());

  // The keys of every race per block of race characters, when confidence figures are asked for:
  // solo races first, then the pairs' two sides. Without them a race keeps its keys in one block.
  const bool confidence = options.confidence.has_value();
  const std::int64_t block =
      confidence ? options.confidence->block : std::numeric_limits<std::int64_t>::max();
  std::vector<BlockKeys> soloKeys;
  std::vector<std::array<BlockKeys, 2>> pairKeys;
  // The key-time table is read once for the run: every entry's combined speed and analysis use it.
  std::optional<KeyTimeTable> read;
  // The table is read from keytimeFolder only when the caller did not supply one, and keyTimes
  // refers to whichever of the two is present.
  if (options.keyTimes == nullptr) read.emplace(OpenKeyTimeTable(options.keytimeFolder));
  const KeyTimeTable& keyTimes = options.keyTimes != nullptr ? *options.keyTimes : *read;
  std::optional<KeyPairCosts> costs;
  if (options.analysis) costs.emplace(keyTimes);

  // n solos plus n(n - 1)/2 pairs, so 4 entries give 4 + 6 = 10 steps. The n > 0 guard keeps n - 1
  // from wrapping for an empty field.
  const std::size_t total = n + n * (n > 0 ? n - 1 : 0) / 2;
  std::size_t done = 0;
  const auto step = [&] {
    ++done;
    if (options.progress) options.progress(done, total);
  };
  // Passed into BuildSideReports so that a cancellation during report building throws out to the
  // catch below.
  const YieldFn yield = [&options] {
    if (IsCancelled(options)) throw Cancelled{};
  };

  try {
    for (std::size_t i = 0; i < n; ++i) {
      if (IsCancelled(options)) throw Cancelled{};
      // Each solo gets a fresh SessionState, which BuildSideReports then reads.
      SessionState s;
      SoloResult solo;
      bool shortcut = false;
      RaceKeyRecord record(block);
      switch (RunSoloRace(s, solo, profile, profiles[i], *indexes[i], article, options, &shortcut,
                          confidence && !options.words ? &record : nullptr, typings[i].typing,
                          &solo.charges)) {
        case RaceOutcome::kDone:
          break;
        case RaceOutcome::kCancelled:
          throw Cancelled{};
        case RaceOutcome::kRefused:
          // A refused solo uses its keysPerChar text as the refusal status.
          throw RaceRefused{solo.keysPerChar};
      }
      if (confidence && !options.words) {
        // When the shortcut proved the race, the block keys come from ShortcutBlockKeys over the
        // profile, keeping the champion side; otherwise they come from the race's record.
        if (shortcut) {
          soloKeys.push_back(
              std::move(ShortcutBlockKeys(profile, profiles[i], profiles[i], block)[0]));
        } else {
          soloKeys.push_back(std::move(record.champion));
        }
      }
      s.championName = entries[i].name;
      solo.reports = BuildSideReports(s, Side::kChampion, result.equivRate, keyTimes, yield);
      solo.hanzi = HanziFiguresOf(solo.charges, &common);
      if (options.words) {
        // A block-keys slot is appended only with confidence, so soloKeys ends with one series per
        // solo in word-aware mode too.
        BlockKeys* keys = confidence ? &soloKeys.emplace_back(block) : nullptr;
        CharCharges wordCharges;
        solo.words =
            wordEntries[i].Against(wordEntries[i], result.keysPerSecond, keys, &wordCharges);
        solo.wordHanzi = HanziFiguresOf(wordCharges, &common);
      }
      if (costs) {
        EntryAnalysis analysis = AnalyzeSoloRace(entries[i].name, s, *indexes[i], words[i].get(),
                                                 options.words, article, *costs, typings[i].typing);
        // The analysis's hanzi figures use the same common set as the race figures.
        analysis.hanzi = HanziFiguresOf(analysis.charges, &common);
        solo.analysis = std::make_shared<const EntryAnalysis>(std::move(analysis));
      }
      result.solos.push_back(std::move(solo));
      step();
    }
    // FillExcessKeys needs every analysis at once, so it runs after all solos. Each const analysis
    // is copied into a mutable one, filled, and then stored back in place of the original.
    if (costs) {
      // Each analysis's excess keys against the others of the tournament.
      std::vector<std::shared_ptr<EntryAnalysis>> analyses;
      std::vector<EntryAnalysis*> pointers;
      for (const SoloResult& solo : result.solos) {
        analyses.push_back(std::make_shared<EntryAnalysis>(*solo.analysis));
        pointers.push_back(analyses.back().get());
      }
      FillExcessKeys(pointers);
      for (std::size_t i = 0; i < n; ++i)
        result.solos[i].analysis = std::move(analyses[i]);
    }

    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (IsCancelled(options)) throw Cancelled{};
        PairResult race;
        race.champion = i;
        race.challenger = j;
        ArticlePairOutcome raced =
            RacePairOnArticle(profile, profiles[i], profiles[j], *indexes[i], *indexes[j], article,
                              options, RaceTyping{typings[i].typing, typings[j].typing}, block,
                              confidence && !options.words, true);
        // A refusal is checked before cancellation, so a refused race reports its status even when
        // the flag is also set.
        if (raced.outcome == RaceOutcome::kRefused) throw RaceRefused{raced.refusal};
        if (raced.outcome == RaceOutcome::kCancelled) throw Cancelled{};
        // Pair keys are pushed in race order, matching result.races for AddConfidence.
        if (confidence && !options.words) pairKeys.push_back(std::move(raced.keys));
        race.figures = raced.figures.sides;
        race.raceCharTotal = raced.figures.raceCharTotal;
        race.raced = raced.raced;
        race.hanzi = {HanziFiguresOf(raced.charges[0], &common),
                      HanziFiguresOf(raced.charges[1], &common)};
        if (options.words) {
          // Checked again between the single-character race and the word race, since the word race
          // runs without a cancel flag.
          if (IsCancelled(options)) throw Cancelled{};
          std::array<BlockKeys, 2>* keys =
              confidence ? &pairKeys.emplace_back(std::array{BlockKeys(block), BlockKeys(block)})
                         : nullptr;
          CharCharges charges[2];
          race.words = {
              wordEntries[i].Against(wordEntries[j], result.keysPerSecond,
                                     keys != nullptr ? &(*keys)[0] : nullptr, &charges[0]),
              wordEntries[j].Against(wordEntries[i], result.keysPerSecond,
                                     keys != nullptr ? &(*keys)[1] : nullptr, &charges[1])};
          race.wordHanzi = {HanziFiguresOf(charges[0], &common),
                            HanziFiguresOf(charges[1], &common)};
        }
        // In a word-aware tournament the winner is decided by the word-aware keys.
        race.winner = WinnerOf(race, options.words);
        result.races.push_back(race);
        step();
      }
    }
  } catch (const Cancelled&) {
    // The result keeps the solos and races finished so far, with no confidence figures and no
    // standings.
    result.cancelled = true;
    return result;
  } catch (const RaceRefused& refused) {
    result.refusal = refused.status;
    return result;
  }
  if (confidence) {
    // A final check before resampling, so a late cancellation skips the bootstrap and the ranking.
    if (IsCancelled(options)) {
      result.cancelled = true;
      return result;
    }
    AddConfidence(result, soloKeys, pairKeys, *options.confidence);
  }
  // Ranking runs only when every race finished.
  result.standings = RankStandings(result.names, result.solos, result.races, options.words);
  return result;
}

}  // namespace xuanshu
