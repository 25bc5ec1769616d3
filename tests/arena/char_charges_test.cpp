/*
 * Checks how a race records, per character, the count, keys and space keys each side spends. A
 * RaceKeyRecord or a word race fills CharCharges, and HanziFiguresOf folds them into totals for
 * hanzi, for other characters and for characters common to a run. It also checks that a character
 * turns into a value and back unchanged.
 */
#include "arena/char_charges.h"

#include <gtest/gtest.h>

#include "arena/race.h"
#include "arena/race_key_record.h"
#include "arena/word_race.h"
#include "session/session_state.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;

TEST(CharCharges, HanziOtherAndCommonFromARace) {
  // 我 wo_ and 们 men are hanzi, "a" and "，" are not; 他 is held by one side only and set aside.
  const CodeIndex a(G("我wo_ 们men ，, 他ta_ "));
  const CodeIndex b(G("我w 们m ，, "));
  SessionState s;
  InitSessionState(s);
  HeadlessRaceView view(kFastRateIndex);
  RaceKeyRecord record(1);
  CharCharges charges[2];
  record.championChars = &charges[0];
  record.challengerChars = &charges[1];
  ASSERT_TRUE(StartRaceOnTables(s, view, G("我a，们他我"), a, b, &record));
  const HanziFigures champion = HanziFiguresOf(charges[0], nullptr);
  // The champion's hanzi are 我, 们, 我, typed wo_, men, wo_: three characters and nine keys, two of
  // them spaces. That gives 300 hundredths of a key each, and (9 − 2) / 3 = 2.33, cut to 233,
  // without spaces.
  EXPECT_EQ(champion.hanzi, (ClassKeys{3, 9, 2}));
  EXPECT_EQ(champion.other, (ClassKeys{2, 2, 0}));
  EXPECT_EQ(champion.common, champion.hanzi);
  EXPECT_EQ(champion.hanzi.KeysPerChar(), 300);
  EXPECT_EQ(champion.hanzi.KeysPerCharWithoutSpace(), 233);
  const HanziFigures challenger = HanziFiguresOf(charges[1], nullptr);
  // The challenger types w, m, w: three keys for three characters, so 100.
  EXPECT_EQ(challenger.hanzi, (ClassKeys{3, 3, 0}));
  EXPECT_EQ(challenger.hanzi.KeysPerChar(), 100);

  // Over the characters every entry of a run types: 们 only.
  CharSet common;
  common.Insert(G("们"));
  common.Insert(G("，"));
  const HanziFigures run = HanziFiguresOf(charges[0], &common);
  // Only 们 is counted, since "，" is in the set but is not a hanzi.
  EXPECT_EQ(run.common, (ClassKeys{1, 3, 0}));
  EXPECT_EQ(run.hanzi, champion.hanzi);

  const ClassKeys* wo = charges[0].Find(G("我"));
  ASSERT_NE(wo, nullptr);
  EXPECT_EQ(*wo, (ClassKeys{2, 6, 2}));
  EXPECT_EQ(charges[0].Find(G("他")), nullptr);
  // An empty record gives all-zero figures, and a class with no characters reports 0 keys per
  // character.
  EXPECT_EQ(HanziFiguresOf(CharCharges{}, nullptr), HanziFigures{});
  EXPECT_EQ(ClassKeys{}.KeysPerChar(), 0);
}

TEST(CharCharges, AWordStepChargesTheCharacterItStartsWith) {
  const CodeIndex table(G("我wo_ 们men 的d_ "));
  const WordIndex words(G("我们x_ "));
  CharCharges charges;
  WordRace(table, table, &words, nullptr, G("我们的"), 8, SideTyping{}, SideTyping{}, nullptr,
           nullptr, &charges, nullptr);
  ASSERT_NE(charges.Find(G("们")), nullptr);
  // The word 我们, typed x_, is charged whole to 我, while 们 is counted with no keys; 的 adds d_,
  // giving {3, 4, 2}.
  EXPECT_EQ(*charges.Find(G("我")), (ClassKeys{1, 2, 1}));
  EXPECT_EQ(*charges.Find(G("们")), (ClassKeys{1, 0, 0}));
  EXPECT_EQ(HanziFiguresOf(charges, nullptr).hanzi, (ClassKeys{3, 4, 2}));
  // The same through the tournament's shared work, against itself and against another entry.
  const WordRaceArticle article(G("我们的"));
  WordRaceEntry entry(article, table, &words, false);
  CharCharges own;
  entry.Against(entry, 8, nullptr, &own);
  EXPECT_EQ(own, charges);
  const CodeIndex without(G("我wo_ 的d_ "));
  WordRaceEntry other(article, without, nullptr, false);
  CharCharges pair;
  entry.Against(other, 8, nullptr, &pair);
  // With 们 absent from the other table, only 我 by wo_ and 的 by d_ are summed: two characters, five
  // keys, two spaces.
  EXPECT_EQ(HanziFiguresOf(pair, nullptr).hanzi, (ClassKeys{2, 5, 2}));
}

TEST(CharCharges, ValuesTellCharactersApartAndGiveThemBack) {
  for (const GbkText& ch : {GbkText("a"), G("我"), GbkText("\x81\x39\xEE\x39"), GbkText("\xFF")}) {
    EXPECT_EQ(CharOfValue(CharValue(ch)), ch);
  }
  EXPECT_NE(CharValue("a"), CharValue(G("我")));
  EXPECT_EQ(SpaceKeysIn("a_b_"), 2);
  CharCharges charges;
  charges.Charge("\x81\x39\xEE\x39", 3, 1);
  charges.Count("\x81\x39\xEE\x39", 2);
  // Charge adds keys and space keys and Count adds occurrences, so the two calls give {2, 3, 1};
  // the four-byte character counts as a hanzi.
  EXPECT_EQ(*charges.Find("\x81\x39\xEE\x39"), (ClassKeys{2, 3, 1}));
  EXPECT_EQ(HanziFiguresOf(charges, nullptr).hanzi, (ClassKeys{2, 3, 1}));
}

}  // namespace
}  // namespace xuanshu
