#include "formats/table_import.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "registration/entry_table.h"
#include "test_support.h"

namespace xuanshu::formats {
namespace {
namespace fs = std::filesystem;
using testing::TempRunDirectory;

ImportResult Import(std::string_view bytes, TableFormat format = TableFormat::kAuto,
                    const fs::path& source = {}) {
  ImportOptions options;
  options.format = format;
  options.sourcePath = source;
  return ImportTable(bytes, options);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Little-endian pieces of the binary fixtures.
std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string U16(std::uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U8(std::uint8_t v) {
  return std::string(1, static_cast<char>(v));
}

// ------------------------------------------------------------------------------------------------
// Text formats: each case is a small file made for one pitfall, and the native lines it must give.
struct TextCase {
  const char* name;
  std::string bytes;
  TableFormat format;
  std::string lines;
};

std::string RimeHeader(std::string_view keys) {
  return "# Rime dictionary\n---\nname: t\nversion: \"1\"\n" + std::string(keys) + "...\n";
}

std::vector<TextCase> TextCases() {
  return {
      {"RimeDefaultColumnsRankByWeightWithinTheCodesSlots",
       RimeHeader("") + "工\ta\t10\n了\tb\t5\n式\ta\t30\n戈\ta\t20\n子\tb\t5\n# a comment line\n",
       TableFormat::kRime, "式a\n了b\n戈a\n工a\n子b\n"},
      {"RimeEqualWeightsKeepFileOrderAndMissingWeightRanksZero",
       RimeHeader("sort: by_weight\n") + "甲\ta\t7\n乙\ta\n丙\ta\t7\n丁\ta\t-1\n",
       TableFormat::kRime, "甲a\n丙a\n乙a\n丁a\n"},
      {"RimeSortOriginalKeepsFileOrder", RimeHeader("sort: original\n") + "工\ta\t1\n式\ta\t99\n",
       TableFormat::kRime, "工a\n式a\n"},
      {"RimeColumnsWithoutWeightAndInAnotherOrder",
       RimeHeader("columns:\n  - code\n  - text\n") + "a\t工\t99\nb\t了\n", TableFormat::kRime,
       "工a\n了b\n"},
      {"RimeFlowColumnsAndPercentWeights",
       RimeHeader("columns: [text, weight, code]\n") + "工\t1%\ta\n式\t50%\ta\n",
       TableFormat::kRime, "式a\n工a\n"},
      {"RimeCommentedEntryUntilNoComment",
       RimeHeader("columns: [code, text]\n") + "#b\t子\na\t工\n# no comment\n#a\t井\n",
       TableFormat::kRime, "工a\n井#a\n"},
      {"RimeDisabledEntryOfTheDefaultColumns",
       RimeHeader("") + "工\ta\t99454797\taa\n#子\tb\t1477224451\n", TableFormat::kRime, "工a\n"},
      {"RimeEntriesWithoutCodeAreSkipped",
       RimeHeader("columns:\n  - text\n  - weight\n") + "工\t1\n", TableFormat::kRime, ""},
      {"CinOnlyTheChardefBlockAndHashIsData",
       "%gen_inp\n%keyname begin\na 日\nb 月\n%keyname end\n%chardef begin\na 工\naa\t式 \n"
       "# 井\n%chardef end\nz 外\n",
       TableFormat::kCin, "工a\n式aa\n井#\n"},
      // Keys are case-insensitive: codes take the case %keyname declares (cj5.cin: a-z, "OHQ").
      {"CinCodesFoldToTheLowerCaseKeynameDeclares",
       "%keyname begin\na 日\nb 月\n% ％\n%keyname end\n%chardef begin\nA 日\nAB 明\n"
       "aB 朋\nA1, 昌\n%chardef end\n",
       TableFormat::kCin, "日a\n明ab\n朋ab\n昌a1,\n"},
      {"CinCodesFoldToLowerCaseWithoutKeyname", "%chardef begin\nAB 明\n%chardef end\n",
       TableFormat::kCin, "明ab\n"},
      {"CinCodesFoldToTheUpperCaseKeynameDeclares",
       "%keyname begin\nA 日\nB 月\n%keyname end\n%chardef begin\nab 明\naB 朋\n%chardef end\n",
       TableFormat::kCin, "明AB\n朋AB\n"},
      {"CinCodesStayAsWrittenWhenKeynameDeclaresBothCases",
       "%keyname begin\na 日\nA 曰\n%keyname end\n%chardef begin\nA 曰\na 日\n%chardef end\n",
       TableFormat::kCin, "曰A\n日a\n"},
      {"FcitxSkipsPinyinConstructAndPromptCodes",
       ";fcitx Version 0x03 Table file\nKeyCode=abcdefghijklmnopqrstuvwxy\nLength=4\n"
       "Pinyin=@\nPrompt=&\nConstructPhrase=^\n[Rule]\ne2=p11+p12+p21+p22\n[Data]\n"
       "a 工\n@gong 工\n&a 工\n^aaa 工\naa  式 样\n",
       TableFormat::kFcitx, "工a\n"},
      {"FcitxChineseKeysAndTheirOwnMarks",
       "键码=abc\n码长=4\n拼音=!\n[数据]\n!ab 人\n@ab 人\nab 人\n", TableFormat::kFcitx,
       "人@ab\n人ab\n"},
      {"TableTextSkipsPromptsAndCommentsAndRanksByFrequency",
       "SCIM_Generic_Table_Phrase_Library_TEXT\nBEGIN_DEFINITION\n"
       "BEGIN_CHAR_PROMPTS_DEFINITION\na 工\nEND_CHAR_PROMPTS_DEFINITION\nEND_DEFINITION\n"
       "BEGIN_TABLE\n### a comment\na\t工\t10\n#a\t井\t1\nb 了 5\na\t戈\t20\nEND_TABLE\n",
       TableFormat::kTableText, "戈a\n井#a\n了b\n工a\n"},
      {"YongSkipsConstructAndRuleCodedLinesAndDropsTheFlag",
       "name=小小\nkey=abcdefghijklmnopqrstuvwxyz\nlen=4\n[data]\na 工 ~戈\n^a 工\n工人 aw\n"
       "aa 式\n",
       TableFormat::kYong, "工a\n戈a\n式aa\n"},
      {"SogouRanksByPosition", "; 搜狗\nab,2=乙\nab,1=甲\nc,1=丙\n", TableFormat::kSogou,
       "甲ab\n乙ab\n丙c\n"},
      {"ColumnsTextFirst", "# 多多\n工\ta\n式\taa#序\n", TableFormat::kColumns, "工a\n式aa\n"},
      {"ColumnsCodeFirst", "a 工\naa 式\n", TableFormat::kColumns, "工a\n式aa\n"},
      {"NativePasteGoesThroughAsItStands", "为w 发f\r\n要yx\n", TableFormat::kNative,
       "为w 发f\r\n要yx\n"},
      {"GarbledNativeLikeTheIssueStaysNative", "工a\t99454797\taa\n", TableFormat::kNative,
       "工a\t99454797\taa\n"},
  };
}

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class TextFormats : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFormats, DetectsReadsAndRendersInEmissionOrder) {
  const TextCase& c = GetParam();
  const ImportResult detected = Import(c.bytes);
  if (c.lines.empty()) {
    EXPECT_EQ(detected.error, ImportError::kNoEntries);
    return;
  }
  ASSERT_TRUE(detected.ok()) << ImportErrorMessage(detected.error, detected.errorDetail);
  EXPECT_EQ(detected.summary.format, c.format) << FormatName(detected.summary.format);
  EXPECT_EQ(detected.nativeText, c.lines);
  // Forcing the format it was found in reads the same.
  const ImportResult forced = Import(c.bytes, c.format);
  EXPECT_EQ(forced.nativeText, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TextFormats, ::testing::ValuesIn(TextCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableImport, SummaryCountsSinglesWordsAndSkipReasons) {
  const ImportResult r = Import("KeyCode=abc\n[Data]\na 工\naw 工人\n@a 工\n&a 工\nb\nc A股\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.summary.counts.entries, 2u);
  EXPECT_EQ(r.summary.counts.singles, 1u);
  EXPECT_EQ(r.summary.counts.words, 1u);
  EXPECT_EQ(r.summary.skipped[SkipReason::kPrefixedCode], 2u);
  EXPECT_EQ(r.summary.skipped[SkipReason::kMalformed], 1u);
  EXPECT_EQ(r.summary.skipped[SkipReason::kAsciiInText], 1u);
  EXPECT_EQ(SummaryLine(r.summary),
            "format fcitx (UTF-8), entries 2, single characters 1, words 1, skipped lines 4 "
            "(prefixed code 2, malformed 1, ASCII in text 1), lines with characters GBK cannot "
            "hold 0");
}

TEST(TableImport, SummaryCountsWhatTheConversionKeeps) {
  // 丂 is GBK 81 40: its second byte is "@", yet it is one character, and 𠀀, which GBK cannot
  // hold, is its four-byte form; € (one byte, 80) gives nothing.
  const std::string table =
      "%chardef begin\na 工\nb 丂\nab 工人\nac 丂丁\nad 人丂\nae 𠀀人\naf €\n%chardef end\n";
  const TableForConversion t = ReadTableForConversion(table, ImportOptions{});
  ASSERT_TRUE(t.ok());
  const ImportResult r = Import(table);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(std::count(r.nativeText.begin(), r.nativeText.end(), '\n'), 7);  // every line
  ImportOptions native;
  native.format = TableFormat::kNative;
  const TableForConversion pasted = ReadTableForConversion(r.nativeText, native);
  for (const ImportSummary* s : {&t.summary, &r.summary, &pasted.summary}) {
    EXPECT_EQ(s->counts.entries, 6u);
    EXPECT_EQ(s->counts.singles, 2u);
    EXPECT_EQ(s->counts.words, 4u);
    EXPECT_EQ(s->skipped[SkipReason::kTornCharacter], 1u);
    EXPECT_EQ(s->gbkUnholdableLines, 0u);
  }
  // The conversion keeps exactly that: two characters and four words.
  ConversionProgress progress;
  for (const GbkText& gbk : {t.gbk, pasted.gbk}) {
    const GbkText characters = ConvertCodeTableLines(gbk, ConvertedTexts::kCharacters, progress);
    const GbkText words = ConvertCodeTableLines(gbk, ConvertedTexts::kWords, progress);
    EXPECT_EQ(GbkToUtf8(characters), "工a_ 丂b_ ");
    EXPECT_EQ(GbkToUtf8(words), "工人ab_ 丂丁ac_ 人丂ad_ 𠀀人ae_ ");
  }
}

TEST(TableImport, ALineWhoseTextHoldsTheEuroSignIsTornWhateverFollowsIt) {
  // GBK holds € in one byte, 80, which the conversion would read with the next byte as one
  // character: before 風 (EF 4C) or 丂 (81 40) it takes their first byte and leaves the second
  // to begin the code; before 中 (D6 D0) it takes D6, and D0 takes the code's first letter. Every
  // such line is torn, counted as one, and kept from the conversion; a € in the code is no tear.
  const std::string table =
      "%chardef begin\na 工\nb €風\nc €丂\nd 人€\ne €中\nf 中€\nx€ 人\n%chardef end\n";
  const ImportResult r = Import(table);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(std::count(r.nativeText.begin(), r.nativeText.end(), '\n'), 7);
  EXPECT_EQ(r.summary.counts.entries, 2u);
  EXPECT_EQ(r.summary.skipped[SkipReason::kTornCharacter], 5u);
  EXPECT_EQ(r.summary.skipped.Total(), 5u);
  const TableForConversion t = ReadTableForConversion(table, ImportOptions{});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.summary.skipped[SkipReason::kTornCharacter], 5u);
  ConversionProgress progress;
  EXPECT_EQ(GbkToUtf8(ConvertCodeTableLines(t.gbk, ConvertedTexts::kCharacters, progress)),
            "工a_ 人x€_ ");
}

TEST(TableImport, AnEntryThatWouldNotReadBackAsItselfIsSkipped) {
  // A code with a space would split into two items; a text of a character and an ASCII letter
  // would read as that character with a longer code; a code that starts with a non-ASCII
  // character would read as part of the text; the conversion trims a full-width space from the
  // ends of a text and a code (one inside a text stays); a text that starts with U+FEFF would,
  // on the first line, lose it as a byte-order mark.
  const ImportResult r =
      Import(RimeHeader("") +
                 "\uFEFF\tf\n\uFEFF人\tg\n"
                 "你好\tni hao\n股A\tx\n工\ta\n了\t乙b\n　\tzl\n　人\tb\n人　\tc\n"
                 "人\td　\n人　工\te\n",
             TableFormat::kRime);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.nativeText, "工a\n人　工e\n");
  EXPECT_EQ(r.summary.skipped[SkipReason::kBlankInside], 7u);
  EXPECT_EQ(r.summary.skipped[SkipReason::kAsciiInText], 1u);
  EXPECT_EQ(r.summary.skipped[SkipReason::kCodeStart], 1u);
}

// 锘 is EF BB in GBK and 可 starts with BF: a table whose first entry is 锘可 would start, once in
// GBK, with what the conversion drops as a UTF-8 byte-order mark. An empty line before it keeps it.
TEST(TableImport, AFirstEntryThatStartsAsAByteOrderMarkInGbkIsKeptWhole) {
  for (const auto& [table, native] : std::vector<std::pair<std::string, std::string>>{
           {"锘可\tke\n工\ta\n", "\n锘可ke\n工a\n"},
           {"工\ta\n锘可\tke\n", "工a\n锘可ke\n"},
           {"锘\tk\n工\ta\n", "锘k\n工a\n"},
       }) {
    const ImportResult r = Import(RimeHeader("") + table, TableFormat::kRime);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.nativeText, native);
    EXPECT_EQ(r.summary.counts.entries, 2u) << native;
    EXPECT_EQ(r.summary.skipped.Total(), 0u) << native;
  }
}

TEST(TableImport, EncodingsByteOrderMarkUtf8AndGb18030) {
  const std::string utf8 = "%chardef begin\na 工\nb 𠀀\n%chardef end\n";
  const std::string expected = "工a\n𠀀b\n";
  // UTF-16LE and BE with their marks.
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  const std::u16string u16 = u"%chardef begin\na 工\nb 𠀀\n%chardef end\n";
  for (const char16_t ch : u16) {
    le += static_cast<char>(ch & 0xFF);
    le += static_cast<char>(ch >> 8);
    be += static_cast<char>(ch >> 8);
    be += static_cast<char>(ch & 0xFF);
  }
  // GB18030: 工 is B9 A4; U+20000 is the four bytes 95 32 82 36.
  const std::string gb = "%chardef begin\na \xB9\xA4\nb \x95\x32\x82\x36\n%chardef end\n";
  struct Case {
    std::string bytes;
    std::string_view encoding;
  };
  for (const Case& c : {Case{"\xEF\xBB\xBF" + utf8, "UTF-8"}, Case{utf8, "UTF-8"},
                        Case{le, "UTF-16LE"}, Case{be, "UTF-16BE"}, Case{gb, "GB18030"}}) {
    const ImportResult r = Import(c.bytes);
    ASSERT_TRUE(r.ok()) << c.encoding;
    EXPECT_EQ(r.summary.format, TableFormat::kCin) << c.encoding;
    EXPECT_EQ(r.summary.encoding, c.encoding);
    EXPECT_EQ(r.nativeText, expected) << c.encoding;
  }
  // The conversion keeps the character GBK cannot hold as its four-byte form.
  const TableForConversion t = ReadTableForConversion(gb, ImportOptions{});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.gbk,
            "\xB9\xA4"
            "a\n\x95\x32\x82\x36"
            "b\n");
  EXPECT_EQ(t.summary.gbkUnholdableLines, 0u);
}

// A text valid in neither encoding is read as the closer one, its stray bytes dropped and
// counted, instead of being refused or read as the other encoding's mojibake.
TEST(TableImport, StrayBytesAreDroppedFromTheCloserEncoding) {
  struct Case {
    std::string bytes;
    std::string_view encoding;
    std::string expected;
    std::size_t dropped;
  };
  // A table of some length: a line or two of UTF-8 may read as well as GBK.
  std::string lines;
  for (int i = 0; i < 10; ++i)
    lines += "工a\n了b\n在d\n要s\n和t\n中k\n为o\n这p\n";
  const Case cases[] = {
      // UTF-8 with one stray 0xFF, and cut inside its last character.
      {"工a\n\xFF" + lines, "UTF-8", "工a\n" + lines, 1},
      {lines + "\xE5\x9C", "UTF-8", lines, 2},
      // GBK with one stray 0xFF (a byte no GBK character starts with).
      {"\xB9\xA4"
       "a\n\xFF\xC1\xCB"
       "b\n",
       "GBK", "工a\n了b\n", 1},
  };
  for (const Case& c : cases) {
    const ImportResult r = Import(c.bytes);
    ASSERT_TRUE(r.ok()) << c.encoding << ": " << ImportErrorMessage(r.error, r.errorDetail);
    EXPECT_EQ(r.summary.encoding, c.encoding);
    EXPECT_EQ(r.nativeText, c.expected) << c.encoding;
    EXPECT_EQ(r.summary.droppedBytes, c.dropped) << c.encoding;
    EXPECT_NE(SummaryLine(r.summary).find("invalid bytes dropped " + std::to_string(c.dropped)),
              std::string::npos);
  }
}

TEST(TableImport, SogouPhrasesInUtf16Le) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t ch : std::u16string(u";注释\r\nab,2=乙\r\nab,1=甲\r\n")) {
    bytes += static_cast<char>(ch & 0xFF);
    bytes += static_cast<char>(ch >> 8);
  }
  const ImportResult r = Import(bytes);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.summary.format, TableFormat::kSogou);
  EXPECT_EQ(r.nativeText, "甲ab\n乙ab\n");
}

