/*
 * Runs races without a window. RunClockRace clamps the rate, resets the session and runs
 * StartRaceOnTables through a headless view whose Yield turns an outside cancel flag into the
 * race's stop request. RunSoloRace and RacePairOnArticle first ask ShortcutPairFigures for figures
 * computed from the profiles, and run the clock only when it gives none. After a clock race they
 * read the figures back from SessionState. RunSoloRace races one table against itself and keeps
 * the champion side.
 */
#include "arena/solo_race.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "arena/code_lookup.h"
#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/race_view.h"
#include "session/session_state.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// A null cancel pointer means the race cannot be cancelled.
bool IsCancelled(const RaceRunOptions& options) {
  return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// A view without a window that turns a cancellation into the race's own stop request; the race
// yields several times per tick and once per scanned character.
class CancellableRaceView : public HeadlessRaceView {
 public:
  CancellableRaceView(int rateIndex, SessionState& s, const RaceRunOptions& options)
      : HeadlessRaceView(rateIndex), s_(s), options_(options) {}
  // The race tests only raceStopRequest, so checking the flag at each yield stops it within a tick
  // or a scanned character.
  void Yield() override {
    if (IsCancelled(options_)) s_.raceStopRequest = 1;
  }

 private:
  // Both are references, so the view must not outlive the session or the options; it lives only
  // inside RunClockRace.
  SessionState& s_;
  const RaceRunOptions& options_;
};

}  // namespace

// Without a word text the model is built from an empty view.
EntryTyping TypingOf(const RaceEntry& entry) {
  return MakeEntryTypingFromText(entry.model, entry.table,
                                 entry.words ? std::string_view(*entry.words) : std::string_view());
}

ClockRace RunClockRace(SessionState& s, const CodeIndex& champion, const CodeIndex& challenger,
                       std::string_view article, const RaceRunOptions& options,
                       RaceKeyRecord* record, const RaceTyping& typing) {
  const int rateIndex = std::clamp(options.rateIndex, 0, kFastRateIndex);
  CancellableRaceView view(rateIndex, s, options);
  InitSessionState(s);
  // The rate is set after the reset. Example: index 13 ("快") gives 14 keys per second, index 7
  // gives 8.
  s.keysPerSecond = rateIndex + 1;
  if (!StartRaceOnTables(s, view, article, champion, challenger, record, typing)) {
    // A refused race, such as one whose tick total overflows the counters, returns the status text
    // that explains it.
    return {RaceOutcome::kRefused, view.status()};
  }
  // A cancelled race returns no text, even though StartRace ran until the stop.
  if (IsCancelled(options)) return {RaceOutcome::kCancelled, {}};
  return {RaceOutcome::kDone, view.BoxText(Side::kChampion, ResultBox::kKeysPerChar)};
}

RaceOutcome RunSoloRace(SessionState& s, SoloRace& solo, const ArticleProfile& profile,
                        const EntryProfile& entry, const CodeIndex& table, std::string_view article,
                        const RaceRunOptions& options, bool* shortcut, RaceKeyRecord* record,
                        const SideTyping& typing, CharCharges* charges) {
  const int rateIndex = std::clamp(options.rateIndex, 0, kFastRateIndex);
  InitSessionState(s);
  // The same entry on both sides, so sides[0] is the solo figures.
  if (const std::optional<PairFigures> figures =
          ShortcutPairFigures(profile, entry, entry, rateIndex)) {
    if (shortcut != nullptr) *shortcut = true;
    if (charges != nullptr) *charges = std::move(ShortcutCharCharges(profile, entry, entry)[0]);
    s.keysPerSecond = rateIndex + 1;
    FillSoloLists(s, profile, entry, *figures);
    solo.figures = figures->sides[0];
    solo.raceCharTotal = figures->raceCharTotal;
    // With no keys counted, keysPerChar keeps whatever text it held.
    if (solo.figures.keyCount > 0) {
      solo.keysPerChar =
          FormatHundredths(RoundedHundredths(solo.figures.keyCount, solo.figures.typedCount));
    }
    return RaceOutcome::kDone;
  }
  // The charges come with the keys of a record: the caller's, or one of a single block.
  RaceKeyRecord own(std::numeric_limits<std::int64_t>::max());
  RaceKeyRecord* keys = record;
  if (charges != nullptr) {
    if (keys == nullptr) keys = &own;
    keys->championChars = charges;
  }
  ClockRace race =
      RunClockRace(s, table, table, article, options, keys, RaceTyping{typing, typing});
  // The pointer is cleared so the caller's record does not keep pointing at the caller's charges.
  if (keys != nullptr) keys->championChars = nullptr;
  // Taken before the outcome test, so a refusal's status text reaches the caller too.
  solo.keysPerChar = std::move(race.text);
  if (race.outcome != RaceOutcome::kDone) return race.outcome;
  solo.figures = FiguresOf(s, true);
  solo.raceCharTotal = s.raceCharTotal;
  return RaceOutcome::kDone;
}

ArticlePairOutcome RacePairOnArticle(const ArticleProfile& profile, const EntryProfile& champion,
                                     const EntryProfile& challenger, const CodeIndex& championIndex,
                                     const CodeIndex& challengerIndex, std::string_view article,
                                     const RaceRunOptions& options, const RaceTyping& typing,
                                     std::int64_t block, bool keys, bool charges) {
  ArticlePairOutcome out;
  const int rateIndex = std::clamp(options.rateIndex, 0, kFastRateIndex);
  if (const std::optional<PairFigures> shortcut =
          ShortcutPairFigures(profile, champion, challenger, rateIndex)) {
    out.figures = *shortcut;
    out.raceChars = shortcut->sides[0].typedCount;
    if (keys) out.keys = ShortcutBlockKeys(profile, champion, challenger, block);
    if (charges) out.charges = ShortcutCharCharges(profile, champion, challenger);
    return out;
  }
  // Each call has its own session, so pair races do not share race state.
  SessionState s;
  RaceKeyRecord record(block);
  // The charges are filled in place in out.charges through the record's pointers.
  if (charges) {
    record.championChars = &out.charges[0];
    record.challengerChars = &out.charges[1];
  }
  const ClockRace clock = RunClockRace(s, championIndex, challengerIndex, article, options,
                                       keys || charges ? &record : nullptr, typing);
  out.outcome = clock.outcome;
  if (clock.outcome != RaceOutcome::kDone) {
    // Refused or cancelled: figures stay default and raced stays false.
    out.refusal = clock.text;
    return out;
  }
  out.figures.raceCharTotal = s.raceCharTotal;
  out.figures.sides = {FiguresOf(s, true), FiguresOf(s, false)};
  out.raceChars = static_cast<std::int64_t>(s.raceChars.size());
  out.raced = true;
  if (keys) out.keys = {std::move(record.champion), std::move(record.challenger)};
  return out;
}

}  // namespace xuanshu
