#include "registration/entry_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace xuanshu {
namespace {
using testing::G;
using testing::U;

// Everything the table adds after the pasted characters when every box is empty.
GbkText FixedSections(const PunctuationCodes& codes = {}) {
  const GbkText all = BuildEntryTable("", codes);
  return all;
}

// The first section alone: the table of `pasted` (UTF-8 lines) without the fixed sections.
std::string FirstSection(std::string_view pastedUtf8) {
  const GbkText all = BuildEntryTable(G(pastedUtf8), {});
  const GbkText fixed = FixedSections();
  EXPECT_TRUE(all.ends_with(fixed));
  return U(all.substr(0, all.size() - fixed.size()));
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

TEST(BuildEntryTable, WorkedExample) {
  EXPECT_EQ(FirstSection(Lines({"的d", "地d", "得d", "地dd", "的de", "内容n", "工aaaa", "式aaaa"})),
            "的d_ 地dd_ 得d3 工aaaa 式aaaa2 ");
}

TEST(BuildEntryTable, LinesAndCodes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"为w", "为w_ "},
      {"要yxno", "要yxno "},
      {"为w 发f", "为w_ 发f_ "},
      {"为 w", ""},
      {"内容liru", ""},
      {"w为", ""},
      {"为", ""},
      {"为w位", "为w位_ "},
      {Lines({"要yxn", "为w", "要yx"}), "要yx_ 为w_ "},
      {Lines({"的d", "地D"}), "的d_ 地D2 "},
      // A longer code never replaces a shorter one; a selection code gives way to an equally
      // long code that another character holds.
      {Lines({"的d", "地d", "地e", "地dd"}), "的d_ 地e_ "},
      {Lines({"的d", "地d", "得e", "地e"}), "的d_ 地e_ 得e_ "},
      {Lines({"的d", "地d", "得ef", "地ef"}), "的d_ 地d2 得ef_ "},
      // The stored code keeps the case it was typed in; holders ignore it.
      {Lines({"工AAAA", "式aaaa", "戈aaAA"}), "工AAAA 式aaaa2 戈aaAA3 "},
  };
  for (const auto& [pasted, expected] : cases) {
    EXPECT_EQ(FirstSection(pasted), expected) << pasted;
  }
}

TEST(BuildEntryTable, SecondByteBelow0x80AndFourByteCharactersRegister) {
  // 風 is EF 4C, 丂 81 40 (its second byte is "@"), 𠀀 the four bytes 95 32 82 36, 𠂇 95 32 90 31.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"風hne", "風hne_ "},
      {"丂mvs", "丂mvs_ "},
      {Lines({"風hne", "風hn", "綠vfnv"}), "風hn_ 綠vfnv "},
      {Lines({"𠀀ab", "𠂇ab", "𠀀a"}), "𠀀a_ 𠂇ab2 "},
      {"風\tx", "風x_ "},
      {"𠀀　y", "𠀀y_ "},
      {"風雨hm", ""},  // a word
      {"𠀀𠂇ab", ""},  // a word of four-byte characters
      {"x風", ""},
  };
  for (const auto& [pasted, expected] : cases) {
    EXPECT_EQ(FirstSection(pasted), expected) << pasted;
  }
  // The entries render as the characters' own bytes.
  EXPECT_EQ(BuildEntryTable(std::string_view("\x95\x32\x82\x36"
                                             "ab\r\n\xEF\x4C"
                                             "c"),
                            {})
                .substr(0, 13),
            "\x95\x32\x82\x36"
            "ab_ \xEF\x4C"
            "c_ ");
}

TEST(ConvertCodeTableLines, WordsHoldFourByteCharacters) {
  ConversionProgress none;
  EXPECT_EQ(U(ConvertCodeTableLines(G(Lines({"𠀀ab", "𠀀風ab", "風雨hm", "雨m"})),
                                    ConvertedTexts::kWords, none)),
            "𠀀風ab2 風雨hm_ ");
}

TEST(BuildEntryTable, FifteenCandidatesOnOneCodeTurnPages) {
  const std::string chars = "一二三四五六七八九十百千万亿兆";
  std::string pasted;
  ForEachGbkChar(G(chars), [&](std::string_view ch) { pasted += U(ch) + "a\r\n"; });
  EXPECT_EQ(FirstSection(pasted),
            "一a_ 二a2 三a3 四a4 五a5 六a6 七a7 八a=1 九a=2 十a=3 百a=4 千a=5 万a=6 亿a=7 兆a==1 ");
}

