// End to end: real code tables from a Debian package, turned into "字code" lines, through
// xuanshu-cli convert and register.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cin_table.h"
#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;
using testing::U;

using testing::kOpenVanillaTables;

struct CinTable {
  std::string lines;                               // "字code" lines, UTF-8
  std::vector<GbkText> firstAppearance;            // single GBK characters, each once
  std::map<GbkText, std::set<std::string>> codes;  // character → its codes, lower case
};

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Reads the %chardef section of a .cin file ("code value" lines).
CinTable ReadCin(const fs::path& path) {
  CinTable table;
  testing::ForEachCinDefinition(path, [&](const std::string& code, const std::string& value) {
    table.lines += value + code + "\n";
    const GbkConversion gbk = Utf8ToGbk(value);
    // The conversion takes every single character: two bytes of GBK (the second may be below
    // 0x80) or the four bytes of a character beyond GBK.
    if (gbk.unconvertible != 0 || !IsOneWideChar(gbk.text)) return;
    auto [it, isNew] = table.codes.try_emplace(gbk.text);
    if (isNew) table.firstAppearance.push_back(gbk.text);
    it->second.insert(Lower(code));
  });
  return table;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int RunCli(const std::string& arguments) {
  const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// The key part of a first-section code: without "_" and without a selection suffix (= … digit).
std::string Keys(std::string code) {
  if (!code.empty() && code.back() == '_') {
    code.pop_back();
    return code;
  }
  if (!code.empty() && code.back() >= '1' && code.back() <= '7') {
    code.pop_back();
    while (!code.empty() && code.back() == '=')
      code.pop_back();
  }
  return code;
}

class ConversionEndToEnd : public ::testing::TestWithParam<const char*> {
 protected:
  TempRunDirectory dir;
};

TEST_P(ConversionEndToEnd, ConvertAndRegisterARealTable) {
  const fs::path cin = kOpenVanillaTables / GetParam();
  ASSERT_TRUE(fs::exists(cin)) << cin << " is missing: install openvanilla-imgeneric-data-zh-cn";
  const CinTable cinTable = ReadCin(cin);
  ASSERT_GT(cinTable.firstAppearance.size(), 3000u);

  const fs::path table = dir.path() / "table.txt";
  const fs::path empty = dir.path() / "empty.txt";
  WriteFile(table, cinTable.lines);
  WriteFile(empty, "");
  ASSERT_EQ(RunCli("convert " + Quote(table) + " -o " + Quote(dir.path() / "out.bin")), 0);
  // An empty text as the window would take it: only the fixed sections.
  ASSERT_EQ(
      RunCli("convert --format native " + Quote(empty) + " > " + Quote(dir.path() / "fixed.bin")),
      0);
  const std::string out = ReadWholeFile(dir.path() / "out.bin");
  const std::string fixed = ReadWholeFile(dir.path() / "fixed.bin");

  // The format: no line breaks, tokens each followed by exactly one space.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(out.back(), ' ');
  EXPECT_EQ(out.find("  "), std::string::npos);
  ASSERT_TRUE(out.ends_with(fixed));
  EXPECT_NE(fixed.find(G("，, 。. ")), std::string::npos);
  EXPECT_NE(fixed.find(G("＝=_ ")), std::string::npos);
  EXPECT_TRUE(fixed.ends_with(G("㊣====_ ˉ====_ ")));

  // The first section: every character of the table once, in order of first appearance, each
  // with one of its own codes (plus "_" or a selection suffix).
  const std::string first = out.substr(0, out.size() - fixed.size());
  std::vector<GbkText> chars;
  std::size_t selections = 0;
  for (std::size_t pos = 0; pos < first.size();) {
    const std::size_t space = first.find(' ', pos);
    ASSERT_NE(space, std::string::npos);
    const std::string token = first.substr(pos, space - pos);
    ASSERT_GT(token.size(), 2u);
    const GbkText ch = token.substr(0, CharWidthAt(token, 0));
    const std::string code = token.substr(ch.size());
    chars.push_back(ch);
    if (code.back() != '_' && code.size() > 1 && code.back() <= '7' && code.back() >= '1') {
      ++selections;
    }
    EXPECT_TRUE(cinTable.codes.at(ch).contains(Lower(Keys(code)))) << U(token);
    pos = space + 1;
  }
  EXPECT_EQ(chars, cinTable.firstAppearance);
  EXPECT_GT(selections, 0u);

  // The same table as GBK bytes gives the same entry.
  WriteFile(dir.path() / "table-gbk.txt", Utf8ToGbkSkippingLines(cinTable.lines).text);
  ASSERT_EQ(RunCli("convert --encoding gbk " + Quote(dir.path() / "table-gbk.txt") + " -o " +
                   Quote(dir.path() / "out-gbk.bin")),
            0);
  EXPECT_EQ(ReadWholeFile(dir.path() / "out-gbk.bin"), out);

  // register writes exactly what convert printed; a second registration replaces it.
  const fs::path folder = dir.path() / "site";
  fs::create_directory(folder);
  const fs::path entry = folder / fs::path(u8"参赛输入法") / fs::path(u8"码表.TXT");
  ASSERT_EQ(RunCli("register 码表 " + Quote(table) + " --folder " + Quote(folder)), 0);
  EXPECT_EQ(ReadWholeFile(entry), out);
  WriteFile(dir.path() / "small.txt", "为w\n");
  ASSERT_EQ(
      RunCli("register 码表 " + Quote(dir.path() / "small.txt") + " --folder " + Quote(folder)), 0);
  EXPECT_EQ(ReadWholeFile(entry), G("为w_ ") + fixed);
}

INSTANTIATE_TEST_SUITE_P(OpenVanilla, ConversionEndToEnd,
                         ::testing::Values("wubizixing.cin", "zhengma.cin"));

TEST(CliConversionErrors, OneLineAndNonZeroExit) {
  TempRunDirectory dir;
  const fs::path table = dir.path() / "t.txt";
  // 😀 is kept as its four-byte form; the private-use U+E816 has no GB18030 code left.
  WriteFile(table, "为w\n\xF0\x9F\x98\x80x\n\xEE\xA0\x96y\n的d\n");
  const fs::path err = dir.path() / "err.txt";
  const std::string toErr = " 2> " + Quote(err);

  // A line GBK cannot hold is skipped and counted in the summary line, apart from the entries
  // the conversion keeps.
  ASSERT_EQ(RunCli("convert " + Quote(table) + " -o " + Quote(dir.path() / "o.bin") + toErr), 0);
  EXPECT_TRUE(ReadWholeFile(dir.path() / "o.bin").starts_with(G("为w_ 😀x_ 的d_ ，, ")));
  EXPECT_NE(ReadWholeFile(err).find("format native (UTF-8), entries 3, single characters 3, "
                                    "words 0, skipped lines 0, lines with characters GBK cannot "
                                    "hold 1\n"),
            std::string::npos)
      << ReadWholeFile(err);

  // Punctuation values: line i is row i; an empty line is an empty box.
  WriteFile(dir.path() / "p.txt", "abc\r\n\r\nv\n");
  ASSERT_EQ(RunCli("convert " + Quote(table) + " --punct-file " + Quote(dir.path() / "p.txt") +
                   " -o " + Quote(dir.path() / "p.bin")),
            0);
  EXPECT_NE(ReadWholeFile(dir.path() / "p.bin").find(G(" ，abc_ 。. ／v_ ；; ")),
            std::string::npos);

  std::string lines28;
  for (int i = 0; i < 28; ++i)
    lines28 += "x\n";
  WriteFile(dir.path() / "p28.txt", lines28);
  const fs::path folder = dir.path() / "site";
  fs::create_directory(folder);
  WriteFile(table, "为w\n的d\n");
  const std::vector<std::string> failing = {
      "convert " + Quote(table) + " --punct-file " + Quote(dir.path() / "p28.txt"),
      "convert " + Quote(dir.path() / "missing.txt"),
      "convert " + Quote(table) + " --encoding latin1",
      "register 'a/b' " + Quote(table) + " --folder " + Quote(folder),
      "register '..' " + Quote(table) + " --folder " + Quote(folder),
      "register ok " + Quote(table) + " --folder " + Quote(dir.path() / "no" / "such"),
  };
  for (const std::string& args : failing) {
    EXPECT_NE(RunCli(args + " > /dev/null" + toErr), 0) << args;
    const std::string message = ReadWholeFile(err);
    EXPECT_TRUE(message.starts_with("xuanshu-cli: ")) << args << ": " << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << args << ": " << message;
  }
  EXPECT_FALSE(PathExists(folder / fs::path(u8"参赛输入法") / "a"));
  EXPECT_TRUE(ListFolder(folder / fs::path(u8"参赛输入法")).textFiles.empty());
}

}  // namespace
}  // namespace xuanshu
