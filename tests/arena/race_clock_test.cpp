// The race clock at "快" moves a whole code per step. It must leave every field, box, marking and
// list exactly as the clock that moves one key per tick does (the clock of the slower rates), and
// its cost must not grow with the length of the codes.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/typing_model.h"
#include "recording_race_view.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::RecordingRaceView;

constexpr std::array<ResultBox, 13> kAllBoxes = {
    ResultBox::kTypedArticle, ResultBox::kKeys,      ResultBox::kKeyCount,
    ResultBox::kKeysPerChar,  ResultBox::kSpeed,     ResultBox::kSelectCount,
    ResultBox::kSelectRate,   ResultBox::kAscii,     ResultBox::kOneCode,
    ResultBox::kTwoCode,      ResultBox::kThreeCode, ResultBox::kFourCode,
    ResultBox::kFiveCode};

// Every field of the session a race writes and everything the view shows, as one text.
std::string Dump(const SessionState& s, const RecordingRaceView& view) {
  std::ostringstream out;
  for (const std::int32_t value : {s.raceBusy,
                                   s.championIndex,
                                   s.challengerIndex,
                                   s.championKeysInChar,
                                   s.challengerKeysInChar,
                                   s.championCodeLength,
                                   s.challengerCodeLength,
                                   s.championKeyCount,
                                   s.challengerKeyCount,
                                   s.championSpeed,
                                   s.challengerSpeed,
                                   s.championSelectCount,
                                   s.challengerSelectCount,
                                   s.championAsciiCount,
                                   s.challengerAsciiCount,
                                   s.raceCharTotal,
                                   s.championOneCodeCount,
                                   s.championTwoCodeCount,
                                   s.championThreeCodeCount,
                                   s.championFourCodeCount,
                                   s.championFiveCodeCount,
                                   s.challengerOneCodeCount,
                                   s.challengerTwoCodeCount,
                                   s.challengerThreeCodeCount,
                                   s.challengerFourCodeCount,
                                   s.challengerFiveCodeCount}) {
    out << value << ',';
  }
  out << s.championSelectRate << ',' << s.challengerSelectRate << '\n';
  for (const std::string_view text :
       {std::string_view(s.championCode), std::string_view(s.challengerCode),
        std::string_view(s.championSelectText), std::string_view(s.challengerSelectText),
        std::string_view(s.championMissingText), std::string_view(s.challengerMissingText),
        std::string_view(s.raceText), std::string_view(s.articleText)}) {
    out << '[' << text << "]\n";
  }
  for (const CodeList* list :
       {&s.championTypedList, &s.championOneCodeList, &s.championTwoCodeList,
        &s.championThreeCodeList, &s.championFourCodeList, &s.championFiveCodeList,
        &s.challengerTypedList, &s.challengerOneCodeList, &s.challengerTwoCodeList,
        &s.challengerThreeCodeList, &s.challengerFourCodeList, &s.challengerFiveCodeList}) {
    out << '[' << list->Text() << "]\n";
  }
  out << s.raceChars << s.championSelectChars << s.challengerSelectChars << '\n';
  for (const Side side : {Side::kChampion, Side::kChallenger}) {
    for (const ResultBox box : kAllBoxes)
      out << ResultBoxName(box, side) << '[' << view.Box(side, box) << "]\n";
  }
  for (const MarkButton button : {MarkButton::kChampionSelect, MarkButton::kChampionMissing,
                                  MarkButton::kChallengerMissing, MarkButton::kChallengerSelect}) {
    out << view.IsMarked(button);
  }
  out << '\n' << view.status() << view.precheckVisible();
  return out.str();
}

// Runs the per-tick clock with the figures of "快": the selector reads "13" when the race picks
// its clock and "快" on every later read.
class PerTickFastView : public RecordingRaceView {
 public:
  PerTickFastView() : RecordingRaceView(kFastRateIndex) {}
  int RateIndex() override { return reads_++ == 0 ? kFastRateIndex - 1 : kFastRateIndex; }

 private:
  int reads_ = 0;
};

// Codes of every kind the clock meets: empty, short and long, with "_", ending in a selection
// digit, and codes holding "│", a space-free run of a two-byte character or a lone high byte.
std::string RandomCode(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {"a", "b",  "_",        "1",        "9",    "0",
                                                   "x", "qq", "\xA9\xA6", "\xB0\xA1", "\x81", "/"};
  const int shape = static_cast<int>(random() % 10);
  if (shape == 0) return "";
  std::size_t length = 1 + random() % 6;
  if (shape == 1) length = 20 + random() % 200;  // a long code
  std::string code;
  for (std::size_t i = 0; i < length; ++i)
    code += kPieces[random() % kPieces.size()];
  return code;
}