TEST(BuildEntryTable, LineEndsAndBlanks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"为w\n发f\r要y\r\n在z", "为w_ 发f_ 要y_ 在z_ "},
      {"\n\r\n\r  为w\r\r\n\n", "为w_ "},
      {"为\tw", "为w_ "},
      {"为\t w", ""},  // the space splits it: "为\t" has no code, "w" no character
      {"为　w", "为w_ "},
      {"　为w\t", "为w_ "},
      {"\t为\t\t　w　\t", "为w_ "},
      {"为\tw\tx", "为w\tx_ "},
      {"为\t", ""},
      {"为\t　", ""},
      {"为w　", "为w_ "},
      {"\xEF\xBB\xBF为w", "为w_ "},  // converted with the text below
  };
  for (const auto& [pasted, expected] : cases) {
    EXPECT_EQ(FirstSection(pasted), expected) << pasted;
  }
  // A byte-order mark that arrives as bytes in front of GBK text is dropped too.
  EXPECT_EQ(BuildEntryTable("\xEF\xBB\xBF" + G("为w"), {}), G("为w_ ") + FixedSections());
}

TEST(BuildEntryTable, EveryBoxEmptyGivesTheDefaultTokensInRowOrder) {
  const GbkText table = BuildEntryTable("", {});
  std::string punctuation;
  for (const PunctuationRow& row : PunctuationRows()) {
    for (const GbkText& token : row.defaultTokens)
      punctuation += U(token) + " ";
  }
  EXPECT_EQ(
      punctuation,
      "，, 。. // ；; ‘' [[ ]] 、\\ ｜\\ 丶\\_ 《<_ 〈<_ 》>_ 〉>_ ？?_ ：:_ ∶:_ （(_ ）)_ {{_ "
      "｛{_ }}_ ｝}_ ||_ ’'_ “'_ ”'_ ！!_ ￥$_ ·@_ …^_ —&_ ``_ ｀`_ ～`_ ＇'_ ");
  const std::string fullWidth = "＝=_ ＋+_ －-_ ＊*_ ＃#_ ％%_ ／/_ ［[_ ］]_ ";
  const std::string text = U(table);
  ASSERT_TRUE(text.starts_with(punctuation + fullWidth)) << text;
  EXPECT_EQ(text.find("≈====_ ≡====_ ≠====_ "), punctuation.size() + fullWidth.size());
  EXPECT_TRUE(text.ends_with("〞====_ ㈱====_ ㊣====_ ˉ====_ "));
}

TEST(BuildEntryTable, SpecialSymbols) {
  const auto& symbols = SpecialSymbols();
  ASSERT_EQ(symbols.size(), 212u);
  std::size_t fourByte = 0;
  for (const GbkText& s : symbols) {
    ASSERT_TRUE(s.size() == 2 || s.size() == 4) << U(s);
    ASSERT_TRUE(RoundTripsThroughUtf8(s)) << U(s);
    if (s.size() == 4) ++fourByte;
  }
  EXPECT_EQ(fourByte, 2u);
  EXPECT_EQ(U(symbols[0]), "≈");
  EXPECT_EQ(U(symbols[39]), "㈠");
  EXPECT_EQ(U(symbols[40]), "①");
  EXPECT_EQ(U(symbols[106]), "↑");
  EXPECT_EQ(U(symbols[107]), "↑");
  EXPECT_EQ(U(symbols[198]), "◢◣");
  EXPECT_EQ(U(symbols[199]), "◤◥");
  EXPECT_EQ(U(symbols[192]), "ˉ");
  EXPECT_EQ(U(symbols[211]), "ˉ");
  // Every symbol's token appears in the table, in list order, after the full-width tokens.
  const GbkText table = BuildEntryTable("", {});
  const GbkText lastFullWidth = G("］]_ ");
  std::size_t pos = table.find(lastFullWidth);
  ASSERT_NE(pos, GbkText::npos);
  pos += lastFullWidth.size();
  for (const GbkText& s : symbols) {
    const GbkText token = s + "====_ ";
    ASSERT_EQ(table.compare(pos, token.size(), token), 0) << U(s);
    pos += token.size();
  }
  EXPECT_EQ(pos, table.size());
}

