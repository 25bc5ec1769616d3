// End to end: two real code tables from a Debian package registered with xuanshu-cli and raced
// over real Chinese prose with `xuanshu-cli race`; the JSON must agree with itself, with the
// entry files and with the article.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arena/code_lookup.h"
#include "cin_table.h"
#include "json_reader.h"
#include "stats/frequency_rank.h"
#include "test_support.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::JsonValue;
using testing::TempRunDirectory;
using testing::U;

using testing::CinAsLines;
using testing::kOpenVanillaTables;
// The prose every race in this file types.
const fs::path kArticle = fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt";

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// The exit code of the CLI run through the shell, or -1 when the process did not exit normally.
int RunCli(const std::string& arguments) {
  const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A typed-list or code-length-list element in GBK: a character and its code.
struct Entry {
  GbkText ch;
  GbkText code;
};

// A typed or code-length list (UTF-8 from the JSON) as its entries.
std::vector<Entry> SplitList(const std::string& utf8) {
  const GbkText gbk = G(utf8);
  std::vector<Entry> entries;
  std::size_t pos = 0;
  while (pos < gbk.size()) {
    const std::size_t bar = gbk.find(kBar, pos);
    // A piece with no closing bar fails the test and ends the split.
    EXPECT_NE(bar, GbkText::npos);
    if (bar == GbkText::npos) break;
    const GbkText piece = gbk.substr(pos, bar - pos);
    const std::size_t width = CharWidthAt(piece, 0);
    // Each piece is character, space, code; this checks the separator byte that the next line
    // skips.
    EXPECT_EQ(piece[width], ' ') << U(piece);
    entries.push_back({piece.substr(0, width), piece.substr(width + 1)});
    pos = bar + kBar.size();
  }
  return entries;
}

// Maps a code to one of the five code-length lists. Up to two bytes gives 0, three gives 1, four
// ending in '_' gives 2, any other four gives 3, and longer codes give 4. So "ab_" is class 1,
// "abc_" is 2 and "abcd" is 3.
int ClassOf(const GbkText& code) {
  if (code.size() <= 2) return 0;
  if (code.size() == 3) return 1;
  if (code.size() == 4) return code.back() == '_' ? 2 : 3;
  return 4;
}

class RaceEndToEnd : public ::testing::Test {
 protected:
  // Converts both .cin tables to line form and registers them without --model, so both sides race
  // under the default.
  void SetUp() override {
    for (const char* name : {"wubizixing.cin", "zhengma.cin"}) {
      ASSERT_TRUE(fs::exists(kOpenVanillaTables / name))
          << name << " is missing: install openvanilla-imgeneric-data-zh-cn";
    }
    site = dir.path() / "site";
    fs::create_directory(site);
    std::ofstream(dir.path() / "wubi.txt") << CinAsLines(kOpenVanillaTables / "wubizixing.cin");
    std::ofstream(dir.path() / "zhengma.txt") << CinAsLines(kOpenVanillaTables / "zhengma.cin");
    ASSERT_EQ(RunCli("register 五笔 " + Quote(dir.path() / "wubi.txt") + " --folder " +
                     Quote(site) + " 2>/dev/null"),
              0);
    ASSERT_EQ(RunCli("register 郑码 " + Quote(dir.path() / "zhengma.txt") + " --folder " +
                     Quote(site) + " 2>/dev/null"),
              0);
    // The entry folder that register fills; the tests read the .TXT tables from here.
    folder = site / fs::path(u8"参赛输入法");
  }

  TempRunDirectory dir;
  fs::path site;
  fs::path folder;
};

// Recomputes a side's figures from its typed list and entry table and compares each with the JSON;
// `rate` is the rate the race reports.
void CheckSide(const JsonValue& side, const GbkText& table, const GbkText& raceText, int rate) {
  SCOPED_TRACE(side["name"].string);
  const std::vector<Entry> typed = SplitList(side["typedList"].string);
  // Every race character was typed, in order, with the code the entry file gives it.
  GbkText typedText;
  std::int64_t keys = 0;
  std::int64_t ascii = 0;
  std::int64_t selections = 0;
  GbkText selectText;
  std::vector<std::vector<Entry>> classes(5);
  // Each code is checked against both the linear scan and the index lookup, so the two lookups
  // must agree on every character.
  const CodeIndex index(table);
  for (const Entry& e : typed) {
    typedText += e.ch;
    keys += static_cast<std::int64_t>(e.code.size());
    EXPECT_EQ(e.code, LinearRaceCode(table, e.ch)) << U(e.ch);
    EXPECT_EQ(e.code, RaceCode(index, e.ch)) << U(e.ch);
    // One-byte characters count as ascii and join no code-length class.
    if (e.ch.size() == 1) {
      ++ascii;
      continue;
    }
    classes[static_cast<std::size_t>(ClassOf(e.code))].push_back(e);
    // A trailing digit marks a candidate selection.
    if (e.code.back() >= '1' && e.code.back() <= '9') {
      ++selections;
      selectText += e.ch;
    }
  }
  EXPECT_EQ(typedText, raceText);
  EXPECT_EQ(side["keyCount"].number, keys);
  EXPECT_EQ(side["asciiCount"].number, ascii);
  EXPECT_EQ(side["selectCount"].number, selections);
  EXPECT_EQ(G(side["selectText"].string), selectText);
  std::int64_t classTotal = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    // Each class list must hold the same characters, in typing order, with the same codes as the
    // list rebuilt here.
    const std::vector<Entry> listed = SplitList(side["codeLengthLists"][k].string);
    ASSERT_EQ(listed.size(), classes[k].size()) << k;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].ch, classes[k][i].ch);
      EXPECT_EQ(listed[i].code, classes[k][i].code);
    }
    EXPECT_EQ(side["codeLengthCounts"][k].number, static_cast<std::int64_t>(listed.size()));
    classTotal += side["codeLengthCounts"][k].number;
    // The display box for class k shows the count, or stays blank when the class is empty.
    const std::string shown =
        side["display"]
            [std::vector<std::string>{"oneCode", "twoCode", "threeCode", "fourCode", "fiveCode"}[k]]
                .string;
    EXPECT_EQ(shown, listed.empty() ? "" : std::to_string(listed.size()));
  }
  const auto chars = static_cast<std::int64_t>(typed.size());
  // Every typed character is either ascii or in exactly one class.
  EXPECT_EQ(classTotal + ascii, chars);
  // The figures the boxes show.
  const JsonValue& display = side["display"];
  EXPECT_EQ(display["keyCount"].string, std::to_string(keys));
  EXPECT_EQ(display["keysPerChar"].string, FormatHundredths(RoundedHundredths(keys, chars)));
  // Speed uses integer division: rate 8, 1200 characters and 2000 keys give 8*60*1200/2000 = 288.
  EXPECT_EQ(side["speed"].number, rate * 60 * chars / keys);
  EXPECT_EQ(display["speed"].string, std::to_string(side["speed"].number));
  EXPECT_EQ(display["selectCount"].string, selections == 0 ? "" : std::to_string(selections));
  // The selection rate is a percentage in hundredths: selections times 100 over characters.
  EXPECT_EQ(display["selectRate"].string,
            FormatHundredths(RoundedHundredths(selections * 100, chars)));
  EXPECT_EQ(display["asciiCount"].string, ascii == 0 ? "" : std::to_string(ascii));
  // The article must contain one-byte characters, or the ascii checks above would prove nothing.
  EXPECT_GT(ascii, 0);
}