struct RandomRace {
  GbkText championTable;
  GbkText challengerTable;
  GbkText article;
};

// The codes a typing model rewrites: letters, sometimes with a final "_" or a selection digit,
// now and then one a prefix of another.
std::string RandomLetterCode(std::mt19937& random) {
  std::string code(1 + random() % 4, 'a');
  for (char& c : code)
    c = static_cast<char>('a' + random() % 3);
  const int end = static_cast<int>(random() % 4);
  if (end == 0) code += '_';
  if (end == 1) code += '2';
  return code;
}

// `letterCodes`: half the codes are such letter codes.
RandomRace MakeRandomRace(std::mt19937& random, bool letterCodes = false) {
  // A small alphabet so that characters repeat, some missing from one table or both.
  static const std::vector<std::string> kChars = {
      G("我"), G("的"), G("是"), G("人"), G("国"), G("在"), G("有"), G("了"), "a",     "b",
      "/",     "[",     "]",     "1",     G("１"), G("ａ"), "\r\n",  " ",     G("　"), "\x81"};
  RandomRace race;
  for (GbkText* table : {&race.championTable, &race.challengerTable}) {
    const std::size_t tokens = random() % 12;
    for (std::size_t i = 0; i < tokens; ++i) {
      const std::string& ch = kChars[random() % 8];  // two-byte characters only
      const bool letters = letterCodes && random() % 2 == 0;
      *table += ch + (letters ? RandomLetterCode(random) : RandomCode(random)) + " ";
    }
    if (random() % 3 == 0) *table += "/ // [[ ]] ";
  }
  const std::size_t length = random() % 40;
  for (std::size_t i = 0; i < length; ++i)
    race.article += kChars[random() % kChars.size()];
  return race;
}

// Runs `race` with both clocks, each side typing under its model of `models`, and compares them.
// Returns whether the race was stopped by a handler.
bool CompareClocks(const RandomRace& race, std::mt19937& random, bool stop,
                   const std::array<const char*, 2>& models) {
  const ModelKeySet championKeySet(race.championTable, "");
  const ModelKeySet challengerKeySet(race.challengerTable, "");
  const RaceTyping typing{SideTyping{*ParseTypingModel(models[0]), &championKeySet},
                          SideTyping{*ParseTypingModel(models[1]), &challengerKeySet}};
  SessionState fast;
  fast.championTable = race.championTable;
  fast.challengerTable = race.challengerTable;
  RecordingRaceView fastView(kFastRateIndex);
  // Some races are stopped by a handler at a random yield of the clock.
  const int stopAt = stop ? 1 + static_cast<int>(random() % 30) : -1;
  int clockYields = 0;
  fastView.onYield = [&] {
    if (fast.raceChars.empty() || fast.championIndex == 0) return;  // still scanning
    if (++clockYields == stopAt) fast.raceStopRequest = 1;
  };
  RaceKeyRecord fastKeys(1);
  StartRace(fast, fastView, race.article, &fastKeys, typing);

  // The per-tick clock, stopped before the tick the step clock stopped at: a typing side
  // presses one key per tick, so that tick follows the larger key count.
  SessionState reference;
  reference.championTable = race.championTable;
  reference.challengerTable = race.challengerTable;
  PerTickFastView referenceView;
  const int stopTick =
      fast.raceStopRequest == 1 ? std::max(fast.championKeyCount, fast.challengerKeyCount) : -1;
  int waits = 0;
  referenceView.onWait = [&] {
    if (++waits == stopTick) reference.raceStopRequest = 1;
  };
  RaceKeyRecord referenceKeys(1);
  StartRace(reference, referenceView, race.article, &referenceKeys, typing);

  EXPECT_EQ(Dump(fast, fastView), Dump(reference, referenceView));
  // Each race character is charged the same keys.
  EXPECT_EQ(fastKeys.champion.keys(), referenceKeys.champion.keys());
  EXPECT_EQ(fastKeys.challenger.keys(), referenceKeys.challenger.keys());
  return stopTick >= 0;
}

TEST(FastClock, LeavesEverythingAsTheClockOfOneKeyPerTickOverRandomRaces) {
  std::mt19937 random(20261214);
  int stopped = 0;
  for (int round = 0; round < 1500 && !HasFailure(); ++round) {
    const RandomRace race = MakeRandomRace(random);
    SCOPED_TRACE(testing::U(race.championTable) + " | " + testing::U(race.challengerTable) + " | " +
                 testing::U(race.article));
    // A third of the races are stopped.
    if (CompareClocks(race, random, round % 3 == 0, {"spec", "spec"})) ++stopped;
  }
  EXPECT_GT(stopped, 100);
}

