// The head-to-head of two entries, A (the champion) and B (the challenger), over an article or a
// corpus: their race, and every character on which the two spend differently, with what each side
// spends on it. It answers "what did my change do" for two versions of one table as much as "where
// does the other method win" for two methods.
//
// Keys. Each side's keys are charged to race characters as the confidence record charges them
// (arena/race_key_record.h): every key of the race to the race character the side is typing; in the
// word-aware race each step's keys to the race character the step starts with. A character's keysA
// and keysB sum its occurrences, so the characters' deltaKeys (keysB − keysA) sum exactly to the
// difference of the two sides' key counts.
//
// Equivalents. A side's equivalent total is the sum, over every pair of successive keys of the
// stream it typed (its codes as typed, concatenated in race order, as the analysis reads its
// stream), of the key-time equivalent of the pair; a pair the key-time table lacks costs 0 and is
// counted as missing. To charge that total to characters, each side's codes are set at race
// positions: K(j) is the code typed for the step that starts at race character j (nothing inside a
// word or for an empty code). H(j) is the stream of B's codes before position j followed by A's
// codes from j on, so H(0) is A's stream and H(n) is B's. Position j is charged
//   Δ(j) = E(H(j + 1)) − E(H(j)),
// the change of the equivalent total when the code at j alone turns from A's into B's, the
// positions before it typed as B types them and those after it as A does. The Δ(j) telescope: they
// sum exactly to E(B) − E(A). A position typed alike on both sides is charged nothing, so a change
// shows on the characters whose codes changed, not on their neighbours. In pairs of keys: with p
// the last key B typed before j and f the first key A types after j,
//   Δ(j) = W(K_B(j)) − W(K_A(j)) + J(p, K_B(j), f) − J(p, K_A(j), f),
// W(K) the equivalents within K, J(p, K, f) = C(p, first of K) + C(last of K, f) for a K with keys
// and C(p, f) for an empty one (a term without p or f is 0). A character's deltaEquivalent sums
// its positions' Δ.
//
// Over a corpus every figure sums the articles' (each article's stream its own: no pair of keys
// runs from one article into the next), each multiplied by its weight; a frequency list's items
// each count `count` times.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/bootstrap.h"
#include "analysis/key_pair_costs.h"
#include "arena/corpus.h"
#include "arena/corpus_race.h"
#include "arena/solo_race.h"
#include "text/gbk.h"

namespace xuanshu {

struct CharacterDelta {
  GbkText text;
  std::int64_t occurrences = 0;  // raced occurrences (weighted)
  std::int64_t keysA = 0;
  std::int64_t keysB = 0;
  std::int64_t deltaEquivalent = 0;  // millionths, exact
  int tier = 0;                      // the frequency tier (analysis.h), kUnrankedTier when unranked
  GbkText codeA;                     // the race codes of the two tables
  GbkText codeB;

  std::int64_t DeltaKeys() const { return keysB - keysA; }
  bool operator==(const CharacterDelta&) const = default;
};

struct HeadToHead {
  GbkText championName;
  GbkText challengerName;
  TypingModel championModel;
  TypingModel challengerModel;
  bool words = false;  // the word-aware race
  std::array<bool, 2> wordTables{};
  int keysPerSecond = 0;
  std::int64_t raceChars = 0;
  std::int64_t keysA = 0;  // the two sides' key counts
  std::int64_t keysB = 0;
  std::int64_t deltaKeys = 0;       // keysB − keysA
  std::int64_t sumOfDeltaKeys = 0;  // the characters' deltaKeys summed: equal to deltaKeys

  // False when the key-time table could not be read: every equivalent is 0 and `problem` says why
  // (UTF-8).
  bool equivalentsAvailable = false;
  std::string equivalentsProblem;
  std::int64_t equivalentA = 0;  // millionths, exact
  std::int64_t equivalentB = 0;
  std::int64_t deltaEquivalent = 0;       // equivalentB − equivalentA
  std::int64_t sumOfDeltaEquivalent = 0;  // the characters' deltaEquivalent summed: equal
  std::int64_t missingA = 0;              // pairs of keys without an equivalent
  std::int64_t missingB = 0;

  // Every character raced whose keys, codes or equivalents differ, by |deltaKeys| (largest first),
  // then by text (GBK bytes).
  std::vector<CharacterDelta> characters;

  PairConfidence confidence;
  std::optional<KeyDifferenceInterval> deltaInterval;  // of keysB − keysA
  std::size_t strata = 0;                              // articles and lists resampled apart
  bool lists = false;                                  // a frequency list among them
  BootstrapSettings settings;

  // Why the head-to-head could not be worked out (UTF-8, CorpusErrorMessage's words, or the race's
  // status text as UTF-8); empty when it was.
  std::string error;
  CorpusError corpusError;  // the corpus error `error` words, when it is one
};

// A head-to-head built article by article.
class HeadToHeadRun {
 public:
  // The entries and the costs must outlive the run.
  HeadToHeadRun(const RaceEntry& champion, const RaceEntry& challenger, int rateIndex, bool words,
                const KeyPairCosts& costs, const BootstrapSettings& settings);
  ~HeadToHeadRun();

  // Races the pair over a prepared article, counted `weight` times. False when the race was
  // refused (the result's error then says why).
  bool AddArticle(std::string_view article, std::int64_t weight);
  // Races the pair over each distinct item of a frequency list, counted its count.
  void AddList(const CorpusSource& list);

  HeadToHead Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Told after each source of the corpus: how many are done of how many. False stops the run, which
// then returns nothing.
using HeadToHeadProgress = std::function<bool(std::size_t done, std::size_t total)>;

// The head-to-head over every source of `corpus`, one article held at a time; nothing only when
// `progress` stopped it.
std::optional<HeadToHead> RunHeadToHead(const Corpus& corpus, SourceEncoding encoding,
                                        const RaceEntry& champion, const RaceEntry& challenger,
                                        int rateIndex, bool words, const KeyPairCosts& costs,
                                        const BootstrapSettings& settings,
                                        const HeadToHeadProgress& progress);
// The same, never stopped.
HeadToHead RunHeadToHead(const Corpus& corpus, SourceEncoding encoding, const RaceEntry& champion,
                         const RaceEntry& challenger, int rateIndex, bool words,
                         const KeyPairCosts& costs, const BootstrapSettings& settings);

}  // namespace xuanshu
