// End to end: xuanshu-cli on inputs that are endless, broken or hostile, and outputs that are not
// regular files. Each case gets one clear line and loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "platform/files.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::JsonValue;
using testing::TempRunDirectory;

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs xuanshu-cli with `arguments` (shell words) in `dir`, capturing both outputs.
CliRun RunCli(const fs::path& dir, const std::string& arguments) {
  const fs::path out = dir / "stdout.txt";
  const fs::path err = dir / "stderr.txt";
  const std::string command = std::string("{ '") + XUANSHU_CLI + "' " + arguments + "; } > " +
                              Quote(out) + " 2> " + Quote(err);
  const int status = std::system(command.c_str());
  CliRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  return run;
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = dir_.path() / "table.txt";
    ASSERT_TRUE(WriteFileAtomic(table_, "我wo\n们mf\n"));
    article_ = dir_.path() / "article.txt";
    ASSERT_TRUE(WriteFileAtomic(article_, "我们我们"));
    const std::string folder = " --folder " + Quote(dir_.path());
    ASSERT_EQ(RunCli(dir_.path(), "register A " + Quote(table_) + folder).status, 0);
    ASSERT_EQ(RunCli(dir_.path(), "register B " + Quote(table_) + folder).status, 0);
  }
  std::string Race(const std::string& article) const {
    return "race --champion A --challenger B --rate fast --folder " + Quote(dir_.path()) +
           " --article " + article;
  }

  TempRunDirectory dir_;
  fs::path table_;
  fs::path article_;
};

TEST_F(BadInput, EndlessInputsAreRefusedWithOneLine) {
  const std::string folder = " --folder " + Quote(dir_.path());
  for (const std::string& args :
       std::vector<std::string>{Race("/dev/zero"), "register z /dev/zero" + folder,
                                "register z -" + folder + " < /dev/zero", "convert /dev/zero",
                                Race("-") + " < /dev/zero"}) {
    const CliRun run = RunCli(dir_.path(), args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(Lines(run.err), 1u) << args << ": " << run.err;
    EXPECT_NE(run.err.find("larger than 512 MiB"), std::string::npos) << args << ": " << run.err;
  }
  EXPECT_FALSE(PathExists(ContestFolderPath() / "z.TXT"));
}

TEST_F(BadInput, OutputToDevicesFifosAndLinksKeepsThem) {
  // A link to the standard output (as /dev/stdout is one) writes to it instead of replacing it.
  // The link is the test's own, so a failure never replaces anything of the system's.
  const fs::path toStdout = dir_.path() / "stdout-link";
  fs::create_symlink("/proc/self/fd/1", toStdout);
  CliRun run = RunCli(dir_.path(), "convert " + Quote(table_) + " -o " + Quote(toStdout));
  ASSERT_EQ(run.status, 0) << run.err;
  const CliRun plain = RunCli(dir_.path(), "convert " + Quote(table_));
  EXPECT_EQ(run.out, plain.out);
  EXPECT_FALSE(run.out.empty());
  // A link is followed; its target gets the bytes.
  const fs::path target = dir_.path() / "target.bin";
  const fs::path link = dir_.path() / "link.bin";
  fs::create_symlink(target.filename(), link);
  run = RunCli(dir_.path(), "convert " + Quote(table_) + " -o " + Quote(link));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), plain.out);
  // A FIFO stays a FIFO and its reader gets the bytes.
  const fs::path fifo = dir_.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  run = RunCli(dir_.path(), "convert " + Quote(table_) + " -o " + Quote(fifo) + " & cat " +
                                Quote(fifo) + "; wait");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, plain.out);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(BadInput, EveryOutputPathKeepsLinksFifosAndModes) {
  const CliRun plain = RunCli(dir_.path(), "convert " + Quote(table_));
  ASSERT_EQ(plain.status, 0);
  const std::string tournament =
      "tournament A B --article " + Quote(article_) + " --folder " + Quote(dir_.path());
  struct Case {
    std::string command;  // the output path follows
    std::string start;    // what the output begins with
  };
  for (const Case& c : {Case{"convert " + Quote(table_) + " -o ", plain.out},
                        Case{tournament + " --html ", "<!DOCTYPE html>"}}) {
    SCOPED_TRACE(c.command);
    // A link is followed: its target gets the bytes, the link stays.
    const fs::path target = dir_.path() / "target.out";
    const fs::path link = dir_.path() / "link.out";
    fs::remove(target);
    fs::remove(link);
    fs::create_symlink(target.filename(), link);
    CliRun run = RunCli(dir_.path(), c.command + Quote(link));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target).rfind(c.start, 0), 0u);
    // A FIFO stays a FIFO and its reader gets the bytes.
    const fs::path fifo = dir_.path() / "fifo";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    run = RunCli(dir_.path(), c.command + Quote(fifo) + " >/dev/null & timeout 20 cat " +
                                  Quote(fifo) + "; wait $!");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out.substr(0, 80);
    EXPECT_TRUE(fs::is_fifo(fifo));
    // A new file takes the umask; a replaced file keeps its mode.
    fs::remove(target);
    const mode_t umask = ::umask(077);  // inherited by the command
    run = RunCli(dir_.path(), c.command + Quote(target));
    ::umask(umask);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    fs::permissions(target, fs::perms(0640));
    run = RunCli(dir_.path(), c.command + Quote(target));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    // A folder is refused with one line that says why.
    run = RunCli(dir_.path(), c.command + Quote(dir_.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("Is a directory"), std::string::npos) << run.err;
  }
}

