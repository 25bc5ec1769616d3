/*
 * Works out a pair race's figures without running its clock where the sums can be shown to match.
 * ArticleProfile numbers each distinct normalised character in order of first occurrence and
 * records its count, first position and the id sequence, optionally split into items. EntryProfile
 * holds, per id, whether a side's table has it, its race code and its typed code. ShortcutTally
 * adds these up per side and gives up when a code is empty or a total leaves int32. FiguresOf
 * reads figures out of a finished session, and FillSoloLists writes shortcut results back into
 * one.
 */
#include "arena/pair_figures.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "arena/code_classes.h"
#include "arena/race.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// One slot per one-byte value plus one per pair of bytes of a two-byte character.
constexpr std::size_t kSlotCount = 256 + 65536;
// Marks a slot or four-byte key that has no id yet.
constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();

// The scan's reading of one character: full-width digits ０…９ and small letters ａ…ｚ become
// their one-byte forms.
std::size_t SlotOf(std::string_view ch) {
  // Assumes a non-empty character.
  const auto first = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) return first;
  const auto second = static_cast<unsigned char>(ch[1]);
  // Folds by arithmetic on the second byte, e.g. bytes 0xA3 0xB3 give '0' + 3.
  if (first == 0xA3 && second >= 0xB0 && second <= 0xB9) return '0' + (second - 0xB0);
  if (first == 0xA3 && second >= 0xE1 && second <= 0xFA) return 'a' + (second - 0xE1);
  // Two-byte slots sit above the one-byte ones, e.g. bytes 0xB0 0xA1 give 256 + 0xB0A1.
  return 256 + (std::size_t{first} << 8 | second);
}

