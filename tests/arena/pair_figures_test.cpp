#include "arena/pair_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/word_race.h"
#include "test_support.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

// The pieces random tables and articles are made of: two-byte characters, full-width digits and
// letters the scan folds, one-byte characters with their own rules ("/", "[" and "]").
const std::vector<GbkText>& TwoByteChars() {
  static const std::vector<GbkText> chars = [] {
    std::vector<GbkText> out;
    for (const char* c : {"的", "一", "是", "不", "了", "人", "我", "在", "有", "他", "，", "。"})
      out.push_back(G(c));
    return out;
  }();
  return chars;
}

GbkText RandomCode(std::mt19937& rng) {
  static const std::string keys = "abcdefghijklmnopqrstuvwxyz;,.";
  const int length = std::uniform_int_distribution<int>(1, 5)(rng);
  GbkText code;
  for (int i = 0; i < length; ++i)
    code += keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)];
  const int ending = std::uniform_int_distribution<int>(0, 9)(rng);
  if (ending == 0)
    code.back() = static_cast<char>('1' + std::uniform_int_distribution<int>(0, 8)(rng));
  if (ending == 1 && code.size() == 4) code.back() = '_';
  return code;
}

// A table holding each character with probability 4/5, a few with an empty code when `empties`.
GbkText RandomTable(std::mt19937& rng, bool empties) {
  GbkText table;
  for (const GbkText& c : TwoByteChars()) {
    if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) continue;
    const bool empty = empties && std::uniform_int_distribution<int>(0, 5)(rng) == 0;
    table += c + (empty ? GbkText() : RandomCode(rng)) + " ";
  }
  if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) table += "// ";
  if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) table += "[[ ";
  return table;
}

GbkText RandomArticle(std::mt19937& rng) {
  static const std::vector<GbkText> extras = {"a",    "Z",  "7",     "/",     "[",     "]",    " ",
                                              "\r\n", "\r", G("０"), G("ａ"), G("　"), G("中")};
  const int length = std::uniform_int_distribution<int>(0, 40)(rng);
  GbkText article;
  for (int i = 0; i < length; ++i) {
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      article += extras[std::uniform_int_distribution<std::size_t>(0, extras.size() - 1)(rng)];
    } else {
      article += TwoByteChars()[std::uniform_int_distribution<std::size_t>(
          0, TwoByteChars().size() - 1)(rng)];
    }
  }
  return article;
}

struct RealRace {
  SessionState s;
  HeadlessRaceView view;
  explicit RealRace(int rateIndex) : view(rateIndex) { InitSessionState(s); }
  void Run(const CodeIndex& a, const CodeIndex& b, const GbkText& article) {
    s.keysPerSecond = view.RateIndex() + 1;
    StartRaceOnTables(s, view, article, a, b);
  }
};

// Every pair of random tables, the shortcut against the race clock, field by field.
TEST(PairFiguresTest, ShortcutEqualsTheRaceOnRandomTablesAndArticles) {
  std::mt19937 rng(20261213);
  int shortcuts = 0;
  int declined = 0;
  for (int round = 0; round < 300; ++round) {
    const bool empties = round % 3 == 0;
    const int rateIndex = round % 2 == 0 ? kFastRateIndex : round % 13;
    const GbkText article = RandomArticle(rng);
    const CodeIndex a(RandomTable(rng, empties));
    const CodeIndex b(RandomTable(rng, empties));
    const ArticleProfile profile(NormaliseArticle(article));
    const EntryProfile pa(a, profile);
    const EntryProfile pb(b, profile);
    for (const auto& [x, px, y, py] : {std::tuple{&a, &pa, &b, &pb}, std::tuple{&b, &pb, &a, &pa},
                                       std::tuple{&a, &pa, &a, &pa}}) {
      RealRace race(rateIndex);
      race.Run(*x, *y, article);
      const std::string where =
          "article " + U(article) + " tables " + U(x->table()) + " | " + U(y->table());
      // The divisor of keys per character agrees with the box in every race, shortcut or not.
      for (const bool champion : {true, false}) {
        const RaceFigures f = FiguresOf(race.s, champion);
        const GbkText box = race.view.BoxText(champion ? Side::kChampion : Side::kChallenger,
                                              ResultBox::kKeysPerChar);
        EXPECT_EQ(U(box), f.keyCount == 0
                              ? ""
                              : FormatHundredths(RoundedHundredths(f.keyCount, f.typedCount)))
            << where;
      }
      const std::optional<PairFigures> shortcut = ShortcutPairFigures(profile, *px, *py, rateIndex);
      if (!shortcut) {
        ++declined;
        continue;
      }
      ++shortcuts;
      EXPECT_EQ(shortcut->sides[0], FiguresOf(race.s, true)) << where;
      EXPECT_EQ(shortcut->sides[1], FiguresOf(race.s, false)) << where;
      EXPECT_EQ(shortcut->raceCharTotal, race.s.raceCharTotal) << where;
      if (x == y) {
        SessionState solo;
        InitSessionState(solo);
        FillSoloLists(solo, profile, *px, *shortcut);
        EXPECT_EQ(U(solo.championTypedList.Text()), U(race.s.championTypedList.Text())) << where;
        EXPECT_EQ(U(solo.championOneCodeList.Text()), U(race.s.championOneCodeList.Text()))
            << where;
        EXPECT_EQ(U(solo.championTwoCodeList.Text()), U(race.s.championTwoCodeList.Text()))
            << where;
        EXPECT_EQ(U(solo.championThreeCodeList.Text()), U(race.s.championThreeCodeList.Text()))
            << where;
        EXPECT_EQ(U(solo.championFourCodeList.Text()), U(race.s.championFourCodeList.Text()))
            << where;
        EXPECT_EQ(U(solo.championFiveCodeList.Text()), U(race.s.championFiveCodeList.Text()))
            << where;
        EXPECT_EQ(solo.championKeyCount, race.s.championKeyCount);
        EXPECT_EQ(solo.raceCharTotal, race.s.raceCharTotal);
      }
    }
  }
  // Both paths were taken often enough to mean something.
  EXPECT_GT(shortcuts, 400);
  EXPECT_GT(declined, 30);
}

