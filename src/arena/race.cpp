/*
 * Runs a race between two code tables over one article. StartRace takes both CodeIndex objects
 * from a two-entry cache, and StartRaceOnTables clears the session and normalises the article.
 * ScanArticle then sets aside each two-byte character that either table lacks, fills raceChars and
 * adds up each side's ticks. A race whose larger tick total passes the 32-bit bound is refused.
 * Otherwise both sides' lists are bound to their books, the first codes are set, and RunRaceClock
 * feeds keys to ScoreKeys, which counts them and scores each character once its code is typed.
 * View handlers share the session state and may run at each Yield.
 */
#include "arena/race.h"

#include <algorithm>
#include <limits>

#include "arena/code_classes.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// The counters of a side (keystrokes, index) are 32-bit: a race is run only when every one of
// them stays within range to its end (an index reaches ticks + 1).
constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int32_t>::max() - 1;

// The text is converted on the first call and kept from then on; FinishedStatus works the same
// way.
const GbkText& RacingStatus() {
  static const GbkText text = Utf8ToGbk("正在比赛中，暂不能进行其他操作。").text;
  return text;
}

const GbkText& FinishedStatus() {
  static const GbkText text = Utf8ToGbk("比赛完毕，可以进行其他操作。").text;
  return text;
}

// Why a race beyond the counters is not run: the article itself when its characters alone pass
// the bound, else the codes of the side (or sides) whose keystrokes do.
GbkText TooLongStatus(std::int64_t articleChars, bool champion, bool challenger) {
  // This test comes first, so an article whose character count alone passes the bound is blamed on
  // the article, whatever the codes are.
  if (articleChars > kMaxTicks) {
    return Utf8ToGbk("赛文太长：击键总数超过计数上限（2147483647），比赛未进行。").text;
  }
  // This line is reached only when ticks passed the bound, so at least one side's flag is set; the
  // third name stands when only the challenger's total passed.
  const char* who = champion && challenger ? "双方" : champion ? "擂主" : "擂客";
  return Utf8ToGbk(std::string("编码太长：") + who +
                   "打完赛文的击键总数超过计数上限（2147483647），比赛未进行。")
      .text;
}

// The selector gives 0 … 13; anything else is read as the nearest item.
int ClampedRateIndex(int index) {
  // For example, -3 reads as 0 and 20 reads as kFastRateIndex. The slow clock waits 1000 ÷ (index
  // + 1) ms, so the clamp also keeps that divisor at 1 or more.
  return std::clamp(index, 0, kFastRateIndex);
}

std::size_t TypedCount(std::int32_t count) {
  // A negative count shows as 0, so the cast to size_t cannot wrap to a huge number.
  return static_cast<std::size_t>(std::max<std::int32_t>(count, 0));
}

// The first key of the code of the race character after raceChars[i] when the side types under
// top-up (which asks it), else -1. A one-byte character's code (the character itself, or a
// bracket code) begins with it.
int NextKeyAfter(const SessionState& s, const CodeIndex& table, const CharTypingCache& typing,
                 std::size_t i) {
  // Returns -1 when the side does not use top-up, and also at the last race character, which has
  // no next character.
  if (!typing.typing().model.topup || i + 1 >= s.raceChars.size()) return -1;
  const std::string_view next = s.raceChars[i + 1];
  return next.size() == 1 ? static_cast<unsigned char>(next[0]) : FirstKeyOf(table.CodeOf(next));
}

// What a whole race adds to one side: its ticks, and the items of its typed list and of its
// code-length lists, so that each list is allocated once.
struct SideTotals {
  // The keys this side needs: the sum of its code lengths, plus one tick for each set-aside
  // character, which ScanArticle adds.
  std::int64_t ticks = 0;
  // Counts raced characters with a nonempty code, which are the only ones ScoreKeys appends to the
  // typed list.
  std::size_t typedItems = 0;
  // Counts per code-length class, for two-byte characters only.
  std::array<std::size_t, 5> classItems{};

