// End to end: the confidence figures and the stamp of `xuanshu-cli tournament --json` and
// `race --json` over four real code tables from a Debian package and three articles of real
// Chinese text. Every championBetter and every interval must equal the method written again in the
// test (tests/analysis/bootstrap_reference.h) over the keys each race character cost, as the race's
// typed list shows them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/bootstrap_reference.h"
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
using testing::ReferenceBootstrap;
using testing::TempRunDirectory;

// SetUp requires song100.u8 and tang300.u8 from this directory as the second and third articles.
const fs::path kFortunes = "/usr/share/games/fortunes";

// The single quotes make the shell take a path holding spaces or Chinese characters as one word.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// status stays -1 when popen fails or the child does not exit normally; out holds only the child's
// standard output.
struct CliRun {
  int status = -1;
  std::string out;
};

// Runs the CLI through the shell and reads its standard output to end of file before pclose
// collects the exit status. Standard error is not captured, so callers redirect it inside
// `arguments`.
CliRun Cli(const std::string& arguments) {
  const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments;
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A JSON number as an integer count of 10^-digits ("0.8125", 4 → 8125; "2", 2 → 200).
std::int64_t Scaled(const JsonValue& v, int digits) {
  // The decimal text is used when the reader kept it, otherwise the integer. A fraction longer
  // than `digits` fails the expectation; a shorter one is padded with zeros, so "0.5" at 2 digits
  // gives "0" + "50" = 50.
  EXPECT_EQ(v.kind, JsonValue::Kind::kNumber);
  std::string text = v.string.empty() ? std::to_string(v.number) : v.string;
  const std::size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  EXPECT_LE(fraction.size(), static_cast<std::size_t>(digits)) << text;
  fraction.resize(static_cast<std::size_t>(digits), '0');
  return std::stoll(whole + fraction);
}

// The keys each race character cost one side of a race, from `race --json`: its typed list holds
// every race character with its code (none has an empty code in these tables); a one-byte
// character after the first starts with one key already counted.
std::vector<std::int64_t> KeysPerRaceChar(const JsonValue& race, const char* side) {
  // Walks the race text one GBK character at a time and the typed list in step with it. Each typed
  // item is the character, a space, its code and kBar.
  const GbkText raceText = G(race["raceText"].string);
  const GbkText typed = G(race[side]["typedList"].string);
  std::vector<std::int64_t> keys;
  std::size_t at = 0;
  for (std::size_t pos = 0; pos < raceText.size();) {
    const std::size_t width = CharWidthAt(raceText, pos);
    const std::string_view ch = std::string_view(raceText).substr(pos, width);
    // "字 code│"
    EXPECT_EQ(std::string_view(typed).substr(at, width), ch);
    const std::size_t space = at + width;
    const std::size_t bar = typed.find(kBar, space);
    // The code's byte length: for "字 abc│" with at 0 and width 2, space is 2, the bar is at 6, and
    // the length is 6 - 2 - 1 = 3.
    const auto length = static_cast<std::int64_t>(bar - space - 1);
    // A one-byte character after the first is charged one key less, but never fewer than one, so
    // code "a" still counts 1.
    keys.push_back(width == 1 && pos > 0 ? std::max<std::int64_t>(1, length - 1) : length);
    // kBar is several bytes wide, so `at` skips its whole size to reach the next character.
    at = bar + kBar.size();
    pos += width;
  }
  std::int64_t total = 0;
  for (const std::int64_t k : keys)
    total += k;
  // The per-character keys must add up to the CLI's own keyCount before they are handed to the
  // reference bootstrap.
  EXPECT_EQ(total, race[side]["keyCount"].number) << side;
  return keys;
}

class ConfidenceEndToEnd : public ::testing::Test {
 protected:
  // Each .cin table is rewritten as "字code" lines and registered under its Chinese name. Missing
  // packages fail with ASSERT rather than skipping. The tests index articles 1 and 2, so the order
  // of this list matters.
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
    articles = {fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt"};
    for (const char* name : {"song100.u8", "tang300.u8"}) {
      ASSERT_TRUE(fs::exists(kFortunes / name)) << name << " is missing: install fortunes-zh";
      articles.push_back(kFortunes / name);
    }
  }

  // Names gives each entry name with a leading space, in kTables order.
  std::string Folder() const { return " --folder " + Quote(site); }
  std::string Names() const {
    std::string names;
    for (const auto& table : kTables)
      names += " " + table.first;
    return names;
  }
  // The output is parsed even when the status is nonzero; the failed expectation is what reports
  // the problem.
  JsonValue Tournament(const fs::path& article, const std::string& options) {
    const CliRun run = Cli("tournament" + Names() + " --article " + Quote(article) +
                           " --rate fast --json" + options + Folder() + " 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    return ParseJson(run.out);
  }
  JsonValue Race(const std::string& a, const std::string& b, const fs::path& article,
                 const std::string& options = "") {
    const CliRun run =
        Cli("race --champion " + a + " --challenger " + b + " --article " + Quote(article) +
            " --rate fast --json" + options + Folder() + " 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    return ParseJson(run.out);
  }

  // Entry name and the OpenVanilla .cin file it is registered from;
  // TheStampNamesTheFilesBySha256sum expects one stamp entry per row.
  const std::vector<std::pair<std::string, std::string>> kTables = {{"五笔", "wubizixing.cin"},
                                                                    {"郑码", "zhengma.cin"},
                                                                    {"二笔", "erbi-kuai.cin"},
                                                                    {"五笔画", "wbx.cin"}};
  TempRunDirectory dir;
  fs::path site;
  std::vector<fs::path> articles;
};

TEST_F(ConfidenceEndToEnd, EveryFigureEqualsTheMethodWrittenAgain) {
  // These three values must match the option string passed to Tournament below, or the reference
  // computes different figures.
  const std::uint64_t seed = 77;
  const std::int64_t replicates = 500;
  const std::int64_t block = 40;
  for (const fs::path& article : articles) {
    SCOPED_TRACE(article.string());
    const JsonValue t = Tournament(article, " --seed 77 --replicates 500 --block 40");
    // Each solo: the entry raced against itself.
    for (const JsonValue& entry : t["entries"].array) {
      const std::string name = entry["name"].string;
      SCOPED_TRACE(name);
      // The self-race only supplies each character's keys, which do not depend on the seed, so it
      // runs with default settings.
      const JsonValue race = Race(name, name, article);
      const auto want =
          ReferenceBootstrap({KeysPerRaceChar(race, "champion")}, seed, replicates, block);
      const JsonValue& got = entry["solo"]["confidence"];
      // The reference returns optional results; each is checked before it is dereferenced.
      ASSERT_TRUE(want.intervals[0]);
      // Interval ends are compared in hundredths of a key per character.
      EXPECT_EQ(Scaled(got["keysPerChar"]["low"], 2), want.intervals[0]->first);
      EXPECT_EQ(Scaled(got["keysPerChar"]["high"], 2), want.intervals[0]->second);
      EXPECT_EQ(got["blocks"].number, want.blocks);
      // A strictly positive width shows the bootstrap actually varied.
      EXPECT_LT(want.intervals[0]->first, want.intervals[0]->second);
    }
    for (const JsonValue& pair : t["races"].array) {
      const std::string a = pair["champion"].string;
      const std::string b = pair["challenger"].string;
      SCOPED_TRACE(a + " : " + b);
      const JsonValue race = Race(a, b, article, " --seed 77 --replicates 500 --block 40");
      // The champion's list goes first, so intervals[0] is the champion's and intervals[1] the
      // challenger's.
      const auto want = ReferenceBootstrap(
          {KeysPerRaceChar(race, "champion"), KeysPerRaceChar(race, "challenger")}, seed,
          replicates, block);
      ASSERT_TRUE(want.championBetter);
      // championBetter is compared in units of 10^-4.
      EXPECT_EQ(Scaled(pair["confidence"]["championBetter"], 4), *want.championBetter);
      EXPECT_EQ(pair["confidence"]["blocks"].number, want.blocks);
      // race --json: the pair and each side's interval from the same replicates.
      EXPECT_EQ(Scaled(race["confidence"]["championBetter"], 4), *want.championBetter);
      // k selects the reference interval for the side named by `side`.
      for (const auto& [side, k] : {std::pair{"champion", 0}, std::pair{"challenger", 1}}) {
        const JsonValue& c = race[side]["confidence"];
        EXPECT_EQ(Scaled(c["keysPerChar"]["low"], 2), want.intervals[k]->first) << side;
        EXPECT_EQ(Scaled(c["keysPerChar"]["high"], 2), want.intervals[k]->second) << side;
        EXPECT_EQ(c["blocks"].number, want.blocks);
      }
    }
  }
}

// The same unseeded command is run twice; identical output shows runs are deterministic, and
// meta.seed shows the default seed is 1.
TEST_F(ConfidenceEndToEnd, RunsRepeatAndTheSeedMatters) {
  const fs::path& article = articles[1];
  const std::string command = "tournament" + Names() + " --article " + Quote(article) +
                              " --rate fast --json" + Folder() + " 2>/dev/null";
  const CliRun first = Cli(command);
  const CliRun second = Cli(command);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  const CliRun seeded = Cli(command + " --seed 2");
  ASSERT_EQ(seeded.status, 0);
  const JsonValue a = ParseJson(first.out);
  const JsonValue b = ParseJson(seeded.out);
  EXPECT_EQ(a["meta"]["seed"].number, 1);
  EXPECT_EQ(b["meta"]["seed"].number, 2);
  // Counts the races whose championBetter text changed plus the entries whose solo interval moved;
  // the test only needs at least one difference from seed 2.
  int changed = 0;
  for (std::size_t i = 0; i < a["races"].array.size(); ++i) {
    changed += a["races"][i]["confidence"]["championBetter"].string !=
               b["races"][i]["confidence"]["championBetter"].string;
  }
  for (std::size_t i = 0; i < a["entries"].array.size(); ++i) {
    const JsonValue& x = a["entries"][i]["solo"]["confidence"]["keysPerChar"];
    const JsonValue& y = b["entries"][i]["solo"]["confidence"]["keysPerChar"];
    changed +=
        Scaled(x["low"], 2) != Scaled(y["low"], 2) || Scaled(x["high"], 2) != Scaled(y["high"], 2);
  }
  EXPECT_GT(changed, 0);
}

// Four times the text: four times the blocks, so each interval about half as wide.
TEST_F(ConfidenceEndToEnd, AnArticleRepeatedFourTimesHalvesTheIntervals) {
  std::ifstream in(articles[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const fs::path repeated = dir.path() / "repeated.txt";
  std::ofstream(repeated, std::ios::binary) << text.str() << text.str() << text.str() << text.str();
  // Both runs use block 20, so the only difference is the length of the text.
  const JsonValue once = Tournament(articles[1], " --block 20");
  const JsonValue four = Tournament(repeated, " --block 20");
  for (std::size_t i = 0; i < once["entries"].array.size(); ++i) {
    const JsonValue& x = once["entries"][i]["solo"]["confidence"];
    const JsonValue& y = four["entries"][i]["solo"]["confidence"];
    SCOPED_TRACE(once["entries"][i]["name"].string);
    // Only the last block of each copy may be short.
    EXPECT_LE(y["blocks"].number, 4 * x["blocks"].number);
    EXPECT_GE(y["blocks"].number, 4 * x["blocks"].number - 3);
    // Interval width in hundredths of a key per character.
    const auto width = [](const JsonValue& c) {
      return static_cast<double>(Scaled(c["keysPerChar"]["high"], 2) -
                                 Scaled(c["keysPerChar"]["low"], 2));
    };
    // A zero width would make the ratio undefined.
    ASSERT_GT(width(x), 0);
    const double ratio = width(y) / width(x);
    // The ratio should sit near one half, since four times the blocks narrows a bootstrap interval
    // by about the square root of four.
    EXPECT_GT(ratio, 0.3);
    EXPECT_LT(ratio, 0.7);
  }
}

// sha256sum prints the 64 hex digits of the digest before the file name, so the first 64
// characters are the digest.
std::string Sha256Sum(const fs::path& file) {
  const CliRun run = [&] {
    CliRun r;
    FILE* pipe = popen(("sha256sum " + Quote(file)).c_str(), "r");
    char buffer[256];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      r.out.append(buffer, n);
    r.status = pclose(pipe);
    return r;
  }();
  return run.out.substr(0, 64);
}

TEST_F(ConfidenceEndToEnd, TheStampNamesTheFilesBySha256sum) {
  const fs::path& article = articles[2];
  const fs::path html = dir.path() / "report.html";
  // Replicates 100 is given but no block, so the stamp's block of 100 and rate of 14 are the
  // values the CLI records for these options.
  const JsonValue t = Tournament(article, " --seed 9 --replicates 100 --html " + Quote(html));
  const JsonValue& meta = t["meta"];
  EXPECT_EQ(meta["article"]["sha256"].string, Sha256Sum(article));
  EXPECT_EQ(meta["article"]["bytes"].number, static_cast<std::int64_t>(fs::file_size(article)));
  EXPECT_EQ(meta["article"]["raceChars"].number, t["articleChars"].number);
  EXPECT_EQ(meta["seed"].number, 9);
  EXPECT_EQ(meta["replicates"].number, 100);
  // With --rate fast the stamp is expected to record rate 14.
  EXPECT_EQ(meta["block"].number, 100);
  EXPECT_EQ(meta["rate"].number, 14);
  EXPECT_NE(meta["program"].string.find("玄枢 "), std::string::npos);
  std::ifstream in(html);
  std::ostringstream page;
  page << in.rdbuf();
  EXPECT_NE(page.str().find(meta["article"]["sha256"].string), std::string::npos);
  ASSERT_EQ(meta["entries"].array.size(), kTables.size());
  for (const JsonValue& entry : meta["entries"].array) {
    // Each stamped digest must match the entry file register wrote, and must also appear in the
    // HTML page.
    const fs::path file = site / fs::path(u8"参赛输入法") / fs::path(entry["name"].string + ".TXT");
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(entry["sha256"].string, Sha256Sum(file));
    // The tables were registered without words, so there is no words digest.
    EXPECT_EQ(entry["wordsSha256"].kind, JsonValue::Kind::kNull);
    EXPECT_NE(page.str().find(entry["sha256"].string), std::string::npos);
  }
  // The matrix of championBetter is in the report, one number per cell.
  EXPECT_NE(page.str().find("id=\"chart-confidence\""), std::string::npos);
}

// Every bad value is tried with both tournament and race. "2>&1 >/dev/null" sends standard error
// into the pipe and discards standard output, so run.out holds only the refusal message.
TEST_F(ConfidenceEndToEnd, BadSettingsAreRefusedWithOneLine) {
  const fs::path& article = articles[0];
  for (const char* bad :
       {"--replicates 0", "--replicates 1000001", "--replicates abc", "--replicates -5",
        "--replicates ''", "--seed -1", "--seed 18446744073709551616", "--seed 1.5", "--block 0",
        "--block 99999999", "--block +3", "--seed"}) {
    SCOPED_TRACE(bad);
    for (const std::string& verb :
         {"tournament" + Names(), std::string("race --champion 五笔 --challenger 郑码")}) {
      const CliRun run = Cli(verb + " --article " + Quote(article) + " " + std::string(bad) +
                             Folder() + " 2>&1 >/dev/null");
      EXPECT_EQ(run.status, 2) << run.out;
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
  }
  // The limits themselves are taken.
  EXPECT_EQ(
      Cli("tournament" + Names() + " --article " + Quote(article) +
          " --seed 18446744073709551615 --replicates 1 --json" + Folder() + " >/dev/null 2>&1")
          .status,
      0);
}

}  // namespace
}  // namespace xuanshu