TEST_F(BadInput, ErrorLinesShowControlBytesEscapedAndLongLinesCut) {
  const fs::path folder = dir_.path() / "keytime";
  fs::create_directory(folder);
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J" + std::string(5000, 'x');
  ASSERT_TRUE(WriteFileAtomic(folder / "按键时间当量表.tdb", "ow\t1\n" + hostile + "\n"));
  const CliRun run = RunCli(dir_.path(), "keytime-index --folder " + Quote(folder));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), 1u);
  EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\\x1B]0;owned\\x07"), std::string::npos) << run.err;
  EXPECT_LT(run.err.size(), 400u);
}

TEST_F(BadInput, RaceRefusesAnArticleOrEntryWithNothingToRace) {
  const fs::path empty = dir_.path() / "empty.txt";
  ASSERT_TRUE(WriteFileAtomic(empty, ""));
  const fs::path blank = dir_.path() / "blank.txt";
  ASSERT_TRUE(WriteFileAtomic(blank, "  \r\n\u3000\n\t"));
  const fs::path emptyEntry = dir_.path() / "empty.TXT";
  ASSERT_TRUE(WriteFileAtomic(emptyEntry, ""));
  const fs::path asciiEntry = dir_.path() / "ascii.TXT";
  ASSERT_TRUE(WriteFileAtomic(asciiEntry, "a a b b "));
  const fs::path binaryEntry = dir_.path() / "binary.TXT";
  ASSERT_TRUE(WriteFileAtomic(binaryEntry, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
  const std::string folder = " --folder " + Quote(dir_.path());
  const std::string article = " --article " + Quote(article_);
  struct Case {
    std::string arguments;
    std::string expected;  // part of the one error line
  };
  const std::vector<Case> cases = {
      {Race(Quote(empty)), "holds nothing to race"},
      {Race(Quote(blank)), "holds nothing to race"},
      {"race --champion " + Quote(emptyEntry) + " --challenger B" + article + folder,
       "not an entry table"},
      {"race --champion A --challenger " + Quote(asciiEntry) + article + folder,
       "not an entry table"},
      {"race --champion " + Quote(binaryEntry) + " --challenger B" + article + folder,
       "not an entry table"},
  };
  for (const Case& c : cases) {
    for (const std::string& form : {std::string(), std::string(" --json")}) {
      SCOPED_TRACE(c.arguments + form);
      const CliRun run = RunCli(dir_.path(), c.arguments + form);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Lines(run.err), 1u) << run.err;
      EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    }
  }
  // The same entries race over an article that holds something.
  EXPECT_EQ(RunCli(dir_.path(), Race(Quote(article_))).status, 0);
}

TEST_F(BadInput, NamesFromFileNamesReachTheTerminalEscaped) {
  // Entry files given by path: their names come from file names, which may hold any byte but "/".
  const std::string entry = ReadWholeFile(ContestFolderPath() / "A.TXT");
  const fs::path first = dir_.path() / "e\x1b]0;owned\x07.TXT";
  const fs::path second = dir_.path() / "f\x01\x7f\x1b[2J.TXT";
  ASSERT_TRUE(WriteFileAtomic(first, entry));
  ASSERT_TRUE(WriteFileAtomic(second, entry));
  const std::string article = " --article " + Quote(article_);
  for (const std::string& command :
       {"race --champion " + Quote(first) + " --challenger " + Quote(second) + article,
        "race --champion " + Quote(first) + " --challenger " + Quote(second) + article + " --words",
        "tournament " + Quote(first) + " " + Quote(second) + " " + Quote(first) + article,
        "tournament " + Quote(first) + " " + Quote(second) + article + " --words"}) {
    SCOPED_TRACE(command);
    const CliRun run = RunCli(dir_.path(), command);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string* text : {&run.out, &run.err}) {
      for (const char c : *text) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 ? b != 0x7F : c == '\n' || c == '\r') << "byte " << int{b};
      }
    }
    EXPECT_NE(run.out.find("e\\x1B]0;owned\\x07"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("f\\x01\\x7F\\x1B[2J"), std::string::npos) << run.out;
  }
}

