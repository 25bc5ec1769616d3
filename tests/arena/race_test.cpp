#include "arena/race.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_race_view.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::RecordingRaceView;
using testing::U;
using namespace std::string_literals;

constexpr Side kChampion = Side::kChampion;
constexpr Side kChallenger = Side::kChallenger;

class RaceTest : public ::testing::Test {
 protected:
  void Race(const GbkText& championTable, const GbkText& challengerTable, const GbkText& article) {
    s.championTable = championTable;
    s.challengerTable = challengerTable;
    StartRace(s, view, article);
  }
  std::string Box(Side side, ResultBox box) const { return U(view.Box(side, box)); }

  SessionState s;
  RecordingRaceView view{7};  // "8"
};

TEST_F(RaceTest, WoAndAOverFourTicks) {
  // Before each tick: what each typed-article box shows.
  std::vector<std::string> championShown, challengerShown;
  view.onWait = [&] {
    championShown.push_back(Box(kChampion, ResultBox::kTypedArticle));
    challengerShown.push_back(Box(kChallenger, ResultBox::kTypedArticle));
  };
  Race(G("我wo_ "), G("我w2 "), G("我a"));

  EXPECT_EQ(view.waits, (std::vector<int>{125, 125, 125, 125}));
  EXPECT_EQ(championShown, (std::vector<std::string>{"", "", "", "我"}));
  EXPECT_EQ(challengerShown, (std::vector<std::string>{"", "", "我", "我a"}));

  EXPECT_EQ(s.championKeyCount, 4);
  EXPECT_EQ(Box(kChampion, ResultBox::kKeyCount), "4");
  EXPECT_EQ(Box(kChampion, ResultBox::kKeysPerChar), "2");
  EXPECT_EQ(s.championSpeed, 240);
  EXPECT_EQ(Box(kChampion, ResultBox::kSpeed), "240");
  EXPECT_EQ(s.championTwoCodeCount, 1);
  EXPECT_EQ(Box(kChampion, ResultBox::kTwoCode), "1");
  EXPECT_EQ(s.championAsciiCount, 1);
  EXPECT_EQ(Box(kChampion, ResultBox::kAscii), "1");
  EXPECT_EQ(Box(kChampion, ResultBox::kSelectRate), "0");
  EXPECT_EQ(Box(kChampion, ResultBox::kSelectCount), "");
  EXPECT_EQ(Box(kChampion, ResultBox::kTypedArticle), "我a");
  EXPECT_EQ(Box(kChampion, ResultBox::kKeys), "a a");
  EXPECT_EQ(U(s.championTypedList.Text()), "我 wo_│a a│");
  EXPECT_EQ(U(s.championTwoCodeList.Text()), "我 wo_│");
  EXPECT_FALSE(view.IsMarked(MarkButton::kChampionSelect));

  EXPECT_EQ(s.challengerKeyCount, 3);
  EXPECT_EQ(Box(kChallenger, ResultBox::kKeysPerChar), "1.5");
  EXPECT_EQ(s.challengerSpeed, 320);
  EXPECT_EQ(Box(kChallenger, ResultBox::kSpeed), "320");
  EXPECT_EQ(s.challengerOneCodeCount, 1);
  EXPECT_EQ(Box(kChallenger, ResultBox::kOneCode), "1");
  EXPECT_EQ(s.challengerSelectCount, 1);
  EXPECT_EQ(Box(kChallenger, ResultBox::kSelectCount), "1");
  EXPECT_EQ(Box(kChallenger, ResultBox::kSelectRate), "50");
  EXPECT_FLOAT_EQ(s.challengerSelectRate, 50.0f);
  EXPECT_EQ(U(s.challengerSelectText), "我");
  EXPECT_EQ(s.challengerSelectChars, TextList{G("我")});
  EXPECT_TRUE(view.IsMarked(MarkButton::kChallengerSelect));
  EXPECT_EQ(s.challengerAsciiCount, 1);

  EXPECT_EQ(s.raceBusy, 0);
  EXPECT_EQ(s.raceCharTotal, 1);
  EXPECT_EQ(U(s.raceText), "我a");
  EXPECT_EQ(s.championIndex, 3);
  EXPECT_EQ(s.challengerIndex, 3);
  EXPECT_EQ(U(view.status()), "比赛完毕，可以进行其他操作。");
  EXPECT_EQ(view.precheckHistory, (std::vector<bool>{true, false}));
}

