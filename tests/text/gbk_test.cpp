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

TEST(GbkWidth, FourByteSequenceIsOneCharacterOnlyWhenWhole) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"\x95\x32\x82\x36z", {"\x95\x32\x82\x36", "z"}},  // 𠀀
      {"\x81\x30\x81\x30\x81\x30\x81\x30", {"\x81\x30\x81\x30", "\x81\x30\x81\x30"}},
      {"\x95\x32\x82", {"\x95\x32", "\x82"}},          // cut short: as before
      {"\x95\x32\x7A\x36", {"\x95\x32", "z", "6"}},    // third byte not high
      {"\x95\x32\x82\x41", {"\x95\x32", "\x82\x41"}},  // fourth byte not a digit
      {"\xFF\x32\x82\x36", {"\xFF\x32", "\x82\x36"}},  // no lead byte
      {"\xEF\x4C\xCE\xD2", {"\xEF\x4C", "\xCE\xD2"}},  // 風 我
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> chars;
    ForEachGbkChar(text, [&](std::string_view ch) { chars.emplace_back(ch); });
    EXPECT_EQ(chars, expected) << GbkToUtf8(text);
  }
  EXPECT_TRUE(IsOneWideChar("\x95\x32\x82\x36"));
  EXPECT_TRUE(IsOneWideChar("\xEF\x4C"));
  EXPECT_FALSE(IsOneWideChar("\xCE\xD2\xC3\xC7"));  // 我们: two characters
  EXPECT_FALSE(IsOneWideChar("a"));
}

TEST(GbkConversion, CharactersGbkCannotHoldAreKeptAsFourBytes) {
  // 𠀀 (U+20000, extension B), an emoji and hangul; 𠂇 is one the converter would give the
  // two-byte form FE51 that it does not read back as GBK.
  const GbkConversion gbk = Utf8ToGbk("a😀b\xF0\x28z한𠀀𠂇風");
  EXPECT_EQ(gbk.text,
            "a\x94\x39\xFC\x36"
            "b(z\x83\x36\x84\x33\x95\x32\x82\x36\x95\x32\x90\x31\xEF\x4C");
  EXPECT_EQ(gbk.unconvertible, 1u);  // the malformed lead byte
  EXPECT_EQ(GbkToUtf8(gbk.text), "a😀b(z한𠀀𠂇風");
  EXPECT_TRUE(RoundTripsThroughUtf8(gbk.text));
  // A four-byte sequence that is no character reads as before: one mark per bad byte.
  EXPECT_EQ(GbkToUtf8("\x85\x30\x81\x30"),
            "\xEF\xBF\xBD"
            "0\xEF\xBF\xBD"
            "0");
}

TEST(GbkConversion, TwoByteFormsOfGb18030ThatGbkLeavesEmptyAreKept) {
  // 䶮 and ⺁ have the GB18030 pairs FE 9F and FE 50 (its second byte "P"), which GBK leaves
  // empty; the private-use U+E816 that GBK once gave FE 51 has no code left and is dropped.
  const GbkConversion gbk = Utf8ToGbk("䶮⺁a\uE816");
  EXPECT_EQ(gbk.text,
            "\xFE\x9F\xFE\x50"
            "a");
  EXPECT_EQ(gbk.unconvertible, 1u);
  EXPECT_EQ(GbkToUtf8(gbk.text), "䶮⺁a");
  std::string valid;
  EXPECT_EQ(InvalidGbkBytes(gbk.text, &valid), 0u);
  // FE 51, which GB18030 reads as 𠂇, stays invalid: 𠂇 is held as its four bytes.
  EXPECT_EQ(InvalidGbkBytes("\xFE\x51", nullptr), 1u);
}

TEST(GbkConversion, SkipsWholeLinesHoldingMalformedSequences) {
  const GbkConversion gbk = Utf8ToGbkSkippingLines("我w\r\n\xF0\x28x\n们m\r𠀀z");
  EXPECT_EQ(gbk.text, "\xCE\xD2w\r\n\xC3\xC7m\r\x95\x32\x82\x36z");
  EXPECT_EQ(gbk.unconvertible, 1u);
}

TEST(GbkConversion, GbkTextWithFourByteCharactersIsReadAsItStands) {
  const std::string text =
      "\xEF\x4C"
      "ab\x95\x32\x82\x36"
      "cd\r\n";
  std::string valid;
  EXPECT_EQ(InvalidGbkBytes(text, &valid), 0u);
  EXPECT_EQ(valid, text);
  EXPECT_EQ(DecodeToGbk(text, SourceEncoding::kAuto, false).text, text);
  EXPECT_EQ(DecodeToGbk(text, SourceEncoding::kGbk, true).text, text);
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