// Every message that names or quotes something from outside is safe for a terminal and short:
// analyze's table names entries as file names give them, and a key-time table's bad field of any
// length is quoted by its first few dozen characters, in the warning and in the page.
TEST_F(BadInput, AnalyzeShowsNamesEscapedAndQuotesABadKeyTimeFieldShortly) {
  const std::string entry = ReadWholeFile(ContestFolderPath() / "A.TXT");
  const fs::path named = dir_.path() / "e\x1b]0;owned\x07.TXT";
  ASSERT_TRUE(WriteFileAtomic(named, entry));
  const fs::path keytimes = dir_.path() / "keytime";
  fs::create_directory(keytimes);
  ASSERT_TRUE(WriteFileAtomic(keytimes / "按键时间当量表.tdb",
                              "ow\t\x1b[2J" + std::string(5u << 20, '7') + "\n"));
  const fs::path page = dir_.path() / "page.html";
  const std::string command = "analyze " + Quote(named) + " A --article " + Quote(article_) +
                              " --folder " + Quote(dir_.path()) + " --keytime-folder " +
                              Quote(keytimes);
  for (const std::string& form : {std::string(), " --html " + Quote(page)}) {
    SCOPED_TRACE(form);
    const CliRun run = RunCli(dir_.path(), command + form);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 400);
    for (const std::string* text : {&run.out, &run.err}) {
      for (const char c : *text) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 ? b != 0x7F : c == '\n' || c == '\r') << "byte " << int{b};
      }
    }
    EXPECT_EQ(Lines(run.err), 1u) << run.err.substr(0, 400);
    EXPECT_LT(run.err.size(), 400u);
    EXPECT_NE(run.err.find("\\x1B[2J7777"), std::string::npos) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find("…"), std::string::npos) << run.err.substr(0, 400);
    if (form.empty()) {
      EXPECT_NE(run.out.find("e\\x1B]0;owned\\x07"), std::string::npos) << run.out;
    }
  }
  EXPECT_LT(fs::file_size(page), std::uintmax_t{1} << 20);
}