TEST(TableImport, RimeImportTablesFollowInTheSameFolderOnly) {
  TempRunDirectory dir;
  const fs::path main = dir.path() / "main.dict.yaml";
  WriteFile(dir.path() / "extra.dict.yaml", RimeHeader("") + "式\taa\t5\n工\ta\t1\n");
  WriteFile(dir.path() / "more.dict.yaml", RimeHeader("sort: original\n") + "了\tb\n");
  const std::string body = "戈\ta\t3\n";
  WriteFile(main, RimeHeader("import_tables:\n  - extra\n  - more\n") + body);
  ImportResult r = Import(ReadWholeFile(main), TableFormat::kAuto, main);
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  // The main file first, then each import in order; ranks apply across them.
  EXPECT_EQ(r.nativeText, "戈a\n式aa\n工a\n了b\n");

  struct Case {
    std::string imports;
    ImportError error;
    std::string detail;
  };
  for (const Case& c : {Case{"[missing]", ImportError::kRimeImportMissing, "missing"},
                        Case{"[../extra]", ImportError::kRimeImportRefused, "../extra"},
                        Case{"[/etc/extra]", ImportError::kRimeImportRefused, "/etc/extra"},
                        Case{"[..]", ImportError::kRimeImportRefused, ".."}}) {
    WriteFile(main, RimeHeader("import_tables: " + c.imports + "\n") + body);
    r = Import(ReadWholeFile(main), TableFormat::kAuto, main);
    EXPECT_EQ(r.error, c.error) << c.imports;
    EXPECT_EQ(r.errorDetail, c.detail);
    EXPECT_NE(ImportErrorMessage(r.error, r.errorDetail).find(c.detail), std::string::npos);
    EXPECT_TRUE(r.nativeText.empty());
  }
  // A pasted text cannot follow its imports.
  r = Import(RimeHeader("import_tables:\n  - extra\n") + body);
  EXPECT_EQ(r.error, ImportError::kRimeImportPasted);
  // Imports that import each other end.
  WriteFile(dir.path() / "a.dict.yaml", RimeHeader("import_tables: [b]\n") + "甲\ta\n");
  WriteFile(dir.path() / "b.dict.yaml", RimeHeader("import_tables: [a]\n") + "乙\tb\n");
  r = Import(ReadWholeFile(dir.path() / "a.dict.yaml"), TableFormat::kAuto,
             dir.path() / "a.dict.yaml");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.nativeText.substr(0, 10), "甲a\n乙b\n");
}

