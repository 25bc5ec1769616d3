#include "arena/word_race.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "arena/code_classes.h"
#include "arena/race.h"
#include "text/number_format.h"
#include "text/paged_slots.h"

namespace xuanshu {
namespace {

struct RaceChar {
  std::uint32_t key = 0;  // CharKey of a character of two or four bytes, or the one byte
  bool twoByte = false;   // two bytes or more
  // No character was set aside and no line break removed between it and the previous race
  // character: a word may continue into it.
  bool joinsPrevious = false;
};

GbkText TextOf(const RaceChar& c) {
  if (!c.twoByte) return GbkText(1, static_cast<char>(c.key));
  return CharOfKey(c.key);
}

// The scan of the single-character race, keeping what the word path needs.
std::vector<RaceChar> ScanRaceChars(const CodeIndex& championTable,
                                    const CodeIndex& challengerTable, std::string_view article,
                                    GbkText& raceText) {
  std::vector<std::size_t> removedBreaks;
  const GbkText text = NormaliseArticle(article, &removedBreaks);
  std::vector<RaceChar> chars;
  chars.reserve(text.size() / 2 + 1);
  raceText.reserve(text.size());
  std::size_t nextBreak = 0;
  bool barrier = true;
  for (std::size_t pos = 0; pos < text.size();) {
    for (; nextBreak < removedBreaks.size() && removedBreaks[nextBreak] <= pos; ++nextBreak)
      barrier = true;
    const std::size_t width = CharWidthAt(text, pos);
    const GbkText ch = FoldFullWidth(std::string_view(text).substr(pos, width));
    pos += width;
    if (ch.size() >= 2 &&
        (!TableContains(championTable, ch) || !TableContains(challengerTable, ch))) {
      barrier = true;
      continue;
    }
    RaceChar c;
    c.twoByte = ch.size() >= 2;
    c.key = c.twoByte ? CharKey(ch) : static_cast<unsigned char>(ch[0]);
    c.joinsPrevious = !barrier;
    chars.push_back(c);
    raceText += ch;
    barrier = false;
  }
  return chars;
}

// What a stretch of a path adds to a side's figures.
struct PathTotals {
  std::int64_t keys = 0;
  std::int64_t steps = 0;
  std::int64_t selects = 0;
  std::int64_t words = 0;
  std::int64_t wordChars = 0;

  PathTotals& operator+=(const PathTotals& o) {
    keys += o.keys;
    steps += o.steps;
    selects += o.selects;
    words += o.words;
    wordChars += o.wordChars;
    return *this;
  }
  PathTotals& operator-=(const PathTotals& o) {
    keys -= o.keys;
    steps -= o.steps;
    selects -= o.selects;
    words -= o.words;
    wordChars -= o.wordChars;
    return *this;
  }
};

// The cheapest path of one side over a stretch of race characters.
class PathFinder {
 public:
  PathFinder(const CodeIndex& table, const WordIndex* words, const SideTyping& typing)
      : table_(table), words_(words), typing_(typing) {
    for (std::size_t b = 0; b < oneByteCodes_.size(); ++b) {
      const GbkText ch(1, static_cast<char>(b));
      oneByteCodes_[b] = RaceCode(table, ch);
    }
  }

  // The cheapest path over chars[0, n); chars[0] is the race's first character when
  // `startsRace`. A word may start at chars[0] and never continues past chars[n - 1]. After the
  // call, length(i) and wordNode(i) tell the step taken at each position i the path reaches.
  PathTotals Find(const RaceChar* chars, std::size_t n, bool startsRace) {
    if (typing_.model.topup) return FindTopup(chars, n, startsRace);
    keys_.assign(n + 1, 0);
    steps_.assign(n + 1, 0);
    length_.assign(n, 1);
    wordNode_.assign(n, WordIndex::kNoNode);
    // keys_[i], steps_[i]: the cheapest way to type the characters from i on.
    for (std::size_t i = n; i-- > 0;) {
      std::int64_t bestKeys = CharacterKeys(chars[i], i > 0 || !startsRace) + keys_[i + 1];
      std::int64_t bestSteps = 1 + steps_[i + 1];
      if (words_ != nullptr && chars[i].twoByte) {
        std::uint32_t node = words_->First(chars[i].key);
        for (std::size_t len = 1; node != WordIndex::kNoNode; ++len) {
          if (words_->IsWord(node)) {
            const std::int64_t k = WordKeys(words_->CodeAt(node), -1) + keys_[i + len];
            const std::int64_t s = 1 + steps_[i + len];
            // Longer steps come later: on equal keys and steps the longer one wins.
            if (k < bestKeys || (k == bestKeys && s <= bestSteps)) {
              bestKeys = k;
              bestSteps = s;
              length_[i] = static_cast<std::uint32_t>(len);
              wordNode_[i] = node;
            }
          }
          if (i + len >= n) break;
          const RaceChar& next = chars[i + len];
          if (!next.twoByte || !next.joinsPrevious) break;
          node = words_->Next(node, next.key);
        }
      }
      keys_[i] = bestKeys;
      steps_[i] = bestSteps;
    }
    PathTotals t;
    t.keys = keys_[0];
    t.steps = steps_[0];
    CountSteps(chars, n, t);
    return t;
  }

