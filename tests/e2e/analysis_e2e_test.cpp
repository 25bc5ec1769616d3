// End to end: `xuanshu-cli analyze` on real tables: its bad input, its table, and its HTML page
// rendered by a real browser. (Every figure of its JSON is checked against an independent
// computation by analysis_reference.py.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cin_table.h"
#include "json_reader.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::JsonValue;
using testing::ParseJson;
using testing::TempRunDirectory;

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

class AnalyzeEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    site = dir.path() / "site";
    fs::create_directories(site / fs::path(u8"参赛输入法"));
    for (const auto& [name, cin] :
         {std::pair<std::string, std::string>{"郑码", "zhengma.cin"}, {"五笔", "wubizixing.cin"}}) {
      ASSERT_TRUE(fs::exists(testing::kOpenVanillaTables / cin))
          << cin << " is missing: install openvanilla-imgeneric-data-zh-cn";
      std::ofstream(dir.path() / (name + ".txt"))
          << testing::CinAsLines(testing::kOpenVanillaTables / cin);
      ASSERT_EQ(Cli("register " + name + " " + Quote(dir.path() / (name + ".txt"))).status, 0);
    }
  }

  // Runs xuanshu-cli with `arguments` and the site's folder.
  CliRun Cli(const std::string& arguments) const {
    const fs::path err = dir.path() / "stderr.txt";
    const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments + " --folder " +
                                Quote(site) + " 2>" + Quote(err);
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(err);
    return run;
  }

  fs::path Article() const { return fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt"; }

  TempRunDirectory dir;
  fs::path site;
};

TEST_F(AnalyzeEndToEnd, BadInputGetsAClearLine) {
  const fs::path empty = dir.path() / "empty.txt";
  std::ofstream(empty) << " \n\r\n　\n";
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"analyze 郑码 无此方案 --article " + Quote(Article()), 1, "无此方案"},
      {"analyze 郑码 --article " + Quote(dir.path() / "none.txt"), 1, "cannot read"},
      {"analyze 郑码", 2, "needs --article"},
      {"analyze --article " + Quote(Article()), 2, "at least one entry"},
      {"analyze 郑码 --article " + Quote(Article()) + " --rate 99", 2, "--rate"},
      {"analyze 郑码 --article " + Quote(Article()) + " --html " + Quote(dir.path() / "no/x.html"),
       1, "cannot write"},
      // The page's path is checked first, before any entry is read, and the reason is named.
      {"analyze 无此方案 --article " + Quote(Article()) + " --html " +
           Quote(dir.path() / "no/x.html"),
       1, "x.html: No such file or directory"},
      // An article with nothing to type is refused as the race refuses it.
      {"analyze 郑码 --json --article " + Quote(empty), 1, "holds nothing to race"},
  };
  for (const Case& c : cases) {
    const CliRun run = Cli(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "no"));

  // --words for entries without a word table: characters only, one line each.
  const CliRun words = Cli("analyze 郑码 五笔 --words --json --article " + Quote(Article()));
  ASSERT_EQ(words.status, 0) << words.err;
  EXPECT_NE(words.err.find("郑码"), std::string::npos) << words.err;
  EXPECT_NE(words.err.find("characters only"), std::string::npos) << words.err;
  const CliRun chars = Cli("analyze 郑码 五笔 --json --article " + Quote(Article()));
  EXPECT_EQ(words.out, chars.out);
}

// The file the analysis window's test opens: its no-break spaces are spaces here too, so the
// command line counts the same eleven characters (我们的书，他的书。我们) and sets none aside.
TEST_F(AnalyzeEndToEnd, ReadsNoBreakSpacesAsTheWindowDoes) {
  const fs::path article = fs::path(XUANSHU_TEST_DATA_DIR) / "no_break_spaces.txt";
  const CliRun run = Cli("analyze 郑码 --json --article " + Quote(article));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const JsonValue result = ParseJson(run.out);
  EXPECT_EQ(result["articleChars"].number, 11);
  EXPECT_EQ(result["entries"][0]["raceCharTotal"].number, 11);
  EXPECT_TRUE(result["entries"][0]["drill"]["missing"].array.empty());
}

TEST_F(AnalyzeEndToEnd, TextTableHasTheEntriesSideBySide) {
  const CliRun run = Cli("analyze 郑码 五笔 --article " + Quote(Article()));
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string first;
  std::getline(lines, first);
  EXPECT_NE(first.find("郑码"), std::string::npos);
  EXPECT_LT(first.find("郑码"), first.find("五笔"));
  for (const char* label : {"双字节字数", "打出字数", "平均每字", "字均当量", "同指大跨排",
                            "小指干扰", "错手", "左手", "T1 平均每字", "T4 选字"}) {
    EXPECT_NE(run.out.find(std::string("\n") + label), std::string::npos) << label;
  }
  // Every line holds one figure per entry after its label, right-aligned to one width; below the
  // table, what the per-character figures divide by.
  EXPECT_NE(run.out.find("\n平均每字 = 按键 ÷ 打出字数"), std::string::npos) << run.out;
  std::string line;
  std::size_t width = 0;
  while (std::getline(lines, line) && !line.starts_with("平均每字 =")) {
    const std::size_t gbkWidth = Utf8ToGbk(line).text.size();
    if (width == 0) width = gbkWidth;
    EXPECT_EQ(gbkWidth, width) << line;
  }
}

TEST_F(AnalyzeEndToEnd, ChromiumRendersThePage) {
  const fs::path html = dir.path() / "analysis.html";
  const CliRun run =
      Cli("analyze 郑码 五笔 --article " + Quote(Article()) + " --html " + Quote(html));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  const std::string page = ReadFile(html);
  for (const char* part : {"<h1>方案分析</h1>", "键位热图：郑码", "键位热图：五笔", "击键组合分类",
                           "字频分层", "百字窗口分布", "按键最多", "同指击键", "<svg"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Nothing is fetched from a host.
  EXPECT_EQ(page.find("http://", page.find("<body")),
            page.find("http://www.w3.org/2000/svg", page.find("<body")));
  EXPECT_EQ(page.find("https://"), std::string::npos);

  ASSERT_EQ(std::system("command -v chromium >/dev/null"), 0) << "install chromium";
  const fs::path shot = fs::path(getenv("XUANSHU_SCREENSHOT_DIR") ? getenv("XUANSHU_SCREENSHOT_DIR")
                                                                  : dir.path().string()) /
                        "analysis_page.png";
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir=" +
      Quote(dir.path() / "chromium-profile") + " --screenshot=" + Quote(shot) +
      " --window-size=1400,3000 " + Quote("file://" + html.string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(fs::exists(shot));
  // Not blank: heat maps, bars and tables give many colours.
  FILE* pipe = popen(("identify -format %k " + Quote(shot)).c_str(), "r");
  char buffer[64] = {};
  if (pipe != nullptr) {
    fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
  }
  ASSERT_NE(buffer[0], '\0') << "install imagemagick";
  EXPECT_GT(std::stoi(buffer), 50);
}

}  // namespace
}  // namespace xuanshu