TEST_F(RaceTest, FiguresUseExactArithmetic) {
  struct Case {
    int letters;  // ASCII letters after one 我 coded w_
    int rateIndex;
    std::string keysPerChar;
    int speed;
  };
  // 4 keys on 3 characters: 1.33, and at "1" trunc(60 ÷ (4 ÷ 3)) = 45. 41 keys on 40: 1.03 (a
  // half rounds away from zero). 30 keys on 29 at "8": trunc(8 × 60 × 29 ÷ 30) = 464.
  const std::vector<Case> cases = {{2, 0, "1.33", 45}, {39, 7, "1.03", 468}, {28, 7, "1.03", 464}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    SessionState state;
    RecordingRaceView v(c.rateIndex);
    state.championTable = G("我w_ ");
    state.challengerTable = G("我w_ ");
    StartRace(state, v, G("我") + std::string(static_cast<std::size_t>(c.letters), 'x'));
    EXPECT_EQ(U(v.Box(kChampion, ResultBox::kKeysPerChar)), c.keysPerChar);
    EXPECT_EQ(state.championSpeed, c.speed);
    EXPECT_EQ(v.Box(kChampion, ResultBox::kSpeed), std::to_string(c.speed));
  }
}

TEST_F(RaceTest, BracketCodesCostFiveKeysFirstAndFourLater) {
  Race(G("我w_ "), G("我w_ // "), "/");
  EXPECT_EQ(s.championKeyCount, 5);
  EXPECT_EQ(view.waits.size(), 5u);  // five ticks
  EXPECT_EQ(s.challengerKeyCount, 1);
  EXPECT_EQ(U(s.championTypedList.Text()), "/ /----│");

  SessionState later;
  RecordingRaceView laterView(13);
  later.championTable = G("我w_ ");
  later.challengerTable = G("我w_ ");
  StartRace(later, laterView, "a[");
  EXPECT_EQ(later.championKeyCount, 1 + 4);
  EXPECT_EQ(later.championAsciiCount, 2);
  EXPECT_EQ(U(laterView.Box(kChampion, ResultBox::kKeys)), "[---- [");
}

TEST_F(RaceTest, StopEmptiesTheTypedArticlesAndEndsTheRace) {
  int tick = 0;
  std::string shownBeforeStop;
  view.onWait = [&] {
    if (++tick == 4) {
      shownBeforeStop = Box(kChampion, ResultBox::kTypedArticle);
      s.raceStopRequest = 1;
    }
  };
  Race(G("我w_ "), G("我wo_ "), G("我我我我"));
  EXPECT_EQ(shownBeforeStop, "我");
  EXPECT_EQ(tick, 4);  // tick 5 saw the request and stopped
  EXPECT_EQ(Box(kChampion, ResultBox::kTypedArticle), "");
  EXPECT_EQ(Box(kChallenger, ResultBox::kTypedArticle), "");
  EXPECT_EQ(s.championKeyCount, 4);
  EXPECT_EQ(Box(kChampion, ResultBox::kKeyCount), "4");
  EXPECT_EQ(s.championOneCodeCount, 2);
  EXPECT_EQ(s.raceCharTotal, 2);
  EXPECT_EQ(s.raceBusy, 0);
  EXPECT_EQ(U(view.status()), "比赛完毕，可以进行其他操作。");
}

