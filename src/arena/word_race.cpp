#include "arena/word_race.h"

#include <algorithm>
#include <array>
#include <vector>

#include "arena/code_classes.h"
#include "arena/race.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

struct RaceChar {
  std::uint16_t key = 0;  // the two bytes of a two-byte character, or the one byte
  bool twoByte = false;
  // No character was set aside and no line break removed between it and the previous race
  // character: a word may continue into it.
  bool joinsPrevious = false;
};

GbkText TextOf(const RaceChar& c) {
  if (!c.twoByte) return GbkText(1, static_cast<char>(c.key));
  return GbkText{static_cast<char>(c.key >> 8), static_cast<char>(c.key & 0xFF)};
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
    const std::size_t width = IsHighByte(text[pos]) ? 2 : 1;
    const GbkText ch = FoldFullWidth(std::string_view(text).substr(pos, width));
    pos += width;
    if (ch.size() == 2 &&
        (!TableContains(championTable, ch) || !TableContains(challengerTable, ch))) {
      barrier = true;
      continue;
    }
    RaceChar c;
    c.twoByte = ch.size() == 2;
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
  PathFinder(const CodeIndex& table, const WordIndex* words) : table_(table), words_(words) {
    for (std::size_t b = 0; b < oneByteCodes_.size(); ++b) {
      const GbkText ch(1, static_cast<char>(b));
      oneByteCodes_[b] = RaceCode(table, ch);
    }
  }

  // The cheapest path over chars[0, n); chars[0] is the race's first character when
  // `startsRace`. A word may start at chars[0] and never continues past chars[n - 1]. After the
  // call, length(i) and wordNode(i) tell the step taken at each position i the path reaches.
  PathTotals Find(const RaceChar* chars, std::size_t n, bool startsRace) {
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
            const std::int64_t k =
                static_cast<std::int64_t>(words_->CodeAt(node).size()) + keys_[i + len];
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
    for (std::size_t i = 0; i < n; i += length_[i]) {
      if (wordNode_[i] == WordIndex::kNoNode) {
        if (chars[i].twoByte && EndsInSelectionDigit(CodeOf(chars[i]))) ++t.selects;
        continue;
      }
      if (EndsInSelectionDigit(words_->CodeAt(wordNode_[i]))) ++t.selects;
      ++t.words;
      t.wordChars += length_[i];
    }
    return t;
  }

  // The keys of each step of the path the last Find took over the same characters, charged to the
  // character the step starts with (0 to the other characters of a word): out[0, n).
  template <typename Number>
  void Charge(const RaceChar* chars, std::size_t n, bool startsRace, Number* out) const {
    for (std::size_t i = 0; i < n; ++i)
      out[i] = 0;
    for (std::size_t i = 0; i < n; i += length_[i])
      out[i] = static_cast<Number>(StepKeys(chars, i, startsRace));
  }
  // The same, added to `keys` character by character.
  void ChargeInto(const RaceChar* chars, std::size_t n, bool startsRace, BlockKeys& keys) const {
    for (std::size_t i = 0; i < n; i += length_[i]) {
      keys.Add(StepKeys(chars, i, startsRace));
      for (std::size_t j = 1; j < length_[i]; ++j)
        keys.Add(0);
    }
  }

  std::uint32_t length(std::size_t i) const { return length_[i]; }
  std::uint32_t wordNode(std::size_t i) const { return wordNode_[i]; }
  const WordIndex* words() const { return words_; }

  // The race code of a race character.
  std::string_view CodeOf(const RaceChar& c) const {
    if (!c.twoByte) return oneByteCodes_[c.key];
    const char bytes[2] = {static_cast<char>(c.key >> 8), static_cast<char>(c.key & 0xFF)};
    return table_.CodeOf(std::string_view(bytes, 2));
  }

 private:
  std::int64_t StepKeys(const RaceChar* chars, std::size_t i, bool startsRace) const {
    return wordNode_[i] == WordIndex::kNoNode
               ? CharacterKeys(chars[i], i > 0 || !startsRace)
               : static_cast<std::int64_t>(words_->CodeAt(wordNode_[i]).size());
  }

  // The keys the single-character race counts for a race character (see WordRace); `afterFirst`:
  // it is not the race's first character.
  std::int64_t CharacterKeys(const RaceChar& c, bool afterFirst) const {
    const auto length = static_cast<std::int64_t>(CodeOf(c).size());
    if (!c.twoByte && afterFirst) return std::max<std::int64_t>(length - 1, 1);
    return std::max<std::int64_t>(length, 1);
  }

  const CodeIndex& table_;
  const WordIndex* words_;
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

// The cheapest path of one side over all race characters, its figures and typed list.
WordRaceFigures SidePath(const CodeIndex& table, const WordIndex* words,
                         const std::vector<RaceChar>& chars, int keysPerSecond, BlockKeys* keys) {
  PathFinder finder(table, words);
  const std::size_t n = chars.size();
  WordRaceFigures f = FiguresFrom(finder.Find(chars.data(), n, true), static_cast<std::int64_t>(n),
                                  words != nullptr, keysPerSecond);
  if (keys != nullptr) finder.ChargeInto(chars.data(), n, true, *keys);
  for (std::size_t i = 0; i < n; i += finder.length(i)) {
    if (finder.wordNode(i) == WordIndex::kNoNode) {
      const std::string_view code = finder.CodeOf(chars[i]);
      if (!code.empty()) f.typedList.append(TextOf(chars[i])).append(" ").append(code).append(kBar);
      continue;
    }
    for (std::size_t j = i; j < i + finder.length(i); ++j)
      f.typedList += TextOf(chars[j]);
    f.typedList.append(" ").append(words->CodeAt(finder.wordNode(i))).append(kBar);
  }
  return f;
}

}  // namespace