// The two coverage reports of a side against its code-length lists: every ranked character of
// the one- and two-code lists (then of the three-code list) listed with its rank, and the figures.
void CheckCoverageReports(const JsonValue& side, std::int64_t raceCharTotal) {
  SCOPED_TRACE(side["name"].string);
  // Each level names its report key, the class lists it covers (0 and 1, or 2) and the fixed text
  // around its figures.
  struct Level {
    const char* key;
    std::vector<std::size_t> lists;
    std::string heading;
    std::string sharePhrase;
  };
  const std::vector<Level> levels = {
      {"coverageOneTwo",
       {0, 1},
       "一二级简码字频覆盖率统计结果：一二级简码（含标点符号）字数为",
       "；一二级简码出现次数占赛文（含标点符号）总字数的"},
      {"coverageThree",
       {2},
       "三级简码字频覆盖率统计结果：三级简码（含标点符号）字数为",
       "；三级简码出现次数占赛文（含标点符号）总字数的"}};
  for (const Level& level : levels) {
    std::int64_t count = 0;
    std::int64_t sum = 0;
    std::string rankList;
    for (std::size_t k : level.lists) {
      for (const Entry& e : SplitList(side["codeLengthLists"][k].string)) {
        // Characters without a rank are left out of the count, the sum and the list.
        const std::optional<int> rank = LookupRank(e.ch);
        if (!rank) continue;
        ++count;
        sum += *rank;
        rankList += U(e.ch) + " " + std::to_string(*rank) + "│";
      }
    }
    EXPECT_GT(count, 0) << level.key;
    // The average is the sum divided by the count in integers, and 0 when nothing is ranked. The
    // share is WholePercent of the ranked count against raceCharTotal.
    const std::string expected =
        "\r\n    " + side["name"].string + level.heading + std::to_string(count) +
        "个；其中的国标字总字频为" + std::to_string(sum) + "，平均频数为" +
        std::to_string(count ? sum / count : 0) + level.sharePhrase +
        std::to_string(WholePercent(count, raceCharTotal)) + "%。\r\n\r\n" + rankList;
    EXPECT_EQ(side["reports"][level.key].string, expected) << level.key;
  }
}

