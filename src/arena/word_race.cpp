#include "arena/word_race.h"

#include <array>
#include <vector>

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

bool EndsInSelectionDigit(std::string_view code) {
  return !code.empty() && code.back() >= '1' && code.back() <= '9';
}

// The cheapest path of one side and its figures.
class SidePath {
 public:
  SidePath(const CodeIndex& table, const WordIndex* words, const std::vector<RaceChar>& chars)
      : table_(table), words_(words), chars_(chars) {
    for (std::size_t b = 0; b < oneByteCodes_.size(); ++b) {
      const GbkText ch(1, static_cast<char>(b));
      oneByteCodes_[b] = RaceCode(table, ch);
    }
  }

  WordRaceFigures Run(int keysPerSecond) {
    const std::size_t n = chars_.size();
    // keys_[i], steps_[i]: the cheapest way to type the race characters from i on.
    std::vector<std::int64_t> keys(n + 1, 0);
    std::vector<std::int64_t> steps(n + 1, 0);
    std::vector<std::uint32_t> length(n, 1);
    std::vector<std::uint32_t> wordNode(n, WordIndex::kNoNode);
    for (std::size_t i = n; i-- > 0;) {
      std::int64_t bestKeys = CharacterKeys(i) + keys[i + 1];
      std::int64_t bestSteps = 1 + steps[i + 1];
      if (words_ == nullptr || !chars_[i].twoByte) {
        keys[i] = bestKeys;
        steps[i] = bestSteps;
        continue;
      }
      std::uint32_t node = words_->First(chars_[i].key);
      for (std::size_t len = 1; node != WordIndex::kNoNode; ++len) {
        if (words_->IsWord(node)) {
          const std::int64_t k =
              static_cast<std::int64_t>(words_->CodeAt(node).size()) + keys[i + len];
          const std::int64_t s = 1 + steps[i + len];
          // Longer steps come later: on equal keys and steps the longer one wins.
          if (k < bestKeys || (k == bestKeys && s <= bestSteps)) {
            bestKeys = k;
            bestSteps = s;
            length[i] = static_cast<std::uint32_t>(len);
            wordNode[i] = node;
          }
        }
        if (i + len >= n) break;
        const RaceChar& next = chars_[i + len];
        if (!next.twoByte || !next.joinsPrevious) break;
        node = words_->Next(node, next.key);
      }
      keys[i] = bestKeys;
      steps[i] = bestSteps;
    }

    WordRaceFigures f;
    f.wordTable = words_ != nullptr;
    f.raceChars = static_cast<std::int64_t>(n);
    f.keyCount = keys[0];
    f.stepCount = steps[0];
    if (n > 0) {
      f.keysPerChar = RoundedHundredths(f.keyCount, f.raceChars);
      if (f.keyCount > 0) {
        f.speed =
            DivTruncate(static_cast<std::int64_t>(keysPerSecond) * 60 * f.raceChars, f.keyCount);
      }
    }
    for (std::size_t i = 0; i < n; i += length[i]) {
      if (wordNode[i] == WordIndex::kNoNode) {
        const GbkText ch = TextOf(chars_[i]);
        const std::string_view code = CodeOf(i);
        if (!code.empty()) f.typedList.append(ch).append(" ").append(code).append(kBar);
        if (chars_[i].twoByte && EndsInSelectionDigit(code)) ++f.selectCount;
        continue;
      }
      const std::string_view code = words_->CodeAt(wordNode[i]);
      for (std::size_t j = i; j < i + length[i]; ++j)
        f.typedList += TextOf(chars_[j]);
      f.typedList.append(" ").append(code).append(kBar);
      if (EndsInSelectionDigit(code)) ++f.selectCount;
      ++f.wordCount;
      f.wordChars += length[i];
    }
    return f;
  }

 private:
  std::string_view CodeOf(std::size_t i) const {
    const RaceChar& c = chars_[i];
    if (!c.twoByte) return oneByteCodes_[c.key];
    const char bytes[2] = {static_cast<char>(c.key >> 8), static_cast<char>(c.key & 0xFF)};
    return table_.CodeOf(std::string_view(bytes, 2));
  }

  // The keys the single-character race counts for race character i (see WordRace).
  std::int64_t CharacterKeys(std::size_t i) const {
    const auto length = static_cast<std::int64_t>(CodeOf(i).size());
    if (!chars_[i].twoByte && i > 0) return std::max<std::int64_t>(length - 1, 1);
    return std::max<std::int64_t>(length, 1);
  }

  const CodeIndex& table_;
  const WordIndex* words_;
  const std::vector<RaceChar>& chars_;
  std::array<GbkText, 0x100> oneByteCodes_;
};

}  // namespace

WordRaceResult WordRace(const CodeIndex& championTable, const CodeIndex& challengerTable,
                        const WordIndex* championWords, const WordIndex* challengerWords,
                        std::string_view article, int keysPerSecond) {
  WordRaceResult result;
  const std::vector<RaceChar> chars =
      ScanRaceChars(championTable, challengerTable, article, result.raceText);
  result.champion = SidePath(championTable, championWords, chars).Run(keysPerSecond);
  result.challenger = SidePath(challengerTable, challengerWords, chars).Run(keysPerSecond);
  return result;
}

GbkText WordKeysPerCharText(const WordRaceFigures& figures) {
  return figures.raceChars == 0 ? GbkText() : FormatHundredths(figures.keysPerChar);
}

GbkText WordSpeedText(const WordRaceFigures& figures) {
  return figures.raceChars == 0 ? GbkText() : FormatInt(figures.speed);
}

}  // namespace xuanshu