  // The keys of each step of the path the last Find took over the same characters, charged to the
  // character the step starts with (0 to the other characters of a word): out[0, n), and the
  // space keys among them into spaces[0, n) when it is given. Under a model each step counts the
  // keys of its rewritten code (under top-up, against the next step of the path; the last one
  // against none).
  void Charge(const RaceChar* chars, std::size_t n, bool startsRace, std::int64_t* out,
              std::int64_t* spaces = nullptr) const {
    for (std::size_t i = 0; i < n; ++i)
      out[i] = 0;
    if (spaces != nullptr) {
      for (std::size_t i = 0; i < n; ++i)
        spaces[i] = 0;
    }
    for (std::size_t i = 0; i < n; i += length_[i]) {
      const std::size_t next = i + length_[i];
      const int nextKey = next < n ? FirstKeyOf(StepCode(chars, next)) : -1;
      const bool afterFirst = i > 0 || !startsRace;
      out[i] = StepKeys(chars[i], afterFirst, StepCode(chars, i), wordNode_[i], nextKey);
      if (spaces != nullptr) {
        spaces[i] = StepSpaceKeys(chars[i], afterFirst, StepCode(chars, i), wordNode_[i], nextKey);
      }
    }
  }

  std::uint32_t length(std::size_t i) const { return length_[i]; }
  std::uint32_t wordNode(std::size_t i) const { return wordNode_[i]; }
  const WordIndex* words() const { return words_; }
  const SideTyping& typing() const { return typing_; }

  // The race code of a race character.
  std::string_view CodeOf(const RaceChar& c) const {
    if (!c.twoByte) return oneByteCodes_[c.key];
    if (c.key > 0xFFFF) return table_.CodeOf(FourByteText(c.key));
    const char bytes[2] = {static_cast<char>(c.key >> 8), static_cast<char>(c.key & 0xFF)};
    return table_.CodeOf(std::string_view(bytes, 2));
  }

  // The code of the step the path takes at `i`, as the table gives it.
  std::string_view StepCode(const RaceChar* chars, std::size_t i) const {
    if (wordNode_[i] == WordIndex::kNoNode) return CodeOf(chars[i]);
    return words_->CodeAt(wordNode_[i]);
  }

 private:
  // One state of the path under a model with top-up: the cheapest way to type the characters
  // from a position on whose first step begins with `key`.
  struct TopupState {
    int key = -1;
    std::int64_t keys = 0;
    std::int64_t steps = 0;
    std::uint32_t length = 1;
    std::uint32_t node = WordIndex::kNoNode;
    std::uint32_t next = kNoState;  // the state taken after this step
  };
  static constexpr std::uint32_t kNoState = 0xFFFFFFFF;

  // The order of paths under every model: the fewest keys, then the fewest steps, then the
  // longest first step (a later state of a place, a word, wins over an earlier one as long).
  // Each state's own rest is already the best by the same order, so comparing the first steps
  // gives the longest step first at every place, as Find takes it.
  static bool Better(std::int64_t keys, std::int64_t steps, std::uint32_t length,
                     std::int64_t bestKeys, std::int64_t bestSteps, std::uint32_t bestLength) {
    if (keys != bestKeys) return keys < bestKeys;
    if (steps != bestSteps) return steps < bestSteps;
    return length >= bestLength;
  }