TEST_F(RaceEndToEnd, RealTablesOverRealProse) {
  const fs::path json = dir.path() / "race.json";
  ASSERT_EQ(RunCli("race --champion 五笔 --challenger 郑码 --article " + Quote(kArticle) +
                   " --json --folder " + Quote(site) + " > " + Quote(json)),
            0);
  const JsonValue result = testing::ParseJson(ReadWholeFile(json));
  // The top-level keys must come in this order, which is checked through keyOrder because the
  // object map is sorted.
  EXPECT_EQ(result.keyOrder,
            (std::vector<std::string>{"meta", "rate", "raceText", "raceCharTotal", "resultReport",
                                      "champion", "challenger", "confidence"}));
  // The rate when --rate is not given.
  EXPECT_EQ(result["rate"].number, 8);
  EXPECT_EQ(result["champion"]["name"].string, "五笔");
  EXPECT_EQ(result["challenger"]["name"].string, "郑码");

  // The article without its spaces and line breaks (full-width digits and small letters read as
  // their one-byte forms) is the race text with the missing characters put back in their places.
  const GbkText article = G(ReadWholeFile(kArticle));
  std::vector<GbkText> expected;
  ForEachGbkChar(article, [&](std::string_view ch) {
    // Spaces, line feeds and carriage returns are skipped; tabs are kept.
    if (ch == " " || ch == "\n" || ch == "\r") return;
    const auto second = ch.size() == 2 ? static_cast<unsigned char>(ch[1]) : 0;
    // A second byte from 0xB0 to 0xB9 after 0xA3 becomes '0' plus its offset, so 0xA3 0xB5 gives
    // '5'.
    if (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xA3 && second >= 0xB0 &&
        second <= 0xB9) {
      expected.emplace_back(1, static_cast<char>('0' + second - 0xB0));
    } else {
      expected.emplace_back(ch);
    }
  });
  const GbkText raceText = G(result["raceText"].string);
  const GbkText championMissing = G(result["champion"]["missingText"].string);
  const GbkText challengerMissing = G(result["challenger"]["missingText"].string);
  // Three cursors walk the expected characters. A character goes to the race text if it is next
  // there. Otherwise it goes to the champion's missing text, and also to the challenger's if it is
  // next there. Failing both, it must be next in the challenger's missing text.
  std::size_t r = 0, c = 0, h = 0;
  for (const GbkText& ch : expected) {
    if (raceText.compare(r, ch.size(), ch) == 0) {
      r += ch.size();
    } else if (championMissing.compare(c, ch.size(), ch) == 0) {
      c += ch.size();
      if (challengerMissing.compare(h, ch.size(), ch) == 0) h += ch.size();
    } else {
      ASSERT_EQ(challengerMissing.compare(h, ch.size(), ch), 0) << U(ch);
      h += ch.size();
    }
  }
  // All three texts must be used up exactly.
  EXPECT_EQ(r, raceText.size());
  EXPECT_EQ(c, championMissing.size());
  EXPECT_EQ(h, challengerMissing.size());
  EXPECT_GT(raceText.size(), 1000u);

  const GbkText wubi = ReadWholeFile(folder / fs::path(u8"五笔.TXT"));
  const GbkText zhengma = ReadWholeFile(folder / fs::path(u8"郑码.TXT"));
  CheckSide(result["champion"], wubi, raceText, 8);
  CheckSide(result["challenger"], zhengma, raceText, 8);
  // The champion's class counts cover only two-byte characters, so raceCharTotal must exclude the
  // one-byte ones.
  std::int64_t championClasses = 0;
  for (const JsonValue& n : result["champion"]["codeLengthCounts"].array)
    championClasses += n.number;
  EXPECT_EQ(result["raceCharTotal"].number, championClasses);
  // Each side carries its statistics reports; the combined speed uses the key-time table beside
  // the program at the race's rate.
  for (const char* side : {"champion", "challenger"}) {
    CheckCoverageReports(result[side], result["raceCharTotal"].number);
    const JsonValue& reports = result[side]["reports"];
    const std::string balance = reports["keyBalance"].string;
    // The key-balance report must give raceCharTotal as the total.
    EXPECT_NE(balance.find("占总字数" + std::to_string(result["raceCharTotal"].number) + "中的"),
              std::string::npos)
        << balance;
    const std::string speed = reports["combinedSpeed"].string;
    EXPECT_NE(speed.find("若每秒按8个当量键，则当量打字速度为"), std::string::npos) << speed;
    EXPECT_TRUE(speed.ends_with("，原始按键：" + std::to_string(result[side]["keyCount"].number)))
        << speed;
  }

  // The report names both sides and carries the key counts; without --json it is printed alone.
  const std::string report = result["resultReport"].string;
  EXPECT_TRUE(report.starts_with("擂主：五笔——总按键：" +
                                 std::to_string(result["champion"]["keyCount"].number) + "  "));
  EXPECT_NE(report.find("  \r\n\r\n擂客：郑码——总按键：" +
                        std::to_string(result["challenger"]["keyCount"].number) + "  "),
            std::string::npos);
  EXPECT_TRUE(report.ends_with("  "));
  const fs::path text = dir.path() / "race.txt";
  // The champion is named by the path of its entry file rather than by its name. The printed
  // report must still equal the JSON one, which names 五笔.
  ASSERT_EQ(RunCli("race --champion " + Quote(folder / fs::path(u8"五笔.TXT")) +
                   " --challenger 郑码 --article " + Quote(kArticle) + " --folder " + Quote(site) +
                   " > " + Quote(text)),
            0);
  // The report unchanged, then one line of the confidence figures of the JSON and one of the keys
  // per hanzi.
  const std::string printed = ReadWholeFile(text);
  ASSERT_TRUE(printed.starts_with(report + "\n")) << printed;
  // After the report and its newline come exactly two lines: the confidence line, then the
  // keys-per-hanzi line.
  const std::string rest = printed.substr(report.size() + 1);
  const std::string line = rest.substr(0, rest.find('\n') + 1);
  const std::string hanzi = rest.substr(line.size());
  EXPECT_TRUE(hanzi.starts_with(
      "每汉字按键：五笔 " + result["champion"]["hanzi"]["keysPerHanzi"].string + "，郑码 " +
      result["challenger"]["hanzi"]["keysPerHanzi"].string + "（比赛字中的汉字 " +
      std::to_string(result["champion"]["hanzi"]["count"].number) + " 个"))
      << hanzi;
  EXPECT_EQ(std::count(hanzi.begin(), hanzi.end(), '\n'), 1) << hanzi;
  const JsonValue& better = result["confidence"]["championBetter"];
  // championBetter may be a number or a string; the printed text uses whichever form the JSON
  // holds.
  const std::string betterText =
      better.string.empty() ? std::to_string(better.number) : better.string;
  EXPECT_TRUE(line.starts_with("置信：擂主更优的概率 " + betterText + "  ")) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_TRUE(line.ends_with("）\n")) << line;
}

