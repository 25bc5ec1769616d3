// The round-robin tournament: every pair of entries races once over one article through the race
// engine, each entry also races itself for its solo figures and statistics reports, and the
// standings rank the entries by the races they won.
//
// The tournament takes every table, the article and its settings as arguments and keeps its own
// indexes and race state, so it can run off the UI thread. The figures of a pair are exactly those
// of a race between the two (see pair_figures.h for how most pairs are worked out without running
// the race clock).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/bootstrap.h"
#include "arena/char_charges.h"
#include "arena/solo_race.h"
#include "arena/typing_model.h"
#include "arena/word_race.h"
#include "stats/key_time_table.h"
#include "stats/side_reports.h"
#include "text/gbk.h"

namespace xuanshu {

struct EntryAnalysis;

// An entry raced against itself: the solo race's figures, and what the tournament adds.
struct SoloResult : SoloRace {
  SideReportTexts reports;
  // The keys of the solo race per distinct race character, and its figures over hanzi, the other
  // characters and the hanzi every entry of the tournament types.
  CharCharges charges;
  HanziFigures hanzi;
  // The word-aware figures of the entry raced against itself (word-aware tournaments only; the
  // typed list is left empty), and the same over hanzi.
  WordRaceFigures words;
  HanziFigures wordHanzi;
  // The interval of its keys per character (word-aware in a word-aware tournament), when asked.
  SideConfidence confidence;
  // The analysis of the solo race (word-aware in a word-aware tournament), when asked for.
  std::shared_ptr<const EntryAnalysis> analysis;
};

struct PairResult {
  std::size_t champion = 0;
  std::size_t challenger = 0;
  std::int32_t raceCharTotal = 0;
  // Champion first.
  std::array<RaceFigures, 2> figures;
  // The entry with fewer keys; nothing for a draw.
  std::optional<std::size_t> winner;
  // Whether the race clock ran (a pair the shortcut could not prove).
  bool raced = false;
  // Each side's figures over hanzi, the other characters and the hanzi every entry of the
  // tournament types; champion first.
  std::array<HanziFigures, 2> hanzi;
  // The word-aware figures, champion first (word-aware tournaments only; the typed lists are left
  // empty). In a word-aware tournament the winner is the entry with fewer word-aware keys.
  std::array<WordRaceFigures, 2> words;
  std::array<HanziFigures, 2> wordHanzi;
  // championBetter of the race (over the word-aware keys in a word-aware tournament), when asked.
  PairConfidence confidence;
};

struct Standing {
  std::size_t entry = 0;
  int rank = 0;        // 1 …
  int halfPoints = 0;  // two per win, one per draw
  int wins = 0;
  int draws = 0;
  int losses = 0;
};

// The rate and the cancel flag of every race (RaceRunOptions), and the tournament's own settings.
struct TournamentOptions : RaceRunOptions {
  // Equivalent keys per second of the combined speed; 0 for the race's keys per second.
  int equivRate = 0;
  // Where the key-time table of the combined speed is read.
  std::filesystem::path keytimeFolder;
  // The key-time table when the caller has read it already (for many tournaments): used in place
  // of keytimeFolder's; it must outlive the run.
  const KeyTimeTable* keyTimes = nullptr;
  // Word-aware: each pair and each solo also runs the word-aware race, and the standings rank by
  // its keys.
  bool words = false;
  // The block bootstrap of every race's keys (see analysis/bootstrap.h); nothing for none.
  std::optional<BootstrapSettings> confidence;
  // Analyse each entry's solo race (see analysis/analysis.h); the key-time table is read from
  // keytimeFolder. The tournament's figures do not change.
  bool analysis = false;
  // Called after each race (solo races and pairs) with the races done and their total.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct TournamentResult {
  std::vector<GbkText> names;
  int keysPerSecond = 0;  // the race's rate (14 at "快")
  int equivRate = 0;
  std::int64_t articleChars = 0;    // characters of the article as the scan reads it
  std::vector<SoloResult> solos;    // one per entry
  std::vector<PairResult> races;    // (0,1), (0,2) … (n-2,n-1)
  std::vector<Standing> standings;  // in rank order
  bool cancelled = false;
  // Why the tournament could not be run (a race too long for the race's counters; GBK, as the
  // race's status text says it); empty when it ran.
  GbkText refusal;
  bool words = false;            // a word-aware tournament
  std::vector<bool> wordTables;  // per entry: whether it raced with a word table
  // The settings of the confidence figures, when they were worked out.
  std::optional<BootstrapSettings> confidence;
  std::vector<TypingModel> models;  // per entry: how it was typed
  // The distinct hanzi every entry holds, whose occurrences are the "common" figures' characters.
  std::int64_t commonHanzi = 0;
};

// Runs the tournament over `article` (GBK, line breaks as CR LF, as PrepareArticle gives it).
// Entries must have distinct names; with fewer than two the result holds no races.
TournamentResult RunTournament(const std::vector<RaceEntry>& entries, std::string_view article,
                               const TournamentOptions& options);

// Orders the entries by points, then by the solo keys over the hanzi every entry types (fewer
// first: every entry types the same of them), then by solo keys per character (fewer first,
// compared as exact fractions; an entry that typed nothing last), then by name; fills ranks.
// `byWords`: the solo word-aware figures break ties in place of the single-character ones (the
// points come from the races' winners either way).
std::vector<Standing> RankStandings(const std::vector<GbkText>& names,
                                    const std::vector<SoloResult>& solos,
                                    const std::vector<PairResult>& races, bool byWords = false);

// What the standings rest on, for races whose figures are kept otherwise (a corpus's pooled
// races): each race's entries and winner (nothing for a draw), and each entry's solo keys and the
// characters they divide by (its keys per character breaks ties; an entry with no character
// last). RankStandings ranks through this.
struct PairOutcome {
  std::size_t champion = 0;
  std::size_t challenger = 0;
  std::optional<std::size_t> winner;
};
struct SoloKeys {
  std::int64_t keys = 0;
  std::int64_t chars = 0;
  // Over the hanzi every entry types, when counted: they break ties first.
  std::int64_t commonHanziKeys = 0;
  std::int64_t commonHanzi = 0;
};
std::vector<Standing> RankOutcomes(const std::vector<GbkText>& names,
                                   const std::vector<PairOutcome>& races,
                                   const std::vector<SoloKeys>& solos);

}  // namespace xuanshu
