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
#include "arena/typing_model.h"
#include "arena/word_race.h"
#include "stats/side_reports.h"
#include "text/gbk.h"

namespace xuanshu {

struct EntryAnalysis;

struct TournamentEntry {
  TournamentEntry(GbkText entryName, GbkText entryTable,
                  std::optional<GbkText> wordTable = std::nullopt,
                  TypingModel typingModel = TypingModel{})
      : name(std::move(entryName)),
        table(std::move(entryTable)),
        words(std::move(wordTable)),
        model(typingModel) {}

  GbkText name;
  GbkText table;  // the entry table text
  // The entry's word table when it has a usable one (see ReadWordFile); a word-aware tournament
  // races its words (an entry without one types characters only), and a model that asks the
  // table's key sequences reads them there too.
  std::optional<GbkText> words;
  // How the entry is typed, in every race and solo.
  TypingModel model;
};

// How `entry` is typed: its model, with the key set of its table and word table when the model
// asks it.
EntryTyping TypingOf(const TournamentEntry& entry);

// One side's figures after a race.
struct RaceFigures {
  std::int32_t keyCount = 0;
  std::int32_t speed = 0;
  std::int32_t selectCount = 0;
  std::int32_t asciiCount = 0;
  // One-code … five-code characters.
  std::array<std::int32_t, 5> codeLengthCounts{};
  // The characters of the side's missing list.
  std::int64_t missingCount = 0;
  // The characters the side typed (its last index), the divisor of keys per character.
  std::int64_t typedCount = 0;

  bool operator==(const RaceFigures&) const = default;
};

// An entry raced against itself.
struct SoloResult {
  RaceFigures figures;
  std::int32_t raceCharTotal = 0;
  // The keys-per-character box text ("" when nothing was typed).
  GbkText keysPerChar;
  SideReportTexts reports;
  // The word-aware figures of the entry raced against itself (word-aware tournaments only; the
  // typed list is left empty).
  WordRaceFigures words;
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
  // The word-aware figures, champion first (word-aware tournaments only; the typed lists are left
  // empty). In a word-aware tournament the winner is the entry with fewer word-aware keys.
  std::array<WordRaceFigures, 2> words;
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

struct TournamentOptions {
  // The rate selector's index: 0 ("1") … 13 ("快").
  int rateIndex = 7;
  // Equivalent keys per second of the combined speed; 0 for the race's keys per second.
  int equivRate = 0;
  // Where the key-time table of the combined speed is read.
  std::filesystem::path keytimeFolder;
  // Set from any thread to stop the tournament; checked at least every few milliseconds.
  const std::atomic<bool>* cancel = nullptr;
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
};

// Whether `table` can be an entry table: GBK text (no control byte but TAB, CR and LF, every
// two-byte character well formed) holding at least one two-byte character. A binary file or a
// text in another encoding is not.
bool LooksLikeEntryTable(std::string_view table);

// Whether a prepared article (as PrepareArticle gives it) holds nothing to race: after the scan's
// normalisation, nothing but lone line breaks and TABs.
bool IsBlankArticle(std::string_view article);

class ArticleProfile;
class CodeIndex;
class EntryProfile;
struct RaceKeyRecord;
struct SessionState;

enum class SoloOutcome { kDone, kCancelled, kRefused };

// An entry raced against itself over `article` (prepared; `profile` its normalised form), as the
// tournament runs every solo race: the shortcut where it holds, else the race clock at
// options.rateIndex, stopped by options.cancel. `s` is left as the race leaves it for the champion
// side: typed list, code-length lists and counts, missing list, key count and raceCharTotal.
// `solo` receives the figures and the keys-per-character text; when the race is refused, its
// keysPerChar holds the race's status text instead. `shortcut` (when given) is set to true when
// the figures came from the shortcut, not the race clock; `record` (when given) receives the race
// clock's keys per race character. The entry is typed under `typing` (the default: as the race
// gives its codes); `entry` must have been profiled under the same typing.
SoloOutcome RunSoloRace(SessionState& s, SoloResult& solo, const ArticleProfile& profile,
                        const EntryProfile& entry, const CodeIndex& table, std::string_view article,
                        const TournamentOptions& options, bool* shortcut = nullptr,
                        RaceKeyRecord* record = nullptr, const SideTyping& typing = {});

// Runs the tournament over `article` (GBK, line breaks as CR LF, as PrepareArticle gives it).
// Entries must have distinct names; with fewer than two the result holds no races.
TournamentResult RunTournament(const std::vector<TournamentEntry>& entries,
                               std::string_view article, const TournamentOptions& options);

// Orders the entries by points, then by solo keys per character (fewer first, compared as exact
// fractions; an entry that typed nothing last), then by name; fills ranks. `byWords`: the solo
// word-aware keys per race character break ties in place of the single-character ones (the
// points come from the races' winners either way).
std::vector<Standing> RankStandings(const std::vector<GbkText>& names,
                                    const std::vector<SoloResult>& solos,
                                    const std::vector<PairResult>& races, bool byWords = false);

}  // namespace xuanshu
