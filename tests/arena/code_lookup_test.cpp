/*
 * Checks CodeIndex lookups over an entry text. TableContains finds a character only at a character
 * boundary, LookupCode returns the code after its first occurrence up to the next space, and
 * RaceCode gives the keys a race types for it. LinearTableContains, LinearLookupCode and
 * LinearRaceCode walk the raw text for each question; they are the reference the indexed answers
 * must match on hand-made and random tables.
 */
#include "arena/code_lookup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;

TEST(CodeLookup, FindsFirstOccurrenceAndCodeUpToTheSpace) {
  // 我 appears twice; the first entry wins, so wo_ comes back, not w2.
  const CodeIndex index(G("我wo_ 们men_ 我w2 "));
  EXPECT_TRUE(TableContains(index, G("我")));
  EXPECT_EQ(LookupCode(index, G("我")), "wo_");
  EXPECT_EQ(LookupCode(index, G("们")), "men_");
  EXPECT_FALSE(TableContains(index, G("他")));
  EXPECT_EQ(LookupCode(index, G("他")), "");
}

TEST(CodeLookup, CodeRunsToTheEndWhenNoSpaceFollows) {
  const CodeIndex index(G("们men_ 我wo"));
  EXPECT_EQ(LookupCode(index, G("我")), "wo");
  const CodeIndex bare(G("我"));
  EXPECT_TRUE(TableContains(bare, G("我")));
  // A character with nothing after it is still held, with an empty code.
  EXPECT_EQ(LookupCode(bare, G("我")), "");
}

TEST(CodeLookup, AsciiLettersIgnoreCaseButBytesInsideACharacterDoNot) {
  const CodeIndex index("Ab_ \x81\x41x_ ");
  EXPECT_TRUE(TableContains(index, "a"));
  EXPECT_TRUE(TableContains(index, "A"));
  EXPECT_EQ(LookupCode(index, "a"), "_");  // the code starts two bytes after the match
  EXPECT_TRUE(TableContains(index, "\x81\x41"));
  // Case folding applies only to a lone ASCII letter: the 0x41 trail byte of the two-byte
  // character does not match 0x61.
  EXPECT_FALSE(TableContains(index, "\x81\x61"));
}

TEST(CodeLookup, MatchesOnlyAtCharacterBoundaries) {
  // 我 is CE D2; the bytes B0 CE D2 hold the pair "CE D2" only across a character boundary.
  const CodeIndex index("\xB0\xCE\xD2x_ ");
  EXPECT_FALSE(TableContains(index, "\xCE\xD2"));
  // B0 CE does match, being the two-byte character that starts at the first byte.
  EXPECT_TRUE(TableContains(index, "\xB0\xCE"));
}

TEST(CodeLookup, FourByteCharactersAndSecondBytesBelow0x80) {
  // 𠀀 is 95 32 82 36; its code starts four bytes after it. 風 is EF 4C ("L" never folds).
  const std::string table = G("𠀀ab_ 風hne_ 𠂇c_ ");
  const CodeIndex index(table);
  for (const std::string_view probe : {"\x95\x32\x82\x36", "\xEF\x4C", "\x95\x32\x90\x31"}) {
    EXPECT_TRUE(TableContains(index, probe));
    EXPECT_EQ(LookupCode(index, probe), LinearLookupCode(table, probe));
  }
  EXPECT_EQ(LookupCode(index, G("𠀀")), "ab_");
  EXPECT_EQ(LookupCode(index, G("風")), "hne_");
  EXPECT_EQ(RaceCode(index, G("𠂇")), "c_");
  EXPECT_FALSE(TableContains(index, "\xEF\x6C"));  // 風 with its second byte folded
  EXPECT_FALSE(TableContains(index, "\x95\x32"));  // the first half of 𠀀
  EXPECT_FALSE(TableContains(index, "\x82\x36"));  // its second half
  EXPECT_FALSE(TableContains(index, "\x95\x32\x82\x37"));
}