WordRaceResult WordRace(const CodeIndex& championTable, const CodeIndex& challengerTable,
                        const WordIndex* championWords, const WordIndex* challengerWords,
                        std::string_view article, int keysPerSecond, BlockKeys* championKeys,
                        BlockKeys* challengerKeys) {
  WordRaceResult result;
  const std::vector<RaceChar> chars =
      ScanRaceChars(championTable, challengerTable, article, result.raceText);
  result.champion = SidePath(championTable, championWords, chars, keysPerSecond, championKeys);
  result.challenger =
      SidePath(challengerTable, challengerWords, chars, keysPerSecond, challengerKeys);
  return result;
}

// The article's characters as the scan reads them, before any table sets one aside.
struct WordRaceArticle::Scan {
  struct Item {
    std::uint16_t key = 0;
    bool twoByte = false;
    bool breakBefore = false;  // a line break was removed just before it
  };
  std::vector<Item> items;
  // The two-byte characters met, each once, and where each stands: positions of character k are
  // positions[offsets[k] … offsets[k + 1]).
  std::vector<std::uint16_t> distinct;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> positions;
};

WordRaceArticle::WordRaceArticle(std::string_view article) : scan_(std::make_unique<Scan>()) {
  Scan& scan = *scan_;
  std::vector<std::size_t> removedBreaks;
  const GbkText text = NormaliseArticle(article, &removedBreaks);
  scan.items.reserve(text.size() / 2 + 1);
  std::vector<std::uint32_t> counts(0x10001, 0);
  std::size_t nextBreak = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    Scan::Item item;
    for (; nextBreak < removedBreaks.size() && removedBreaks[nextBreak] <= pos; ++nextBreak)
      item.breakBefore = true;
    const std::size_t width = IsHighByte(text[pos]) ? 2 : 1;
    const GbkText ch = FoldFullWidth(std::string_view(text).substr(pos, width));
    pos += width;
    item.twoByte = ch.size() == 2;
    item.key = item.twoByte ? CharKey(ch) : static_cast<unsigned char>(ch[0]);
    if (item.twoByte && counts[item.key]++ == 0) scan.distinct.push_back(item.key);
    scan.items.push_back(item);
  }
  scan.offsets.assign(0x10001, 0);
  for (std::size_t k = 0; k < 0x10000; ++k)
    scan.offsets[k + 1] = scan.offsets[k] + counts[k];
  scan.positions.resize(scan.offsets[0x10000]);
  std::vector<std::uint32_t> next(scan.offsets.begin(), scan.offsets.end() - 1);
  for (std::size_t i = 0; i < scan.items.size(); ++i) {
    if (scan.items[i].twoByte)
      scan.positions[next[scan.items[i].key]++] = static_cast<std::uint32_t>(i);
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

  State(const WordRaceArticle::Scan& s, const CodeIndex& table, const WordIndex* words)
      : scan(s), finder(table, words), holds(0x10000, 0) {}

  bool Raced(const WordRaceArticle::Scan::Item& item) const {
    return !item.twoByte || holds[item.key] != 0;
  }

  const WordRaceArticle::Scan& scan;
  PathFinder finder;
  std::vector<std::uint8_t> holds;   // by two-byte character: the table holds it
  std::vector<std::uint32_t> runOf;  // by item: its run, kNoRun when set aside
  std::vector<Run> runs;
  std::size_t first = 0;  // the first raced item (items.size() when none)
  std::int64_t raceChars = 0;
  PathTotals totals;
  std::vector<RaceChar> chars;          // scratch
  std::vector<std::uint32_t> affected;  // scratch
  // By item: the keys this entry's own path charges it (kept once a caller asks for them).
  std::vector<std::int32_t> charged;
  std::vector<std::int32_t> pairCharged;     // scratch: the same in a race against another entry
  std::vector<std::uint32_t> charPositions;  // scratch: the item of each of `chars`

  // Fills `charged` from the runs' paths.
  void ChargeOwnPath() {
    charged.assign(scan.items.size(), 0);
    for (const Run& run : runs) {
      chars.clear();
      for (std::size_t i = run.start; i < run.end; ++i)
        chars.push_back({scan.items[i].key, scan.items[i].twoByte, i > run.start});
      finder.Find(chars.data(), chars.size(), run.start == first);
      finder.Charge(chars.data(), chars.size(), run.start == first, charged.data() + run.start);
    }
  }
};