  // Under top-up a step's keys depend on the first key of the next step, so each position keeps
  // one state per first key its steps begin with (one per step at most): the work stays linear
  // in the steps that match.
  PathTotals FindTopup(const RaceChar* chars, std::size_t n, bool startsRace) {
    length_.assign(n, 1);
    wordNode_.assign(n, WordIndex::kNoNode);
    states_.clear();
    stateBegin_.assign(n + 1, 0);
    stateEnd_.assign(n + 1, 0);
    PathTotals t;
    if (n == 0) return t;
    for (std::size_t i = n; i-- > 0;) {
      const auto begin = static_cast<std::uint32_t>(states_.size());
      stateBegin_[i] = begin;
      // Offers the step of `length` characters at i with `code` (a word when `node` is set).
      const auto offer = [&](std::string_view code, std::uint32_t length, std::uint32_t node) {
        const std::size_t j = i + length;
        TopupState best;
        best.key = FirstKeyOf(code);
        best.length = length;
        best.node = node;
        if (j == n) {
          best.keys = StepKeys(chars[i], i > 0 || !startsRace, code, node, -1);
          best.steps = 1;
        } else {
          bool found = false;
          std::uint32_t nextLength = 0;
          for (std::uint32_t s = stateBegin_[j]; s < stateEnd_[j]; ++s) {
            const TopupState& after = states_[s];
            const std::int64_t k =
                StepKeys(chars[i], i > 0 || !startsRace, code, node, after.key) + after.keys;
            const std::int64_t st = 1 + after.steps;
            if (!found || Better(k, st, after.length, best.keys, best.steps, nextLength)) {
              best.keys = k;
              best.steps = st;
              best.next = s;
              nextLength = after.length;
              found = true;
            }
          }
        }
        for (std::uint32_t s = begin; s < states_.size(); ++s) {
          TopupState& same = states_[s];
          if (same.key != best.key) continue;
          // Longer steps come later: on equal keys and steps the longer one wins.
          if (best.keys < same.keys || (best.keys == same.keys && best.steps <= same.steps))
            same = best;
          return;
        }
        states_.push_back(best);
      };
      offer(CodeOf(chars[i]), 1, WordIndex::kNoNode);
      if (words_ != nullptr && chars[i].twoByte) {
        std::uint32_t node = words_->First(chars[i].key);
        for (std::size_t len = 1; node != WordIndex::kNoNode; ++len) {
          if (words_->IsWord(node))
            offer(words_->CodeAt(node), static_cast<std::uint32_t>(len), node);
          if (i + len >= n) break;
          const RaceChar& next = chars[i + len];
          if (!next.twoByte || !next.joinsPrevious) break;
          node = words_->Next(node, next.key);
        }
      }
      stateEnd_[i] = static_cast<std::uint32_t>(states_.size());
    }
    std::uint32_t at = kNoState;
    for (std::uint32_t s = stateBegin_[0]; s < stateEnd_[0]; ++s) {
      const TopupState& state = states_[s];
      if (at == kNoState || Better(state.keys, state.steps, state.length, states_[at].keys,
                                   states_[at].steps, states_[at].length))
        at = s;
    }
    t.keys = states_[at].keys;
    t.steps = states_[at].steps;
    for (std::size_t i = 0; at != kNoState; at = states_[at].next) {
      length_[i] = states_[at].length;
      wordNode_[i] = states_[at].node;
      i += states_[at].length;
    }
    CountSteps(chars, n, t);
    return t;
  }

  // Adds the selections, words and word characters of the path to `t`.
  void CountSteps(const RaceChar* chars, std::size_t n, PathTotals& t) const {
    for (std::size_t i = 0; i < n; i += length_[i]) {
      if (wordNode_[i] == WordIndex::kNoNode) {
        if (chars[i].twoByte && EndsInSelectionDigit(CodeOf(chars[i]))) ++t.selects;
        continue;
      }
      if (EndsInSelectionDigit(words_->CodeAt(wordNode_[i]))) ++t.selects;
      ++t.words;
      t.wordChars += length_[i];
    }
  }

 private:
  // The keys the single-character race counts for a race character (see WordRace); `afterFirst`:
  // it is not the race's first character. `nextKey`: the first key of the next step (-1: none).
  std::int64_t CharacterKeys(const RaceChar& c, bool afterFirst, int nextKey = -1) const {
    if (!c.twoByte) {
      const auto length = static_cast<std::int64_t>(CodeOf(c).size());
      if (afterFirst) return std::max<std::int64_t>(length - 1, 1);
      return std::max<std::int64_t>(length, 1);
    }
    const auto length = static_cast<std::int64_t>(typing_.Apply(CodeOf(c), true, nextKey).size());
    return std::max<std::int64_t>(length, 1);
  }
  std::int64_t WordKeys(std::string_view code, int nextKey) const {
    return static_cast<std::int64_t>(typing_.Apply(code, true, nextKey).size());
  }
  std::int64_t StepKeys(const RaceChar& c, bool afterFirst, std::string_view code,
                        std::uint32_t node, int nextKey) const {
    return node == WordIndex::kNoNode ? CharacterKeys(c, afterFirst, nextKey)
                                      : WordKeys(code, nextKey);
  }
  // The space keys among them: the "_" of the code as typed (of a one-byte character after
  // another, of the keys after the one counted before it).
  std::int64_t StepSpaceKeys(const RaceChar& c, bool afterFirst, std::string_view code,
                             std::uint32_t node, int nextKey) const {
    if (node == WordIndex::kNoNode && !c.twoByte) {
      const std::string_view own = CodeOf(c);
      return SpaceKeysIn(afterFirst ? own.substr(std::min<std::size_t>(1, own.size())) : own);
    }
    const TypedCode typed = typing_.Apply(code, true, nextKey);
    return SpaceKeysIn(typed.head) + (typed.space ? 1 : 0);
  }