TEST(CodeLookup, RaceCodeTypesSingleBytesAsThemselvesAndBracketsWithoutTheirTokens) {
  const CodeIndex plain(G("我wo_ a9 "));
  EXPECT_EQ(RaceCode(plain, "a"), "a");
  EXPECT_EQ(RaceCode(plain, "7"), "7");
  // With no token for them in the table, /, [ and ] race as themselves followed by ----, while a
  // letter or digit is its own byte.
  EXPECT_EQ(RaceCode(plain, "/"), "/----");
  EXPECT_EQ(RaceCode(plain, "["), "[----");
  EXPECT_EQ(RaceCode(plain, "]"), "]----");
  EXPECT_EQ(RaceCode(plain, G("我")), "wo_");
  const CodeIndex withTokens(G("我wo_ // [[ ]] "));
  // A doubled token preceded by a space lets the bracket be typed bare.
  EXPECT_EQ(RaceCode(withTokens, "/"), "/");
  EXPECT_EQ(RaceCode(withTokens, "["), "[");
  EXPECT_EQ(RaceCode(withTokens, "]"), "]");
  // "//" at the very start has no space before it: the token is not there.
  const CodeIndex atStart("// [[ ");
  EXPECT_EQ(RaceCode(atStart, "/"), "/----");
  // [[ follows a space, so it counts even though // does not.
  EXPECT_EQ(RaceCode(atStart, "["), "[");
}

// Every one-character probe, against the reference that walks the table for each question.
void ExpectSameAsLinear(const std::string& table, const std::vector<std::string>& probes) {
  const CodeIndex index(table);
  for (const std::string& probe : probes) {
    if (TableContains(index, probe) != LinearTableContains(table, probe) ||
        LookupCode(index, probe) != LinearLookupCode(table, probe) ||
        RaceCode(index, probe) != LinearRaceCode(table, probe)) {
      ADD_FAILURE() << "table " << ::testing::PrintToString(table) << " probe "
                    << ::testing::PrintToString(probe) << ": index says "
                    << TableContains(index, probe) << " "
                    << ::testing::PrintToString(LookupCode(index, probe));
      return;
    }
  }
}

TEST(CodeLookup, IndexAgreesWithLinearSearchOnEdgeAndRandomTables) {
  // Mixes letters of both cases, space, underscore, tokens and digits with GBK lead and trail
  // bytes and 0x80, so random tables hit boundary and folding cases.
  const std::string alphabet =
      std::string("aAbBzZ_ /[]0179=") + "\x81\xA3\xB0\xCE\xD2\xFE\x80\x41\x61\x20\xA1";
  std::vector<std::string> probes;
  // Probes are all 256 single bytes plus every ordered pair of alphabet bytes.
  for (int b = 0; b < 256; ++b)
    probes.emplace_back(1, static_cast<char>(b));
  for (char first : alphabet) {
    for (char second : alphabet)
      probes.push_back(std::string{first, second});
  }
  probes.push_back(G("我"));
  probes.push_back(G("们"));

  const std::vector<std::string> edgeTables = {
      "",
      " ",
      "\xCE",
      "\xCE\xD2",
      G("我wo_ 我w2 们men_ // [[ ]] "),
      "a",
      "Aa_ aB ",
      std::string("\0\xCE\xD2\0 a", 6),
      "\xB0\xCE\xD2x_ \xCE\xD2y_",
      "just some words, NOT an entry file at all\r\n",
      G("Ａ全角 ａ "),
  };
  for (const std::string& table : edgeTables)
    ExpectSameAsLinear(table, probes);

  // A fixed seed makes the hundred random tables, each 0 to 60 alphabet bytes, the same on every
  // run.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 60);
  for (int round = 0; round < 100; ++round) {
    std::string table;
    const int n = length(random);
    for (int i = 0; i < n; ++i)
      table += alphabet[pick(random)];
    ExpectSameAsLinear(table, probes);
  }
}

}  // namespace
}  // namespace xuanshu
