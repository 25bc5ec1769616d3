// End to end: four real code tables from a Debian package in a tournament over three articles of
// real Chinese text; every race and every solo of `xuanshu-cli tournament --json` must equal
// `xuanshu-cli race --json` of that pair, field by field. Then the command's bad input, and the
// HTML report rendered by a real browser.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cin_table.h"
#include "json_reader.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::CinAsLines;
using testing::G;
using testing::JsonValue;
using testing::kOpenVanillaTables;
using testing::ParseJson;
using testing::TempRunDirectory;

const fs::path kFortunes = "/usr/share/games/fortunes";

// Single quotes make the shell behind popen and std::system take each path as one word, including
// paths with spaces or CJK folder names such as 参赛输入法.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// status stays -1 when popen fails or the child did not exit normally; out holds only what the
// command wrote to its standard output.
struct CliRun {
  int status = -1;
  std::string out;
};

// Runs xuanshu-cli with `arguments` (standard error as the arguments redirect it).
CliRun Cli(const std::string& arguments) {
  // The command goes through the shell, so callers can append redirections such as "2>/dev/null"
  // or "2>&1 >/dev/null" to choose which stream reaches out.
  const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments;
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[65536];
  std::size_t n;
  // The pipe is read in 64 KiB chunks until end of file before pclose, so large JSON output is
  // read in full.
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status; WIFEXITED and WEXITSTATUS turn it into the exit code, and death
  // by a signal leaves -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two-byte characters of a missing text (UTF-8 from the JSON).
std::int64_t CharCount(const std::string& utf8) {
  const GbkText gbk = G(utf8);
  std::int64_t n = 0;
  // Steps by the width CharWidthAt reports at each position of the GBK text, so n counts
  // characters, not bytes.
  for (std::size_t pos = 0; pos < gbk.size(); pos += CharWidthAt(gbk, pos))
    ++n;
  return n;
}

// Compares one side of the tournament JSON with one side of race JSON: four scalar figures, the
// first five code length counts, and missingCount against the characters counted in race's
// missingText.
void ExpectFigures(const JsonValue& fig, const JsonValue& side) {
  for (const char* key : {"keyCount", "speed", "selectCount", "asciiCount"})
    EXPECT_EQ(fig[key].number, side[key].number) << key;
  for (std::size_t k = 0; k < 5; ++k)
    EXPECT_EQ(fig["codeLengthCounts"][k].number, side["codeLengthCounts"][k].number) << k;
  EXPECT_EQ(fig["missingCount"].number, CharCount(side["missingText"].string));
}

class TournamentEndToEnd : public ::testing::Test {
 protected:
  // Each .cin table is turned into lines and registered into site under its entry name; a failed
  // ASSERT here stops SetUp, and gtest then skips the test body.
  void SetUp() override {
    site = dir.path() / "site";
    fs::create_directories(site / fs::path(u8"参赛输入法"));
    for (const auto& [name, cin] : kTables) {
      ASSERT_TRUE(fs::exists(kOpenVanillaTables / cin))
          << cin << " is missing: install openvanilla-imgeneric-data-zh-cn";
      std::ofstream(dir.path() / (name + ".txt")) << CinAsLines(kOpenVanillaTables / cin);
      ASSERT_EQ(Cli("register " + name + " " + Quote(dir.path() / (name + ".txt")) + " --folder " +
                    Quote(site) + " 2>/dev/null")
                    .status,
                0);
    }
  }

  std::string Folder() const { return " --folder " + Quote(site); }

  // Four entries give 4·3/2 = 6 pairs, which is why each tournament must report six races and each
  // entry three results.
  const std::vector<std::pair<std::string, std::string>> kTables = {{"五笔", "wubizixing.cin"},
                                                                    {"郑码", "zhengma.cin"},
                                                                    {"二笔", "erbi-kuai.cin"},
                                                                    {"五笔画", "wbx.cin"}};
  TempRunDirectory dir;
  fs::path site;
};

TEST_F(TournamentEndToEnd, EveryRaceAndSoloEqualsRaceJsonOfThatPair) {
  // Three articles: one from the test data and two installed by fortunes-zh.
  std::vector<fs::path> articles = {fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt"};
  for (const char* name : {"tang300.u8", "song100.u8"}) {
    ASSERT_TRUE(fs::exists(kFortunes / name)) << name << " is missing: install fortunes-zh";
    articles.push_back(kFortunes / name);
  }
  std::string names;
  for (const auto& table : kTables)
    names += " " + table.first;
  for (const fs::path& article : articles) {
    SCOPED_TRACE(article.string());
    const CliRun run = Cli("tournament" + names + " --article " + Quote(article) +
                           " --rate fast --json" + Folder() + " 2>/dev/null");
    ASSERT_EQ(run.status, 0);
    const JsonValue t = ParseJson(run.out);
    // With --rate fast, both rates in the JSON must read 14.
    EXPECT_EQ(t["rate"].number, 14);
    EXPECT_EQ(t["equivRate"].number, 14);
    ASSERT_EQ(t["entries"].array.size(), 4u);
    ASSERT_EQ(t["races"].array.size(), 6u);
    // Points are doubled to stay whole: number is taken as the whole part and a ".5" in the string
    // form adds one, so 1.5 points add 1·2 + 1 = 3.
    std::int64_t pointsTwice = 0;
    for (const JsonValue& entry : t["entries"].array) {
      const std::string& name = entry["name"].string;
      SCOPED_TRACE(name);
      // An entry raced against itself; its champion side must equal the tournament's solo figures.
      const CliRun solo = Cli("race --champion " + name + " --challenger " + name + " --article " +
                              Quote(article) + " --rate fast --json" + Folder() + " 2>/dev/null");
      ASSERT_EQ(solo.status, 0);
      const JsonValue r = ParseJson(solo.out);
      ExpectFigures(entry["solo"], r["champion"]);
      EXPECT_EQ(entry["solo"]["raceCharTotal"].number, r["raceCharTotal"].number);
      EXPECT_EQ(entry["solo"]["keysPerChar"].string,
                r["champion"]["display"]["keysPerChar"].string);
      for (const char* key : {"coverageOneTwo", "coverageThree", "keyBalance", "combinedSpeed"}) {
        EXPECT_EQ(entry["solo"]["reports"][key].string, r["champion"]["reports"][key].string)
            << key;
      }
      pointsTwice += entry["points"].number * 2 +
                     (entry["points"].string.find(".5") != std::string::npos ? 1 : 0);
      EXPECT_EQ(entry["wins"].number + entry["draws"].number + entry["losses"].number, 3);
    }
    EXPECT_EQ(pointsTwice, 12);  // six races, two half points each
    for (const JsonValue& race : t["races"].array) {
      const std::string& a = race["champion"].string;
      const std::string& b = race["challenger"].string;
      SCOPED_TRACE(a + " vs " + b);
      const CliRun pair = Cli("race --champion " + a + " --challenger " + b + " --article " +
                              Quote(article) + " --rate fast --json" + Folder() + " 2>/dev/null");
      ASSERT_EQ(pair.status, 0);
      const JsonValue r = ParseJson(pair.out);
      ExpectFigures(race["figures"][0], r["champion"]);
      ExpectFigures(race["figures"][1], r["challenger"]);
      EXPECT_EQ(race["raceCharTotal"].number, r["raceCharTotal"].number);
      const std::int64_t ka = r["champion"]["keyCount"].number;
      const std::int64_t kb = r["challenger"]["keyCount"].number;
      // The winner follows keyCount alone: fewer keys wins, and equal counts must give a JSON
      // null.
      if (ka == kb) {
        EXPECT_EQ(race["winner"].kind, JsonValue::Kind::kNull);
      } else {
        EXPECT_EQ(race["winner"].string, ka < kb ? a : b);
      }
    }
  }
}

TEST_F(TournamentEndToEnd, BadInputGetsOneLineAndWritesNothing) {
  const fs::path article = fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt";
  const fs::path blank = dir.path() / "blank.txt";
  std::ofstream(blank) << "  \r\n\u3000\n";
  const fs::path binary = dir.path() / "binary.TXT";
  std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const fs::path html = dir.path() / "no-such-folder" / "report.html";
  struct Case {
    std::string arguments;
    std::string expected;  // part of the one error line
  };
  const std::vector<Case> cases = {
      {"五笔 --article " + Quote(article), "at least two"},
      {"五笔 五笔 --article " + Quote(article), "at least two"},
      {"五笔 仓颉 --article " + Quote(article), "仓颉"},
      {"五笔 ../参赛输入法/郑码 --article " + Quote(article), "cannot be an entry name"},
      {"五笔 郑码 --article " + Quote(blank), "nothing to race"},
      {"五笔 " + Quote(binary) + " --article " + Quote(article), "not an entry table"},
      {"五笔 郑码 --article " + Quote(article) + " --html " + Quote(html), "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The order of the redirections matters: standard error is joined to the pipe first, and then
    // standard output goes to /dev/null, so out holds only the error text.
    const CliRun run = Cli("tournament " + c.arguments + Folder() + " 2>&1 >/dev/null");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    // The same case run again with errors discarded must print nothing on standard output.
    const CliRun quiet = Cli("tournament " + c.arguments + Folder() + " 2>/dev/null");
    EXPECT_EQ(quiet.out, "");
  }
  // The --html case must not create the missing folder.
  EXPECT_FALSE(fs::exists(html.parent_path()));

  // A name given twice is reported once and raced once.
  const CliRun twice = Cli("tournament 五笔 郑码 五笔 五笔 --article " + Quote(article) +
                           " --json" + Folder() + " 2>" + Quote(dir.path() / "err.txt"));
  EXPECT_EQ(twice.status, 0);
  const std::string err = ReadFile(dir.path() / "err.txt");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(ParseJson(twice.out)["races"].array.size(), 1u);

  // An entry name never reaches outside the contest folder, in race either.
  std::ofstream(site / "outside.TXT") << ReadFile(site / fs::path(u8"参赛输入法/五笔.TXT"));
  EXPECT_NE(Cli("race --champion ../outside --challenger 五笔 --article " + Quote(article) +
                Folder() + " 2>/dev/null")
                .status,
            0);
  // A path to a file is still read as that file.
  EXPECT_EQ(Cli("race --champion " + Quote(site / "outside.TXT") + " --challenger 五笔 --article " +
                Quote(article) + Folder() + " >/dev/null")
                .status,
            0);
}

// The report opens offline in a real browser and shows every chart.
TEST_F(TournamentEndToEnd, ChromiumRendersTheReport) {
  const fs::path html = dir.path() / "report.html";
  ASSERT_EQ(Cli("tournament 五笔 郑码 二笔 五笔画 --article " +
                Quote(fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt") + " --html " +
                Quote(html) + Folder() + " >/dev/null")
                .status,
            0);
  const std::string page = ReadFile(html);
  for (const char* id : {"keys", "speed", "lengths", "balance", "combined", "pairs"})
    EXPECT_NE(page.find(std::string("id=\"chart-") + id + "\""), std::string::npos) << id;
  // Nothing is fetched from a host.
  EXPECT_EQ(page.find("http://", page.find("<body")),
            page.find("http://www.w3.org/2000/svg", page.find("<body")));
  // No https URL may appear anywhere in the page, head included.
  EXPECT_EQ(page.find("https://"), std::string::npos);

  // command -v exits with 0 only when chromium is on PATH.
  ASSERT_EQ(std::system("command -v chromium >/dev/null"), 0) << "install chromium";
  const fs::path profile = dir.path() / "chromium-profile";
  // Set XUANSHU_SCREENSHOT_DIR to keep the screenshot; otherwise it goes into the temporary run
  // directory.
  const fs::path shot = fs::path(getenv("XUANSHU_SCREENSHOT_DIR") ? getenv("XUANSHU_SCREENSHOT_DIR")
                                                                  : dir.path().string()) /
                        "tournament_report.png";
  // Headless, with a throwaway profile in dir and background networking, sync and updates turned
  // off; the tall window lets the screenshot reach charts far down the page.
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir=" +
      Quote(profile) + " --screenshot=" + Quote(shot) + " --window-size=1000,3000 " +
      Quote("file://" + html.string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(fs::exists(shot));
  // Not blank: a rendered page with text, bars and a coloured matrix has many colours.
  const std::string colours = [&] {
    // ImageMagick's identify with %k prints the number of distinct colours; the buffer stays empty
    // if popen fails or nothing is printed.
    FILE* pipe = popen(("identify -format %k " + Quote(shot)).c_str(), "r");
    char buffer[64] = {};
    if (pipe != nullptr) {
      fread(buffer, 1, sizeof buffer - 1, pipe);
      pclose(pipe);
    }
    return std::string(buffer);
  }();
  ASSERT_FALSE(colours.empty()) << "install imagemagick";
  // A blank or failed render has few colours, so more than 50 is the test that charts were drawn.
  EXPECT_GT(std::stoi(colours), 50);
}

}  // namespace
}  // namespace xuanshu