  void AddRaceChar(SideCodes& codes, std::string_view ch) {
    // IdOf adds the character to the book the first time it is seen, so this lookup also fills the
    // book the clock reads later.
    const std::string_view code = codes.book()->Code(codes.IdOf(ch));
    ticks += static_cast<std::int64_t>(code.size());
    // An empty code costs no tick, and ScoreKeys never lists its character, so it is not counted
    // for reservation either.
    if (code.empty()) return;
    typedItems += 1;
    // Only two-byte characters are classed; one-byte characters go to the ascii count instead.
    if (ch.size() >= 2) classItems[static_cast<std::size_t>(CodeLengthClass(code))] += 1;
  }
  // Under a model other than spec each two-byte race character counts the keys of its typed
  // code in place of its race code's.
  void ApplyTyping(const SessionState& s, const CodeIndex& table, CharTypingCache* typing) {
    // SideCodes stores a null cache for spec typing, so under spec the ticks stay the race-code
    // sums.
    if (typing == nullptr) return;
    for (std::size_t i = 0; i < s.raceChars.size(); ++i) {
      const std::string_view ch = s.raceChars[i];
      // A one-byte character is typed as it stands under every model.
      if (ch.size() < 2) continue;
      const std::string_view code = table.CodeOf(ch);
      const auto typed = static_cast<std::int64_t>(
          typing->Typed(ch, code, NextKeyAfter(s, table, *typing, i)).size());
      // Only the difference is added, because AddRaceChar already counted the race code's length.
      // For example, a four-key race code typed as three keys takes one tick off.
      ticks += typed - static_cast<std::int64_t>(code.size());
    }
  }
  void Reserve(const ContestantSide& side) const {
    // The lists are reserved to the counts the scan found, so appending to them during the clock
    // does not reallocate.
    side.typedList.reserve(typedItems);
    for (std::size_t i = 0; i < classItems.size(); ++i)
      side.classLists[i]->reserve(classItems[i]);
  }
};

// Appends the side's current pair, its code in `form`, to one of its lists. A list that a
// handler emptied in the middle of the race refers to the side's book again.
void AppendCurrent(CodeList& list, const SideCodes& codes, CodeForm form) {
  if (list.book() != codes.book()) {
    if (list.empty()) {
      // Rebinding an empty list loses nothing, and later appends store ids from the side's book.
      list = CodeList(codes.book());
    } else {
      // A non-empty list bound to another book cannot use this book's ids, so the character and
      // its code in `form` are appended as text.
      list.push_back(codes.book()->Character(codes.current),
                     codes.book()->Code(codes.current, form));
      return;
    }
  }
  // In the usual case the list shares the side's book and stores the current id together with its
  // form.
  list.push_back(codes.current, form);
}

void WriteSelectRate(const ContestantSide& side, RaceView& view) {
  // The extra × 100 makes the rate a percentage. Both callers run before index advances, so index
  // still counts the character just finished. For example, 3 selections in 8 characters give 3750
  // hundredths, shown as 37.50.
  const std::int64_t hundredths =
      RoundedHundredths(static_cast<std::int64_t>(side.selectCount) * 100, side.index);
  side.selectRate = HundredthsToFloat(hundredths);
  view.SetBoxText(side.side, ResultBox::kSelectRate, FormatHundredths(hundredths));
}

// Sets aside the characters either table lacks, fills raceChars and adds up what each side will
// type.
void ScanArticle(SessionState& s, RaceView& view, SideCodes& championCodes,
                 SideCodes& challengerCodes, SideTotals& champion, SideTotals& challenger) {
  const CodeIndex& championTable = championCodes.table();
  const CodeIndex& challengerTable = challengerCodes.table();
  std::int64_t& championTicks = champion.ticks;
  std::int64_t& challengerTicks = challenger.ticks;
  const std::string_view article = s.articleText;
  std::size_t chars = 0;
  // This first pass only counts characters, so that raceChars can reserve its item count and its
  // byte size at once.
  for (std::size_t pos = 0; pos < article.size(); ++chars)
    pos += CharWidthAt(article, pos);
  s.raceChars.reserve(chars, article.size());
  s.raceText.reserve(article.size());
  for (std::size_t pos = 0; pos < article.size();) {
    // A Yield on every character keeps the view responsive on long articles; handlers may run at
    // this point.
    view.Yield();
    const std::size_t width = CharWidthAt(article, pos);
    // Folding happens before the table checks. A full-width digit or small letter is therefore
    // raced as one byte and is never set aside, since only two-byte characters are checked.
    const GbkText ch = FoldFullWidth(article.substr(pos, width));
    if (ch.size() >= 2 && !TableContains(championTable, ch)) {
      s.championMissingChars.push_back(ch);
      s.championMissingText += ch;
      view.SetMarked(MarkButton::kChampionMissing, true);
      // A character that both tables lack goes to both missing lists but still costs each side
      // only one tick.
      if (!TableContains(challengerTable, ch)) {
        s.challengerMissingChars.push_back(ch);
        s.challengerMissingText += ch;
        view.SetMarked(MarkButton::kChallengerMissing, true);
      }
      // A set-aside character costs each side one tick, although neither side types anything for
      // it.
      ++championTicks;
      ++challengerTicks;
    } else if (ch.size() >= 2 && !TableContains(challengerTable, ch)) {
      s.challengerMissingChars.push_back(ch);
      s.challengerMissingText += ch;
      view.SetMarked(MarkButton::kChallengerMissing, true);
      ++championTicks;
      ++challengerTicks;
    } else {
      s.raceChars.push_back(ch);
      s.raceText += ch;
      // Each side's code of a character is looked up once; the clock finds it again by character.
      champion.AddRaceChar(championCodes, ch);
      challenger.AddRaceChar(challengerCodes, ch);
    }
    pos += width;
  }
}