TEST(BuildEntryTable, TypedPunctuationValues) {
  PunctuationCodes codes{};
  codes[0] = "abc";     // 逗号框, three bytes
  codes[1] = "abcd";    // 句号框, four bytes
  codes[2] = "v";       // 斜号框
  codes[7] = "\\";      // 顿号框
  codes[25] = G("点");  // 小点框, two bytes, kept as typed
  codes[26] = " x ";    // 右全单引框, not trimmed
  const std::string text = U(BuildEntryTable("", codes));
  EXPECT_TRUE(text.starts_with("，abc_ 。abcd ／v_ ；; ")) << text;
  EXPECT_NE(text.find(" ]] 、\\_ ｜\\_ 丶\\_ 《<_ "), std::string::npos) << text;
  EXPECT_NE(text.find(" —&_ `点_ ｀点_ ～点_ ＇ x _ ＝=_ "), std::string::npos) << text;
  EXPECT_NE(text.find("＊*_ ＃#_ ％%_ ／/_ ［[_ "), std::string::npos) << text;
}

TEST(BuildEntryTable, BadBytesConvertWithoutHarm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("\x81\x40w", 3), std::string("\x81\x40w_ ", 5)},  // 丂: second byte "@"
      {"\x80@w", ""},         // €: one byte, whatever follows
      {"\x81\x30w", ""},      // a second byte no GBK character has
      {"\x81\x30\x81w", ""},  // four bytes cut short
      {G("为") + std::string("\0w", 2), G("为") + std::string("\0w_ ", 4)},
      {std::string("\0", 1) + G("为w"), ""},
      {G("为w\r\n") + "\xB5", G("为w_ ")},  // lone lead byte at the end
      {G("为w") + "\xB5", G("为w") + "\xB5_ "},
      {"\xFF\xFFq\r\n\x80\x80z", "\xFF\xFFq_ \x80\x80z_ "},
  };
  for (const auto& [pasted, expected] : cases) {
    const GbkText all = BuildEntryTable(pasted, {});
    ASSERT_TRUE(all.ends_with(FixedSections()));
    EXPECT_EQ(all.substr(0, all.size() - FixedSections().size()), expected) << U(pasted);
  }
}

TEST(BuildEntryTable, LargeInputs) {
  // One 10 MB line: the whole tail is the code.
  const std::string longCode(10'000'000, 'x');
  EXPECT_EQ(BuildEntryTable(G("为") + longCode, {}), G("为") + longCode + " " + FixedSections());

  // Every character of two high bytes on one code (the full-width space is trimmed away, so
  // 16383 of them): the last is candidate 16383.
  std::string pasted;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x80; trail <= 0xFF; ++trail) {
      pasted += {static_cast<char>(lead), static_cast<char>(trail), 'a', '\n'};
    }
  }
  const GbkText all = BuildEntryTable(pasted, {});
  const std::string last =
      " \xFF\xFF"
      "a" +
      std::string(16382 / 7, '=') + "3 ";
  EXPECT_EQ(all.compare(all.size() - FixedSections().size() - last.size(), last.size(), last), 0);

  // Many lines of one character keep one entry.
  std::string repeated;
  for (int i = 0; i < 1'000'000; ++i)
    repeated += G("为a\n");
  EXPECT_EQ(BuildEntryTable(repeated, {}), G("为a_ ") + FixedSections());
}

TEST(BuildEntryTable, ReportsProgress) {
  struct Recorder : ConversionProgress {
    void OnLine() override { ++lines; }
    void OnCharacterAdded(std::string_view character, std::string_view code) override {
      added.push_back(U(character) + U(code));
    }
    int lines = 0;
    std::vector<std::string> added;
  } progress;
  // Five lines: "的d", "地d", "地e", "x" and the empty one after the last CR LF.
  BuildEntryTable(G("的d\r\n地d\n地e x\r\n"), {}, progress);
  EXPECT_EQ(progress.lines, 1 + 5);
  EXPECT_EQ(progress.added, (std::vector<std::string>{"的d_", "地d2"}));
}

}  // namespace
}  // namespace xuanshu