  const CodeIndex& table_;
  const WordIndex* words_;
  SideTyping typing_;
  std::vector<TopupState> states_;
  std::vector<std::uint32_t> stateBegin_;
  std::vector<std::uint32_t> stateEnd_;
  std::array<GbkText, 0x100> oneByteCodes_;
  std::vector<std::int64_t> keys_;
  std::vector<std::int64_t> steps_;
  std::vector<std::uint32_t> length_;
  std::vector<std::uint32_t> wordNode_;
};

WordRaceFigures FiguresFrom(const PathTotals& t, std::int64_t raceChars, bool wordTable,
                            int keysPerSecond) {
  WordRaceFigures f;
  f.wordTable = wordTable;
  f.raceChars = raceChars;
  f.keyCount = t.keys;
  f.stepCount = t.steps;
  f.selectCount = t.selects;
  f.wordCount = t.words;
  f.wordChars = t.wordChars;
  if (raceChars > 0) {
    f.keysPerChar = RoundedHundredths(f.keyCount, raceChars);
    if (f.keyCount > 0) {
      f.speed = DivTruncate(static_cast<std::int64_t>(keysPerSecond) * 60 * raceChars, f.keyCount);
    }
  }
  return f;
}

// Calls step(text, code) for every step of the path `finder` last took over all of `chars`, in
// order: the step's characters and its code as the side types it (under top-up, against the first
// key of the next step). A character step whose typed code is empty is left out, as the race's
// typed list leaves out a character with an empty code.
template <typename Step>
void ForEachTypedStep(const PathFinder& finder, const SideTyping& typing,
                      const std::vector<RaceChar>& chars, Step&& step) {
  const std::size_t n = chars.size();
  GbkText text;
  for (std::size_t i = 0; i < n; i += finder.length(i)) {
    const std::size_t next = i + finder.length(i);
    const int nextKey = next < n ? FirstKeyOf(finder.StepCode(chars.data(), next)) : -1;
    const std::string_view stepCode = finder.StepCode(chars.data(), i);
    const bool word = finder.wordNode(i) != WordIndex::kNoNode;
    const TypedCode code = typing.Apply(stepCode, word || chars[i].twoByte, nextKey);
    if (!word && code.size() == 0) continue;
    text.clear();
    for (std::size_t j = i; j < next; ++j)
      text += TextOf(chars[j]);
    step(std::string_view(text), stepCode, code);
  }
}

// The cheapest path of one side over all race characters, its figures and typed list; with
// `steps` given, every step of the path (those typed with an empty code too).
WordRaceFigures SidePath(PathFinder& finder, const std::vector<RaceChar>& chars, int keysPerSecond,
                         BlockKeys* keys, CharCharges* charges, WordPathSteps* steps) {
  const WordIndex* words = finder.words();
  const SideTyping& typing = finder.typing();
  const std::size_t n = chars.size();
  WordRaceFigures f = FiguresFrom(finder.Find(chars.data(), n, true), static_cast<std::int64_t>(n),
                                  words != nullptr, keysPerSecond);
  if (keys != nullptr || charges != nullptr) {
    std::vector<std::int64_t> charged(n);
    std::vector<std::int64_t> spaces(n);
    finder.Charge(chars.data(), n, true, charged.data(), spaces.data());
    for (std::size_t i = 0; i < n; ++i) {
      if (keys != nullptr) keys->Add(charged[i]);
      if (charges != nullptr) {
        const GbkText ch = TextOf(chars[i]);
        charges->Count(ch);
        charges->Charge(ch, charged[i], spaces[i]);
      }
    }
  }
  if (steps != nullptr) {
    for (std::size_t i = 0; i < n; i += finder.length(i)) {
      const std::size_t next = i + finder.length(i);
      const int nextKey = next < n ? FirstKeyOf(finder.StepCode(chars.data(), next)) : -1;
      const bool word = finder.wordNode(i) != WordIndex::kNoNode;
      const TypedCode code =
          typing.Apply(finder.StepCode(chars.data(), i), word || chars[i].twoByte, nextKey);
      steps->lengths.push_back(static_cast<std::uint32_t>(finder.length(i)));
      code.AppendTo(steps->codes);
      steps->codeEnds.push_back(steps->codes.size());
    }
  }
  ForEachTypedStep(finder, typing, chars,
                   [&](std::string_view text, std::string_view, const TypedCode& code) {
                     f.typedList.Append(text);
                     f.typedList.Append(" ");
                     f.typedList.Append(code.head);
                     if (code.space) f.typedList.Append("_");
                     f.typedList.Append(kBar);
                   });
  f.typedList.Finish();
  return f;
}

}  // namespace

WordRaceResult WordRace(const CodeIndex& championTable, const CodeIndex& challengerTable,
                        const WordIndex* championWords, const WordIndex* challengerWords,
                        std::string_view article, int keysPerSecond, BlockKeys* championKeys,
                        BlockKeys* challengerKeys) {
  return WordRace(championTable, challengerTable, championWords, challengerWords, article,
                  keysPerSecond, SideTyping{}, SideTyping{}, championKeys, challengerKeys, nullptr,
                  nullptr);
}

WordRaceResult WordRace(const CodeIndex& championTable, const CodeIndex& challengerTable,
                        const WordIndex* championWords, const WordIndex* challengerWords,
                        std::string_view article, int keysPerSecond,
                        const SideTyping& championTyping, const SideTyping& challengerTyping,
                        BlockKeys* championKeys, BlockKeys* challengerKeys,
                        CharCharges* championCharges, CharCharges* challengerCharges) {
  return WordRacer(championTable, challengerTable, championWords, challengerWords, championTyping,
                   challengerTyping)
      .Race(article, keysPerSecond, championKeys, challengerKeys, nullptr, nullptr, championCharges,
            challengerCharges);
}

struct WordRacer::Finders {
  PathFinder champion;
  PathFinder challenger;
};

WordRacer::WordRacer(const CodeIndex& championTable, const CodeIndex& challengerTable,
                     const WordIndex* championWords, const WordIndex* challengerWords,
                     const SideTyping& championTyping, const SideTyping& challengerTyping)
    : championTable_(championTable),
      challengerTable_(challengerTable),
      finders_(std::make_unique<Finders>(
          Finders{PathFinder(championTable, championWords, championTyping),
                  PathFinder(challengerTable, challengerWords, challengerTyping)})) {}

WordRacer::~WordRacer() = default;
WordRacer::WordRacer(WordRacer&&) noexcept = default;

WordRaceResult WordRacer::Race(std::string_view article, int keysPerSecond, BlockKeys* championKeys,
                               BlockKeys* challengerKeys, WordPathSteps* championSteps,
                               WordPathSteps* challengerSteps, CharCharges* championCharges,
                               CharCharges* challengerCharges) {
  WordRaceResult result;
  const std::vector<RaceChar> chars =
      ScanRaceChars(championTable_, challengerTable_, article, result.raceText);
  result.champion = SidePath(finders_->champion, chars, keysPerSecond, championKeys,
                             championCharges, championSteps);
  result.challenger = SidePath(finders_->challenger, chars, keysPerSecond, challengerKeys,
                               challengerCharges, challengerSteps);
  return result;
}

CodeList WordTypedItems(const CodeIndex& table, const WordIndex* words, std::string_view article,
                        const SideTyping& typing) {
  GbkText raceText;
  const std::vector<RaceChar> chars = ScanRaceChars(table, table, article, raceText);
  PathFinder finder(table, words, typing);
  finder.Find(chars.data(), chars.size(), true);
  // Each (text, code) pair once in the list's book.
  const auto book = std::make_shared<CodeBook>();
  CodeList list(book);
  std::unordered_map<GbkText, std::uint32_t> ids;
  GbkText key;
  ForEachTypedStep(finder, typing, chars,
                   [&](std::string_view text, std::string_view stepCode, const TypedCode& code) {
                     key.assign(text).append(1, '\0').append(stepCode);
                     const auto [at, added] = ids.try_emplace(key, 0);
                     if (added) at->second = book->Add(text, stepCode);
                     list.push_back(at->second, TypedForm(stepCode, code.size()));
                   });
  return list;
}

// The article's characters as the scan reads them, before any table sets one aside.
struct WordRaceArticle::Scan {
  struct Item {
    std::uint32_t key = 0;   // as RaceChar's
    std::uint32_t slot = 0;  // a character of two or more bytes: its number in `slotKeys`
    bool twoByte = false;
    bool breakBefore = false;  // a line break was removed just before it
  };
  std::vector<Item> items;
  // The characters of two or more bytes met, each once, in the order met (their slots), and
  // where each stands: positions of slot k are positions[offsets[k] … offsets[k + 1]).
  std::vector<std::uint32_t> slotKeys;
  std::vector<std::uint8_t> slotFourByte;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> positions;
  std::size_t SlotCount() const { return slotKeys.size(); }
  GbkText SlotText(std::uint32_t slot) const {
    return slotFourByte[slot] != 0 ? FourByteText(slotKeys[slot]) : CharOfKey(slotKeys[slot]);
  }
};

WordRaceArticle::WordRaceArticle(std::string_view article) : scan_(std::make_unique<Scan>()) {
  Scan& scan = *scan_;
  std::vector<std::size_t> removedBreaks;
  const GbkText text = NormaliseArticle(article, &removedBreaks);
  scan.items.reserve(text.size() / 2 + 1);
  // Slots are numbered as the characters are met: the tables by slot are as long as the
  // article's own characters, not the 65,536 keys.
  constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
  PagedSlots<std::uint32_t, 0x10000> twoByteSlots(kNoSlot);
  std::unordered_map<std::uint32_t, std::uint32_t> fourByteSlots;
  std::vector<std::uint32_t> counts;
  std::size_t nextBreak = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    Scan::Item item;
    for (; nextBreak < removedBreaks.size() && removedBreaks[nextBreak] <= pos; ++nextBreak)
      item.breakBefore = true;
    const std::size_t width = CharWidthAt(text, pos);
    const GbkText ch = FoldFullWidth(std::string_view(text).substr(pos, width));
    pos += width;
    item.twoByte = ch.size() >= 2;
    item.key = item.twoByte ? CharKey(ch) : static_cast<unsigned char>(ch[0]);
    if (item.twoByte) {
      const auto next = static_cast<std::uint32_t>(scan.slotKeys.size());
      std::uint32_t* slot = nullptr;
      if (ch.size() == 4) {
        slot = &fourByteSlots.try_emplace(item.key, kNoSlot).first->second;
      } else {
        slot = &twoByteSlots.At(item.key);
      }
      if (*slot == kNoSlot) {
        *slot = next;
        scan.slotKeys.push_back(item.key);
        scan.slotFourByte.push_back(ch.size() == 4 ? 1 : 0);
        counts.push_back(0);
      }
      item.slot = *slot;
      ++counts[item.slot];
    }
    scan.items.push_back(item);
  }
  const std::size_t slots = scan.SlotCount();
  scan.offsets.assign(slots + 1, 0);
  for (std::size_t k = 0; k < slots; ++k)
    scan.offsets[k + 1] = scan.offsets[k] + counts[k];
  scan.positions.resize(scan.offsets[slots]);
  std::vector<std::uint32_t> next(scan.offsets.begin(), scan.offsets.end() - 1);
  for (std::size_t i = 0; i < scan.items.size(); ++i) {
    if (scan.items[i].twoByte)
      scan.positions[next[scan.items[i].slot]++] = static_cast<std::uint32_t>(i);
  }
}