// The stop check at the start of every tick.
bool StopRequested(SessionState& s, RaceView& view) {
  // Only the value 1 stops the race. Both typed-article boxes are cleared, and every other box
  // keeps its last figure.
  if (s.raceStopRequest != 1) return false;
  view.SetBoxText(Side::kChampion, ResultBox::kTypedArticle, "");
  view.SetBoxText(Side::kChallenger, ResultBox::kTypedArticle, "");
  return true;
}

}  // namespace

GbkConversion PrepareArticle(std::string_view bytes, SourceEncoding encoding) {
  GbkConversion converted = DecodeToGbk(bytes, encoding, false);
  GbkText text;
  text.reserve(converted.text.size());
  ForEachGbkChar(converted.text, [&](std::string_view ch) {
    // A no-break space becomes a plain space, which NormaliseArticle drops later.
    if (ch == kNoBreakSpace) {
      text += ' ';
    } else {
      text += ch;
    }
  });
  converted.text = LfToCrLf(text);
  return converted;
}

GbkText FoldFullWidth(std::string_view ch) {
  // Only lead byte 0xA3 is folded. Trail bytes 0xB0–0xB9 map to '0'–'9' and 0xE1–0xFA map to
  // 'a'–'z' by offset, so 0xA3 0xB5 gives '0' + 5 = '5'. Every other two-byte character is
  // returned unchanged.
  if (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xA3) {
    const unsigned char second = static_cast<unsigned char>(ch[1]);
    if (second >= 0xB0 && second <= 0xB9) return GbkText(1, static_cast<char>('0' + second - 0xB0));
    if (second >= 0xE1 && second <= 0xFA) return GbkText(1, static_cast<char>('a' + second - 0xE1));
  }
  return GbkText(ch);
}

GbkText NormaliseArticle(std::string_view article) {
  return NormaliseArticle(article, nullptr);
}

bool IsBlankArticle(std::string_view article) {
  // The article is blank when only CR, LF and tab remain after normalising, so an empty article is
  // blank as well.
  return NormaliseArticle(article).find_first_not_of("\r\n\t") == std::string::npos;
}

GbkText NormaliseArticle(std::string_view article, std::vector<std::size_t>* removedBreaks) {
  GbkText noSpaces;
  noSpaces.reserve(article.size());
  // Single bytes of value ' ' can be removed one by one, because GBK trail bytes start at 0x40 and
  // so no two-byte character contains this byte.
  for (char c : article) {
    if (c != ' ') noSpaces += c;
  }
  GbkText noFullWidthSpaces;
  noFullWidthSpaces.reserve(noSpaces.size());
  // Full-width spaces are removed one whole character at a time, so byte pairs that merely
  // straddle two characters are left alone.
  ForEachGbkChar(noSpaces, [&](std::string_view ch) {
    if (ch != kFullWidthSpace) noFullWidthSpaces += ch;
  });
  GbkText out;
  out.reserve(noFullWidthSpaces.size());
  for (std::size_t i = 0; i < noFullWidthSpaces.size(); ++i) {
    // Only a CR directly followed by LF is removed; a lone CR or a lone LF stays. Each removed
    // break records its position in `out`, so "ab\r\ncd" records 2.
    if (noFullWidthSpaces[i] == kCr && i + 1 < noFullWidthSpaces.size() &&
        noFullWidthSpaces[i + 1] == kLf) {
      if (removedBreaks != nullptr) removedBreaks->push_back(out.size());
      // Skips the LF of the pair.
      ++i;
      continue;
    }
    out += noFullWidthSpaces[i];
  }
  return out;
}

CodeForm TypedForm(std::string_view raceCode, std::size_t typedSize) {
  // For example, with race code "abcd", a typed size of 3 gives kWithoutUnderscore, 5 gives
  // kWithUnderscore and 4 gives kAsIs.
  if (typedSize == raceCode.size()) return CodeForm::kAsIs;
  return typedSize > raceCode.size() ? CodeForm::kWithUnderscore : CodeForm::kWithoutUnderscore;
}

