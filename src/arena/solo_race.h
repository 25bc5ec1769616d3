// An entry as the tournament and the analysis race it, and the races they run without a window:
// an entry against itself (the solo race), and the race clock between two tables.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "arena/pair_figures.h"
#include "arena/typing_model.h"
#include "text/gbk.h"

namespace xuanshu {

class CharCharges;
class CodeIndex;
struct RaceKeyRecord;
struct RaceTyping;
struct SessionState;

struct RaceEntry {
  RaceEntry(GbkText entryName, GbkText entryTable, std::optional<GbkText> wordTable = std::nullopt,
            TypingModel typingModel = TypingModel{})
      : name(std::move(entryName)),
        table(std::move(entryTable)),
        words(std::move(wordTable)),
        model(typingModel) {}

  GbkText name;
  GbkText table;  // the entry table text
  // The entry's word table when it has a usable one (see ReadWordFile); a word-aware run races its
  // words (an entry without one types characters only), and a model that asks the table's key
  // sequences reads them there too.
  std::optional<GbkText> words;
  // How the entry is typed, in every race and solo.
  TypingModel model;
};

// How `entry` is typed: its model, with the key set of its table and word table when the model
// asks it.
EntryTyping TypingOf(const RaceEntry& entry);

// How a race without a window runs.
struct RaceRunOptions {
  // The rate selector's index: 0 ("1") … 13 ("快").
  int rateIndex = 7;
  // Set from any thread to stop; checked at least every few milliseconds.
  const std::atomic<bool>* cancel = nullptr;
};

enum class RaceOutcome { kDone, kCancelled, kRefused };

// What a solo race gives.
struct SoloRace {
  RaceFigures figures;
  std::int32_t raceCharTotal = 0;
  // The keys-per-character box text ("" when nothing was typed).
  GbkText keysPerChar;
};

// An entry raced against itself over `article` (prepared; `profile` its normalised form), as the
// tournament runs every solo race: the shortcut where it holds, else the race clock at
// options.rateIndex, stopped by options.cancel. `s` is left as the race leaves it for the champion
// side: typed list, code-length lists and counts, missing list, key count and raceCharTotal.
// `solo` receives the figures and the keys-per-character text; when the race is refused, its
// keysPerChar holds the race's status text instead. `shortcut` (when given) is set to true when
// the figures came from the shortcut, not the race clock; `record` (when given) receives the race
// clock's keys per race character. The entry is typed under `typing` (the default: as the race
// gives its codes); `entry` must have been profiled under the same typing. `charges` (when
// given) receives the keys of the race per distinct race character (see char_charges.h).
RaceOutcome RunSoloRace(SessionState& s, SoloRace& solo, const ArticleProfile& profile,
                        const EntryProfile& entry, const CodeIndex& table, std::string_view article,
                        const RaceRunOptions& options, bool* shortcut = nullptr,
                        RaceKeyRecord* record = nullptr, const SideTyping& typing = {},
                        CharCharges* charges = nullptr);

struct ClockRace {
  RaceOutcome outcome = RaceOutcome::kDone;
  // The race's status text when it was refused; else the champion's keys-per-character box.
  GbkText text;
};

// The race clock between two tables over `article` in a fresh session `s`, at options.rateIndex
// and stopped by options.cancel; `record` (may be null) gets the keys of each race character.
ClockRace RunClockRace(SessionState& s, const CodeIndex& champion, const CodeIndex& challenger,
                       std::string_view article, const RaceRunOptions& options,
                       RaceKeyRecord* record, const RaceTyping& typing);

// One pair race of a tournament over one article, as both tournaments (one article; a corpus,
// article by article) run it: its figures proven from the article's profile where the shortcut
// holds, else the race clock in a fresh session. With `keys`, each side's keys per block of `block`
// race characters; with `charges`, per distinct race character (champion first in both).
struct ArticlePairOutcome {
  RaceOutcome outcome = RaceOutcome::kDone;
  GbkText refusal;  // the race's status text when it was refused
  PairFigures figures;
  std::int64_t raceChars = 0;
  bool raced = false;  // run on the race clock
  std::array<BlockKeys, 2> keys;
  std::array<CharCharges, 2> charges;
};
ArticlePairOutcome RacePairOnArticle(const ArticleProfile& profile, const EntryProfile& champion,
                                     const EntryProfile& challenger, const CodeIndex& championIndex,
                                     const CodeIndex& challengerIndex, std::string_view article,
                                     const RaceRunOptions& options, const RaceTyping& typing,
                                     std::int64_t block, bool keys, bool charges);

}  // namespace xuanshu