// Messages name what is wrong: a repeated option, a bad model argument, the reason an entry or a
// report cannot be written, and standard output that cannot be written.
// A long code typed many times makes the lists and reports as long as the keystrokes: the JSON
// holds at most 1 MiB of each, cut at an item or character boundary with "…", and says beside it
// how much there was. A race whose texts fit is written whole, with no such member.
TEST_F(BadInput, RaceJsonCutsTextsThatGrowWithTheKeystrokes) {
  const fs::path table = dir_.path() / "long.txt";
  ASSERT_TRUE(WriteFileAtomic(table, "我" + std::string(300000, 'a') + "\n们mf\n"));
  const std::string folder = " --folder " + Quote(dir_.path());
  ASSERT_EQ(RunCli(dir_.path(), "register L " + Quote(table) + folder).status, 0);
  const fs::path article = dir_.path() / "ten.txt";
  ASSERT_TRUE(WriteFileAtomic(article, "我我我我我我我我我们"));
  const CliRun run = RunCli(dir_.path(), "race --champion L --challenger A --rate fast --json" +
                                             folder + " --article " + Quote(article));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.out.size(), std::size_t{8} << 20);
  const JsonValue result = testing::ParseJson(run.out);
  const JsonValue& champion = result["champion"];
  const std::string& typed = champion["typedList"].string;
  EXPECT_TRUE(typed.ends_with("…")) << typed.substr(typed.size() - 20);
  EXPECT_EQ(champion["typedListCut"]["items"].number, 10);
  EXPECT_EQ(champion["typedListCut"]["shownItems"].number, 3);
  const JsonValue& lists = champion["codeLengthListsCut"];
  int cutLists = 0;
  for (const JsonValue& cut : lists.array) {
    if (cut.kind == JsonValue::Kind::kNull) continue;
    ++cutLists;
    EXPECT_EQ(cut["items"].number, 9);
    EXPECT_EQ(cut["shownItems"].number, 3);
  }
  EXPECT_EQ(cutLists, 1);
  EXPECT_GT(champion["reportsCut"]["keyBalance"]["characters"].number, 1 << 20);
  EXPECT_LE(champion["reports"]["keyBalance"].string.size(), std::size_t{3} << 20);
  // The challenger's texts are short: whole, and nothing says they were cut.
  const JsonValue& challenger = result["challenger"];
  EXPECT_EQ(challenger.object.count("typedListCut"), 0u);
  EXPECT_EQ(challenger.object.count("codeLengthListsCut"), 0u);
  EXPECT_EQ(challenger.object.count("reportsCut"), 0u);
  EXPECT_FALSE(challenger["typedList"].string.ends_with("…"));
}

TEST_F(BadInput, MessagesNameWhatIsWrong) {
  const std::string folder = " --folder " + Quote(dir_.path());
  fs::create_directory(ContestFolderPath() / "C.TXT");  // the entry file cannot replace a folder
  const fs::path keytimes = dir_.path() / "keytime";
  fs::create_directory(keytimes);
  ASSERT_TRUE(WriteFileAtomic(keytimes / "按键时间当量表.tdb", "ow\t1\n"));
  struct Case {
    std::string arguments;
    int status;
    std::string said;     // part of the one error line
    std::string notSaid;  // never part of it
  };
  const std::vector<Case> cases = {
      {Race(Quote(article_)) + " --rate fast", 2, "--rate is given more than once", "unknown"},
      {Race(Quote(article_)) + " --json --json", 2, "--json is given more than once", "unknown"},
      {"model A bad" + folder, 2, "unknown model \"bad\"", "--model"},
      {"register C " + Quote(table_) + folder, 1, "failed to write the entry C into", ""},
      {"--version > /dev/full", 1, "cannot write the output", ""},
      {"--help > /dev/full", 1, "cannot write the output", ""},
      {"keytime-index --folder " + Quote(keytimes) + " > /dev/full", 1, "cannot write the output",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliRun run = RunCli(dir_.path(), c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    if (!c.notSaid.empty()) {
      EXPECT_EQ(run.err.find(c.notSaid), std::string::npos) << run.err;
    }
  }
  // The messages end with the system's reason.
  const CliRun entry = RunCli(dir_.path(), "register C " + Quote(table_) + folder);
  EXPECT_NE(entry.err.find(": Is a directory"), std::string::npos) << entry.err;
  for (const char* full : {"--version > /dev/full", "--help > /dev/full"}) {
    const CliRun run = RunCli(dir_.path(), full);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << full << run.err;
  }
}

TEST_F(BadInput, ArticleValidInNeitherEncodingIsReadAsTheCloserOneAndTheUserIsTold) {
  // A real article in UTF-8, cut inside its last character.
  std::string text = ReadWholeFile(fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt");
  text.resize(text.rfind("。") + 2);
  ASSERT_TRUE(WriteFileAtomic(article_, text));
  CliRun run = RunCli(dir_.path(), Race(Quote(article_)) + " --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string missing = testing::ParseJson(run.out)["champion"]["missingText"].string;
  EXPECT_EQ(missing.substr(0, 24), "江边小城的早晨天") << missing.substr(0, 60);
  EXPECT_NE(run.err.find("read as UTF-8, 2 invalid byte(s) dropped"), std::string::npos) << run.err;
  // A byte-order mark before GBK text is not raced.
  ASSERT_TRUE(WriteFileAtomic(article_, "\xEF\xBB\xBF" + G("我们")));
  run = RunCli(dir_.path(), Race(Quote(article_)) + " --json --encoding gbk");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::ParseJson(run.out)["raceText"].string, "我们");
}

}  // namespace
}  // namespace xuanshu