// Spec typing is stored as null, so every later check treats spec the same as having no model.
SideCodes::SideCodes(const CodeIndex& table, CharTypingCache* typing)
    : table_(table),
      typing_(typing != nullptr && !typing->typing().IsSpec() ? typing : nullptr),
      book_(std::make_shared<CodeBook>()) {}

void SideCodes::SetCurrent(const SessionState& s, std::size_t i) {
  const std::string_view ch = s.raceChars[i];
  current = IdOf(ch);
  // The form is reset first, so a one-byte character or a spec side never keeps the previous
  // character's form.
  currentForm = CodeForm::kAsIs;
  if (typing_ == nullptr || ch.size() < 2) return;
  const std::string_view raceCode = book_->Code(current);
  // Only the length of the typed code is used; it chooses the form in which the race code is read.
  currentForm = TypedForm(
      raceCode, typing_->Typed(ch, raceCode, NextKeyAfter(s, table_, *typing_, i)).size());
}

std::uint32_t SideCodes::IdOf(std::string_view ch) {
  // One-byte characters take slots 0–255. A two-byte character takes slot 256 + lead × 256 +
  // trail, which stays within the 256 + 65536 slots. Four-byte characters are kept in a hash map.
  std::uint32_t& known =
      ch.size() == 4 ? fourByteIds_[FourByteKey(ch)]
      : ch.size() == 1
          ? ids_.At(static_cast<unsigned char>(ch[0]))
          : ids_.At(256 + (static_cast<std::size_t>(static_cast<unsigned char>(ch[0])) << 8) +
                    static_cast<unsigned char>(ch[1]));
  // Ids are stored as id + 1, so a zero slot means the character is not in the book yet.
  if (known == 0) {
    // A character's race code is its stored code, read where it stands.
    known = 1 + (ch.size() >= 2 ? book_->Add(ch, table_.CodeOf(ch))
                                : book_->Add(ch, RaceCode(table_, ch)));
  }
  return known - 1;
}

std::shared_ptr<const CodeIndex> IndexForTable(const GbkText& table) {
  // The two contestants' tables of the open arena; a race over the same tables reuses them.
  static std::array<std::shared_ptr<const CodeIndex>, 2> cache;
  static std::size_t next = 0;
  for (const auto& index : cache) {
    // Tables are compared by their full text, so an edited table builds a new index.
    if (index && index->table() == table) return index;
  }
  auto made = std::make_shared<const CodeIndex>(table);
  cache[next] = made;
  next = (next + 1) % cache.size();
  return made;
}

ContestantSide ChampionSide(SessionState& s, SideCodes& championCodes) {
  // The fields follow ContestantSide's order. The counters are bound to the session's own fields,
  // so writes through a const ContestantSide change SessionState. The last field is the other
  // side's index, which ScoreKeys reads to see when both sides are done.
  return ContestantSide{
      Side::kChampion,
      championCodes,
      s.championIndex,
      s.championCode,
      s.championKeysInChar,
      s.championCodeLength,
      s.championKeyCount,
      s.championSpeed,
      s.championSelectCount,
      s.championSelectRate,
      s.championAsciiCount,
      {&s.championOneCodeCount, &s.championTwoCodeCount, &s.championThreeCodeCount,
       &s.championFourCodeCount, &s.championFiveCodeCount},
      {&s.championOneCodeList, &s.championTwoCodeList, &s.championThreeCodeList,
       &s.championFourCodeList, &s.championFiveCodeList},
      s.championTypedList,
      s.championSelectText,
      s.championSelectChars,
      MarkButton::kChampionSelect,
      s.challengerIndex};
}

// This is the mirror of ChampionSide, built from the challenger's fields, with the champion's
// index as the other index.
ContestantSide ChallengerSide(SessionState& s, SideCodes& challengerCodes) {
  return ContestantSide{
      Side::kChallenger,
      challengerCodes,
      s.challengerIndex,
      s.challengerCode,
      s.challengerKeysInChar,
      s.challengerCodeLength,
      s.challengerKeyCount,
      s.challengerSpeed,
      s.challengerSelectCount,
      s.challengerSelectRate,
      s.challengerAsciiCount,
      {&s.challengerOneCodeCount, &s.challengerTwoCodeCount, &s.challengerThreeCodeCount,
       &s.challengerFourCodeCount, &s.challengerFiveCodeCount},
      {&s.challengerOneCodeList, &s.challengerTwoCodeList, &s.challengerThreeCodeList,
       &s.challengerFourCodeList, &s.challengerFiveCodeList},
      s.challengerTypedList,
      s.challengerSelectText,
      s.challengerSelectChars,
      MarkButton::kChallengerSelect,
      s.championIndex};
}