// Watches the race clock: the keys show as the growth of a side's key count box, and a finished
// character as that side's 按键 box (SetKeysDone). The keys between two finished
// characters are the ones the clock charged the second.
class KeyWatchingView : public HeadlessRaceView {
 public:
  using HeadlessRaceView::HeadlessRaceView;
  // The key count box grows by the keys of each tick (at "快", of each run of ticks).
  void SetBoxText(Side side, ResultBox box, std::string_view gbk) override {
    if (box == ResultBox::kKeyCount && !gbk.empty()) {
      const std::int64_t count = std::stoll(std::string(gbk));
      pending_[Index(side)] += count - counted_[Index(side)];
      counted_[Index(side)] = count;
    }
    HeadlessRaceView::SetBoxText(side, box, gbk);
  }
  void SetKeysDone(Side side, std::size_t typed, std::string_view ch) override {
    charged[Index(side)].push_back(pending_[Index(side)]);
    pending_[Index(side)] = 0;
    HeadlessRaceView::SetKeysDone(side, typed, ch);
  }
  std::array<std::vector<std::int64_t>, 2> charged;

  // Every race character's keys after the race: the character in progress holds the keys pressed
  // since the last finished one, those not reached none.
  std::vector<std::int64_t> All(Side side, std::size_t raceChars) const {
    std::vector<std::int64_t> all = charged[Index(side)];
    if (pending_[Index(side)] > 0) all.push_back(pending_[Index(side)]);
    if (all.size() < raceChars) all.resize(raceChars, 0);
    return all;
  }

 private:
  static std::size_t Index(Side side) { return side == Side::kChampion ? 0 : 1; }
  std::array<std::int64_t, 2> pending_{};
  std::array<std::int64_t, 2> counted_{};
};