TEST_F(RaceTest, CodeLengthClasses) {
  struct Case {
    std::string code;
    ResultBox box;  // kKeys: no class
    bool selection;
  };
  const std::vector<Case> cases = {
      {"a_", ResultBox::kOneCode, false},    {"d2", ResultBox::kOneCode, true},
      {",", ResultBox::kOneCode, false},     {"ab_", ResultBox::kTwoCode, false},
      {"ab2", ResultBox::kTwoCode, true},    {"abc_", ResultBox::kThreeCode, false},
      {"abcd", ResultBox::kFourCode, false}, {"abc2", ResultBox::kFourCode, true},
      {"abc0", ResultBox::kFourCode, false}, {"abc7", ResultBox::kFourCode, true},
      {"abcd2", ResultBox::kFiveCode, true}, {"====_", ResultBox::kFiveCode, false},
      {"abc9", ResultBox::kFourCode, true},
  };
  const std::vector<ResultBox> classBoxes = {ResultBox::kOneCode, ResultBox::kTwoCode,
                                             ResultBox::kThreeCode, ResultBox::kFourCode,
                                             ResultBox::kFiveCode};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SessionState state;
    RecordingRaceView v(13);
    state.championTable = G("我") + c.code + " ";
    state.challengerTable = state.championTable;
    StartRace(state, v, G("我"));
    for (std::size_t i = 0; i < classBoxes.size(); ++i) {
      const bool expected = classBoxes[i] == c.box;
      EXPECT_EQ(v.Box(kChampion, classBoxes[i]), expected ? "1" : "");
    }
    EXPECT_EQ(state.championSelectCount, c.selection ? 1 : 0);
    EXPECT_EQ(v.IsMarked(MarkButton::kChampionSelect), c.selection);
    EXPECT_EQ(U(v.Box(kChampion, ResultBox::kSelectRate)), c.selection ? "100" : "0");
    EXPECT_EQ(state.raceCharTotal, 1);
    EXPECT_EQ(state.championKeyCount, static_cast<int>(c.code.size()));
  }
}

TEST_F(RaceTest, EmptyCodeCompletesOnOneKeyUnseen) {
  // The empty code adds no tick; the challenger's wo_ makes the clock long enough for both.
  Race(G("我 "), G("我wo_ "), G("我a"));
  EXPECT_EQ(view.waits.size(), 4u);
  EXPECT_EQ(s.championKeyCount, 2);
  EXPECT_EQ(Box(kChampion, ResultBox::kTypedArticle), "a");
  EXPECT_EQ(U(s.championTypedList.Text()), "a a│");
  EXPECT_EQ(s.raceCharTotal, 0);
}