void ResetRaceState(SessionState& s, RaceView& view) {
  // Clears every per-race field of both sides and empties their result boxes.
  view.CloseStatsWindows();
  for (GbkText* text : {&s.articleText, &s.championSelectText, &s.challengerSelectText,
                        &s.championMissingText, &s.challengerMissingText, &s.raceText}) {
    text->clear();
  }
  for (std::int32_t* value :
       {&s.championIndex,           &s.championSelectCount,      &s.championOneCodeCount,
        &s.championTwoCodeCount,    &s.championThreeCodeCount,   &s.championFourCodeCount,
        &s.championFiveCodeCount,   &s.championKeyCount,         &s.championKeysInChar,
        &s.championAsciiCount,      &s.championCodeLength,       &s.championSpeed,
        &s.challengerIndex,         &s.challengerSelectCount,    &s.challengerOneCodeCount,
        &s.challengerTwoCodeCount,  &s.challengerThreeCodeCount, &s.challengerFourCodeCount,
        &s.challengerFiveCodeCount, &s.challengerKeyCount,       &s.challengerKeysInChar,
        &s.challengerAsciiCount,    &s.challengerCodeLength,     &s.challengerSpeed}) {
    *value = 0;
  }
  s.championSelectRate = 0;
  s.challengerSelectRate = 0;
  for (TextList* list : {&s.raceChars, &s.championSelectChars, &s.championMissingChars,
                         &s.challengerMissingChars, &s.challengerSelectChars}) {
    list->clear();
  }
  for (ResultBox box :
       {ResultBox::kKeys, ResultBox::kTypedArticle, ResultBox::kKeyCount, ResultBox::kKeysPerChar,
        ResultBox::kSpeed, ResultBox::kSelectCount, ResultBox::kAscii, ResultBox::kSelectRate,
        ResultBox::kOneCode, ResultBox::kTwoCode, ResultBox::kThreeCode, ResultBox::kFourCode,
        ResultBox::kFiveCode}) {
    view.SetBoxText(Side::kChampion, box, "");
    view.SetBoxText(Side::kChallenger, box, "");
  }
  // The lists let go of their books (a view keeps the book of the code its key box shows).
  s.championCode = {};
  s.challengerCode = {};
  for (CodeList* list :
       {&s.championTypedList, &s.championOneCodeList, &s.championTwoCodeList,
        &s.championThreeCodeList, &s.championFourCodeList, &s.championFiveCodeList,
        &s.challengerTypedList, &s.challengerOneCodeList, &s.challengerTwoCodeList,
        &s.challengerThreeCodeList, &s.challengerFourCodeList, &s.challengerFiveCodeList}) {
    // Clearing the lists drops their hold on the books.
    list->clear();
  }
}

bool StartRace(SessionState& s, RaceView& view, std::string_view article, RaceKeyRecord* record,
               const RaceTyping& typing) {
  // The indexes live until the race ends, whatever happens to the cache meanwhile.
  const std::shared_ptr<const CodeIndex> championTable = IndexForTable(s.championTable);
  const std::shared_ptr<const CodeIndex> challengerTable = IndexForTable(s.challengerTable);
  return StartRaceOnTables(s, view, article, *championTable, *challengerTable, record, typing);
}