WordRaceArticle::~WordRaceArticle() = default;
WordRaceArticle::WordRaceArticle(WordRaceArticle&&) noexcept = default;

struct WordRaceEntry::State {
  static constexpr std::uint32_t kNoRun = 0xFFFFFFFF;
  struct Run {
    std::uint32_t start = 0;  // items [start, end), every one raced by this entry alone
    std::uint32_t end = 0;
    PathTotals totals;
  };

  State(const WordRaceArticle::Scan& s, const CodeIndex& table, const WordIndex* words,
        const SideTyping& typing)
      : scan(s), finder(table, words, typing), holds(s.SlotCount(), 0) {}

  bool Raced(const WordRaceArticle::Scan::Item& item) const {
    return !item.twoByte || holds[item.slot] != 0;
  }

  const WordRaceArticle::Scan& scan;
  PathFinder finder;
  std::vector<std::uint8_t> holds;   // by slot: the table holds the character
  std::vector<std::uint32_t> runOf;  // by item: its run, kNoRun when set aside
  std::vector<Run> runs;
  std::size_t first = 0;  // the first raced item (items.size() when none)
  std::int64_t raceChars = 0;
  PathTotals totals;
  std::vector<RaceChar> chars;          // scratch
  std::vector<std::uint32_t> affected;  // scratch
  // By item: the keys this entry's own path charges it and the space keys among them (kept once
  // a caller asks for them).
  std::vector<std::int64_t> charged;
  std::vector<std::int64_t> spaced;
  // Scratch: the same in a race against another entry.
  std::vector<std::int64_t> pairCharged;
  std::vector<std::int64_t> pairSpaced;
  std::vector<std::uint32_t> charPositions;  // scratch: the item of each of `chars`