TEST_F(RaceTest, ArticleNormalisationAndFolding) {
  struct Case {
    GbkText article;
    TextList raceChars;
    std::string missing;
  };
  const std::vector<Case> cases = {
      {G("１ａＡ"), {"1", "a"}, "Ａ"},    {"a b\r\nc", {"a", "b", "c"}, ""},
      {"a\nb", {"a", "\n", "b"}, ""},     {G("a　b"), {"a", "b"}, ""},
      {"a\r\r\nb", {"a", "\r", "b"}, ""}, {"a\xB0", {"a", "\xB0"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U(c.article));
    SessionState state;
    RecordingRaceView v(13);
    state.championTable = G("我wo_ ");
    state.challengerTable = G("我wo_ ");
    StartRace(state, v, c.article);
    EXPECT_EQ(state.raceChars, c.raceChars);
    EXPECT_EQ(U(state.championMissingText), c.missing);
    EXPECT_EQ(U(state.challengerMissingText), c.missing);
    // Every race character here is a single byte typed as itself.
    EXPECT_EQ(state.championAsciiCount, static_cast<int>(c.raceChars.size()));
    EXPECT_EQ(state.championKeyCount, static_cast<int>(c.raceChars.size()));
  }
}

TEST_F(RaceTest, MissingCharactersAreListedPerSide) {
  Race(G("我wo_ "), G("我w2 "), G("们我们他"));
  EXPECT_EQ(U(s.championMissingText), "们们他");
  EXPECT_EQ(U(s.challengerMissingText), "们们他");
  EXPECT_EQ(s.championMissingChars, (TextList{G("们"), G("们"), G("他")}));
  EXPECT_TRUE(view.IsMarked(MarkButton::kChampionMissing));
  EXPECT_TRUE(view.IsMarked(MarkButton::kChallengerMissing));
  EXPECT_EQ(U(s.raceText), "我");
  EXPECT_EQ(view.waits.size(), 3u + 3u);  // three missing ticks plus wo_
}

TEST_F(RaceTest, MissingForTheChallengerOnly) {
  Race(G("我wo_ 们men_ "), G("我w2 "), G("我们"));
  EXPECT_EQ(U(s.raceText), "我");
  EXPECT_EQ(U(s.championMissingText), "");
  EXPECT_EQ(U(s.challengerMissingText), "们");
  EXPECT_FALSE(view.IsMarked(MarkButton::kChampionMissing));
  EXPECT_TRUE(view.IsMarked(MarkButton::kChallengerMissing));
  EXPECT_EQ(view.waits.size(), 4u);  // max(3 + 1, 2 + 1)
  EXPECT_EQ(s.championKeyCount, 3);
}

TEST_F(RaceTest, FourByteCharactersAndSecondBytesBelow0x80AreWholeCharacters) {
  // 風 (EF 4C) and 𠀀 (four bytes) race as characters of their own; 綠 and 𠂇 are missing.
  Race(G("風hne 𠀀ab_ 時a "), G("風h_ 𠀀x_ 時ab 綠c "), G("風綠時𠀀𠂇風"));
  EXPECT_EQ(U(s.raceText), "風時𠀀風");
  EXPECT_EQ(s.raceChars, (TextList{G("風"), G("時"), G("𠀀"), G("風")}));
  EXPECT_EQ(U(s.championMissingText), "綠𠂇");
  EXPECT_EQ(U(s.challengerMissingText), "𠂇");
  EXPECT_EQ(U(s.championTypedList.Text()), "風 hne│時 a│𠀀 ab_│風 hne│");
  EXPECT_EQ(U(s.championOneCodeList.Text()), "時 a│");
  EXPECT_EQ(U(s.championTwoCodeList.Text()), "風 hne│𠀀 ab_│風 hne│");
  EXPECT_EQ(s.raceCharTotal, 4);
  EXPECT_EQ(s.championAsciiCount, 0);
  EXPECT_EQ(U(view.Box(kChampion, ResultBox::kTypedArticle)), "風時𠀀風");
}

TEST_F(RaceTest, ALoneLeadByteAtTheEndIsAOneByteRaceCharacter) {
  // Also when it follows the first bytes of a four-byte character cut short.
  for (const GbkText& tail : {GbkText("\xCE"), GbkText("\x95\x32\x82")}) {
    Race(G("我w_ "), G("我w_ "), G("我") + tail);
    EXPECT_EQ(s.raceChars.back(), tail.substr(tail.size() - 1)) << U(tail);
    EXPECT_EQ(s.championMissingChars.size(), tail.size() == 1 ? 0u : 1u);
    EXPECT_EQ(s.championAsciiCount, 1);
  }
}

TEST_F(RaceTest, FastRateNeverWaitsAndCountsFourteenKeysPerSecond) {
  view.setRateIndex(13);
  Race(G("我w_ "), G("我w_ "), G("我我"));
  EXPECT_TRUE(view.waits.empty());
  EXPECT_GT(view.yields, 0);
  EXPECT_EQ(s.championSpeed, 14 * 60 * 2 / 4);
  EXPECT_EQ(Box(kChampion, ResultBox::kSpeed), "420");
}

TEST_F(RaceTest, EmptyArticleResetsAndEndsAtOnce) {
  Race(G("我w_ "), G("我w2 "), G("我我"));
  ASSERT_EQ(s.championKeyCount, 4);
  view.waits.clear();
  const int closedBefore = view.statsClosed;
  StartRace(s, view, "");
  EXPECT_EQ(view.statsClosed, closedBefore + 1);
  EXPECT_TRUE(view.waits.empty());
  EXPECT_EQ(s.raceBusy, 0);
  EXPECT_EQ(s.championKeyCount, 0);
  EXPECT_EQ(s.challengerSelectCount, 0);
  EXPECT_EQ(s.challengerSelectRate, 0.0f);
  EXPECT_TRUE(s.raceChars.empty());
  EXPECT_TRUE(s.championTypedList.empty());
  EXPECT_TRUE(s.challengerOneCodeList.empty());
  EXPECT_TRUE(s.championCode.empty());
  EXPECT_EQ(s.raceCharTotal, 0);
  for (Side side : {kChampion, kChallenger}) {
    for (int b = 0; b < kResultBoxCount; ++b) {
      EXPECT_EQ(view.Box(side, static_cast<ResultBox>(b)), "") << b;
    }
  }
  EXPECT_FALSE(view.IsMarked(MarkButton::kChallengerSelect));
  EXPECT_EQ(U(view.status()), "比赛完毕，可以进行其他操作。");
}

TEST_F(RaceTest, RaceBusyFallsWhenBothSidesHaveFinished) {
  std::vector<int> busyBeforeTick;
  view.onWait = [&] { busyBeforeTick.push_back(s.raceBusy); };
  // Two extra ticks for the missing 们: both sides are done after tick 2.
  Race(G("我w_ "), G("我w_ "), G("我们们"));
  EXPECT_EQ(busyBeforeTick, (std::vector<int>{1, 1, 0, 0}));

  busyBeforeTick.clear();
  // Only the champion has finished after tick 2; the challenger needs tick 3.
  Race(G("我w_ "), G("我wo_ "), G("我"));
  EXPECT_EQ(busyBeforeTick, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(s.raceBusy, 0);
}

TEST_F(RaceTest, YieldsAsTheRulesSay) {
  view.setRateIndex(12);
  Race(G("我w2 "), G("我w2 "), G("我我"));
  // Scan: one per character (2). Per tick one (4 ticks). Per keystroke one per side (4 keystrokes
  // each: 8). Per completed two-byte character one per side (4), the champion's selection (2),
  // the champion's next lookup (1).
  EXPECT_EQ(view.yields, 2 + 4 + 8 + 4 + 2 + 1);
  // At "快" the clock steps from one character's end to the next: one yield per side per step
  // (2 steps: 4) in place of one per keystroke.
  view.yields = 0;
  view.setRateIndex(13);
  Race(G("我w2 "), G("我w2 "), G("我我"));
  EXPECT_EQ(view.yields, 2 + 4 + 4 + 2 + 1);
}

TEST_F(RaceTest, InvalidBytesRaceWithoutHarm) {
  const GbkText junk("\x81\x20\xFF\x00\x80 \xA1\xA1\x81", 9);
  Race(junk, "", junk + "/[]" + junk);
  EXPECT_EQ(s.raceBusy, 0);
  // The challenger's empty table lacks every two-byte character; both sides finish.
  EXPECT_EQ(s.championIndex, static_cast<int>(s.raceChars.size()) + 1);
  EXPECT_EQ(s.challengerIndex, static_cast<int>(s.raceChars.size()) + 1);
  for (const GbkText& ch : s.raceChars)
    EXPECT_EQ(ch.size(), 1u);
  EXPECT_EQ(s.raceText, "\x00/[]\x00"s);
  EXPECT_EQ(s.challengerKeyCount, 1 + 4 + 4 + 4 + 1);
}

// Counts what the race writes into the key boxes through SetBoxText.
class KeyBoxCountingView : public RecordingRaceView {
 public:
  using RecordingRaceView::RecordingRaceView;
  void SetBoxText(Side side, ResultBox box, std::string_view gbk) override {
    if (box == ResultBox::kKeys) keyBoxBytes += gbk.size();
    RecordingRaceView::SetBoxText(side, box, gbk);
  }
  std::size_t keyBoxBytes = 0;
};

// Each side types the codes its model rewrites: keys, the typed list and the figures follow them;
// the code-length classes and the selections follow the race codes.
TEST_F(RaceTest, EachSideTypesUnderItsModel) {
  const GbkText table = G("我wo_ 们men 的d_ 地d2 五abcde ");
  const ModelKeySet keys(table, "");
  const RaceTyping typing{SideTyping{*ParseTypingModel("unique,topup"), &keys},
                          SideTyping{*ParseTypingModel("space"), nullptr}};
  s.championTable = table;
  s.challengerTable = table;
  ASSERT_TRUE(StartRace(s, view, G("我们的地五a"), nullptr, typing));

  // 我 and 们 are unique; d (held twice) keeps its space but the next key d cannot continue it.
  EXPECT_EQ(U(s.championTypedList.Text()), "我 wo│们 men│的 d│地 d2│五 abcde│a a│");
  EXPECT_EQ(s.championKeyCount, 14);
  EXPECT_EQ(Box(kChampion, ResultBox::kKeysPerChar), "2.33");
  EXPECT_EQ(U(s.challengerTypedList.Text()), "我 wo_│们 men_│的 d_│地 d2│五 abcde_│a a│");
  EXPECT_EQ(s.challengerKeyCount, 18);
  for (Side side : {kChampion, kChallenger}) {
    SCOPED_TRACE(side == kChampion ? "champion" : "challenger");
    EXPECT_EQ(Box(side, ResultBox::kOneCode), "2");
    EXPECT_EQ(Box(side, ResultBox::kTwoCode), "2");
    EXPECT_EQ(Box(side, ResultBox::kFiveCode), "1");
    EXPECT_EQ(Box(side, ResultBox::kSelectCount), "1");
  }
  EXPECT_EQ(U(s.championFiveCodeList.Text()), "五 abcde│");
  EXPECT_EQ(U(s.challengerTwoCodeList.Text()), "我 wo_│们 men│");
  EXPECT_EQ(s.raceCharTotal, 5);

  // Under spec on both sides the race is the one without models.
  SessionState plain;
  RecordingRaceView plainView{7};
  plain.championTable = table;
  plain.challengerTable = table;
  StartRace(plain, plainView, G("我们的地五a"));
  const RaceTyping spec{SideTyping{*ParseTypingModel("spec"), &keys},
                        SideTyping{*ParseTypingModel("spec"), nullptr}};
  StartRace(s, view, G("我们的地五a"), nullptr, spec);
  EXPECT_EQ(s.championTypedList.Text(), plain.championTypedList.Text());
  EXPECT_EQ(s.championKeyCount, plain.championKeyCount);
  EXPECT_EQ(s.challengerKeyCount, plain.challengerKeyCount);
}

TEST(RaceCost, KeyBoxCostsTheSameOnEveryTickWhateverTheCodeLength) {
  constexpr std::size_t kCodeLength = 20000;
  const GbkText code(kCodeLength, 'a');
  SessionState s;
  s.championTable = G("我") + code + " ";
  s.challengerTable = G("我b_ ");
  KeyBoxCountingView view(kFastRateIndex - 1);  // a rate that ticks key by key
  // What the champion's key box shows after some ticks, read as the window would repaint it.
  std::vector<std::size_t> shown;
  view.onYield = [&] {
    if (view.yields % 5000 == 0) shown.push_back(view.Box(kChampion, ResultBox::kKeys).size());
  };
  StartRace(s, view, G("我"));

  EXPECT_EQ(s.championKeyCount, static_cast<int>(kCodeLength));
  EXPECT_EQ(view.Box(kChampion, ResultBox::kKeys), code + " " + G("我"));
  ASSERT_FALSE(shown.empty());
  for (std::size_t i = 1; i < shown.size(); ++i)
    EXPECT_GT(shown[i], shown[i - 1]);
  EXPECT_LE(shown.back(), kCodeLength);
  // The whole code is written once when the character completes, not once per key.
  EXPECT_LT(view.keyBoxBytes, 4 * kCodeLength);
}

TEST(RaceCost, RaceBeyondTheThirtyTwoBitCountersIsRefused) {
  // 129 characters of a 2^24-key code: 2^24 × 129 ticks, more than a 32-bit count holds.
  SessionState s;
  s.championTable = G("我") + GbkText(std::size_t{1} << 24, 'a') + " ";
  s.challengerTable = G("我a_ ");
  RecordingRaceView view(kFastRateIndex);
  int ticks = 0;
  view.onYield = [&] {
    if (++ticks == 1000) s.raceStopRequest = 1;  // without the refusal: stop soon
  };
  GbkText article;
  for (int i = 0; i < 129; ++i)
    article += G("我");
  StartRace(s, view, article);

  // The article is short: what is too long is the champion's code, and the status says so.
  EXPECT_EQ(U(view.status()),
            "编码太长：擂主打完赛文的击键总数超过计数上限（2147483647），比赛未进行。");
  EXPECT_EQ(s.raceBusy, 0);
  EXPECT_EQ(s.championKeyCount, 0);
  EXPECT_EQ(s.challengerKeyCount, 0);
  EXPECT_FALSE(view.precheckVisible());

  // Two characters fewer fit (2^24 × 127 ticks) and run.
  article.resize(article.size() - 2 * 2);
  s.raceStopRequest = 0;
  ticks = 0;
  StartRace(s, view, article);
  EXPECT_EQ(U(view.status()), "比赛完毕，可以进行其他操作。");
  EXPECT_GT(s.championKeyCount, 0);
}

TEST(PrepareArticle, ConvertsAndCountsDroppedCharacters) {
  // 😀 is kept as its four-byte form; the malformed sequence F0 28 loses its F0.
  const GbkConversion prepared = PrepareArticle("我\n😀a\r\nb\xF0\x28");
  EXPECT_EQ(U(prepared.text), "我\r\n😀a\r\nb(");
  EXPECT_EQ(prepared.unconvertible, 1u);
  EXPECT_EQ(PrepareArticle(G("我\n"), SourceEncoding::kGbk).text, G("我\r\n"));
}

// A no-break space is a space wherever the article comes from: UTF-8 bytes, a GBK file holding
// its GB18030 form, or a text box; the scan then removes it like any space. Other characters GBK
// lacks stay.
TEST(PrepareArticle, ReadsANoBreakSpaceAsASpace) {
  const struct {
    const char* what;
    std::string bytes;
    SourceEncoding encoding;
  } cases[] = {
      {"UTF-8", "我\u00A0的\u00A0\u00A0😀\n", SourceEncoding::kUtf8},
      {"found as UTF-8", "我\u00A0的\u00A0\u00A0😀\n", SourceEncoding::kAuto},
      {"GB18030 form in GBK",
       G("我") + "\x81\x30\x84\x32" + G("的") + "\x81\x30\x84\x32" + "\x81\x30\x84\x32" +
           Utf8ToGbk("😀").text + "\n",
       SourceEncoding::kGbk},
  };
  for (const auto& c : cases) {
    const GbkConversion prepared = PrepareArticle(c.bytes, c.encoding);
    EXPECT_EQ(U(prepared.text), "我 的  😀\r\n") << c.what;
    EXPECT_EQ(prepared.unconvertible, 0u) << c.what;
    EXPECT_EQ(U(NormaliseArticle(prepared.text)), "我的😀") << c.what;
  }
}

TEST(BlankArticle, NothingButLineBreaksAndTabsIsBlank) {
  for (const char* blank : {"", "  ", "\r\n\r\n", "\t\r", "\xA1\xA1 \r\n"})
    EXPECT_TRUE(IsBlankArticle(blank)) << blank;
  for (const char* text : {"a", " \r\nx", "\xB0\xA1"})
    EXPECT_FALSE(IsBlankArticle(text)) << text;
}

}  // namespace
}  // namespace xuanshu