WordRaceEntry::WordRaceEntry(const WordRaceArticle& article, const CodeIndex& table,
                             const WordIndex* words, bool chargePerCharacter)
    : state_(std::make_unique<State>(*article.scan_, table, words)) {
  State& st = *state_;
  const auto& items = st.scan.items;
  for (const std::uint16_t key : st.scan.distinct) {
    const char bytes[2] = {static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
    st.holds[key] = TableContains(table, std::string_view(bytes, 2)) ? 1 : 0;
  }
  st.runOf.assign(items.size(), State::kNoRun);
  if (chargePerCharacter) st.charged.assign(items.size(), 0);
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
    run.totals = st.finder.Find(st.chars.data(), st.chars.size(), run.start == st.first);
    if (chargePerCharacter) {
      st.finder.Charge(st.chars.data(), st.chars.size(), run.start == st.first,
                       st.charged.data() + run.start);
    }
    st.totals += run.totals;
    st.raceChars += static_cast<std::int64_t>(st.chars.size());
    st.runs.push_back(run);
  }
}

WordRaceEntry::~WordRaceEntry() = default;
WordRaceEntry::WordRaceEntry(WordRaceEntry&&) noexcept = default;

WordRaceFigures WordRaceEntry::Against(const WordRaceEntry& other, int keysPerSecond,
                                       BlockKeys* keys) {
  State& st = *state_;
  const State& ot = *other.state_;
  const auto& items = st.scan.items;
  const bool wordTable = st.finder.words() != nullptr;
  if (keys != nullptr && st.charged.size() != items.size()) st.ChargeOwnPath();
  if (&ot == &st) {
    if (keys != nullptr) {
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (st.Raced(items[i])) keys->Add(st.charged[i]);
      }
    }
    return FiguresFrom(st.totals, st.raceChars, wordTable, keysPerSecond);
  }

  // The characters this entry races that the other sets aside, and the runs they split.
  const auto racedByBoth = [&](std::size_t i) { return st.Raced(items[i]) && ot.Raced(items[i]); };
  std::int64_t setAside = 0;
  st.affected.clear();
  for (const std::uint16_t key : st.scan.distinct) {
    if (st.holds[key] == 0 || ot.holds[key] != 0) continue;
    for (std::uint32_t p = st.scan.offsets[key]; p < st.scan.offsets[key + 1]; ++p) {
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
  if (keys != nullptr) st.pairCharged = st.charged;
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
    if (keys != nullptr) {
      std::vector<std::int32_t> charged(st.chars.size());
      st.finder.Charge(st.chars.data(), st.chars.size(), startsRace, charged.data());
      for (std::size_t c = 0; c < charged.size(); ++c)
        st.pairCharged[st.charPositions[c]] = charged[c];
    }
  }
  if (keys != nullptr) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (racedByBoth(i)) keys->Add(st.pairCharged[i]);
    }
  }
  return FiguresFrom(totals, st.raceChars - setAside, wordTable, keysPerSecond);
}

GbkText WordKeysPerCharText(const WordRaceFigures& figures) {
  return figures.raceChars == 0 ? GbkText() : FormatHundredths(figures.keysPerChar);
}

GbkText WordSpeedText(const WordRaceFigures& figures) {
  return figures.raceChars == 0 ? GbkText() : FormatInt(figures.speed);
}

}  // namespace xuanshu
