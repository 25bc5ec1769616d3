// End to end: how register and convert reduce an imported table (--reduce, --table-punctuation,
// --explain, the model that prices the forms) and what the summary line says. The real tables
// are checked against an independent computation by reduction_reference.py.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;
using testing::U;

int RunCli(const std::string& arguments) {
  const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

class ReductionCli : public ::testing::Test {
 protected:
  TempRunDirectory dir;

  fs::path Write(const char* name, std::string_view bytes) {
    const fs::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // convert TABLE ARGS: the exit status; the entry's text before its punctuation section
  // (UTF-8) and the summary line go to `first` and `summary`.
  int Convert(const fs::path& table, const std::string& args, std::string& first,
              std::string& summary) {
    const fs::path out = dir.path() / "out.bin";
    const fs::path err = dir.path() / "err.txt";
    fs::remove(out);
    const int status =
        RunCli("convert " + Quote(table) + " " + args + " -o " + Quote(out) + " 2> " + Quote(err));
    summary = ReadWholeFile(err);
    const std::string entry = fs::exists(out) ? ReadWholeFile(out) : std::string();
    first = U(entry.substr(0, entry.find(G("，"))));
    return status;
  }
};

// 悦 shows its unique "xpcru" first and is the second candidate of "pcru"; the comma is coded
// for symbol input.
constexpr std::string_view kRime =
    "---\nname: t\nsort: original\n...\n兑\tpcru\n悦\txpcru\n悦\tpcru\n，\tzzbd3\n甲\tab\n乙\tab\n"
    "甲\tabc\n乙\tabc\n";

TEST_F(ReductionCli, AnImportedTableIsReducedByDefaultAndAsAsked) {
  const fs::path table = Write("t.dict.yaml", kRime);
  struct Case {
    std::string args;
    std::string first;
    std::string counts;
  };
  const std::vector<Case> cases = {
      {"", "兑pcru 悦xpcru 甲ab_ 乙ab2 ",
       ", characters typed by a later code 0, characters typed with a selection 1, punctuation "
       "marks set aside 1\n"},
      {"--model space", "兑pcru 悦pcru2 甲ab_ 乙ab2 ",
       ", characters typed by a later code 1, characters typed with a selection 2, punctuation "
       "marks set aside 1\n"},
      {"--table-punctuation keep", "兑pcru 悦xpcru ",  // the comma's own token comes first
       ", characters typed by a later code 0, characters typed with a selection 1, punctuation "
       "marks set aside 0\n"},
      // The registration rule gives 兑 and 悦 the same keys.
      {"--reduce first", "兑pcru 悦pcru 甲ab_ 乙abc_ ",
       ", characters typed by a later code 2, characters typed with a selection 0, punctuation "
       "marks set aside 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string first;
    std::string summary;
    ASSERT_EQ(Convert(table, c.args, first, summary), 0) << summary;
    EXPECT_EQ(first, c.first);
    EXPECT_TRUE(summary.starts_with("xuanshu-cli: format rime (UTF-8), entries 8,")) << summary;
    EXPECT_TRUE(summary.ends_with(c.counts)) << summary;
  }
}

TEST_F(ReductionCli, NativeLinesKeepTheRegistrationRuleUnlessAsked) {
  const fs::path table = Write("t.txt", "甲ab\n乙ab\n甲abc\n乙abc\n，zzbd3\n");
  std::string first;
  std::string summary;
  ASSERT_EQ(Convert(table, "", first, summary), 0);
  EXPECT_EQ(first, "甲ab_ 乙abc_ ");
  EXPECT_TRUE(summary.ends_with("lines with characters GBK cannot hold 0\n")) << summary;
  ASSERT_EQ(Convert(table, "--reduce cheapest --table-punctuation aside", first, summary), 0);
  EXPECT_EQ(first, "甲ab_ 乙ab2 ");
  EXPECT_TRUE(summary.ends_with("punctuation marks set aside 1\n")) << summary;
}

TEST_F(ReductionCli, ExplainWritesOneRowPerCharacter) {
  const fs::path table = Write("t.dict.yaml", kRime);
  const fs::path explain = dir.path() / "explain.txt";
  std::string first;
  std::string summary;
  ASSERT_EQ(Convert(table, "--model space --explain " + Quote(explain), first, summary), 0);
  EXPECT_EQ(ReadWholeFile(explain),
            "兑\tpcru\tpcru_\n"
            "悦\tpcru2\tpcru2\txpcru\t1\txpcru\txpcru_\n"
            "甲\tab_\tab_\tabc\t1\tabc_\tabc_\n"
            "乙\tab2\tab2\tabc\t2\tabc2\tabc2\n");
  // The registration rule has nothing to explain.
  const fs::path native = Write("n.txt", "甲ab\n");
  EXPECT_EQ(Convert(native, "--explain " + Quote(explain), first, summary), 1);
  EXPECT_NE(summary.find("--reduce cheapest"), std::string::npos) << summary;
  EXPECT_EQ(Convert(table, "--reduce first --explain " + Quote(explain), first, summary), 1);
}

TEST_F(ReductionCli, BadValuesAreUsageErrors) {
  const fs::path table = Write("t.dict.yaml", kRime);
  std::string first;
  std::string summary;
  for (const char* args : {"--reduce fewest", "--table-punctuation drop", "--model fast"}) {
    EXPECT_EQ(Convert(table, args, first, summary), 2) << args;
    EXPECT_EQ(first, "") << args;
  }
}

TEST_F(ReductionCli, RegisterPricesTheFormsUnderTheEntrysModel) {
  const fs::path table = Write("t.dict.yaml", kRime);
  const std::string folder = " --folder " + Quote(dir.path()) + " 2> /dev/null";
  const fs::path entry = dir.path() / "参赛输入法" / "仓颉.TXT";
  ASSERT_EQ(RunCli("register 仓颉 " + Quote(table) + " --model space" + folder), 0);
  EXPECT_TRUE(U(ReadWholeFile(entry)).starts_with("兑pcru 悦pcru2 "));
  // Registered again without --model: the stored model still prices the forms.
  ASSERT_EQ(RunCli("register 仓颉 " + Quote(table) + folder), 0);
  EXPECT_TRUE(U(ReadWholeFile(entry)).starts_with("兑pcru 悦pcru2 "));
  ASSERT_EQ(RunCli("register 仓颉 " + Quote(table) + " --model spec" + folder), 0);
  EXPECT_TRUE(U(ReadWholeFile(entry)).starts_with("兑pcru 悦xpcru "));
}

}  // namespace
}  // namespace xuanshu
