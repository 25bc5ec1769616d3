// The word-aware race: both contestants type the race characters of an article along their
// cheapest path, where a step is one race character (typed with its race code) or a word of the
// side's word table whose characters are the next race characters (typed with the word's code).
//
// The article is scanned exactly as the single-character race scans it: the same normalisation,
// the same characters set aside, the same race characters and race codes. A word never spans a
// place where a character was set aside or a line break was removed. The path has the fewest
// keys; among equal totals the fewest steps; among those, at each position the longest step first.
//
// WordRace is a pure function of its arguments: it reads no session state and no cache, so a
// caller may run several at once (one per pair of a tournament).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "arena/block_keys.h"
#include "arena/char_charges.h"
#include "arena/code_lookup.h"
#include "arena/typing_model.h"
#include "arena/word_table.h"
#include "session/code_list.h"
#include "text/gbk.h"
#include "text/text_prefix.h"

namespace xuanshu {

// One side's figures, computed as the single-character race computes its own, with the keys of
// the path in place of the keys of the characters.
struct WordRaceFigures {
  bool wordTable = false;        // whether the side raced with a word table
  std::int64_t raceChars = 0;    // race characters of the article
  std::int64_t keyCount = 0;     // keys of the path
  std::int64_t keysPerChar = 0;  // keyCount ÷ raceChars in hundredths (rounded half away)
  std::int64_t speed = 0;        // trunc(keys per second × 60 × raceChars ÷ keyCount)
  std::int64_t selectCount = 0;  // steps whose code ends in a selection digit
  std::int64_t wordCount = 0;    // word steps
  std::int64_t wordChars = 0;    // race characters typed within words
  std::int64_t stepCount = 0;    // steps of the path
  // The steps as the typed list writes them: text, one space, code, "│"; kept up to its limit
  // (the list grows with the keystrokes).
  TextPrefix typedList;
};

struct WordRaceResult {
  GbkText raceText;  // the race characters, as the single-character race's raceText
  WordRaceFigures champion;
  WordRaceFigures challenger;
};

// Races both sides over `article` (GBK, line breaks as CR LF, as PrepareArticle gives it).
// `championWords` / `challengerWords` may be null: that side then types characters only and its
// figures equal the single-character race's. `keysPerSecond` is the rate (1 … 14).
//
// A character step costs the keys the single-character race counts for that character: the bytes
// of its race code, except that an empty code costs one key and, after the first race character,
// a one-byte character's bracket code ("/----") costs four (the race presets one key for a
// one-byte character). A word step costs one key per byte of the word's code.
//
// Time and memory are linear in the article times the longest word that matches.
//
// With `championKeys` / `challengerKeys` given, each side's keys are also charged to the race
// characters, each step's keys to the race character it starts with, and summed into their blocks.
WordRaceResult WordRace(const CodeIndex& championTable, const CodeIndex& challengerTable,
                        const WordIndex* championWords, const WordIndex* challengerWords,
                        std::string_view article, int keysPerSecond,
                        BlockKeys* championKeys = nullptr, BlockKeys* challengerKeys = nullptr);

// The same with each side typing under its model: a step costs the keys of its code as the model
// rewrites it (under top-up, against the first key of the next step on the path), and the typed
// lists hold the rewritten codes. The path is the cheapest under the model. With
// `championCharges` / `challengerCharges` given, each side's keys are also charged per distinct
// race character (see char_charges.h).
WordRaceResult WordRace(const CodeIndex& championTable, const CodeIndex& challengerTable,
                        const WordIndex* championWords, const WordIndex* challengerWords,
                        std::string_view article, int keysPerSecond,
                        const SideTyping& championTyping, const SideTyping& challengerTyping,
                        BlockKeys* championKeys = nullptr, BlockKeys* challengerKeys = nullptr,
                        CharCharges* championCharges = nullptr,
                        CharCharges* challengerCharges = nullptr);

// The typed list of an entry's word-aware race against itself over `article` (as WordRace takes
// it), under `typing`, as a list of items: each step's text and its code as typed. A reader walks
// its items whole, so a "│" typed from the table never cuts one (the typed list's text would).
CodeList WordTypedItems(const CodeIndex& table, const WordIndex* words, std::string_view article,
                        const SideTyping& typing = SideTyping{});

// The steps of one side's path, in order: the race characters each covers and the code typed for
// it (as the typed list writes it; empty for a character whose code is empty).
struct WordPathSteps {
  std::vector<std::uint32_t> lengths;
  std::vector<std::size_t> codeEnds;  // step i's code is codes[codeEnds[i - 1], codeEnds[i])
  GbkText codes;

