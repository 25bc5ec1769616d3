// What `xuanshu-cli race --words` adds: the word-aware race of both entries, its JSON figures and
// its lines of the text report.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/race_view.h"
#include "arena/typing_model.h"
#include "arena/word_race.h"
#include "cli/json_writer.h"
#include "session/session_state.h"

namespace xuanshu::cli {

// Reads the word tables beside both entries' files and races the article the single-character race
// of `s` ran over, each side under its typing. A side whose word table is missing or unusable
// races characters only; one line on standard error says so.
// `keys` (when given) gets the keys of each race character of the word-aware race.
WordRaceResult RunWordRace(const std::filesystem::path& championFile,
                           const std::filesystem::path& challengerFile, const SessionState& s,
                           std::string_view article, int keysPerSecond,
                           RaceKeyRecord* keys = nullptr, const RaceTyping& typing = RaceTyping{},
                           CharCharges* championCharges = nullptr,
                           CharCharges* challengerCharges = nullptr);

// The text of the usable word table beside `entryFile` (whose bytes are `entryText`), or nothing;
// then one line on standard error says that the entry `gbkName` types characters only (and why:
// missing, stale, …).
std::optional<GbkText> LoadWordTable(const std::filesystem::path& entryFile,
                                     std::string_view gbkName, std::string_view entryText);

// The text of the usable word table beside `entryFile`, or nothing, without a word.
std::optional<GbkText> QuietWordTable(const std::filesystem::path& entryFile,
                                      std::string_view entryText);

// The word table an entry of a tournament or an analysis carries: with `words` the usable one
// (LoadWordTable, said when missing); otherwise, when `model` reads the table's key sequences,
// quietly the usable one (they count there too); else nothing.
std::optional<GbkText> EntryWordTable(const std::filesystem::path& entryFile,
                                      std::string_view gbkName, std::string_view entryText,
                                      bool words, const TypingModel& model);

// The side's "wordTable" and "words" members.
void WriteWordFigures(JsonWriter& json, const WordRaceResult& words, Side side,
                      const HanziFigures* hanzi = nullptr);

// One line per side for the text report (UTF-8, each ended by a line end).
std::string WordReportLines(const SessionState& s, const WordRaceResult& words);

}  // namespace xuanshu::cli
