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
#include <unordered_map>
#include <vector>

#include "arena/code_lookup.h"
#include "arena/race_key_record.h"
#include "arena/race_view.h"
#include "arena/typing_model.h"
#include "session/session_state.h"
#include "text/gbk.h"
#include "text/paged_slots.h"

namespace xuanshu {

// The article as a text box or a file delivers it, ready for StartRace: converted to GBK (what
// cannot be read is dropped and counted in `unconvertible` and `droppedBytes`; a UTF-8 byte-order
// mark is dropped) with every line break as CR LF and every no-break space (U+00A0, which GBK
// lacks) as an ASCII space, so that the scan removes it as it removes every space. The window
// passes the box's UTF-8 text; the command line passes a file's bytes with the encoding it was
// given; both read the same article alike.
GbkConversion PrepareArticle(std::string_view bytes,
                             SourceEncoding encoding = SourceEncoding::kUtf8);

// The article as the scan reads it: every ASCII space and every full-width space (A1 A1) removed,
// then every CR LF pair. A lone CR or LF stays.
GbkText NormaliseArticle(std::string_view article);

// The same, also appending to `removedBreaks` (when given) the byte position in the result at
// which each removed CR LF pair stood, in increasing order.
GbkText NormaliseArticle(std::string_view article, std::vector<std::size_t>* removedBreaks);

// Whether a prepared article (as PrepareArticle gives it) holds nothing to race: after the scan's
// normalisation, nothing but lone line breaks and TABs.
bool IsBlankArticle(std::string_view article);

// The scan's full-width folding of one article character: the full-width digits ０…９ and small
// letters ａ…ｚ become their one-byte forms; every other character is returned unchanged.
GbkText FoldFullWidth(std::string_view ch);

// The index of a table text, built once and kept for the next races over the same table.
std::shared_ptr<const CodeIndex> IndexForTable(const GbkText& table);

// How each side types (spec for both by default).
struct RaceTyping {
  SideTyping champion;
  SideTyping challenger;
};

// The form in which a side types a race code when its model makes a code of `typedSize` keys of
// it: as it stands, without its final "_", or with a "_" added. A model only ever drops or adds
// the final "_", so every typed code is a form of the race code the side's book holds.
CodeForm TypedForm(std::string_view raceCode, std::size_t typedSize);

// The codes one side types in a race, each looked up once: the book its lists share and, by
// character, the number of the character's pair (character, race code) in it. The book lives
// as long as any list refers to it; the texts it gives stay valid that long.
class SideCodes {
 public:
  // `typing`: the side's model, null for the race codes as they stand.
  explicit SideCodes(const CodeIndex& table, CharTypingCache* typing = nullptr);

  // The pair of the race character `ch` and its race code (RaceCode), added when first met.
  std::uint32_t IdOf(std::string_view ch);
  const CodeIndex& table() const { return table_; }
  const std::shared_ptr<CodeBook>& book() const { return book_; }
  // The side's model, or null when it types every race code as it stands.
  CharTypingCache* typing() const { return typing_; }

  // Makes the race character raceChars[i] the one the side is typing: its pair, and the form in
  // which the side's model types its code (against the next race character's code).
  void SetCurrent(const SessionState& s, std::size_t i);
  // The race code of the current character (its code-length class follows it).
  std::string_view CurrentRaceCode() const { return book_->Code(current); }
  // The code the side types for it.
  std::string_view CurrentTypedCode() const { return book_->Code(current, currentForm); }

  // The pair the side is typing and the form its code is typed in.
  std::uint32_t current = 0;
  CodeForm currentForm = CodeForm::kAsIs;

 private:
  const CodeIndex& table_;
  CharTypingCache* typing_;
  std::shared_ptr<CodeBook> book_;
  // By character (0..255 one byte, 256.. two bytes by their value): pair number + 1, 0 unknown;
  // four-byte characters by FourByteKey.
  PagedSlots<std::uint32_t, 256 + 65536> ids_;
  std::unordered_map<std::uint32_t, std::uint32_t> fourByteIds_;
};

// The fields and controls of one contestant, so that one procedure scores both.
struct ContestantSide {
  Side side;
  SideCodes& codes;
  std::int32_t& index;
  std::string_view& code;
  std::int32_t& keysInChar;
  std::int32_t& codeLength;
  std::int32_t& keyCount;
  std::int32_t& speed;
  std::int32_t& selectCount;
  float& selectRate;
  std::int32_t& asciiCount;
  // One-code … five-code.
  std::array<std::int32_t*, 5> classCounts;
  std::array<CodeList*, 5> classLists;
  CodeList& typedList;
  GbkText& selectText;
  TextList& selectChars;
  MarkButton selectButton;
  // The other side's index, for the end test.
  const std::int32_t& otherIndex;
};

ContestantSide ChampionSide(SessionState& s, SideCodes& championCodes);
ContestantSide ChallengerSide(SessionState& s, SideCodes& challengerCodes);

// Starts a race over `article` (GBK, line breaks as CR LF, as PrepareArticle gives it) and runs
// it to its end. With an empty article it only resets the race state and results. A race whose
// tick total exceeds what the 32-bit counters hold is not run: the status text says so and the
// result is false. `record` (when given) gets the keys of each race character; each side types
// under its model of `typing`.
bool StartRace(SessionState& s, RaceView& view, std::string_view article,
               RaceKeyRecord* record = nullptr, const RaceTyping& typing = RaceTyping{});

// StartRace with both tables indexed by the caller (s.championTable and s.challengerTable are not
// read): a tournament runs many races off the UI thread and keeps its own indexes.
bool StartRaceOnTables(SessionState& s, RaceView& view, std::string_view article,
                       const CodeIndex& championTable, const CodeIndex& challengerTable,
                       RaceKeyRecord* record = nullptr, const RaceTyping& typing = RaceTyping{});

// Clears every race result of SessionState and of the window's result boxes, and closes the
// statistics windows.
void ResetRaceState(SessionState& s, RaceView& view);

// Runs the clock for `ticks` ticks and ends the race (also after a stop request); `record` (when
// given) gets the keys of each race character. Each side types under the model of its codes. At
// "快", where nothing is shown between ticks, the clock moves in steps: each step runs up to the
// tick at which the first typing side finishes its character, so a step costs the same whatever
// the length of the codes.
void RunRaceClock(SessionState& s, RaceView& view, SideCodes& championCodes,
                  SideCodes& challengerCodes, std::int64_t ticks, RaceKeyRecord* record = nullptr);

// One side's work for one tick.
void ScoreTick(SessionState& s, const ContestantSide& side, RaceView& view);

// One side's work for `keys` ticks in a row (1 ≤ keys), all charged to the character the side is
// typing: never more than the keys that finish it (KeysToFinish) while the side is typing.
void ScoreKeys(SessionState& s, const ContestantSide& side, RaceView& view, std::int32_t keys);

// The ticks after which the side finishes the character it is typing (at least 1).
std::int64_t KeysToFinish(const ContestantSide& side);

// Files the just-completed character `c` of two or more bytes into the side's code-length class.
void ClassifyCodeLength(const ContestantSide& side, std::string_view c, RaceView& view);

}  // namespace xuanshu