  // Under top-up the last step of a run depends on the first step of the next one: the runs are
  // not summed apart, the path runs over every raced character at once (their items in
  // `charPositions`).
  bool Whole() const { return finder.typing().model.topup; }
  template <typename Raced>
  PathTotals FindWhole(Raced&& raced) {
    chars.clear();
    charPositions.clear();
    bool previous = false;
    for (std::size_t i = 0; i < scan.items.size(); ++i) {
      if (!raced(i)) {
        previous = false;
        continue;
      }
      const bool joins = previous && !scan.items[i].breakBefore;
      chars.push_back({scan.items[i].key, scan.items[i].twoByte, joins});
      charPositions.push_back(static_cast<std::uint32_t>(i));
      previous = true;
    }
    return finder.Find(chars.data(), chars.size(), true);
  }
  // The keys (and space keys) of the path the finder just took over `chars`, into `out` and
  // `outSpaces` at the items of `charPositions`.
  void ChargeAt(bool startsRace, std::vector<std::int64_t>& out,
                std::vector<std::int64_t>& outSpaces) {
    std::vector<std::int64_t> byChar(chars.size());
    std::vector<std::int64_t> spaces(chars.size());
    finder.Charge(chars.data(), chars.size(), startsRace, byChar.data(), spaces.data());
    for (std::size_t c = 0; c < byChar.size(); ++c) {
      out[charPositions[c]] = byChar[c];
      outSpaces[charPositions[c]] = spaces[c];
    }
  }
  // The keys of the path FindWhole just took, by item.
  void ChargeWhole(std::vector<std::int64_t>& out, std::vector<std::int64_t>& outSpaces) {
    ChargeAt(true, out, outSpaces);
  }