GbkText SlotText(std::size_t slot) {
  // Inverts SlotOf, so a folded character's stored text is its one-byte form.
  if (slot < 256) return GbkText(1, static_cast<char>(slot));
  const std::size_t value = slot - 256;
  return GbkText{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

bool FitsInt32(std::int64_t value) {
  // Negative values are rejected along with values beyond int32.
  return value >= 0 && value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

ArticleProfile::ArticleProfile(std::string_view normalised) {
  // The id tables are local, so ids only mean something within one profile.
  PagedSlots<std::uint32_t, kSlotCount> idOfSlot(kNoId);
  FourByteIds idOfFourBytes;
  sequence_.reserve(normalised.size());
  Append(normalised, idOfSlot, idOfFourBytes);
}

ArticleProfile::ArticleProfile(const std::vector<GbkText>& normalisedItems) {
  PagedSlots<std::uint32_t, kSlotCount> idOfSlot(kNoId);
  FourByteIds idOfFourBytes;
  // Each Append pushes one item boundary.
  itemBegins_.reserve(normalisedItems.size() + 1);
  for (const GbkText& item : normalisedItems)
    Append(item, idOfSlot, idOfFourBytes);
}

void ArticleProfile::Append(std::string_view normalised,
                            PagedSlots<std::uint32_t, kSlotCount>& idOfSlot,
                            FourByteIds& idOfFourBytes) {
  for (std::size_t pos = 0; pos < normalised.size();) {
    const std::size_t width = CharWidthAt(normalised, pos);
    const std::string_view ch = normalised.substr(pos, width);
    // Four-byte characters bypass the slot table and are looked up in a map keyed by their bytes.
    const std::size_t slot = width == 4 ? 0 : SlotOf(ch);
    // A reference into whichever table applies; try_emplace inserts kNoId for a character not seen
    // before.
    std::uint32_t& id = width == 4 ? idOfFourBytes.try_emplace(FourByteKey(ch), kNoId).first->second
                                   : idOfSlot.At(slot);
    // A new id is the next index, which keeps ids in order of first occurrence, with chars_,
    // occurrences_ and firstPositions_ growing in step.
    if (id == kNoId) {
      id = static_cast<std::uint32_t>(chars_.size());
      chars_.push_back(width == 4 ? GbkText(ch) : SlotText(slot));
      occurrences_.push_back(0);
      firstPositions_.push_back(static_cast<std::int64_t>(sequence_.size()));
    }
    ++occurrences_[id];
    sequence_.push_back(id);
    pos += width;
  }
  // Records where this text ends in the sequence, which marks an item's end.
  itemBegins_.push_back(sequence_.size());
}

EntryProfile::EntryProfile(const CodeIndex& table, const ArticleProfile& article,
                           const SideTyping& typing)
    : holds_(article.distinctCount()),
      codes_(article.distinctCount()),
      dependsOnNext_(typing.model.topup) {
  // Typed codes are built only when the typing is neither a spec nor dependent on the next
  // character; otherwise typedCodes_ stays empty.
  if (!typing.IsSpec() && !dependsOnNext_) typedCodes_.resize(article.distinctCount());
  for (std::uint32_t id = 0; id < article.distinctCount(); ++id) {
    const GbkText& ch = article.charText(id);
    // One-byte characters count as held on every table.
    holds_[id] = ch.size() == 1 || TableContains(table, ch);
    if (holds_[id]) codes_[id] = RaceCode(table, ch);
    if (holds_[id] && !typedCodes_.empty())
      typedCodes_[id] = typing.Apply(codes_[id], ch.size() >= 2, -1).Text();
  }
}

namespace {

// What a race's raced and set-aside characters add up to on both sides, character by character,
// for the shortcut.
class ShortcutTally {
 public:
  ShortcutTally(const ArticleProfile& article, const EntryProfile& champion,
                const EntryProfile& challenger)
      : article_(article), sides_{&champion, &challenger} {}

  // `n` occurrences of the character `id`. False when the shortcut cannot prove the race.
  bool Add(std::uint32_t id, std::int64_t n) {
    const bool twoByte = article_.charText(id).size() >= 2;
    // A character either side lacks is set aside rather than raced, and every side spends one tick
    // per occurrence on it.
    if (!sides_[0]->holds(id) || !sides_[1]->holds(id)) {
      // Set aside: one tick on both sides, and a place in the missing list of each side that
      // lacks it.
      for (int k = 0; k < 2; ++k) {
        sums_[k].ticks += n;
        if (!sides_[k]->holds(id)) sums_[k].missing += n;
      }
      return true;
    }
    // Only characters both sides hold are raced.
    raced_ += n;
    for (int k = 0; k < 2; ++k) {
      const GbkText& code = sides_[k]->code(id);
      if (code.empty()) return false;  // one key, no tick: the tick total may run out
      const auto length = static_cast<std::int64_t>(sides_[k]->typedCode(id).size());
      sums_[k].ticks += n * length;
      if (twoByte) {
        sums_[k].keys += n * length;
        // Two-byte characters are also tallied by code-length class and by whether their code ends
        // in a selection digit.
        sums_[k].classes[CodeLengthClass(code)] += n;
        if (EndsInSelectionDigit(code)) sums_[k].select += n;
      } else {
        // A one-byte character after another starts with one key counted.
        sums_[k].keys += n * std::max<std::int64_t>(1, length - 1);
        sums_[k].ascii += n;
      }
    }
    return true;
  }

  // The figures, `firstRaced` the race's first raced character (kNoId when none).
  std::optional<PairFigures> Finish(std::uint32_t firstRaced, int rateIndex) {
    // The tick total is the larger side's, and it must fit int32 along with the raced count, or no
    // figures are given.
    const std::int64_t ticks = std::max(sums_[0].ticks, sums_[1].ticks);
    if (!FitsInt32(ticks) || !FitsInt32(raced_)) return std::nullopt;
    // Each one-byte occurrence was charged a key fewer in Add, including the race's first, so one
    // key goes back for it when its code has two or more bytes.
    if (firstRaced != kNoId && article_.charText(firstRaced).size() == 1) {
      for (int k = 0; k < 2; ++k) {
        // The first character starts from no key at all.
        if (sides_[k]->code(firstRaced).size() >= 2) sums_[k].keys += 1;
      }
    }
    PairFigures out;
    // Gives 1 to 14 keys per second.
    const std::int64_t keysPerSecond = std::clamp(rateIndex, 0, 13) + 1;
    for (int k = 0; k < 2; ++k) {
      // A side needing more keys than the race has ticks cannot be proven.
      if (sums_[k].keys > ticks) return std::nullopt;
      RaceFigures& f = out.sides[k];
      f.keyCount = static_cast<std::int32_t>(sums_[k].keys);
      // Characters per minute, truncated, e.g. 8 keys per second with 100 raced characters and 200
      // keys gives 8*60*100/200 = 240; with nothing raced the speed is 0.
      f.speed =
          raced_ == 0
              ? 0
              : static_cast<std::int32_t>(DivTruncate(keysPerSecond * 60 * raced_, sums_[k].keys));
      f.selectCount = static_cast<std::int32_t>(sums_[k].select);
      f.asciiCount = static_cast<std::int32_t>(sums_[k].ascii);
      for (int c = 0; c < 5; ++c)
        f.codeLengthCounts[c] = static_cast<std::int32_t>(sums_[k].classes[c]);
      f.missingCount = sums_[k].missing;
      f.typedCount = raced_;
    }
    // The total is the champion's class counts, which cover only raced two-byte characters.
    std::int64_t total = 0;
    for (std::int32_t count : out.sides[0].codeLengthCounts)
      total += count;
    out.raceCharTotal = static_cast<std::int32_t>(total);
    return out;
  }

 private:
  struct Sums {
    std::int64_t keys = 0, ticks = 0, select = 0, ascii = 0, missing = 0;
    std::array<std::int64_t, 5> classes{};
  };
  const ArticleProfile& article_;
  const EntryProfile* sides_[2];
  Sums sums_[2];
  std::int64_t raced_ = 0;
};

}  // namespace

std::optional<PairFigures> ShortcutPairFigures(const ArticleProfile& article,
                                               const EntryProfile& champion,
                                               const EntryProfile& challenger, int rateIndex) {
  // A typing that depends on the next character cannot be summed per character.
  if (champion.dependsOnNext() || challenger.dependsOnNext()) return std::nullopt;
  ShortcutTally tally(article, champion, challenger);
  std::uint32_t firstRaced = kNoId;
  // Distinct ids are tallied with their full counts; the first raced one is the held id with the
  // smallest first position.
  for (std::uint32_t id = 0; id < article.distinctCount(); ++id) {
    if (!tally.Add(id, article.occurrences(id))) return std::nullopt;
    if (!champion.holds(id) || !challenger.holds(id)) continue;
    if (firstRaced == kNoId || article.firstPosition(id) < article.firstPosition(firstRaced)) {
      firstRaced = id;
    }
  }
  return tally.Finish(firstRaced, rateIndex);
}

std::optional<PairFigures> ShortcutItemFigures(const ArticleProfile& items, std::size_t item,
                                               const EntryProfile& champion,
                                               const EntryProfile& challenger, int rateIndex) {
  if (champion.dependsOnNext() || challenger.dependsOnNext()) return std::nullopt;
  ShortcutTally tally(items, champion, challenger);
  std::uint32_t firstRaced = kNoId;
  // Only this item's span of the shared sequence is walked, one occurrence at a time, so its first
  // raced character is simply the first one both sides hold.
  for (std::size_t at = items.itemBegin(item); at < items.itemBegin(item + 1); ++at) {
    const std::uint32_t id = items.sequence()[at];
    if (!tally.Add(id, 1)) return std::nullopt;
    if (firstRaced == kNoId && champion.holds(id) && challenger.holds(id)) firstRaced = id;
  }
  return tally.Finish(firstRaced, rateIndex);
}

std::array<CharCharges, 2> ShortcutCharCharges(const ArticleProfile& article,
                                               const EntryProfile& champion,
                                               const EntryProfile& challenger) {
  std::array<CharCharges, 2> out;
  const EntryProfile* sides[2] = {&champion, &challenger};
  // The first character both sides race, found by the smallest first position.
  std::int64_t firstPosition = -1;
  std::uint32_t first = kNoId;
  for (std::uint32_t id = 0; id < article.distinctCount(); ++id) {
    if (!champion.holds(id) || !challenger.holds(id)) continue;
    if (first == kNoId || article.firstPosition(id) < firstPosition) {
      first = id;
      firstPosition = article.firstPosition(id);
    }
  }
  // Ids follow the order of first occurrence, and so do the entries.
  for (std::uint32_t id = 0; id < article.distinctCount(); ++id) {
    // Set-aside characters get no charge.
    if (!champion.holds(id) || !challenger.holds(id)) continue;
    const GbkText& ch = article.charText(id);
    const std::int64_t n = article.occurrences(id);
    for (int k = 0; k < 2; ++k) {
      const std::string_view typed = sides[k]->typedCode(id);
      CharCharges& charges = out[static_cast<std::size_t>(k)];
      charges.Count(ch, n);
      if (ch.size() >= 2) {
        // A two-byte character costs its whole typed code on every occurrence, and its space keys
        // are counted from the whole code.
        charges.Charge(ch, n * static_cast<std::int64_t>(typed.size()), n * SpaceKeysIn(typed));
        continue;
      }
      // A one-byte character after another starts with its first key counted; the race's first
      // character presses every key of its code.
      const auto length = static_cast<std::int64_t>(typed.size());
      // E.g. 5 occurrences of the first character: 4 are charged like later ones, and one more
      // charge below costs its full code.
      const std::int64_t later = id == first ? n - 1 : n;
      charges.Charge(ch, later * std::max<std::int64_t>(1, length - 1),
                     later * SpaceKeysIn(typed.substr(std::min<std::size_t>(1, typed.size()))));
      if (id == first) charges.Charge(ch, std::max<std::int64_t>(1, length), SpaceKeysIn(typed));
    }
  }
  return out;
}

std::array<BlockKeys, 2> ShortcutBlockKeys(const ArticleProfile& article,
                                           const EntryProfile& champion,
                                           const EntryProfile& challenger, std::int64_t block) {
  // Per distinct character: whether both race it, its keys on each side after another character,
  // and as the race's first (a one-byte character after another starts with one key counted, see
  // ShortcutPairFigures).
  const std::size_t distinct = article.distinctCount();
  // Per id, 1 when both sides race it.
  std::vector<std::uint8_t> raced(distinct);
  std::vector<std::array<std::int64_t, 2>> keys(distinct);
  std::vector<std::array<std::int64_t, 2>> firstKeys(distinct);
  const EntryProfile* sides[2] = {&champion, &challenger};
  for (std::uint32_t id = 0; id < distinct; ++id) {
    raced[id] = champion.holds(id) && challenger.holds(id) ? 1 : 0;
    if (raced[id] == 0) continue;
    const bool oneByte = article.charText(id).size() == 1;
    for (int k = 0; k < 2; ++k) {
      const auto length = static_cast<std::int64_t>(sides[k]->typedCode(id).size());
      // The full typed length is charged when this is the race's first character.
      firstKeys[id][k] = length;
      keys[id][k] = oneByte ? std::max<std::int64_t>(1, length - 1) : length;
    }
  }
  std::array<BlockKeys, 2> out{BlockKeys(block), BlockKeys(block)};
  bool first = true;
  // Walks the characters in article order, so BlockKeys cuts blocks over the raced characters
  // exactly as the race meets them.
  for (const std::uint32_t id : article.sequence()) {
    if (raced[id] == 0) continue;
    const std::array<std::int64_t, 2>& charged = first ? firstKeys[id] : keys[id];
    out[0].Add(charged[0]);
    out[1].Add(charged[1]);
    first = false;
  }
  return out;
}

RaceFigures FiguresOf(const SessionState& s, bool champion) {
  RaceFigures f;
  f.keyCount = champion ? s.championKeyCount : s.challengerKeyCount;
  f.speed = champion ? s.championSpeed : s.challengerSpeed;
  f.selectCount = champion ? s.championSelectCount : s.challengerSelectCount;
  f.asciiCount = champion ? s.championAsciiCount : s.challengerAsciiCount;
  f.codeLengthCounts =
      champion ? std::array<std::int32_t, 5>{s.championOneCodeCount, s.championTwoCodeCount,
                                             s.championThreeCodeCount, s.championFourCodeCount,
                                             s.championFiveCodeCount}
               : std::array<std::int32_t, 5>{s.challengerOneCodeCount, s.challengerTwoCodeCount,
                                             s.challengerThreeCodeCount, s.challengerFourCodeCount,
                                             s.challengerFiveCodeCount};
  f.missingCount = static_cast<std::int64_t>(champion ? s.championMissingChars.size()
                                                      : s.challengerMissingChars.size());
  // The index of the last character a key went to: the box's divisor of keys per character.
  const auto count = static_cast<std::int64_t>(s.raceChars.size());
  const std::int64_t index = champion ? s.championIndex : s.challengerIndex;
  const std::int64_t keysInChar = champion ? s.championKeysInChar : s.challengerKeysInChar;
  // No keys means nothing was typed.
  if (f.keyCount == 0) {
    f.typedCount = 0;
  } else if (index > count) {
    f.typedCount = count;
  } else {
    // A one-byte character after another starts with one key counted before it is typed.
    const bool preset = index > 1 && s.raceChars[static_cast<std::size_t>(index - 1)].size() == 1;
    // The last character counts as typed only when it got a key beyond the preset one, e.g. index
    // 5 after a one-byte character needs more than 1 key in it to give 5, else 4.
    f.typedCount = keysInChar > (preset ? 1 : 0) ? index : index - 1;
  }
  return f;
}

void FillSoloLists(SessionState& s, const ArticleProfile& article, const EntryProfile& entry,
                   const PairFigures& figures) {
  std::array<CodeList*, 5> lists = {&s.championOneCodeList, &s.championTwoCodeList,
                                    &s.championThreeCodeList, &s.championFourCodeList,
                                    &s.championFiveCodeList};
  // Every list refers to one book holding each character's code once.
  const auto book = std::make_shared<CodeBook>();
  s.championTypedList = CodeList(book);
  for (CodeList* list : lists)
    *list = CodeList(book);
  constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // Caches each id's book entry so a repeated character is added only once.
  std::vector<std::uint32_t> pairOf(article.distinctCount(), kNone);
  for (const std::uint32_t id : article.sequence()) {
    if (!entry.holds(id)) continue;
    const GbkText& code = entry.code(id);
    if (code.empty()) continue;
    const GbkText& c = article.charText(id);
    if (pairOf[id] == kNone) pairOf[id] = book->Add(c, code);
    s.championTypedList.push_back(pairOf[id], TypedForm(code, entry.typedCode(id).size()));
    // Only two-byte characters go into the code-length class lists.
    if (c.size() >= 2) lists[CodeLengthClass(code)]->push_back(pairOf[id]);
  }
  // The second pass lists missing characters in article order, repeats included.
  for (const std::uint32_t id : article.sequence()) {
    if (entry.holds(id)) continue;
    const GbkText& c = article.charText(id);
    s.championMissingChars.push_back(c);
    s.championMissingText += c;
  }
  // The counts come from the first side's figures, which is why only the champion fields are
  // filled.
  const RaceFigures& f = figures.sides[0];
  s.championKeyCount = f.keyCount;
  s.championOneCodeCount = f.codeLengthCounts[0];
  s.championTwoCodeCount = f.codeLengthCounts[1];
  s.championThreeCodeCount = f.codeLengthCounts[2];
  s.championFourCodeCount = f.codeLengthCounts[3];
  s.championFiveCodeCount = f.codeLengthCounts[4];
  s.raceCharTotal = figures.raceCharTotal;
}

}  // namespace xuanshu
