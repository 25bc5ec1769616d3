/*
 * Tests how a corpus is read from a path. A folder yields its .txt files in name order. A list
 * file yields weighted articles, each resolved against the list's own folder. A frequency list
 * merges repeated texts into summed counts. A single article is read, prepared and refused when
 * blank. Each test writes files into a temporary directory, calls the reader and compares either
 * the sources or the one-line text of the CorpusError that every failing read fills and that
 * CorpusErrorMessage renders.
 */
#include "arena/corpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

// The temporary stream is closed at the end of the statement, so the bytes are on disk, unchanged
// by binary mode, before the next line reads the file.
void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps only the paths, so the order of the sources can be checked with one vector comparison.
std::vector<fs::path> Paths(const std::vector<CorpusSource>& sources) {
  std::vector<fs::path> out;
  for (const CorpusSource& s : sources)
    out.push_back(s.path);
  return out;
}

TEST(CorpusTest, AFolderIsItsTextFilesInNameOrder) {
  TempRunDirectory dir;
  // The extension is matched regardless of case ("a.TXT" is kept, "c.md" is not), and the expected
  // order puts the non-ASCII name after the ASCII ones.
  for (const char* name : {"b.txt", "a.TXT", "c.md", "十.txt"})
    Write(dir.path() / name, "字");
  // A folder whose name ends in .txt is neither listed nor entered: d.txt inside it never appears
  // among the sources.
  fs::create_directory(dir.path() / "sub.txt");
  Write(dir.path() / "sub.txt" / "d.txt", "字");
  // A link to a file is listed under its own name, beside the file it points to.
  fs::create_symlink(dir.path() / "b.txt", dir.path() / "e.txt");
  CorpusError error;
  const auto sources = ReadCorpusPath(dir.path(), error);
  ASSERT_TRUE(sources) << CorpusErrorMessage(error);
  EXPECT_EQ(Paths(*sources), (std::vector<fs::path>{dir.path() / "a.TXT", dir.path() / "b.txt",
                                                    dir.path() / "e.txt", dir.path() / "十.txt"}));
  for (const CorpusSource& s : *sources) {
    EXPECT_EQ(s.weight, 1);
    EXPECT_FALSE(s.IsList());
  }

  // A folder holding files but no .txt file is refused rather than read as an empty corpus.
  const fs::path empty = dir.path() / "empty";
  fs::create_directory(empty);
  Write(empty / "notes.md", "x");
  EXPECT_FALSE(ReadCorpusPath(empty, error));
  EXPECT_EQ(CorpusErrorMessage(error), "the folder " + empty.string() + " holds no .txt file");
}

TEST(CorpusTest, AListNamesArticlesRelativeToItselfWithWeights) {
  TempRunDirectory dir;
  fs::create_directory(dir.path() / "texts");
  Write(dir.path() / "texts" / "a.txt", "字");
  Write(dir.path() / "b.txt", "字");
  const fs::path list = dir.path() / "texts" / "corpus.lst";
  // A byte-order mark, CR LF, a blank line, an absolute path, spaces around the weight.
  Write(list,
        "\xEF\xBB\xBF"
        "a.txt\t3\r\n\r\n../b.txt\n" +
            (dir.path() / "b.txt").string() + "\t 12 \n");
  CorpusError error;
  const auto sources = ReadCorpusPath(list, error);
  ASSERT_TRUE(sources) << CorpusErrorMessage(error);
  ASSERT_EQ(sources->size(), 3u);
  EXPECT_EQ((*sources)[0].path, dir.path() / "texts" / "a.txt");
  // A relative path is joined to the list's folder as written: "../" is kept, not normalised away.
  EXPECT_EQ((*sources)[1].path, dir.path() / "texts" / "../b.txt");
  // An absolute path is kept as it stands, and its spaced weight " 12 " reads as 12.
  EXPECT_EQ((*sources)[2].path, dir.path() / "b.txt");
  EXPECT_EQ((*sources)[0].weight, 3);
  // A line without a TAB has weight 1.
  EXPECT_EQ((*sources)[1].weight, 1);
  EXPECT_EQ((*sources)[2].weight, 12);

  // A list written in GBK names its files by their UTF-8 names.
  Write(dir.path() / "文章.txt", "字");
  Write(dir.path() / "gbk.lst", G("文章.txt\t2\n"));
  const auto gbk = ReadCorpusPath(dir.path() / "gbk.lst", error);
  ASSERT_TRUE(gbk) << CorpusErrorMessage(error);
  EXPECT_EQ((*gbk)[0].path, dir.path() / "文章.txt");
  EXPECT_EQ((*gbk)[0].weight, 2);
}

