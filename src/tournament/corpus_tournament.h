// The round-robin tournament over a corpus (arena/corpus.h): every pair of entries races over
// each article on its own and over each frequency list item by item (RaceCorpusPair), each entry
// also races itself for its solo figures, and the standings are worked out twice: per article
// from that article's own races, and over the corpus from the races' figures pooled with the
// weights. A race's winner over the corpus is the side with fewer pooled keys (word-aware keys in
// a word-aware tournament); the standings follow the tournament's rule (RankOutcomes).
//
// The corpus is read one article at a time, each once: the article is profiled once and every race
// over it is worked out as the tournament over that article alone works it out (its figures proven
// from the profile where that holds, else the race clock), then added to that article's standings
// and, with its weight, to the pooled ones. Nothing is read from session state: the entries, the
// corpus and the settings are arguments.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/bootstrap.h"
#include "arena/corpus.h"
#include "arena/pooled_figures.h"
#include "arena/solo_race.h"
#include "arena/typing_model.h"
#include "tournament/tournament.h"

namespace xuanshu {

struct CorpusTournamentOptions {
  int rateIndex = 7;   // the rate selector's index: 0 ("1") … 13 ("快")
  bool words = false;  // also race word-aware; the standings rank by its keys
  SourceEncoding encoding = SourceEncoding::kAuto;  // of the articles
  // The block bootstrap over the corpus of every pooled race (analysis/bootstrap.h); nothing for
  // none.
  std::optional<BootstrapSettings> confidence;
  // Called after each race (a pair's or a solo's) over each article or list.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Set from another thread to stop the tournament (checked before each race and within a race
  // that runs the race clock).
  const std::atomic<bool>* cancel = nullptr;
};

// One pair's races: its figures (an article's own, or pooled) and the winner they give.
struct CorpusPairResult {
  std::size_t champion = 0;
  std::size_t challenger = 0;
  PooledPair figures;
  std::optional<std::size_t> winner;  // nothing for a draw
  PairConfidence confidence;          // pooled races only, when asked
};

// The standings over one article or list, or pooled: each entry's solo figures (the side of its
// race against itself), the races and the standings in rank order.
struct CorpusStandings {
  std::int64_t raceChars = 0;           // race characters (weighted when pooled)
  std::vector<PooledPair> solos;        // per entry: its race against itself (side 0 is its own)
  std::vector<CorpusPairResult> races;  // (0,1), (0,2) … (n-2,n-1)
  std::vector<Standing> standings;      // in rank order
  std::vector<SideConfidence> soloConfidence;  // pooled, when asked: keys per character
  bool Overflowed() const;
};

struct CorpusTournamentResult {
  std::vector<GbkText> names;
  std::vector<TypingModel> models;  // per entry: how it was typed
  std::vector<bool> wordTables;     // per entry: raced with a word table (word-aware only)
  bool words = false;
  int keysPerSecond = 0;
  // Per source of the corpus, in its order: the standings over that article or list alone (an
  // article's weight not applied, a list's items each counted its count).
  std::vector<CorpusStandings> sources;
  CorpusStandings pooled;
  std::optional<BootstrapSettings> confidence;
  std::size_t blocks = 0;  // blocks resampled (of the first solo), for the note
  // Why the corpus could not be raced to its end (an article unreadable, a race refused).
  CorpusError error;
  GbkText refusal;
  bool cancelled = false;  // stopped by the cancel flag: the figures are incomplete
  bool ok() const { return !error && refusal.empty() && !cancelled; }
};

// Runs the tournament over `corpus`. Entries must have distinct names; with fewer than two the
// result holds no races.
CorpusTournamentResult RunCorpusTournament(const std::vector<RaceEntry>& entries,
                                           const Corpus& corpus,
                                           const CorpusTournamentOptions& options);

}  // namespace xuanshu
