#include "text/gbk.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/files.h"

namespace xuanshu {
namespace {

TEST(GbkWidth, HighByteOpensTwoByteCharacterButNotAtTheEnd) {
  const std::string text =
      "a\xCE\xD2"
      "b\xCE";  // a 我 b and a lone lead byte
  std::vector<std::string> chars;
  ForEachGbkChar(text, [&](std::string_view ch) { chars.emplace_back(ch); });
  EXPECT_EQ(chars, (std::vector<std::string>{"a", "\xCE\xD2", "b", "\xCE"}));
  // A second byte below 0x80 still belongs to its lead byte.
  EXPECT_EQ(CharWidthAt("\x81\x40", 0), 2u);
}

TEST(GbkConversion, RoundTripsChineseAndAscii) {
  const std::string utf8 = "我们a1，。“”│　€";
  const GbkConversion gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk.unconvertible, 0u);
  EXPECT_EQ(gbk.text.substr(0, 4), "\xCE\xD2\xC3\xC7");
  EXPECT_NE(gbk.text.find("\xA9\xA6"), std::string::npos);  // │
  EXPECT_EQ(GbkToUtf8(gbk.text), utf8);
}

TEST(GbkConversion, CountsAndDropsWhatGbkCannotHold) {
  const GbkConversion gbk = Utf8ToGbk("a😀b\xF0\x28z한");
  EXPECT_EQ(gbk.text, "ab(z");
  EXPECT_EQ(gbk.unconvertible, 3u);  // emoji, the malformed lead byte, hangul
}

TEST(GbkConversion, SkipsWholeLinesHoldingUnconvertibleCharacters) {
  const GbkConversion gbk = Utf8ToGbkSkippingLines("我w\r\n😀x\n们m\rz");
  EXPECT_EQ(gbk.text, "\xCE\xD2w\r\n\xC3\xC7m\rz");
  EXPECT_EQ(gbk.unconvertible, 1u);
}

TEST(GbkConversion, InvalidGbkBecomesReplacementCharactersPerByte) {
  EXPECT_EQ(GbkToUtf8("a\xFF\xFF"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf8("b\xCE"), "b\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8(GbkToUtf8(std::string("\x00\x80\xFE\x7F\x81", 5))));
}

TEST(GbkConversion, DecodeChoosesUtf8OnlyWhenValid) {
  EXPECT_EQ(DecodeToGbk("\xEF\xBB\xBF我", SourceEncoding::kAuto, false).text, "\xCE\xD2");
  EXPECT_EQ(DecodeToGbk("\xCE\xD2", SourceEncoding::kAuto, false).text, "\xCE\xD2");
  EXPECT_EQ(DecodeToGbk("\xCE\xD2", SourceEncoding::kGbk, false).text, "\xCE\xD2");
  EXPECT_EQ(DecodeToGbk("\xCE\xD2", SourceEncoding::kUtf8, false).unconvertible, 2u);
}

TEST(GbkConversion, AStrayByteDoesNotTearTheCharacterAfterIt) {
  // BF 71 is one character whose second byte is ASCII; a stray FF before it shifts the pairing
  // of the bytes, and the character after it must still be read whole.
  const std::string character = "\xBF\x71";
  ASSERT_TRUE(RoundTripsThroughUtf8(character));
  EXPECT_EQ(GbkToUtf8("\xFF" + character), "\xEF\xBF\xBD" + GbkToUtf8(character));
  std::string valid;
  EXPECT_EQ(InvalidGbkBytes("\xFF" + character + "\xFF", &valid), 2u);
  EXPECT_EQ(valid, character);
}

TEST(GbkConversion, ByteOrderMarkIsDroppedInEveryEncoding) {
  const std::string gbk = Utf8ToGbk("的的的").text;
  for (const SourceEncoding encoding :
       {SourceEncoding::kAuto, SourceEncoding::kGbk, SourceEncoding::kUtf8}) {
    const std::string bytes =
        "\xEF\xBB\xBF" + (encoding == SourceEncoding::kGbk ? gbk : std::string("的的的"));
    EXPECT_EQ(DecodeToGbk(bytes, encoding, false).text, gbk) << static_cast<int>(encoding);
  }
}

TEST(GbkConversion, TextValidInNeitherIsReadAsTheCloserOneWithoutItsBadBytes) {
  // A real article in UTF-8, cut inside its last character: two bad bytes as UTF-8, more as GBK.
  std::string whole = ReadWholeFile(XUANSHU_TEST_DATA_DIR "/race_article.txt");
  ASSERT_TRUE(IsValidUtf8(whole));
  whole.resize(whole.rfind("。"));
  const std::string cut = whole + std::string("雾").substr(0, 2);
  for (const bool skipLines : {false, true}) {
    const GbkConversion article = DecodeToGbk(cut, SourceEncoding::kAuto, skipLines);
    EXPECT_EQ(article.text, Utf8ToGbk(whole).text);
    EXPECT_EQ(article.droppedBytes, 2u);
    EXPECT_EQ(article.unconvertible, 0u);
    EXPECT_EQ(article.readAs, SourceEncoding::kUtf8);
  }

  // A GBK table with one stray 0xFF byte loses that byte only.
  const std::string table = Utf8ToGbk("的d\r\n地de\r\n").text;
  const GbkConversion read =
      DecodeToGbk(table.substr(0, 4) + "\xFF" + table.substr(4), SourceEncoding::kAuto, true);
  EXPECT_EQ(read.text, table);
  EXPECT_EQ(read.droppedBytes, 1u);
  EXPECT_EQ(read.readAs, SourceEncoding::kGbk);

  // Text valid in one encoding loses nothing.
  EXPECT_EQ(DecodeToGbk(table, SourceEncoding::kAuto, true).droppedBytes, 0u);
  EXPECT_EQ(DecodeToGbk(whole, SourceEncoding::kAuto, true).droppedBytes, 0u);
  EXPECT_EQ(InvalidGbkBytes("a\x80\xCE\xD2\xFF\xAA\xA1", nullptr), 3u);  // euro ok; FF, AAA1
}

TEST(LineBreaks, LfBecomesCrLfAndALoneCrStays) {
  EXPECT_EQ(LfToCrLf("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\rd\r\n\r\n");
}

}  // namespace
}  // namespace xuanshu