  std::size_t size() const { return lengths.size(); }
  std::string_view Code(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : codeEnds[i - 1];
    return std::string_view(codes).substr(begin, codeEnds[i] - begin);
  }
};

// Word-aware races of one pair over many short articles (the items of a frequency list), each
// exactly as WordRace races it, with what depends only on the tables worked out once. Uses
// scratch space of its own: one race at a time. The tables, word tables and key sets must outlive
// it.
class WordRacer {
 public:
  WordRacer(const CodeIndex& championTable, const CodeIndex& challengerTable,
            const WordIndex* championWords, const WordIndex* challengerWords,
            const SideTyping& championTyping = SideTyping{},
            const SideTyping& challengerTyping = SideTyping{});
  ~WordRacer();
  WordRacer(WordRacer&&) noexcept;

  // `championSteps` / `challengerSteps` (when given) get each side's steps, `championCharges` /
  // `challengerCharges` each side's keys per distinct race character.
  WordRaceResult Race(std::string_view article, int keysPerSecond,
                      BlockKeys* championKeys = nullptr, BlockKeys* challengerKeys = nullptr,
                      WordPathSteps* championSteps = nullptr,
                      WordPathSteps* challengerSteps = nullptr,
                      CharCharges* championCharges = nullptr,
                      CharCharges* challengerCharges = nullptr);

  struct Finders;

 private:
  const CodeIndex& championTable_;
  const CodeIndex& challengerTable_;
  std::unique_ptr<Finders> finders_;
};

// Word-aware races of many pairs over one article (a tournament), each entry's work shared by all
// its pairs. A side's path depends on the other side only through the two-byte characters the
// other's table lacks: they are set aside, and they split the stretches of characters a word may
// span. So each entry's cheapest path is worked out once over the characters it holds, stretch by
// stretch, and a pair works out again only the stretches the other side splits (and the stretch
// of the race's first character, whose one-byte cost may change). The figures are WordRace's,
// without the typed list.
class WordRaceArticle {
 public:
  // `article` as WordRace takes it.
  explicit WordRaceArticle(std::string_view article);
  ~WordRaceArticle();
  WordRaceArticle(WordRaceArticle&&) noexcept;

  struct Scan;

 private:
  friend class WordRaceEntry;
  std::unique_ptr<Scan> scan_;
};

class WordRaceEntry {
 public:
  // `article`, `table` and `words` (may be null: characters only) must outlive the entry.
  // `chargePerCharacter`: keep this entry's own path per character from the start, for Against
  // with keys (else the first such call works it out again). `typing`: the entry's model (its key
  // set must outlive the entry too).
  WordRaceEntry(const WordRaceArticle& article, const CodeIndex& table, const WordIndex* words,
                bool chargePerCharacter = false, const SideTyping& typing = SideTyping{});
  ~WordRaceEntry();
  WordRaceEntry(WordRaceEntry&&) noexcept;

  // This entry's figures in a race against `other` (as champion or challenger alike; `other` may
  // be this entry itself), equal to those WordRace gives this side, typed list left empty. Uses
  // scratch space of this entry: one call at a time per entry.
  //
  // With `keys` given, also charges this side's keys to the race characters of that race (each
  // step's keys to the race character it starts with) and sums them into their blocks; with
  // `charges` given, the same per distinct race character (see char_charges.h). The first such
  // call keeps this entry's own path, two numbers per article character.
  WordRaceFigures Against(const WordRaceEntry& other, int keysPerSecond, BlockKeys* keys = nullptr,
                          CharCharges* charges = nullptr);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The figures as the boxes would show them: "" when there was no race character.
GbkText WordKeysPerCharText(const WordRaceFigures& figures);
GbkText WordSpeedText(const WordRaceFigures& figures);

}  // namespace xuanshu