bool StartRaceOnTables(SessionState& s, RaceView& view, std::string_view article,
                       const CodeIndex& championTable, const CodeIndex& challengerTable,
                       RaceKeyRecord* record, const RaceTyping& typing) {
  // The stop request is cleared first, so a stop left over from an earlier race cannot end this
  // race at its first tick.
  s.raceStopRequest = 0;
  ResetRaceState(s, view);
  // raceBusy stays 1 until the race is refused or the clock ends. ScoreKeys also clears it once
  // both sides have passed the end.
  s.raceBusy = 1;
  view.SetPrecheckVisible(true);
  view.SetStatusText("");
  for (MarkButton button : {MarkButton::kChampionSelect, MarkButton::kChampionMissing,
                            MarkButton::kChallengerMissing, MarkButton::kChallengerSelect}) {
    view.SetMarked(button, false);
  }
  s.championKeyCount = 0;
  // articleText holds the normalised form, which ScanArticle and the too-long count both read.
  s.articleText = NormaliseArticle(article);
  view.SetBoxText(Side::kChampion, ResultBox::kTypedArticle, "");
  s.raceChars.clear();

  // The caches and SideCodes live on this frame, so the whole race, clock included, runs inside
  // this call.
  CharTypingCache championTyping(typing.champion);
  CharTypingCache challengerTyping(typing.challenger);
  SideCodes championCodes(championTable, &championTyping);
  SideCodes challengerCodes(challengerTable, &challengerTyping);
  SideTotals championTotals;
  SideTotals challengerTotals;
  ScanArticle(s, view, championCodes, challengerCodes, championTotals, challengerTotals);
  // Typing is applied after the scan, because top-up needs each character's successor, and
  // raceChars is complete only once the scan ends.
  championTotals.ApplyTyping(s, championTable, championCodes.typing());
  challengerTotals.ApplyTyping(s, challengerTable, challengerCodes.typing());
  // The clock runs for the larger total. The side that finishes first spends its remaining ticks
  // past the end, where ScoreKeys counts nothing.
  const std::int64_t ticks = std::max(championTotals.ticks, challengerTotals.ticks);
  if (ticks > kMaxTicks) {
    // Each side presses at most `ticks` keys and reaches at most index ticks + 1.
    view.SetPrecheckVisible(false);
    s.raceBusy = 0;
    std::int64_t articleChars = 0;
    // This count covers the whole normalised article, set-aside characters included.
    ForEachGbkChar(s.articleText, [&](std::string_view) { ++articleChars; });
    view.SetStatusText(TooLongStatus(articleChars, championTotals.ticks > kMaxTicks,
                                     challengerTotals.ticks > kMaxTicks));
    return false;
  }

  // Indexes start at 1: index i types raceChars[i - 1], and index count + 1 means the side has
  // finished.
  s.championIndex = 1;
  s.challengerIndex = 1;
  for (CodeList* list :
       {&s.championTypedList, &s.championOneCodeList, &s.championTwoCodeList,
        &s.championThreeCodeList, &s.championFourCodeList, &s.championFiveCodeList}) {
    *list = CodeList(championCodes.book());
  }
  for (CodeList* list :
       {&s.challengerTypedList, &s.challengerOneCodeList, &s.challengerTwoCodeList,
        &s.challengerThreeCodeList, &s.challengerFourCodeList, &s.challengerFiveCodeList}) {
    *list = CodeList(challengerCodes.book());
  }
  // With no raced character both codes stay empty, and each tick finds index 1 past a count of 0,
  // so nothing is counted.
  if (!s.raceChars.empty()) {
    championCodes.SetCurrent(s, 0);
    challengerCodes.SetCurrent(s, 0);
    s.championCode = championCodes.CurrentTypedCode();
    s.challengerCode = challengerCodes.CurrentTypedCode();
  }
  view.SetKeysCode(Side::kChampion, s.championCode, championCodes.book());
  view.SetKeysCode(Side::kChallenger, s.challengerCode, challengerCodes.book());
  championTotals.Reserve(ChampionSide(s, championCodes));
  challengerTotals.Reserve(ChallengerSide(s, challengerCodes));
  // The first character starts with no keys, even when it is one byte; the head start at the end
  // of ScoreKeys applies only after another character.
  s.championKeysInChar = 0;
  s.challengerKeysInChar = 0;
  RunRaceClock(s, view, championCodes, challengerCodes, ticks, record);
  return true;
}