// Per race character, the shortcut charges what the clock charges: the first character, one-byte
// characters after another, bracket codes.
TEST(PairFiguresTest, ShortcutChargesEachRaceCharacterWhatTheClockCharges) {
  std::mt19937 rng(20261214);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    const GbkText article =
        round % 10 == 0 ? GbkText("/a[") + RandomArticle(rng) : RandomArticle(rng);
    const CodeIndex a(RandomTable(rng, false));
    const CodeIndex b(RandomTable(rng, false));
    const ArticleProfile profile(NormaliseArticle(article));
    const EntryProfile pa(a, profile);
    const EntryProfile pb(b, profile);
    if (!ShortcutPairFigures(profile, pa, pb, 7)) continue;
    KeyWatchingView view(7);
    SessionState s;
    InitSessionState(s);
    StartRaceOnTables(s, view, article, a, b);
    const std::array<BlockKeys, 2> blocks = ShortcutBlockKeys(profile, pa, pb, 1);
    const std::string where =
        "article " + U(article) + " tables " + U(a.table()) + " | " + U(b.table());
    EXPECT_EQ(blocks[0].keys(), view.charged[0]) << where;
    EXPECT_EQ(blocks[1].keys(), view.charged[1]) << where;
    EXPECT_EQ(blocks[0].keyTotal(), s.championKeyCount) << where;
    EXPECT_EQ(blocks[1].keyTotal(), s.challengerKeyCount) << where;
    EXPECT_EQ(blocks[0].raceChars(), static_cast<std::int64_t>(s.raceChars.size())) << where;
    // Longer blocks hold the same keys.
    EXPECT_EQ(ShortcutBlockKeys(profile, pa, pb, 7)[1].keyTotal(), s.challengerKeyCount) << where;
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

// Per distinct race character, the clock, the shortcut and the word-aware race without words charge
// the same keys and space keys and count the same race characters (the first character, one-byte
// characters after another, bracket codes, full-width folding, codes with "_").
TEST(PairFiguresTest, ClockShortcutAndWordRaceChargeEachCharacterAlike) {
  std::mt19937 rng(20261215);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    const GbkText article =
        round % 10 == 0 ? GbkText("/a[") + RandomArticle(rng) : RandomArticle(rng);
    const CodeIndex a(RandomTable(rng, false));
    const CodeIndex b(RandomTable(rng, false));
    const ArticleProfile profile(NormaliseArticle(article));
    const EntryProfile pa(a, profile);
    const EntryProfile pb(b, profile);
    const std::string where =
        "article " + U(article) + " tables " + U(a.table()) + " | " + U(b.table());
    // Every third race the champion types under top-up (its keys then depend on the next code).
    const ModelKeySet keys(a.table(), "");
    const SideTyping typing =
        round % 3 == 1 ? SideTyping{*ParseTypingModel("unique,topup"), &keys} : SideTyping{};
    HeadlessRaceView view(kFastRateIndex);
    SessionState s;
    InitSessionState(s);
    RaceKeyRecord record(1);
    CharCharges clock[2];
    record.championChars = &clock[0];
    record.challengerChars = &clock[1];
    ASSERT_TRUE(StartRaceOnTables(s, view, article, a, b, &record, RaceTyping{typing, {}}));
    CharCharges words[2];
    WordRace(a, b, nullptr, nullptr, article, 14, typing, SideTyping{}, nullptr, nullptr, &words[0],
             &words[1]);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(words[k], clock[k]) << where;
      ClassKeys all;
      for (const CharCharges::Entry& entry : clock[k].entries())
        all += entry.keys;
      EXPECT_EQ(all.keys, k == 0 ? s.championKeyCount : s.challengerKeyCount) << where;
      EXPECT_EQ(all.count, static_cast<std::int64_t>(s.raceChars.size())) << where;
    }
    if (!typing.IsSpec() || !ShortcutPairFigures(profile, pa, pb, 7)) continue;
    const std::array<CharCharges, 2> shortcut = ShortcutCharCharges(profile, pa, pb);
    EXPECT_EQ(shortcut[0], clock[0]) << where;
    EXPECT_EQ(shortcut[1], clock[1]) << where;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

// The clock's own record: every key to the character being typed, whether the side finishes or
// runs out of ticks (empty codes), at "快" and at a slower rate.
TEST(PairFiguresTest, TheClockRecordsTheKeysOfEachRaceCharacter) {
  std::mt19937 rng(14122026);
  int unfinished = 0;
  for (int round = 0; round < 300; ++round) {
    const GbkText article = RandomArticle(rng);
    const CodeIndex a(RandomTable(rng, true));
    const CodeIndex b(RandomTable(rng, true));
    const int rateIndex = round % 2 == 0 ? kFastRateIndex : 4;
    KeyWatchingView view(rateIndex);
    SessionState s;
    InitSessionState(s);
    RaceKeyRecord record(1);
    ASSERT_TRUE(StartRaceOnTables(s, view, article, a, b, &record));
    const std::string where =
        "article " + U(article) + " tables " + U(a.table()) + " | " + U(b.table());
    const std::size_t n = s.raceChars.size();
    EXPECT_EQ(record.champion.keys(), view.All(Side::kChampion, n)) << where;
    EXPECT_EQ(record.challenger.keys(), view.All(Side::kChallenger, n)) << where;
    EXPECT_EQ(record.champion.keyTotal(), s.championKeyCount) << where;
    EXPECT_EQ(record.challenger.keyTotal(), s.challengerKeyCount) << where;
    EXPECT_EQ(record.challenger.raceChars(), static_cast<std::int64_t>(n)) << where;
    const auto last = static_cast<std::int32_t>(n);
    unfinished += s.championIndex <= last || s.challengerIndex <= last ? 1 : 0;
  }
  // Races where a side ran out of ticks were among them.
  EXPECT_GE(unfinished, 5);
}

// An empty code costs a key but no tick, so a side can run out of ticks: the shortcut declines.
TEST(PairFiguresTest, DeclinesAnEmptyCodeAmongTheRacedCharacters) {
  const GbkText article = G("我我我我");
  const CodeIndex a(G("我 "));
  const CodeIndex b(G("我 "));
  const ArticleProfile profile(article);
  EXPECT_FALSE(ShortcutPairFigures(profile, EntryProfile(a, profile), EntryProfile(b, profile),
                                   kFastRateIndex));
  RealRace race(kFastRateIndex);
  race.Run(a, b, article);
  EXPECT_EQ(race.s.championKeyCount, 0);  // no tick at all
}

// "/" costs five keys as the first character and four after another one.
TEST(PairFiguresTest, AOneByteFirstCharacterStartsFromNoKey) {
  const CodeIndex a(G("我wo "));
  const CodeIndex b(G("他ta "));
  for (const GbkText& article : {GbkText("/a/"), G("他/a/"), G("我/")}) {
    const ArticleProfile profile(NormaliseArticle(article));
    const std::optional<PairFigures> shortcut =
        ShortcutPairFigures(profile, EntryProfile(a, profile), EntryProfile(b, profile), 7);
    ASSERT_TRUE(shortcut);
    RealRace race(7);
    race.Run(a, b, article);
    EXPECT_EQ(shortcut->sides[0], FiguresOf(race.s, true)) << U(article);
    EXPECT_EQ(shortcut->sides[1], FiguresOf(race.s, false)) << U(article);
  }
}

}  // namespace
}  // namespace xuanshu