TEST_F(RaceEndToEnd, FastRateAndGbkArticle) {
  // The article is re-encoded to GBK and written in binary, so the CLI must accept a GBK article
  // as well as UTF-8.
  const fs::path gbkArticle = dir.path() / "article-gbk.txt";
  std::ofstream(gbkArticle, std::ios::binary) << G(ReadWholeFile(kArticle));
  const fs::path json = dir.path() / "fast.json";
  ASSERT_EQ(RunCli("race --champion 郑码 --challenger 五笔 --article " + Quote(gbkArticle) +
                   " --rate fast --json --folder " + Quote(site) + " > " + Quote(json)),
            0);
  const JsonValue result = testing::ParseJson(ReadWholeFile(json));
  // The rate that --rate fast gives.
  EXPECT_EQ(result["rate"].number, 14);
  const GbkText raceText = G(result["raceText"].string);
  CheckSide(result["champion"], ReadWholeFile(folder / fs::path(u8"郑码.TXT")), raceText, 14);
}

TEST_F(RaceEndToEnd, ErrorsExitNonZero) {
  const std::string tail = " --folder " + Quote(site) + " > /dev/null 2>&1";
  // An unknown entry and a missing article exit 1; a numeric --rate only has to fail.
  EXPECT_EQ(RunCli("race --champion 无此人 --challenger 郑码 --article " + Quote(kArticle) + tail),
            1);
  EXPECT_EQ(RunCli("race --champion 五笔 --challenger 郑码 --article " +
                   Quote(dir.path() / "none.txt") + tail),
            1);
  EXPECT_NE(RunCli("race --champion 五笔 --challenger 郑码 --article " + Quote(kArticle) +
                   " --rate 14" + tail),
            0);
  // Characters with no GB18030 code (the private-use U+E816) are dropped and counted on standard
  // error.
  const fs::path emoji = dir.path() / "emoji.txt";
  // The quote, backslash, tab and 0x01 are kept in the race text and must reach the JSON escaped,
  // or ParseJson would throw. Only the private-use character is dropped.
  std::ofstream(emoji) << "我\"\\\t\x01\xEE\xA0\x96们\n";
  const fs::path err = dir.path() / "err.txt";
  ASSERT_EQ(RunCli("race --champion 五笔 --challenger 郑码 --article " + Quote(emoji) +
                   " --json --folder " + Quote(site) + " > " + Quote(dir.path() / "e.json") +
                   " 2> " + Quote(err)),
            0);
  // The standard-error note must report one dropped character.
  EXPECT_NE(ReadWholeFile(err).find("1 character"), std::string::npos) << ReadWholeFile(err);
  EXPECT_EQ(testing::ParseJson(ReadWholeFile(dir.path() / "e.json"))["raceText"].string,
            "我\"\\\t\x01们");
}

}  // namespace
}  // namespace xuanshu