void RunRaceClock(SessionState& s, RaceView& view, SideCodes& championCodes,
                  SideCodes& challengerCodes, std::int64_t ticks, RaceKeyRecord* record) {
  view.SetPrecheckVisible(false);
  view.SetStatusText(RacingStatus());
  const ContestantSide champion = ChampionSide(s, championCodes);
  const ContestantSide challenger = ChallengerSide(s, challengerCodes);
  // A run of `keys` ticks: every key goes to the character the side is typing when it presses
  // it, and a run never goes past the end of that character. The keys pressed are the bytes of
  // its code from the keys already counted on it (a one-byte character after another starts
  // with one).
  struct Charged {
    BlockKeys* blocks = nullptr;
    CharCharges* chars = nullptr;
  };
  // Without a record, run only scores. With a record, it measures the keys ScoreKeys actually
  // counted and charges them to the character that was being typed when the run began.
  const auto run = [&](const ContestantSide& side, const Charged& charged, std::int32_t keys) {
    if (charged.blocks == nullptr) return ScoreKeys(s, side, view, keys);
    // These values are captured before scoring, because ScoreKeys may finish the character and
    // move index and code on.
    const std::int64_t index = side.index;
    const std::int64_t before = side.keyCount;
    const std::string_view code = side.code;
    const std::size_t pressedBefore = static_cast<std::size_t>(std::max(side.keysInChar, 0));
    ScoreKeys(s, side, view, keys);
    // When no key was counted, the side was already past the end, so nothing is charged.
    if (side.keyCount <= before) return;
    const std::int64_t added = side.keyCount - before;
    charged.blocks->AddTo(index - 1, added);
    if (charged.chars != nullptr) {
      const std::size_t from = std::min(pressedBefore, code.size());
      // These bounds give the code bytes this run pressed, clipped at the code's end. For example,
      // 1 key already on a four-byte code plus 2 added covers bytes 1 and 2, and only the spaces
      // among them are charged as space keys.
      const std::size_t to = std::min(pressedBefore + static_cast<std::size_t>(added), code.size());
      charged.chars->Charge(s.raceChars[static_cast<std::size_t>(index - 1)], added,
                            SpaceKeysIn(code.substr(from, to - from)));
    }
  };
  const auto tick = [&](const ContestantSide& side, const Charged& keys) { run(side, keys, 1); };
  // With a record, the champion's charges go to its BlockKeys and to its per-character charges,
  // which may be null; without one both stay null.
  const Charged championKeys =
      record != nullptr ? Charged{&record->champion, record->championChars} : Charged{};
  const Charged challengerKeys =
      record != nullptr ? Charged{&record->challenger, record->challengerChars} : Charged{};
  if (ClampedRateIndex(view.RateIndex()) == kFastRateIndex) {
    // Between two characters' ends nothing is shown but the last figures, so the clock jumps
    // from one end to the next; the stop request is read before every step as before every tick.
    for (std::int64_t t = 0; t < ticks;) {
      if (StopRequested(s, view)) break;
      // The step is the remaining ticks, cut down to the nearest character end of any side still
      // typing. For example, with the champion 3 keys from its end and the challenger 1, the step
      // is 1.
      std::int64_t step = ticks - t;
      const auto count = static_cast<std::int64_t>(s.raceChars.size());
      for (const ContestantSide* side : {&champion, &challenger}) {
        // KeysToFinish is at least 1, so each step moves t forward and the loop ends.
        if (side->index <= count) step = std::min(step, KeysToFinish(*side));
      }
      // The step is at most ticks, which is at most kMaxTicks, so the cast to 32 bits keeps it.
      run(champion, championKeys, static_cast<std::int32_t>(step));
      run(challenger, challengerKeys, static_cast<std::int32_t>(step));
      t += step;
    }
  } else {
    for (std::int64_t t = 0; t < ticks; ++t) {
      if (StopRequested(s, view)) break;
      view.Yield();
      // For example, rate index 4 waits 1000 ÷ 5 = 200 ms per tick. That is five keys per second
      // per side, the same rate ScoreKeys uses for speed.
      view.Wait(1000 / (ClampedRateIndex(view.RateIndex()) + 1));
      // In every tick, as in every fast step, the champion is scored before the challenger.
      tick(champion, championKeys);
      tick(challenger, challengerKeys);
    }
  }
  if (record != nullptr) {
    const auto raceChars = static_cast<std::int64_t>(s.raceChars.size());
    // This runs after the loop, whether the loop ran out or was stopped.
    record->champion.PadTo(raceChars);
    record->challenger.PadTo(raceChars);
    for (CharCharges* chars : {record->championChars, record->challengerChars}) {
      if (chars == nullptr) continue;
      // Each raced character is counted once per occurrence for each side, whatever that side
      // typed.
      for (const TextListItem ch : s.raceChars)
        chars->Count(ch);
    }
  }
  s.raceBusy = 0;
  view.SetStatusText(FinishedStatus());
  // The total uses only the champion's class counts: the two-byte characters the champion finished
  // with a classed code.
  s.raceCharTotal = s.championOneCodeCount + s.championTwoCodeCount + s.championThreeCodeCount +
                    s.championFourCodeCount + s.championFiveCodeCount;
}

void ScoreTick(SessionState& s, const ContestantSide& side, RaceView& view) {
  ScoreKeys(s, side, view, 1);
}

std::int64_t KeysToFinish(const ContestantSide& side) {
  // The keys left in the current code, never less than 1. For example, a code of 3 with 1 pressed
  // gives 2, and an empty or already reached code gives 1.
  return std::max<std::int64_t>(
      1, static_cast<std::int64_t>(side.code.size()) - std::int64_t{side.keysInChar});
}

