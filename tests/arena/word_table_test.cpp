#include "arena/word_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "registration/entry_table.h"
#include "session/roster.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::TempRunDirectory;
using testing::U;

// The first section of the entry table (the characters), without the fixed sections after it.
GbkText CharacterSection(std::string_view paste) {
  ConversionProgress none;
  return ConvertCodeTableLines(paste, ConvertedTexts::kCharacters, none);
}

TEST(BuildWordTable, WordsShareCodeHoldersWithCharactersInLineOrder) {
  struct Case {
    const char* name;
    std::string paste;       // UTF-8 lines
    std::string words;       // the expected word table (UTF-8)
    std::string characters;  // the entry table's first section for the same paste (UTF-8)
  };
  const std::vector<Case> cases = {
      {"a word after a character on its code is candidate 2", "的d\n的确d\n地d\n", "的确d2 ",
       "的d_ 地d2 "},
      {"a word before a character takes the code; the character is candidate 2",
       "工作aaaa\n工aaaa\n", "工作aaaa ", "工aaaa "},
      {"a word coded again keeps the shorter code, as a character does", "我们wm\n我们w\n",
       "我们w_ ", ""},
      {"a word that held a selection digit trades it for an unheld code",
       "的d\n的确d\n的确dq\n得d\n", "的确dq_ ", "的d_ 得d2 "},
      {"a word of three characters, and text after the keys stays in the code",
       "中华人民zhr\n人民共和国rmgh国\n", "中华人民zhr_ 人民共和国rmgh国 ", ""},
      {"blanks around the parts are trimmed", "\t我们　wm\t\n", "我们wm_ ", ""},
      {"letter case does not separate holders", "的d\n的确D\n", "的确D2 ", "的d_ "},
      {"lines without code or starting with keys give nothing", "我们\nwm我们\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U(BuildWordTable(G(c.paste))), c.words);
    // Words never take a holder in the entry table.
    EXPECT_EQ(U(CharacterSection(G(c.paste))), c.characters);
  }
}

TEST(BuildWordTable, SkipsTextPartsThatAreNotWholeCharacters) {
  // 81 40 (丂) and 81 78 (亁) are GBK characters whose second byte is ASCII: they are whole; € (80)
  // is one byte and 81 30 no GBK character, so their lines give nothing.
  const GbkText paste = G("我") + "\x81\x40wm\r\n" + G("我们") + "\x81xy\r\n" + G("你们nm\r\n") +
                        G("我") + "\x80zz\r\n" + G("我") + "\x81\x30zz";
  EXPECT_EQ(U(BuildWordTable(paste)), "我丂wm_ 我们亁y_ 你们nm_ ");
}

TEST(BuildWordTable, PagesDownLikeCharacters) {
  // Fifteen words on one code: a_, a2 … a7, a=1 … a=7, a==1.
  std::string paste;
  const std::string firsts = "啊阿埃挨哎唉哀皑癌蔼矮艾碍爱隘";
  for (std::size_t i = 0; i < firsts.size(); i += 3)
    paste += firsts.substr(i, 3) + "们a\n";
  EXPECT_EQ(U(BuildWordTable(G(paste))),
            "啊们a_ 阿们a2 埃们a3 挨们a4 哎们a5 唉们a6 哀们a7 皑们a=1 癌们a=2 蔼们a=3 矮们a=4 "
            "艾们a=5 碍们a=6 爱们a=7 隘们a==1 ");
}

TEST(BuildWordTable, ManyWordsOnOneCodeAndLongWords) {
  // 10,000 words on one code: the last is candidate 10,000, ⌊9999 / 7⌋ page-downs and a digit.
  GbkText paste;
  for (int i = 0; i < 10000; ++i) {
    paste += G("词");
    const int lead = 0x81 + i / 94;
    paste += static_cast<char>(lead < 0xA1 ? lead : lead + 1);  // never the full-width space
    paste += static_cast<char>(0xA1 + i % 94);
    paste += "ab\n";
  }
  const GbkText fifty = [] {
    GbkText w;
    for (int i = 0; i < 50; ++i)
      w += G("字");
    return w;
  }();
  paste += fifty + "zz\n";
  const GbkText words = BuildWordTable(paste);
  EXPECT_TRUE(words.ends_with("ab" + std::string(9999 / 7, '=') +
                              static_cast<char>('1' + 9999 % 7) + " " + fifty + "zz_ "));
  EXPECT_EQ(CheckWordTable(words), WordFileState::kUsable);
  const WordIndex index(words);
  EXPECT_EQ(index.wordCount(), 10001u);
}

TEST(CheckWordTable, TellsUsableFromBadFiles) {
  struct Case {
    GbkText text;
    WordFileState state;
  };
  const std::vector<Case> cases = {
      {G("我们wm_ 你们nm "), WordFileState::kUsable},
      {"", WordFileState::kEmpty},
      {G("我们wm_ 你们"), WordFileState::kTruncated},
      {G("我们wm_ 你们nm"), WordFileState::kTruncated},
      {G("我们wm_ 你"), WordFileState::kTruncated},
      {G("我们wm_ ") + "\xC4", WordFileState::kTruncated},  // cut inside a character
      {G("我们wm_ x"), WordFileState::kMalformed},
      {G("我w_ "), WordFileState::kMalformed},              // one character is no word
      {"wm_ ", WordFileState::kMalformed},                  // no text
      {G("我们 "), WordFileState::kMalformed},              // no code
      {G("我们wm_  "), WordFileState::kMalformed},          // an empty token
      {G("我们w\r\n"), WordFileState::kMalformed},          // a line break
      {G("我") + "\x80wm ", WordFileState::kMalformed},     // € (80) is one byte: half a pair
      {G("我") + "\x81\x30m ", WordFileState::kMalformed},  // no GBK character ends in 30
      {G("我") + "\x81wm ", WordFileState::kUsable},        // 81 77: its second byte is "w"
      {G("我𠀀m "), WordFileState::kUsable},
      {G("我们wm_\r\n你们nm "), WordFileState::kMalformed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckWordTable(c.text), c.state) << U(c.text);
  }
}

TEST(WordIndex, FindsWordsCharacterByCharacterAndTheFirstOccurrenceCounts) {
  const WordIndex index(G("我们wm_ 我们的wmr 我们xx_ 你们nm "));
  EXPECT_EQ(index.wordCount(), 3u);
  const std::uint32_t wo = index.First(CharKey(G("我")));
  ASSERT_NE(wo, WordIndex::kNoNode);
  EXPECT_FALSE(index.IsWord(wo));
  const std::uint32_t women = index.Next(wo, CharKey(G("们")));
  ASSERT_NE(women, WordIndex::kNoNode);
  ASSERT_TRUE(index.IsWord(women));
  EXPECT_EQ(index.CodeAt(women), "wm_");
  const std::uint32_t womende = index.Next(women, CharKey(G("的")));
  ASSERT_NE(womende, WordIndex::kNoNode);
  EXPECT_EQ(index.CodeAt(womende), "wmr");
  EXPECT_EQ(index.Next(womende, CharKey(G("们"))), WordIndex::kNoNode);
  EXPECT_EQ(index.First(CharKey(G("的"))), WordIndex::kNoNode);
}

TEST(WordFile, StoredBesideTheEntryFileAndRemovedByARegistrationWithoutWords) {
  TempRunDirectory dir;
  EnsureContestFolder();
  const GbkText name = G("五笔");
  const std::filesystem::path entry = ContestFolderPath() / u8"五笔.TXT";
  std::ofstream(entry) << "x";
  const std::filesystem::path words = WordFilePathFor(entry);
  EXPECT_EQ(words, ContestFolderPath() / u8"五笔.WORDS");
  EXPECT_EQ(WordFilePathFor(ContestFolderPath() / "a.txt"), ContestFolderPath() / "a.WORDS");

  EXPECT_EQ(ReadWordFile(words, "x").state, WordFileState::kMissing);
  ASSERT_TRUE(StoreWordTable(name, G("我们wm_ "), "x"));
  const WordFile read = ReadWordFile(words, "x");
  EXPECT_EQ(read.state, WordFileState::kUsable);
  EXPECT_EQ(read.text, G("我们wm_ "));
  // The roster lists entry files only.
  EXPECT_EQ(ListEntries(std::nullopt, {}), std::vector<GbkText>{name});

  ASSERT_TRUE(StoreWordTable(name, "", "x"));
  EXPECT_FALSE(std::filesystem::exists(words));
  EXPECT_TRUE(StoreWordTable(name, "", "x"));  // nothing to remove

  std::ofstream(words) << WordFileContent(G("我们wm_ 你"), "x");
  EXPECT_EQ(ReadWordFile(words, "x").state, WordFileState::kTruncated);
  EXPECT_TRUE(ReadWordFile(words, "x").text.empty());
  std::ofstream(words, std::ios::trunc).flush();
  EXPECT_EQ(ReadWordFile(words, "x").state, WordFileState::kEmpty);
}

TEST(WordFile, AWordFileWrittenForOtherEntryBytesIsStaleAndNotUsed) {
  TempRunDirectory dir;
  EnsureContestFolder();
  const std::filesystem::path words = ContestFolderPath() / "a.WORDS";
  ASSERT_TRUE(StoreWordTable("a", G("我们wm_ "), "old entry"));
  EXPECT_EQ(ReadWordFile(words, "old entry").state, WordFileState::kUsable);
  // The entry file was written again and its word file was not.
  for (const std::string_view entry : {"new entry", "old entry ", "", "old entr"}) {
    const WordFile read = ReadWordFile(words, entry);
    EXPECT_EQ(read.state, WordFileState::kStale) << entry;
    EXPECT_TRUE(read.text.empty()) << entry;
  }
  // A word file of the older form (the words alone) names no entry file: stale too.
  std::ofstream(words, std::ios::trunc) << G("我们wm_ ");
  EXPECT_EQ(ReadWordFile(words, "old entry").state, WordFileState::kStale);
}

}  // namespace
}  // namespace xuanshu
