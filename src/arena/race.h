// The race: the article scan that sets aside missing characters, the race clock, and the scoring
// of every keystroke of both contestants.
//
// StartRace runs a whole race before it returns. It writes its results into SessionState and
// every visible effect through a RaceView; it yields to the message loop through the view once
// per scanned character and several times per tick, so other handlers run in the middle of it
// and see raceBusy = 1. A handler asks the race to stop by setting raceStopRequest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/session_state.h"
#include "arena/code_lookup.h"
#include "arena/race_key_record.h"
#include "arena/race_view.h"
#include "text/gbk.h"

namespace xuanshu {

// The article as a text box or a file delivers it, ready for StartRace: converted to GBK (the
// characters GBK cannot hold are dropped and counted in `unconvertible`; a UTF-8 byte-order mark
// is dropped) with every line break as CR LF. The window passes the box's UTF-8 text; the command
// line passes a file's bytes with the encoding it was given.
GbkConversion PrepareArticle(std::string_view bytes,
                             SourceEncoding encoding = SourceEncoding::kUtf8);

// The article as the scan reads it: every ASCII space and every full-width space (A1 A1) removed,
// then every CR LF pair. A lone CR or LF stays.
GbkText NormaliseArticle(std::string_view article);

// The same, also appending to `removedBreaks` (when given) the byte position in the result at
// which each removed CR LF pair stood, in increasing order.
GbkText NormaliseArticle(std::string_view article, std::vector<std::size_t>* removedBreaks);

// The scan's full-width folding of one article character: the full-width digits ０…９ and small
// letters ａ…ｚ become their one-byte forms; every other character is returned unchanged.
GbkText FoldFullWidth(std::string_view ch);

// The index of a table text, built once and kept for the next races over the same table.
std::shared_ptr<const CodeIndex> IndexForTable(const GbkText& table);

// The fields and controls of one contestant, so that one procedure scores both.
struct ContestantSide {
  Side side;
  const CodeIndex& table;
  std::int32_t& index;
  GbkText& code;
  std::int32_t& keysInChar;
  std::int32_t& codeLength;
  std::int32_t& keyCount;
  std::int32_t& speed;
  std::int32_t& selectCount;
  float& selectRate;
  std::int32_t& asciiCount;
  // One-code … five-code.
  std::array<std::int32_t*, 5> classCounts;
  std::array<GbkText*, 5> classLists;
  GbkText& typedList;
  GbkText& selectText;
  TextList& selectChars;
  MarkButton selectButton;
  // The other side's index, for the end test.
  const std::int32_t& otherIndex;
};

ContestantSide ChampionSide(SessionState& s, const CodeIndex& championTable);
ContestantSide ChallengerSide(SessionState& s, const CodeIndex& challengerTable);

// Starts a race over `article` (GBK, line breaks as CR LF, as PrepareArticle gives it) and runs
// it to its end. With an empty article it only resets the race state and results. A race whose
// tick total exceeds what the 32-bit counters hold is not run: the status text says so and the
// result is false. `record` (when given) gets the keys of each race character.
bool StartRace(SessionState& s, RaceView& view, std::string_view article,
               RaceKeyRecord* record = nullptr);

// StartRace with both tables indexed by the caller (s.championTable and s.challengerTable are not
// read): a tournament runs many races off the UI thread and keeps its own indexes.
bool StartRaceOnTables(SessionState& s, RaceView& view, std::string_view article,
                       const CodeIndex& championTable, const CodeIndex& challengerTable,
                       RaceKeyRecord* record = nullptr);

// Clears every race result of SessionState and of the window's result boxes, and closes the
// statistics windows.
void ResetRaceState(SessionState& s, RaceView& view);

// Runs the clock for `ticks` ticks and ends the race (also after a stop request); `record` (when
// given) gets the keys of each race character.
void RunRaceClock(SessionState& s, RaceView& view, const CodeIndex& championTable,
                  const CodeIndex& challengerTable, std::int64_t ticks,
                  RaceKeyRecord* record = nullptr);

// One side's work for one tick.
void ScoreTick(SessionState& s, const ContestantSide& side, RaceView& view);

// Files the just-completed two-byte character `c` into the side's code-length class.
void ClassifyCodeLength(const ContestantSide& side, std::string_view c, RaceView& view);

}  // namespace xuanshu