// Every bad list says what is wrong and where, in one line.
TEST(CorpusTest, ABadListIsRefusedWithItsLine) {
  TempRunDirectory dir;
  Write(dir.path() / "a.txt", "字");
  fs::create_directory(dir.path() / "folder");
  const fs::path list = dir.path() / "list";
  const std::string at = list.string() + " line 2: ";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"a.txt\n", ""},
      {"a.txt\na.txt\t0\n", at + "the weight \"0\" is not a whole number from 1 to 1000000000000"},
      {"a.txt\na.txt\t-2\n",
       at + "the weight \"-2\" is not a whole number from 1 to 1000000000000"},
      {"a.txt\na.txt\t\n", at + "the weight \"\" is not a whole number from 1 to 1000000000000"},
      {"a.txt\na.txt\t1000000000001\n",
       at + "the weight \"1000000000001\" is not a whole number from 1 to 1000000000000"},
      {"a.txt\na.txt\t2.5\n",
       at + "the weight \"2.5\" is not a whole number from 1 to 1000000000000"},
      {"a.txt\na.txt\t2\t3\n", at + "more than one TAB"},
      {"a.txt\nmissing.txt\n", at + "cannot read " + (dir.path() / "missing.txt").string()},
      {"a.txt\nfolder\n",
       at + (dir.path() / "folder").string() + " is a folder or no regular file"},
      {"a.txt\nlist\n", at + "the list names itself"},
      {"a.txt\n\t4\n", at + "cannot read an empty path"},
      {"\n  \n", list.string() + " names no article"},
  };
  for (const auto& c : cases) {
    Write(list, c.text);
    CorpusError error;
    const auto sources = ReadCorpusPath(list, error);
    // A fresh error per case: a good read must leave its message empty.
    EXPECT_EQ(sources.has_value(), c.message.empty()) << c.text;
    EXPECT_EQ(CorpusErrorMessage(error), c.message) << c.text;
  }
  CorpusError error;
  // A path that does not exist is refused with no line number.
  EXPECT_FALSE(ReadCorpusPath(dir.path() / "nothing", error));
  EXPECT_EQ(CorpusErrorMessage(error), "cannot read " + (dir.path() / "nothing").string());
  EXPECT_FALSE(ArticleSource("-", error));
  EXPECT_EQ(CorpusErrorMessage(error), "standard input (-) cannot be one of several articles");
  EXPECT_FALSE(ArticleSource(dir.path() / "folder", error));
  // For a folder given as one article, only the problem code is checked, not the wording.
  EXPECT_EQ(error.problem, CorpusProblem::kNotAFile);
}

TEST(CorpusTest, AFrequencyListMergesItsTextsAndKeepsTheirCounts) {
  // UTF-8 and GBK read alike; spaces are no part of a text (the scan removes them), so "你 好" is
  // "你好"; CR LF and a blank line; a line with a character nothing holds (a private-use one) is
  // skipped and counted.
  const std::string utf8 = "你好\t3\r\n\n世界\t 2\n你 好\t4\n\xEE\xA0\x96\t9\nab\t1\n";
  // All four byte and encoding pairs must give the same three items. Only the UTF-8 text holds the
  // private-use line, so only it counts one skipped line.
  for (const auto& [bytes, encoding] :
       {std::pair{utf8, SourceEncoding::kAuto}, std::pair{utf8, SourceEncoding::kUtf8},
        std::pair{G("你好\t3\r\n\n世界\t 2\n你 好\t4\nab\t1\n"), SourceEncoding::kAuto},
        std::pair{G("你好\t3\r\n\n世界\t 2\n你 好\t4\nab\t1\n"), SourceEncoding::kGbk}}) {
    CorpusError error;
    const auto list = ParseFrequencyList(bytes, "words.txt", true, encoding, error);
    ASSERT_TRUE(list) << CorpusErrorMessage(error);
    EXPECT_EQ(list->kind, CorpusSourceKind::kWordList);
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->items[0].text, G("你好"));
    // "你好" 3 plus "你 好" 4, which the scan makes the same text: 7.
    EXPECT_EQ(list->items[0].count, 7);
    EXPECT_EQ(list->items[1].text, G("世界"));
    EXPECT_EQ(list->items[1].count, 2);
    EXPECT_EQ(list->items[2].text, "ab");
    EXPECT_EQ(list->skippedLines, bytes == utf8 ? 1 : 0);
  }
}