// Imports are read once each, breadth first, every one within the depth limit; none leaves the
// folder, through a name or a link; an error in an imported file names it.
TEST(TableImport, RimeImportsWithinTheFolderAndTheDepthAreAllRead) {
  TempRunDirectory dir;
  const fs::path folder = dir.path() / "rime";
  fs::create_directories(folder / "sub");
  const auto hanzi = [](int i) {  // U+4E00 + i in UTF-8
    const int c = 0x4E00 + i;
    return std::string{static_cast<char>(0xE0 | (c >> 12)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
  };
  const auto dict = [&](const std::string& name, const std::vector<std::string>& imports, int i) {
    std::string list;
    for (const std::string& n : imports)
      list += (list.empty() ? "" : ", ") + n;
    WriteFile(folder / (name + ".dict.yaml"),
              RimeHeader("sort: original\nimport_tables: [" + list + "]\n") + hanzi(i) + "\ta\n");
  };
  const auto import = [&](const std::string& name) {
    const fs::path path = folder / (name + ".dict.yaml");
    return Import(ReadWholeFile(path), TableFormat::kAuto, path);
  };
  const auto lines = [](const ImportResult& r) {
    return std::count(r.nativeText.begin(), r.nativeText.end(), '\n');
  };

  // 300 dictionaries that each import all the others: every one is one import away.
  std::vector<std::string> all;
  for (int i = 0; i < 300; ++i)
    all.push_back("m" + std::to_string(i));
  for (int i = 0; i < 300; ++i)
    dict(all[i], all, i);
  ImportResult r = import("m0");
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  EXPECT_EQ(lines(r), 300);
  EXPECT_EQ(r.summary.rimeImportsCut, 0u);
  EXPECT_EQ(r.nativeText.substr(0, 2 * 5), hanzi(0) + "a\n" + hanzi(1) + "a\n");

  // A chain of 20: the main file and 16 levels of imports are read, and the cut is told.
  for (int i = 0; i < 20; ++i)
    dict("c" + std::to_string(i),
         i + 1 < 20 ? std::vector{"c" + std::to_string(i + 1)} : std::vector<std::string>{}, i);
  r = import("c0");
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  EXPECT_EQ(lines(r), 17);
  EXPECT_EQ(r.summary.rimeImportsCut, 1u);
  EXPECT_NE(SummaryLine(r.summary).find("Rime imports deeper than 16 not read 1"),
            std::string::npos);

  // Links: one to a dictionary below the folder is followed; one out of it is refused.
  const fs::path outside = dir.path() / "secret.dict.yaml";
  WriteFile(outside, RimeHeader("") + hanzi(400) + "\ta\n");
  WriteFile(folder / "sub" / "inner.dict.yaml", RimeHeader("") + hanzi(401) + "\ta\n");
  fs::create_symlink(folder / "sub" / "inner.dict.yaml", folder / "inner.dict.yaml");
  fs::create_symlink(outside, folder / "secret.dict.yaml");
  fs::create_symlink("/etc/passwd", folder / "passwd.dict.yaml");
  WriteFile(folder / "bad.dict.yaml", "---\nname: bad\n");
  // A FIFO inside the folder is refused as no regular file, never opened (it would block).
  ASSERT_EQ(::mkfifo((folder / "pipe.dict.yaml").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "zero.dict.yaml");
  testing::Watchdog watchdog(std::chrono::seconds(60), "importing a Rime table beside a FIFO");
  struct Case {
    std::vector<std::string> imports;
    ImportError error;
    std::string named;  // in the message
  };
  for (const Case& c : {Case{{"inner"}, ImportError::kNone, ""},
                        Case{{"inner", "secret"}, ImportError::kRimeImportRefused, "secret"},
                        Case{{"passwd"}, ImportError::kRimeImportRefused, "passwd"},
                        Case{{"bad"}, ImportError::kRimeNoHeaderEnd, "bad.dict.yaml"},
                        Case{{"pipe"}, ImportError::kRimeImportNotRegular, "not a regular file"},
                        Case{{"zero"}, ImportError::kRimeImportNotRegular, "zero.dict.yaml"},
                        Case{{"m1"}, ImportError::kNone, ""}}) {
    dict("main", c.imports, 500);
    r = import("main");
    EXPECT_EQ(r.error, c.error) << c.named;
    EXPECT_NE(ImportErrorMessage(r.error, r.errorDetail).find(c.named), std::string::npos)
        << ImportErrorMessage(r.error, r.errorDetail);
    if (c.error == ImportError::kNone) {
      EXPECT_GE(lines(r), 2);
    }
  }
  fs::permissions(folder / "m1.dict.yaml", fs::perms::none);
  if (!TryReadWholeFile(folder / "m1.dict.yaml")) {  // root reads it all the same
    r = import("main");
    EXPECT_EQ(r.error, ImportError::kRimeImportUnreadable);
    EXPECT_NE(ImportErrorMessage(r.error, r.errorDetail).find("m1.dict.yaml"), std::string::npos);
  }
}

// ------------------------------------------------------------------------------------------------
// Binary formats, built here record by record.

std::string McRecord(std::string_view code, std::size_t codeWidth, std::string_view phrase,
                     std::uint8_t type) {
  std::string r(code);
  r.resize(codeWidth + 1, '\0');
  r += U32(static_cast<std::uint32_t>(phrase.size() + 1)) + std::string(phrase) + '\0';
  return r + U8(type) + U32(0) + U32(0);
}

std::string FcitxMb(const std::vector<std::string>& records) {
  std::string b = U32(0) + U8(3) + U32(3) + "abc" + '\0' + U8(2) + U8(3) + U32(0) + '\0' + U8(1);
  b += U8(1) + U8(2) + std::string(6, '\1');  // (Length - 1) rules of Length parts
  b += U32(static_cast<std::uint32_t>(records.size()));
  for (const std::string& r : records)
    b += r;
  return b;
}

std::string ScimRecord(std::string_view key, std::string_view phrase, std::uint16_t freq,
                       bool valid = true) {
  return U8(static_cast<std::uint8_t>((valid ? 0x80 : 0) | key.size())) +
         U8(static_cast<std::uint8_t>(phrase.size())) + U16(freq) + std::string(key) +
         std::string(phrase);
}

std::string ScimBin(const std::string& records) {
  return "SCIM_Generic_Table_Phrase_Library_BINARY\nVERSION_1_0\nBEGIN_DEFINITION\n"
         "END_DEFINITION\nBEGIN_TABLE\n" +
         U32(static_cast<std::uint32_t>(records.size())) + records;
}

TEST(TableImport, FcitxMbKeepsTypedPhrasesInRecordOrder) {
  const std::string mb = FcitxMb({McRecord("a", 3, "工", 0), McRecord("@gon", 3, "工", 1),
                                  McRecord("aw", 3, "工人", 0), McRecord("^ab", 3, "式", 2)});
  const ImportResult r = Import(mb);
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  EXPECT_EQ(r.summary.format, TableFormat::kFcitxMb);
  EXPECT_EQ(r.nativeText, "工a\n工人aw\n");
  EXPECT_EQ(r.summary.skipped[SkipReason::kNotPhrase], 2u);
}

TEST(TableImport, ScimBinSkipsDeletedRecordsAndRanksByFrequency) {
  const std::string bin = ScimBin(ScimRecord("a", "工", 5) + ScimRecord("a", "戈", 9) +
                                  ScimRecord("b", "了", 1, false) + ScimRecord("aa", "式", 0));
  const ImportResult r = Import(bin);
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  EXPECT_EQ(r.summary.format, TableFormat::kScimBin);
  EXPECT_EQ(r.nativeText, "戈a\n工a\n式aa\n");
  EXPECT_EQ(r.summary.skipped[SkipReason::kInvalidRecord], 1u);
}

TEST(TableImport, IbusDbReadsPhrasesByIdRankedByFrequency) {
  TempRunDirectory dir;
  const fs::path path = dir.path() / "t.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, "
                         "freq INTEGER, user_freq INTEGER);"
                         "INSERT INTO phrases VALUES (3, 'aa', '式', 1, 0), (1, 'a', '工', 5, 0),"
                         "(2, 'a', '戈', 9, 0), (4, 'b', NULL, 1, 0);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ImportResult r = Import(ReadWholeFile(path));
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  EXPECT_EQ(r.summary.format, TableFormat::kIbusDb);
  EXPECT_EQ(r.nativeText, "戈a\n工a\n式aa\n");
  EXPECT_EQ(r.summary.skipped[SkipReason::kNoCode], 1u);

  // A view named phrases is not read; nor is a database without the table.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "ALTER TABLE phrases RENAME TO p; CREATE VIEW phrases AS SELECT * "
                         "FROM p;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  r = Import(ReadWholeFile(path));
  EXPECT_EQ(r.error, ImportError::kNotIbusDb);
}

// An ibus-table database made by SQLite from `sql`, as bytes.
std::string IbusDb(const std::string& sql) {
  TempRunDirectory dir;
  const fs::path path = dir.path() / "t.db";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
  return ReadWholeFile(path);
}

constexpr const char* kPhrasesTable =
    "PRAGMA page_size = 1024; CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, "
    "phrase TEXT, freq INTEGER, user_freq INTEGER);";

// A database whose phrases b-tree is a chain of `levels` interior pages, each listing the next
// page `fanout` times, above the leaf of a one-row table: some fanout^levels rows from a file of
// a few pages. SQLite reads it as it stands (only an integrity check would tell).
std::string IbusDbWithRepeatedPages(int levels, int fanout) {
  std::string bytes =
      IbusDb(std::string(kPhrasesTable) + "INSERT INTO phrases VALUES (1, 'a', '工', 1, 0);");
  constexpr std::size_t kPage = 1024;
  EXPECT_EQ(bytes.size(), 2 * kPage);  // page 1 the schema, page 2 the table's leaf
  const std::string leaf = bytes.substr(kPage, kPage);
  bytes.resize(kPage);
  const auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  for (int level = 0; level < levels; ++level) {
    const auto child = static_cast<std::uint32_t>(3 + level);  // page 2 stays the root
    std::string page(kPage, '\0');
    page[0] = 0x05;  // interior table b-tree page
    page[3] = static_cast<char>(fanout >> 8);
    page[4] = static_cast<char>(fanout & 0xFF);
    const std::size_t contentStart = kPage - 5 * static_cast<std::size_t>(fanout);
    page[5] = static_cast<char>(contentStart >> 8);
    page[6] = static_cast<char>(contentStart & 0xFF);
    put32(page, 8, child);  // right-most child
    for (int c = 0; c < fanout; ++c) {
      const std::size_t cell = contentStart + 5 * static_cast<std::size_t>(c);
      page[12 + 2 * c] = static_cast<char>(cell >> 8);
      page[13 + 2 * c] = static_cast<char>(cell & 0xFF);
      put32(page, cell, child);
      page[cell + 4] = 1;  // key: rowid 1
    }
    bytes += page;
  }
  bytes += leaf;
  put32(bytes, 28, static_cast<std::uint32_t>(bytes.size() / kPage));  // pages in the file
  return bytes;
}

TEST(TableImport, IbusDbReadsOnlyWhatTheFileHolds) {
  const std::string bomb =
      "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT GENERATED ALWAYS "
      "AS (replace(hex(zeroblob(25000000)), '0', '工')) VIRTUAL, freq INTEGER);"
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 12) "
      "INSERT INTO phrases (id, tabkeys, freq) SELECT x, 'a', 1 FROM n;";
  struct Case {
    const char* name;
    std::string bytes;
    std::string_view detail;  // part of the refusal's detail
  };
  const Case cases[] = {
      {"a generated column 25 MB long, 12 rows", IbusDb(bomb), "generated or hidden column"},
      {"a short generated column",
       IbusDb("CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT "
              "GENERATED ALWAYS AS ('工') STORED, freq INTEGER);"
              "INSERT INTO phrases (id, tabkeys, freq) VALUES (1, 'a', 1);"),
       "\"phrase\""},
      {"a stored phrase longer than any table line",
       IbusDb(std::string(kPhrasesTable) +
              "INSERT INTO phrases VALUES (1, 'a', '工', 1, 0), "
              "(2, 'b', replace(hex(zeroblob(40000)), '0', '工'), 1, 0);"),
       "longer than 65536 bytes"},
      {"a virtual table", IbusDb("CREATE VIRTUAL TABLE phrases USING rtree(id, a, b);"),
       "virtual table"},
      {"interior pages that list one page again and again", IbusDbWithRepeatedPages(8, 100),
       "more work"},
  };
  for (const Case& c : cases) {
    const ImportResult r = Import(c.bytes);
    EXPECT_EQ(r.error, ImportError::kIbusDbRefused) << c.name;
    EXPECT_NE(r.errorDetail.find(c.detail), std::string::npos) << c.name << ": " << r.errorDetail;
    EXPECT_TRUE(r.nativeText.empty()) << c.name;
  }
  // The same chain one level deep holds 100 rows of its one leaf: read as it stands.
  const ImportResult shallow = Import(IbusDbWithRepeatedPages(1, 100));
  ASSERT_TRUE(shallow.ok()) << ImportErrorMessage(shallow.error, shallow.errorDetail);
  EXPECT_EQ(shallow.summary.counts.entries, 101u);
}

// Texts SQLite hands back as they are stored, and files SQLite cannot read.
TEST(TableImport, IbusDbSkipsTextThatIsNotUtf8AndTellsAnUnreadableFile) {
  const ImportResult r = Import(IbusDb(
      std::string(kPhrasesTable) +
      "INSERT INTO phrases VALUES (1, 'a', '工', 1, 0), (2, 'b', CAST(x'FFFE' AS TEXT), 1, 0), "
      "(3, CAST(x'61FF' AS TEXT), '了', 1, 0), (4, 'c', CAST(x'E5B7' AS TEXT), 1, 0);"));
  ASSERT_TRUE(r.ok()) << ImportErrorMessage(r.error, r.errorDetail);
  EXPECT_EQ(r.nativeText, "工a\n");
  EXPECT_EQ(r.summary.skipped[SkipReason::kInvalidRecord], 3u);

  const std::string good =
      IbusDb(std::string(kPhrasesTable) + "INSERT INTO phrases VALUES (1, 'a', '工', 1, 0);");
  std::string scrambled = good;
  for (std::size_t i = 100; i < scrambled.size(); ++i)
    scrambled[i] = static_cast<char>(i * 37);
  std::string badSchema = IbusDb(std::string(kPhrasesTable) +
                                 "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                 "'CREATE TABLE phrases (id INTEGER PRIMARY' WHERE name = "
                                 "'phrases';");
  struct Case {
    const char* name;
    std::string bytes;
    ImportError error;
  };
  const Case cases[] = {
      {"the signature and nothing else", std::string("SQLite format 3\0", 16),
       ImportError::kNotSqliteDb},
      {"pages of noise", scrambled, ImportError::kNotSqliteDb},
      {"a schema SQLite cannot parse", badSchema, ImportError::kNotSqliteDb},
      {"cut inside its first page", good.substr(0, 600), ImportError::kNotSqliteDb},
      {"no phrases table", IbusDb("CREATE TABLE other (a);"), ImportError::kNotIbusDb},
      {"phrases without the columns",
       IbusDb("CREATE TABLE phrases (a); INSERT INTO phrases VALUES (1);"),
       ImportError::kNotIbusDb},
  };
  for (const Case& c : cases) {
    const ImportResult bad = Import(c.bytes);
    EXPECT_EQ(bad.error, c.error) << c.name << ": "
                                  << ImportErrorMessage(bad.error, bad.errorDetail);
  }
  EXPECT_NE(
      ImportErrorMessage(ImportError::kNotSqliteDb, {}).find("not a readable SQLite database"),
      std::string::npos);
}

TEST(TableImport, BadInputGivesOneErrorAndNoLines) {
  const std::string mb = FcitxMb({McRecord("a", 3, "工", 0), McRecord("b", 3, "了", 0)});
  std::string longRecord = FcitxMb({McRecord("a", 3, "工", 0)});
  longRecord.replace(longRecord.size() - 18, 4, U32(0x7FFFFFFF));  // phrase length past the end
  const std::string bin = ScimBin(ScimRecord("a", "工", 5) + ScimRecord("b", "了", 1));
  std::string scimLong = bin;
  scimLong[scimLong.size() - 7] = '\x7F';  // the second record's phrase runs past the end
  std::string random(1 << 20, '\0');
  std::mt19937 gen(7);
  for (char& c : random)
    c = static_cast<char>(gen());

  struct Case {
    const char* name;
    std::string bytes;
    ImportError error;
  };
  const Case cases[] = {
      {"empty", "", ImportError::kEmpty},
      {"mb truncated", mb.substr(0, mb.size() - 5), ImportError::kTruncated},
      {"mb header only", mb.substr(0, 20), ImportError::kTruncated},
      {"mb record length past the end", longRecord, ImportError::kTruncated},
      {"mb record count beyond the file", FcitxMb({}).substr(0, 29) + U32(1000),
       ImportError::kTruncated},
      {"mb key set longer than any", U32(0) + U8(3) + U32(0x7FFFFFFF), ImportError::kCorrupt},
      {"scim truncated", bin.substr(0, bin.size() - 3), ImportError::kTruncated},
      {"scim record past its end", scimLong, ImportError::kTruncated},
      {"scim without table", bin.substr(0, 60), ImportError::kTruncated},
      {"sqlite header only", std::string("SQLite format 3\0", 16) + std::string(84, '\0'),
       ImportError::kNotSqliteDb},
      {"rime compiled", "Rime::Table/4.0 and more", ImportError::kRimeCompiled},
      {"rime prism", "Rime::Prism/1.0", ImportError::kRimeCompiled},
      {"libime", std::string("\x00\x0F\xCA\xBE\x00\x00", 6), ImportError::kLibimeDict},
      {"rime without its header end", "---\nname: t\nsort: original\n工\ta\n",
       ImportError::kRimeNoHeaderEnd},
      {"random bytes", random, ImportError::kNotText},
      {"zero entries", "%chardef begin\n%chardef end\n", ImportError::kNoEntries},
      {"native without a character", "abc\n\n", ImportError::kNoEntries},
  };
  for (const Case& c : cases) {
    const ImportResult r = Import(c.bytes);
    EXPECT_EQ(r.error, c.error) << c.name << ": " << ImportErrorMessage(r.error, r.errorDetail);
    EXPECT_TRUE(r.nativeText.empty()) << c.name;
    EXPECT_FALSE(ImportErrorMessage(r.error, r.errorDetail).empty());
    const TableForConversion t = ReadTableForConversion(c.bytes, ImportOptions{});
    EXPECT_EQ(t.error, c.error) << c.name;
    EXPECT_TRUE(t.gbk.empty()) << c.name;
  }
}

TEST(TableImport, ForcedNativeGoesToTheConversionAsItStands) {
  ImportOptions native;
  native.format = TableFormat::kNative;
  // Even an empty or useless text, as a paste in the window.
  for (const std::string& bytes : {std::string(), std::string("abc\n"),
                                   std::string("\xB9\xA4"
                                               "a\n")}) {
    const TableForConversion t = ReadTableForConversion(bytes, native);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.gbk, bytes);
  }
  // Forcing a format reads the text as that format even where detection would not.
  const ImportResult columns = Import("工 a\n", TableFormat::kColumns);
  EXPECT_EQ(columns.nativeText, "工a\n");
}

// Damaged copies of every binary fixture and a Rime text: each import either reads lines or
// reports one error with none, and never reads outside its bytes (the sanitizer build checks).
TEST(TableImport, DamagedTablesGiveLinesOrOneError) {
  TempRunDirectory dir;
  const fs::path dbPath = dir.path() / "t.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, "
                         "freq INTEGER, user_freq INTEGER);"
                         "INSERT INTO phrases VALUES (1, 'a', '工', 5, 0), (2, 'aa', '式', 9, 0);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::vector<std::string> originals = {
      FcitxMb({McRecord("a", 3, "工", 0), McRecord("aw", 3, "工人", 0)}),
      ScimBin(ScimRecord("a", "工", 5) + ScimRecord("aa", "式", 1)),
      ReadWholeFile(dbPath),
      RimeHeader("columns: [code, text, weight]\n") + "a\t工\t1\naa\t式\t2\n",
  };
  std::mt19937 gen(11);
  for (const std::string& original : originals) {
    for (int round = 0; round < 300; ++round) {
      std::string bytes = original;
      const int flips = 1 + static_cast<int>(gen() % 4);
      for (int f = 0; f < flips; ++f)
        bytes[gen() % bytes.size()] = static_cast<char>(gen());
      if (round % 3 == 0) bytes.resize(gen() % bytes.size());
      const ImportResult r = Import(bytes);
      EXPECT_EQ(r.ok(), !r.nativeText.empty());
      // Rendered lines end with a line end; a text no reader claims goes on as it stands.
      if (r.ok() && r.summary.format != TableFormat::kNative) {
        EXPECT_EQ(r.nativeText.back(), '\n');
      }
    }
  }
}

TEST(RankWithinCodes, SortsEachCodeWithinItsOwnSlotsStably) {
  // Codes a, b, a, c, a, b: the a's hold slots 0, 2, 4 and the b's 1, 5.
  std::vector<TableEntry> entries = {{"1", "a", 1}, {"2", "b", 0}, {"3", "a", 5},
                                     {"4", "c", 9}, {"5", "a", 5}, {"6", "b", 2}};
  RankWithinCodes(entries);
  std::string order;
  for (const TableEntry& e : entries)
    order += std::string(e.text);
  EXPECT_EQ(order, "365412");
}

}  // namespace
}  // namespace xuanshu::formats
