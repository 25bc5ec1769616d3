/*
 * Loads the word tables stored beside entry files, runs the word-aware race of a champion and a
 * challenger, and writes its figures as JSON members and as text report lines. A table is read
 * through ReadWordFile and accepted only in the usable state. LoadWordTable reports any other
 * state on standard error; QuietWordTable does not. RunWordRace builds code indexes from the
 * session's tables and hands WordRace a null word index for a side without a usable table.
 */
#include "cli/race_words.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <tuple>

#include "arena/word_table.h"
#include "cli/cli_common.h"
#include "cli/result_output.h"
#include "session/roster.h"

namespace xuanshu::cli {
namespace {

namespace fs = std::filesystem;

// Wraps LoadWordTable's text in a WordIndex. It returns nullptr when the table is unusable, after
// LoadWordTable has already written its standard-error line.
std::unique_ptr<WordIndex> LoadWords(const fs::path& entryFile, std::string_view gbkName,
                                     std::string_view entryText) {
  std::optional<GbkText> table = LoadWordTable(entryFile, gbkName, entryText);
  if (!table) return nullptr;
  return std::make_unique<WordIndex>(std::move(*table));
}

}  // namespace

std::optional<GbkText> LoadWordTable(const fs::path& entryFile, std::string_view gbkName,
                                     std::string_view entryText) {
  WordFile file = ReadWordFile(WordFilePathFor(entryFile), entryText);
  if (file.state == WordFileState::kUsable) return std::move(file.text);
  std::cerr << "xuanshu-cli: " << PrintableText(GbkToUtf8(gbkName)) << ": word table "
            << WordFileStateText(file.state) << "; its word-aware figures type characters only\n";
  return std::nullopt;
}

std::optional<GbkText> QuietWordTable(const fs::path& entryFile, std::string_view entryText) {
  WordFile file = ReadWordFile(WordFilePathFor(entryFile), entryText);
  if (file.state == WordFileState::kUsable) return std::move(file.text);
  return std::nullopt;
}

std::optional<GbkText> EntryWordTable(const std::filesystem::path& entryFile,
                                      std::string_view gbkName, std::string_view entryText,
                                      bool words, const TypingModel& model) {
  // An explicit words request takes precedence and reports a missing table. The model's key-set
  // need only loads the table silently, and with neither, no file is read.
  if (words) return LoadWordTable(entryFile, gbkName, entryText);
  if (model.NeedsKeySet()) return QuietWordTable(entryFile, entryText);
  return std::nullopt;
}

WordRaceResult RunWordRace(const fs::path& championFile, const fs::path& challengerFile,
                           const SessionState& s, std::string_view article, int keysPerSecond,
                           RaceKeyRecord* keys, const RaceTyping& typing,
                           CharCharges* championCharges, CharCharges* challengerCharges) {
  const std::unique_ptr<WordIndex> championWords =
      LoadWords(championFile, s.championName, s.championTable);
  const std::unique_ptr<WordIndex> challengerWords =
      LoadWords(challengerFile, s.challengerName, s.challengerTable);
  const CodeIndex championTable(s.championTable);
  const CodeIndex challengerTable(s.challengerTable);
  // The per-side key records are passed only when keys is given; otherwise both sides get null.
  // The charges pointers pass through as received.
  return WordRace(championTable, challengerTable, championWords.get(), challengerWords.get(),
                  article, keysPerSecond, typing.champion, typing.challenger,
                  keys != nullptr ? &keys->champion : nullptr,
                  keys != nullptr ? &keys->challenger : nullptr, championCharges,
                  challengerCharges);
}

void WriteWordFigures(JsonWriter& json, const WordRaceResult& words, Side side,
                      const HanziFigures* hanzi) {
  const WordRaceFigures& f = side == Side::kChampion ? words.champion : words.challenger;
  json.Bool("wordTable", f.wordTable);
  json.Key("words");
  WriteWordFiguresObject(json, f, true, hanzi, hanzi != nullptr);
}

std::string WordReportLines(const SessionState& s, const WordRaceResult& words) {
  std::string out;
  // Each tuple holds pointers to the side's name and figures, so the loop visits the champion,
  // then the challenger, without copying either.
  for (const auto& [lead, name, f] : {std::tuple{"擂主", &s.championName, &words.champion},
                                      std::tuple{"擂客", &s.challengerName, &words.challenger}}) {
    out += lead;
    out += GbkToUtf8(*name);
    out += "（按词组";
    // The note about a missing word table goes inside the parentheses, before the totals.
    if (!f->wordTable) out += "，无词组表";
    out += "）——总按键：" + std::to_string(f->keyCount);
    out += "  平均每字按键：" + GbkToUtf8(WordKeysPerCharText(*f));
    out += "  每分钟打字速度：" + GbkToUtf8(WordSpeedText(*f));
    out += "  选字数：" + std::to_string(f->selectCount);
    out += "  词组数：" + std::to_string(f->wordCount);
    out += "  词组字数：" + std::to_string(f->wordChars);
    out += "\n";
  }
  return out;
}

}  // namespace xuanshu::cli