TEST(CorpusTest, ABadFrequencyListIsRefusedWithItsLine) {
  const struct {
    std::string text;
    bool words;
    std::string message;
  } cases[] = {
      {"的\t5\n了\t1\n", false, ""},
      {"的\t5\n了 1\n", false, "f line 2: no TAB between the text and its count"},
      {"的\t5\n了\t0\n", false,
       "f line 2: the count \"0\" is not a whole number from 1 to 1000000000000"},
      {"的\t5\n了\tx\n", false,
       "f line 2: the count \"x\" is not a whole number from 1 to 1000000000000"},
      {"的\t5\n了\t1\t2\n", true, "f line 2: more than one TAB"},
      {"的\t5\n的了\t1\n", false, "f line 2: \"的了\" is not one character"},
      {"的\t5\n的了\t1\n", true, ""},
      {"的\t5\n \t1\n", true, "f line 2: the text holds nothing to type"},
      {G("的\t5\n") + "\xFF\xFF\t1\n", true,
       "f line 2: bytes that are no text in the list's encoding"},
      {"的\t999999999999\n的\t2\n", true,
       "f line 2: the counts of one text add up past 1000000000000"},
      {"\n\n", true, "f names no article"},
  };
  for (const auto& c : cases) {
    CorpusError error;
    // The name "f" is what each message names as the place of the fault.
    const auto list = ParseFrequencyList(c.text, "f", c.words, SourceEncoding::kAuto, error);
    EXPECT_EQ(list.has_value(), c.message.empty()) << c.text;
    EXPECT_EQ(CorpusErrorMessage(error), c.message) << c.text;
  }
}

TEST(CorpusTest, AnArticleIsReadPreparedAndABlankOneRefused) {
  TempRunDirectory dir;
  Write(dir.path() / "a.txt", "我\n他");
  Write(dir.path() / "blank.txt", " \n\t\n");
  CorpusSource a;
  a.path = dir.path() / "a.txt";
  CorpusError error;
  const auto text = ReadCorpusArticle(a, SourceEncoding::kAuto, error);
  ASSERT_TRUE(text);
  // The LF between the two characters becomes CR LF in the prepared text.
  EXPECT_EQ(text->prepared.text, G("我\r\n他"));
  // The byte count is that of the file as written: two three-byte UTF-8 characters and one LF make
  // 7.
  EXPECT_EQ(text->bytes, 7);
  // A SHA-256 digest of 32 bytes written as 64 characters.
  EXPECT_EQ(text->sha256.size(), 64u);

  Corpus corpus;
  corpus.sources = {a, a};
  corpus.sources[1].path = dir.path() / "blank.txt";
  std::vector<std::size_t> seen;
  // The callback runs for the first article only. The whitespace-only second is refused, and that
  // refusal is the returned error.
  const CorpusError check =
      CheckCorpusArticles(corpus, SourceEncoding::kAuto,
                          [&](std::size_t i, const CorpusArticleText&) { seen.push_back(i); });
  EXPECT_EQ(seen, std::vector<std::size_t>{0});
  EXPECT_EQ(CorpusErrorMessage(check),
            "the article " + (dir.path() / "blank.txt").string() + " holds nothing to race");
}

}  // namespace
}  // namespace xuanshu