  // Fills `charged` and `spaced` from the runs' paths.
  void ChargeOwnPath() {
    charged.assign(scan.items.size(), 0);
    spaced.assign(scan.items.size(), 0);
    if (Whole()) {
      FindWhole([&](std::size_t i) { return Raced(scan.items[i]); });
      ChargeWhole(charged, spaced);
      return;
    }
    for (const Run& run : runs) {
      chars.clear();
      for (std::size_t i = run.start; i < run.end; ++i)
        chars.push_back({scan.items[i].key, scan.items[i].twoByte, i > run.start});
      finder.Find(chars.data(), chars.size(), run.start == first);
      finder.Charge(chars.data(), chars.size(), run.start == first, charged.data() + run.start,
                    spaced.data() + run.start);
    }
  }

  // What the keys of a race give: the blocks (`keys`) and the charges per character (`charges`)
  // of the raced items, each with `byItem` keys and `spacesByItem` space keys.
  template <typename RacedItem>
  void Hand(BlockKeys* keys, CharCharges* charges, RacedItem&& raced,
            const std::vector<std::int64_t>& byItem,
            const std::vector<std::int64_t>& spacesByItem) const {
    GbkText ch;
    for (std::size_t i = 0; i < scan.items.size(); ++i) {
      if (!raced(i)) continue;
      if (keys != nullptr) keys->Add(byItem[i]);
      if (charges != nullptr) {
        ch = TextOfItem(scan.items[i]);
        charges->Count(ch);
        charges->Charge(ch, byItem[i], spacesByItem[i]);
      }
    }
  }
  static GbkText TextOfItem(const WordRaceArticle::Scan::Item& item) {
    return TextOf(RaceChar{item.key, item.twoByte, false});
  }
};

WordRaceEntry::WordRaceEntry(const WordRaceArticle& article, const CodeIndex& table,
                             const WordIndex* words, bool chargePerCharacter,
                             const SideTyping& typing)
    : state_(std::make_unique<State>(*article.scan_, table, words, typing)) {
  State& st = *state_;
  const auto& items = st.scan.items;
  for (std::uint32_t slot = 0; slot < st.scan.SlotCount(); ++slot)
    st.holds[slot] = TableContains(table, st.scan.SlotText(slot)) ? 1 : 0;
  st.runOf.assign(items.size(), State::kNoRun);
  if (chargePerCharacter) {
    st.charged.assign(items.size(), 0);
    st.spaced.assign(items.size(), 0);
  }
  st.first = items.size();
  for (std::size_t i = 0; i < items.size();) {
    if (!st.Raced(items[i])) {
      ++i;
      continue;
    }
    if (st.first == items.size()) st.first = i;
    State::Run run;
    run.start = static_cast<std::uint32_t>(i);
    st.chars.clear();
    do {
      st.runOf[i] = static_cast<std::uint32_t>(st.runs.size());
      st.chars.push_back({items[i].key, items[i].twoByte, i > run.start});
      ++i;
    } while (i < items.size() && st.Raced(items[i]) && !items[i].breakBefore);
    run.end = static_cast<std::uint32_t>(i);
    if (!st.Whole()) {
      run.totals = st.finder.Find(st.chars.data(), st.chars.size(), run.start == st.first);
      if (chargePerCharacter) {
        st.finder.Charge(st.chars.data(), st.chars.size(), run.start == st.first,
                         st.charged.data() + run.start, st.spaced.data() + run.start);
      }
    }
    st.totals += run.totals;
    st.raceChars += static_cast<std::int64_t>(st.chars.size());
    st.runs.push_back(run);
  }
  if (st.Whole()) {
    st.totals = st.FindWhole([&](std::size_t i) { return st.Raced(items[i]); });
    if (chargePerCharacter) st.ChargeWhole(st.charged, st.spaced);
  }
}