TEST(FastClock, LeavesEverythingAsTheClockOfOneKeyPerTickUnderTypingModels) {
  // Each side under its own model; the typed codes lose or gain their final "_", and under
  // top-up depend on the next race character.
  static constexpr std::array<const char*, 4> kModels = {"space", "auto=3", "unique,topup", "spec"};
  std::mt19937 random(20261215);
  int stopped = 0;
  int rewritten = 0;
  for (int round = 0; round < 800 && !HasFailure(); ++round) {
    const RandomRace race = MakeRandomRace(random, true);
    const std::array<const char*, 2> models = {kModels[round % 3], kModels[(round / 3) % 4]};
    SCOPED_TRACE(std::string(models[0]) + " / " + models[1] + ": " +
                 testing::U(race.championTable) + " | " + testing::U(race.challengerTable) + " | " +
                 testing::U(race.article));
    if (CompareClocks(race, random, round % 4 == 0, models)) ++stopped;
    // Count the races whose models typed other codes than the race codes.
    const ModelKeySet keySet(race.championTable, "");
    SessionState spec;
    SessionState modelled;
    for (SessionState* s : {&spec, &modelled}) {
      s->championTable = race.championTable;
      s->challengerTable = race.championTable;
      HeadlessRaceView view(kFastRateIndex);
      const RaceTyping typing{SideTyping{*ParseTypingModel(models[0]), &keySet}, SideTyping{}};
      StartRace(*s, view, race.article, nullptr, s == &spec ? RaceTyping{} : typing);
    }
    if (spec.championTypedList.Text() != modelled.championTypedList.Text()) ++rewritten;
  }
  EXPECT_GT(stopped, 40);
  EXPECT_GT(rewritten, 100);
}

// Counts the view's calls that a clock makes for every key it scores.
class CallCountingView : public RecordingRaceView {
 public:
  CallCountingView() : RecordingRaceView(kFastRateIndex) {}
  void SetBoxText(Side side, ResultBox box, std::string_view gbk) override {
    ++calls;
    RecordingRaceView::SetBoxText(side, box, gbk);
  }
  void SetKeysTyped(Side side, std::size_t typed) override {
    ++calls;
    RecordingRaceView::SetKeysTyped(side, typed);
  }
  void Yield() override {
    ++calls;
    RecordingRaceView::Yield();
  }
  int calls = 0;
};

TEST(FastClock, CostsTheSameWhateverTheLengthOfTheCodes) {
  // One character typed 20 times, with codes of 3 and of 100,000 keys; under "space" both sides'
  // codes gain the "_" the challenger's code has under spec.
  for (const char* model : {"spec", "space"}) {
    SCOPED_TRACE(model);
    const SideTyping side{*ParseTypingModel(model), nullptr};
    const bool space = !side.IsSpec();
    std::vector<int> calls;
    for (const std::size_t length : {std::size_t{3}, std::size_t{100000}}) {
      SessionState s;
      s.championTable = G("我") + GbkText(length - (space ? 1 : 0), 'a') + " ";
      s.challengerTable = G("我") + GbkText(length - 1, 'b') + (space ? " " : "_ ");
      CallCountingView view;
      GbkText article;
      for (int i = 0; i < 20; ++i)
        article += G("我");
      StartRace(s, view, article, nullptr, RaceTyping{side, side});
      EXPECT_EQ(s.championKeyCount, static_cast<int>(20 * length));
      EXPECT_EQ(s.challengerKeyCount, static_cast<int>(20 * length));
      EXPECT_EQ(s.raceCharTotal, 20);
      calls.push_back(view.calls);
    }
    EXPECT_EQ(calls[0], calls[1]);
  }
}

TEST(RaceLists, HoldEachCodeOnceWhateverTheTimesItIsTyped) {
  // 20 races of one character whose code is 1 MB, its text typed 20 times each.
  const GbkText code(std::size_t{1} << 20, 'a');
  SessionState s;
  s.championTable = G("我") + code + " ";
  s.challengerTable = G("我wo_ ");
  GbkText article;
  for (int i = 0; i < 20; ++i)
    article += G("我");
  HeadlessRaceView view(kFastRateIndex);
  for (int race = 0; race < 20; ++race)
    StartRace(s, view, article);

  ASSERT_EQ(s.championTypedList.size(), 20u);
  EXPECT_EQ(s.championTypedList.book(), s.championFiveCodeList.book());
  EXPECT_LT(s.championTypedList.book()->textBytes(), s.championTable.size() + 16);
  // Read as text, every item still shows its code.
  EXPECT_EQ(s.championFiveCodeList.TextSize(), 20 * (2 + 1 + code.size() + 2));
  EXPECT_EQ(s.championFiveCodeList[19].code, code);
  EXPECT_EQ(view.BoxText(Side::kChampion, ResultBox::kKeys), code + " " + G("我"));
}

}  // namespace
}  // namespace xuanshu