void ScoreKeys(SessionState& s, const ContestantSide& side, RaceView& view, std::int32_t keys) {
  const auto count = static_cast<std::int64_t>(s.raceChars.size());
  side.codeLength = static_cast<std::int32_t>(side.code.size());
  // Once a side is past the last character, its keys are not counted and nothing is scored.
  const bool typing = side.index <= count;
  if (typing) {
    side.keyCount += keys;
    side.keysInChar += keys;
    view.SetBoxText(side.side, ResultBox::kKeyCount, FormatInt(side.keyCount));
    view.SetBoxText(side.side, ResultBox::kKeysPerChar,
                    FormatHundredths(RoundedHundredths(side.keyCount, side.index)));
    const std::int64_t keysPerSecond = ClampedRateIndex(view.RateIndex()) + 1;
    // The speed uses index, which counts the unfinished current character. For example, 5 keys per
    // second at index 10 with 40 keys gives 5 × 60 × 10 ÷ 40 = 75.
    side.speed =
        static_cast<std::int32_t>(DivTruncate(keysPerSecond * 60 * side.index, side.keyCount));
    view.SetBoxText(side.side, ResultBox::kSpeed, FormatInt(side.speed));
    view.Yield();
    view.SetKeysTyped(side.side, TypedCount(side.keysInChar));
  }
  // A character is finished when its keys reach the code length, so an empty code finishes on the
  // one tick it costs.
  if (!typing || side.keysInChar < side.codeLength) return;
  // A yield above may have let a handler reset the race; score only what is still there.
  if (side.index > static_cast<std::int64_t>(s.raceChars.size())) return;

  // The character is copied, because a later Yield may let a handler clear raceChars.
  const GbkText c = s.raceChars[static_cast<std::size_t>(side.index - 1)];
  // A view into the side's book, which the side holds to the race's end.
  const std::string_view code = side.code;
  // A character with an empty code is neither shown as typed nor listed, which matches the
  // typedItems count in SideTotals.
  if (!code.empty()) {
    view.AppendBoxText(side.side, ResultBox::kTypedArticle, c);
    AppendCurrent(side.typedList, side.codes, side.codes.currentForm);
  }
  WriteSelectRate(side, view);
  if (c.size() == 1) {
    side.asciiCount += 1;
    view.SetBoxText(side.side, ResultBox::kAscii, FormatInt(side.asciiCount));
  } else {
    ClassifyCodeLength(side, c, view);
    view.Yield();
  }
  // Selection is judged on the typed code in side.code, whereas the length class follows the race
  // code.
  if (c.size() >= 2 && EndsInSelectionDigit(code)) {
    side.selectChars.push_back(c);
    side.selectText += c;
    side.selectCount += 1;
    view.SetBoxText(side.side, ResultBox::kSelectCount, FormatInt(side.selectCount));
    WriteSelectRate(side, view);
    view.SetMarked(side.selectButton, true);
    if (side.side == Side::kChampion) view.Yield();
  }
  view.SetKeysDone(side.side, TypedCount(side.keysInChar), c);
  side.keysInChar = 0;
  side.index += 1;

  const auto remaining = static_cast<std::int64_t>(s.raceChars.size());
  // raceBusy is cleared only when the other side has also passed the end, so the race stays busy
  // until the second side finishes.
  if (side.index > remaining) {
    if (side.otherIndex > remaining) s.raceBusy = 0;
    return;
  }
  const std::size_t next = static_cast<std::size_t>(side.index - 1);
  const bool nextIsOneByte = s.raceChars[next].size() == 1;
  side.codes.SetCurrent(s, next);
  if (side.side == Side::kChampion) view.Yield();
  side.code = side.codes.CurrentTypedCode();
  view.SetKeysCode(side.side, side.code, side.codes.book());
  // A one-byte character after another starts with one key counted, so a three-key code finishes
  // in two ticks. A one-key code still takes one tick.
  if (nextIsOneByte) side.keysInChar = 1;
}

void ClassifyCodeLength(const ContestantSide& side, std::string_view /*c*/, RaceView& view) {
  // The side's current pair holds the character; the class follows the race code, whatever the
  // model makes of it.
  const std::string_view code = side.codes.CurrentRaceCode();
  const int cls = CodeLengthClass(code);
  // A code outside the five classes is counted and listed nowhere.
  if (cls < 0) return;
  *side.classCounts[cls] += 1;
  static constexpr std::array<ResultBox, 5> kBoxes = {ResultBox::kOneCode, ResultBox::kTwoCode,
                                                      ResultBox::kThreeCode, ResultBox::kFourCode,
                                                      ResultBox::kFiveCode};
  view.SetBoxText(side.side, kBoxes[cls], FormatInt(*side.classCounts[cls]));
  // Class lists take the race code as it stands, while the typed list takes the typed form.
  AppendCurrent(*side.classLists[cls], side.codes, CodeForm::kAsIs);
}

}  // namespace xuanshu