WordRaceEntry::~WordRaceEntry() = default;
WordRaceEntry::WordRaceEntry(WordRaceEntry&&) noexcept = default;

WordRaceFigures WordRaceEntry::Against(const WordRaceEntry& other, int keysPerSecond,
                                       BlockKeys* keys, CharCharges* charges) {
  State& st = *state_;
  const State& ot = *other.state_;
  const auto& items = st.scan.items;
  const bool wordTable = st.finder.words() != nullptr;
  const bool charging = keys != nullptr || charges != nullptr;
  if (charging && st.charged.size() != items.size()) st.ChargeOwnPath();
  if (&ot == &st) {
    if (charging) {
      st.Hand(
          keys, charges, [&](std::size_t i) { return st.Raced(items[i]); }, st.charged, st.spaced);
    }
    return FiguresFrom(st.totals, st.raceChars, wordTable, keysPerSecond);
  }

  // The characters this entry races that the other sets aside, and the runs they split.
  const auto racedByBoth = [&](std::size_t i) { return st.Raced(items[i]) && ot.Raced(items[i]); };
  if (st.Whole()) {
    const PathTotals totals = st.FindWhole(racedByBoth);
    const auto raceChars = static_cast<std::int64_t>(st.chars.size());
    if (charging) {
      st.pairCharged.assign(items.size(), 0);
      st.pairSpaced.assign(items.size(), 0);
      st.ChargeWhole(st.pairCharged, st.pairSpaced);
      st.Hand(keys, charges, racedByBoth, st.pairCharged, st.pairSpaced);
    }
    return FiguresFrom(totals, raceChars, wordTable, keysPerSecond);
  }
  std::int64_t setAside = 0;
  st.affected.clear();
  for (std::uint32_t slot = 0; slot < st.scan.SlotCount(); ++slot) {
    if (st.holds[slot] == 0 || ot.holds[slot] != 0) continue;
    for (std::uint32_t p = st.scan.offsets[slot]; p < st.scan.offsets[slot + 1]; ++p) {
      st.affected.push_back(st.runOf[st.scan.positions[p]]);
      ++setAside;
    }
  }
  std::size_t first = 0;
  while (first < items.size() && !racedByBoth(first))
    ++first;
  if (first < items.size() && first != st.first) st.affected.push_back(st.runOf[first]);
  std::sort(st.affected.begin(), st.affected.end());
  st.affected.erase(std::unique(st.affected.begin(), st.affected.end()), st.affected.end());

  PathTotals totals = st.totals;
  if (charging) {
    st.pairCharged = st.charged;
    st.pairSpaced = st.spaced;
  }
  for (const std::uint32_t r : st.affected) {
    const State::Run& run = st.runs[r];
    totals -= run.totals;
    st.chars.clear();
    st.charPositions.clear();
    bool startsRace = false;
    for (std::size_t i = run.start; i < run.end; ++i) {
      if (!racedByBoth(i)) continue;
      if (st.chars.empty()) startsRace = i == first;
      const bool joins = i > run.start && !items[i].breakBefore && racedByBoth(i - 1);
      st.chars.push_back({items[i].key, items[i].twoByte, joins});
      st.charPositions.push_back(static_cast<std::uint32_t>(i));
    }
    totals += st.finder.Find(st.chars.data(), st.chars.size(), startsRace);
    if (charging) st.ChargeAt(startsRace, st.pairCharged, st.pairSpaced);
  }
  if (charging) st.Hand(keys, charges, racedByBoth, st.pairCharged, st.pairSpaced);
  return FiguresFrom(totals, st.raceChars - setAside, wordTable, keysPerSecond);
}

GbkText WordKeysPerCharText(const WordRaceFigures& figures) {
  return figures.raceChars == 0 ? GbkText() : FormatHundredths(figures.keysPerChar);
}

GbkText WordSpeedText(const WordRaceFigures& figures) {
  return figures.raceChars == 0 ? GbkText() : FormatInt(figures.speed);
}

}  // namespace xuanshu
