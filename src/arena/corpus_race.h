// A pair of entries raced over a corpus (arena/corpus.h): each article raced on its own exactly as
// a race over that article alone, each frequency list item by item, and every race's figures
// pooled with the weights (arena/pooled_figures.h) and its keys kept for the confidence figures
// (arena/corpus_keys.h).
//
// Nothing here reads session state or a process-wide cache: the racer holds its own indexes, so
// several can run at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "arena/char_charges.h"
#include "arena/corpus.h"
#include "arena/corpus_keys.h"
#include "arena/pooled_figures.h"
#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/race_view.h"
#include "arena/solo_race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "session/session_state.h"

namespace xuanshu {

struct PairRaceSettings {
  int rateIndex = 7;  // the rate selector's index: 0 ("1") … 13 ("快")
  // Also race word-aware (each side with its entry's word table, characters only without one);
  // the keys kept are then the word-aware race's, as the confidence figures of such a race are.
  bool words = false;
  std::int64_t block = 100;  // race characters per block of the keys kept
  // With words: keep each side's steps of an article's word-aware race (ArticlePairRace::steps).
  bool keepSteps = false;
};

// One article's race, as the race command runs it and shows it.
struct ArticlePairRace {
  ArticlePairRace(int rateIndex, std::int64_t block);

  // The race's session (names, tables, every result), left as a race over the article leaves it.
  std::unique_ptr<SessionState> s;
  HeadlessRaceView view;
  // The keys of each block of race characters: the word-aware race's with words, else the race's.
  RaceKeyRecord keys;
  std::optional<WordRaceResult> words;
  // Each side's word-aware steps, when kept.
  std::array<WordPathSteps, 2> steps;
  // Each side's keys per distinct race character: of the race, and of the word-aware race.
  std::array<CharCharges, 2> charges;
  std::array<CharCharges, 2> wordCharges;

  // The race's figures, both sides.
  PairFigures Figures() const;
  std::int64_t RaceChars() const { return static_cast<std::int64_t>(s->raceChars.size()); }
};

// What a list's item gives: its race (an article of its own) and its count.
struct ItemPairRace {
  PairFigures figures;
  std::int64_t raceChars = 0;
  const WordRaceResult* words = nullptr;  // with words
  // The keys each side was charged (the word-aware race's with words).
  std::array<std::int64_t, 2> keys{};
  std::int64_t count = 0;
};

// The races of one pair: one race at a time (it keeps scratch space of its own).
class PairRacer {
 public:
  // The entries must outlive the racer.
  PairRacer(const RaceEntry& champion, const RaceEntry& challenger,
            const PairRaceSettings& settings);
  ~PairRacer();

  // Races the pair over `article` (prepared) into `race`. False when the race is refused (too
  // long for the race's counters): race.view.status() then says why.
  bool RaceArticle(std::string_view article, ArticlePairRace& race);

  // Races the pair over each distinct item of the list `list`, each once, as an article of its
  // own, and calls `each` with its figures. The figures are those of the race over the item (the
  // race's figures proven without the clock where that holds, pair_figures.h; else the clock).
  void RaceList(const CorpusSource& list, const std::function<void(const ItemPairRace&)>& each);

  const RaceEntry& champion() const { return champion_; }
  const RaceEntry& challenger() const { return challenger_; }
  const PairRaceSettings& settings() const { return settings_; }
  const RaceTyping& typing() const { return typing_; }
  const CodeIndex& championIndex() const { return championIndex_; }
  const CodeIndex& challengerIndex() const { return challengerIndex_; }

 private:
  const RaceEntry& champion_;
  const RaceEntry& challenger_;
  PairRaceSettings settings_;
  CodeIndex championIndex_;
  CodeIndex challengerIndex_;
  EntryTyping championTyping_;
  EntryTyping challengerTyping_;
  RaceTyping typing_;
  std::unique_ptr<WordIndex> championWords_;
  std::unique_ptr<WordIndex> challengerWords_;
  std::optional<WordRacer> wordRacer_;  // with words
};

// What RaceCorpusPair tells after each source.
struct CorpusRaceEvent {
  std::size_t source = 0;  // its index in corpus.sources
  // An article's text as read (its prepared text already let go) and its race; null for a list.
  const CorpusArticleText* article = nullptr;
  const ArticlePairRace* race = nullptr;
  // The source's own figures and keys: an article's as a race over it alone (its weight not
  // applied), a list's items each counted `count` times.
  const PooledPair* figures = nullptr;
  const std::array<CorpusKeys, 2>* keys = nullptr;
};

struct CorpusPairRace {
  PooledPair pooled;
  std::array<CorpusKeys, 2> keys;  // champion first
  // Why the corpus could not be raced to its end: an article that cannot be read, or a race
  // refused (GBK status text in `refusal`).
  CorpusError error;
  GbkText refusal;
  bool ok() const { return !error && refusal.empty(); }
};

// Races the pair over every source of `corpus`, in order, one article held at a time; calls
// `each` after each source (an article while its race is held).
CorpusPairRace RaceCorpusPair(const Corpus& corpus, PairRacer& racer, SourceEncoding encoding,
                              const std::function<void(const CorpusRaceEvent&)>& each = {});

}  // namespace xuanshu
