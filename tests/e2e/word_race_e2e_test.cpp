// End to end: real code tables with words from Debian packages registered with xuanshu-cli
// (which writes NAME.WORDS beside NAME.TXT; OpenVanilla's .cin lines, and Rime's and ibus-table's
// Wubi tables through the importers) and raced with `race --words` over real prose (the race's own
// article and two Chinese documents of Debian); the word-aware path must agree with the files and
// never cost more than the characters alone. A word-aware tournament of them must give each pair
// the figures of `race --words`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "arena/code_lookup.h"
#include "arena/word_table.h"
#include "cin_table.h"
#include "json_reader.h"
#include "test_support.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::JsonValue;
using testing::TempRunDirectory;
using testing::U;

// The race's own article, read from the test data directory; it is always the first of the
// articles each test races over.
const fs::path kArticle = fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt";
// Debian's FAQ in Simplified Chinese (package debian-faq-zh-cn), plain text.
const fs::path kFaq = "/usr/share/doc/debian/FAQ/debian-faq.zh-cn.txt.gz";
// Debian's New Maintainers' Guide in Simplified Chinese (package maint-guide-zh-cn), HTML.
const fs::path kGuide = "/usr/share/doc/maint-guide-zh-cn/html";

// The text of the guide's pages, tags left out.
std::string GuideText() {
  // Each byte from a '<' through the next '>' is dropped, and both brackets go with it, because
  // inTag is set before the byte is kept and cleared only after it. Entities such as &amp; stay as
  // written. The pages are joined in the order listed, with no separator between them.
  std::string text;
  for (const char* page : {"start", "first", "modify", "dreq", "dother", "build", "checkit",
                           "upload", "update", "advanced"}) {
    const std::string html = ReadWholeFile(kGuide / (std::string(page) + ".zh-cn.html"));
    bool inTag = false;
    for (char c : html) {
      if (c == '<') inTag = true;
      if (!inTag) text += c;
      if (c == '>') inTag = false;
    }
  }
  return text;
}

// Wraps a path in single quotes so the shell passes it as one argument, spaces and the Chinese
// folder name included.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// std::system gives a wait status, not an exit code. An exit code comes back only when the shell
// exited normally; a kill by a signal gives -1. The callers' checks for 0 therefore fail on a
// crash as well as on an error exit.
int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The CLI's path is quoted as well, and the arguments follow unchanged; the callers quote any
// paths among them.
int RunCli(const std::string& arguments) {
  return RunShell(std::string("'") + XUANSHU_CLI + "' " + arguments);
}

// One item of a typed list: the GBK text that was entered and the keys that entered it.
struct Step {
  GbkText text;
  GbkText code;
};

// A typed list is a UTF-8 run of "text code" items, each ending with kBar. Each item is split at
// its first space: for example "我们 wm" followed by kBar gives the text 我们 and the code wm. The
// loop stops when no bar is left. A space that falls after the bar fails the EXPECT_LT, and the
// loop stops there.
std::vector<Step> SplitSteps(const std::string& utf8) {
  const GbkText gbk = G(utf8);
  std::vector<Step> steps;
  for (std::size_t pos = 0; pos < gbk.size();) {
    const std::size_t bar = gbk.find(kBar, pos);
    const std::size_t space = gbk.find(' ', pos);
    EXPECT_LT(space, bar);
    if (bar == GbkText::npos || space > bar) break;
    steps.push_back({gbk.substr(pos, space - pos), gbk.substr(space + 1, bar - space - 1)});
    pos = bar + kBar.size();
  }
  return steps;
}

// The words of a word file, first occurrence first.
std::map<GbkText, GbkText> WordsOf(const GbkText& table) {
  // Each space-ended token is a run of high GBK bytes, the word, followed by its code. For
  // example, "我们wm_ " maps 我们 to "wm_". try_emplace keeps the first code given for a word and
  // ignores later duplicates.
  std::map<GbkText, GbkText> words;
  for (std::size_t pos = 0; pos < table.size();) {
    const std::size_t space = table.find(' ', pos);
    std::size_t text = pos;
    while (text < space && IsHighByte(table[text]))
      ++text;
    words.try_emplace(table.substr(pos, text - pos), table.substr(text, space - text));
    pos = space + 1;
  }
  return words;
}

// Real tables of other formats, unpacked by scripts/samples.sh.
const fs::path kSamples = XUANSHU_SAMPLES_DIR;

// Each test gets a fresh temporary site holding the two OpenVanilla tables, registered through the
// real CLI. Entry and word files land in the 参赛输入法 folder under the site, and CheckSide reads them
// from there.
class WordRaceEndToEnd : public ::testing::Test {
 protected:
  // A missing .cin file is fatal for the test, since every race depends on both tables.
  // Registration's standard error is discarded, so only a nonzero exit code fails the test.
  void SetUp() override {
    site = dir.path() / "site";
    fs::create_directory(site);
    folder = site / fs::path(u8"参赛输入法");
    for (const auto& [name, file] : kTables) {
      ASSERT_TRUE(fs::exists(testing::kOpenVanillaTables / file))
          << file << " is missing: install openvanilla-imgeneric-data-zh-cn";
      const fs::path lines = dir.path() / (name + ".txt");
      std::ofstream(lines) << testing::CinAsLines(testing::kOpenVanillaTables / file);
      ASSERT_EQ(RunCli("register " + name + " " + Quote(lines) + " --folder " + Quote(site) +
                       " 2>/dev/null"),
                0);
    }
  }

  // Races the two tables over `article` with --words; the JSON, and standard error in `errors`.
  JsonValue Race(const fs::path& article, std::string* errors = nullptr) {
    // The first table in kTables (wubi) is the champion and the second (erbi) the challenger.
    // CheckSide relies on this order.
    return Race(kTables[0].first, kTables[1].first, article, errors);
  }

  JsonValue Race(const std::string& champion, const std::string& challenger,
                 const fs::path& article, std::string* errors = nullptr) {
    const fs::path json = dir.path() / "race.json";
    const fs::path err = dir.path() / "race.err";
    // --rate fast keeps each run short. Standard output goes to race.json and standard error to
    // race.err. The JSON is parsed even when the exit code is nonzero, so the failure shows up
    // beside whatever the race wrote.
    EXPECT_EQ(RunCli("race --champion " + champion + " --challenger " + challenger + " --article " +
                     Quote(article) + " --words --json" + " --rate fast --folder " + Quote(site) +
                     " > " + Quote(json) + " 2> " + Quote(err)),
              0);
    if (errors) *errors = ReadWholeFile(err);
    return testing::ParseJson(ReadWholeFile(json));
  }

  // Recomputes a side's word-aware figures from its typed list, and checks them against both the
  // files on disk and the JSON. Texts longer than two bytes (more than one GBK character) are
  // words: they must be in the word file, typed with its code. Every other text must use the code
  // that RaceCode takes from the entry table.
  void CheckSide(const JsonValue& side, const std::string& raceText, const std::string& name) {
    SCOPED_TRACE(name);
    const GbkText table = ReadWholeFile(folder / fs::path(name + ".TXT"));
    const std::map<GbkText, GbkText> words =
        WordsOf(ReadWordFile(folder / fs::path(name + ".WORDS"), table).text);
    const CodeIndex index(table);
    const JsonValue& w = side["words"];
    EXPECT_TRUE(side["wordTable"].boolean);
    std::int64_t keys = 0, wordCount = 0, wordChars = 0, selections = 0;
    GbkText typed;
    for (const Step& step : SplitSteps(w["typedList"].string)) {
      typed += step.text;
      keys += static_cast<std::int64_t>(step.code.size());
      if (step.text.size() > 2) {
        ++wordCount;
        // Every character of a word is a two-byte GBK character, so half the byte count is the
        // number of characters the word types.
        wordChars += static_cast<std::int64_t>(step.text.size() / 2);
        ASSERT_TRUE(words.contains(step.text)) << U(step.text);
        EXPECT_EQ(step.code, words.at(step.text)) << U(step.text);
      } else {
        EXPECT_EQ(step.code, RaceCode(index, step.text)) << U(step.text);
      }
      // A step counts as a selection when its last key is a digit from 1 to 9. One-byte texts are
      // left out.
      if (step.text.size() != 1 && step.code.back() >= '1' && step.code.back() <= '9') ++selections;
    }
    // The texts joined in order must rebuild the whole race text, so no character was skipped or
    // typed twice.
    EXPECT_EQ(GbkToUtf8(typed), raceText);
    EXPECT_EQ(w["keyCount"].number, keys);
    EXPECT_EQ(w["wordCount"].number, wordCount);
    EXPECT_EQ(w["wordChars"].number, wordChars);
    EXPECT_EQ(w["selectCount"].number, selections);
    // Words make typing cheaper, and by a good margin on real prose.
    EXPECT_LE(keys, side["keyCount"].number);
    // Words must save more than a tenth of the keys. For example, with 1000 keys by characters,
    // the word-aware total must stay below 900.
    EXPECT_LT(keys * 10, side["keyCount"].number * 9);
    EXPECT_GT(wordCount, 0);
    std::cout << "  " << name << ": keys per character " << side["display"]["keysPerChar"].string
              << " by characters, " << w["keysPerChar"].string << " with words (" << keys
              << " keys against " << side["keyCount"].number << "; " << wordCount
              << " words typing " << wordChars << " characters)\n";
  }

  // The race's own article and the two Debian documents, as files.
  std::vector<fs::path> Articles() {
    // A missing Debian document only adds a nonfatal failure, so the races still run over whatever
    // articles remain.
    std::vector<fs::path> articles = {kArticle};
    if (fs::exists(kFaq)) {
      const fs::path faq = dir.path() / "faq.txt";
      EXPECT_EQ(RunShell("gzip -dc " + Quote(kFaq) + " > " + Quote(faq)), 0);
      articles.push_back(faq);
    } else {
      ADD_FAILURE() << kFaq << " is missing: install debian-faq-zh-cn";
    }
    const std::string guide = GuideText();
    // Fewer than 100000 bytes of guide text means the guide's pages were not there to read.
    if (guide.size() > 100000) {
      articles.push_back(dir.path() / "guide.txt");
      std::ofstream(articles.back()) << guide;
    } else {
      ADD_FAILURE() << kGuide << " is missing: install maint-guide-zh-cn";
    }
    return articles;
  }

  // Pairs of entry name and OpenVanilla file. The first pair is the champion of the two-argument
  // Race.
  const std::vector<std::pair<std::string, std::string>> kTables = {{"wubi", "wubizixing2.cin"},
                                                                    {"erbi", "fcitx-erbi.cin"}};
  // Owns every file the tests write: the site, the line files, race output and the unpacked
  // articles.
  TempRunDirectory dir;
  fs::path site;
  fs::path folder;
};

TEST_F(WordRaceEndToEnd, RealTablesWithWordsOverRealProse) {
  for (const fs::path& article : Articles()) {
    SCOPED_TRACE(article.string());
    std::cout << article.filename().string() << "\n";
    // One race per article. Both sides are checked against the same raceText.
    const JsonValue result = Race(article);
    CheckSide(result["champion"], result["raceText"].string, kTables[0].first);
    CheckSide(result["challenger"], result["raceText"].string, kTables[1].first);
  }
}

TEST_F(WordRaceEndToEnd, BadWordFilesRaceCharactersOnlyAndSaySo) {
  // The cases below all rewrite this one file in turn. "missing" comes last and removes the file.
  const fs::path words = folder / "wubi.WORDS";
  const GbkText good = ReadWholeFile(words);
  ASSERT_FALSE(good.empty());
  // The line naming the entry file's bytes, and the words.
  const std::string link = good.substr(0, good.find('\n') + 1);
  const std::string tokens = good.substr(link.size());
  std::string otherLink = link;
  // Swaps the character just before the line end between '0' and '1'. Either way the link then
  // differs from the real one, so it names bytes that wubi.TXT does not have.
  otherLink[otherLink.size() - 2] = otherLink[otherLink.size() - 2] == '0' ? '1' : '0';
  for (const auto& [state, content] : std::vector<std::pair<std::string, std::string>>{
           {"truncated", good.substr(0, good.size() - 1)},
           {"empty", ""},
           {"not in the token format", link + "\n" + tokens},
           {"stale", otherLink + tokens},  // written for other bytes of wubi.TXT
           {"stale", tokens},              // written before word files named their entry
           {"missing", std::string()}}) {
    SCOPED_TRACE(state);
    if (state == "missing") {
      fs::remove(words);
    } else {
      std::ofstream(words, std::ios::binary | std::ios::trunc) << content;
    }
    std::string errors;
    // Only wubi's word file is damaged, so erbi must still race with words.
    const JsonValue result = Race(kArticle, &errors);
    const JsonValue& wubi = result["champion"];
    EXPECT_FALSE(wubi["wordTable"].boolean);
    // When a word file cannot be used, each word-aware figure must equal the character-only
    // figure.
    EXPECT_EQ(wubi["words"]["keyCount"].number, wubi["keyCount"].number);
    EXPECT_EQ(wubi["words"]["keysPerChar"].string, wubi["display"]["keysPerChar"].string);
    EXPECT_EQ(wubi["words"]["speed"].string, wubi["display"]["speed"].string);
    EXPECT_EQ(wubi["words"]["typedList"].string, wubi["typedList"].string);
    EXPECT_EQ(wubi["words"]["wordCount"].number, 0);
    // Standard error must name the entry and this case's state word.
    EXPECT_NE(errors.find("wubi: word table " + state), std::string::npos) << errors;
    EXPECT_TRUE(result["challenger"]["wordTable"].boolean);
  }
}

TEST_F(WordRaceEndToEnd, RegisterWritesWordsAndARegistrationWithoutWordsRemovesThem) {
  const fs::path lines = dir.path() / "small.txt";
  // Two characters and one two-character word, so the word file holds exactly one word.
  std::ofstream(lines) << "我w\n们m\n我们wm\n";
  ASSERT_EQ(RunCli("register 小 " + Quote(lines) + " --folder " + Quote(site)), 0);
  const fs::path words = folder / fs::path(u8"小.WORDS");
  const fs::path entry = folder / fs::path(u8"小.TXT");
  EXPECT_EQ(U(ReadWordFile(words, ReadWholeFile(entry)).text), "我们wm_ ");
  // A register killed between its two files leaves the new entry file beside the old word file:
  // the word file is stale, said once, and not used.
  const std::string oldWords = ReadWholeFile(words);
  std::ofstream(lines, std::ios::trunc) << "我w\n们mm\n我们wmm\n";
  ASSERT_EQ(RunCli("register 小 " + Quote(lines) + " --folder " + Quote(site)), 0);
  ASSERT_TRUE(WriteFileAtomic(words, oldWords));
  std::string errors;
  // The small table is the challenger here, so its figures are under "challenger".
  const JsonValue stale = Race("wubi", "小", kArticle, &errors);
  EXPECT_FALSE(stale["challenger"]["wordTable"].boolean);
  EXPECT_EQ(stale["challenger"]["words"]["keyCount"].number,
            stale["challenger"]["keyCount"].number);
  // The whole standard error is compared, so the stale notice must appear exactly once, and
  // nothing else may be written.
  EXPECT_EQ(errors,
            "xuanshu-cli: 小: word table stale (written for another version of the entry "
            "file; register it again); its word-aware figures type characters only\n");
  // With no word lines left, registering again must remove the old word file and keep the entry
  // file.
  std::ofstream(lines, std::ios::trunc) << "我w\n们m\n";
  ASSERT_EQ(RunCli("register 小 " + Quote(lines) + " --folder " + Quote(site)), 0);
  EXPECT_FALSE(fs::exists(words));
  EXPECT_TRUE(fs::exists(folder / fs::path(u8"小.TXT")));
  // A text race report gains one line per side.
  const fs::path out = dir.path() / "race.txt";
  ASSERT_EQ(RunCli("race --champion wubi --challenger 小 --article " + Quote(kArticle) +
                   " --words --folder " + Quote(site) + " > " + Quote(out) + " 2>/dev/null"),
            0);
  const std::string text = ReadWholeFile(out);
  EXPECT_NE(text.find("擂主wubi（按词组）——总按键："), std::string::npos) << text;
  EXPECT_NE(text.find("擂客小（按词组，无词组表）——总按键："), std::string::npos) << text;
  // An entry given as a file finds its words beside it.
  const fs::path json = dir.path() / "race.json";
  // No --folder is given. Paths to the entry files must be enough to find NAME.WORDS beside each
  // NAME.TXT.
  ASSERT_EQ(RunCli("race --champion " + Quote(folder / "wubi.TXT") + " --challenger " +
                   Quote(folder / "erbi.TXT") + " --article " + Quote(kArticle) +
                   " --words --json > " + Quote(json)),
            0);
  const JsonValue result = testing::ParseJson(ReadWholeFile(json));
  for (const char* side : {"champion", "challenger"}) {
    EXPECT_TRUE(result[side]["wordTable"].boolean);
    EXPECT_GT(result[side]["words"]["wordCount"].number, 100);
  }
}

// Rime's and ibus-table's Wubi 86 tables through the importers, and a table without words.
class ImportedWordRaceEndToEnd : public WordRaceEndToEnd {
 protected:
  // This replaces the base SetUp and builds the same site layout itself. Two imported Wubi tables,
  // which must produce word files, and a character-only entry "chars" are registered.
  void SetUp() override {
    site = dir.path() / "site";
    fs::create_directory(site);
    folder = site / fs::path(u8"参赛输入法");
    for (const auto& [name, file, format] : kImported) {
      // A missing sample skips the test instead of failing it, because the samples come from a
      // separate script.
      if (!fs::exists(file)) GTEST_SKIP() << file << " is missing: run scripts/samples.sh";
      ASSERT_EQ(RunCli("register " + name + " " + Quote(file) + " --format " + format +
                       " --folder " + Quote(site) + " 2>/dev/null"),
                0)
          << file;
      ASSERT_TRUE(fs::exists(folder / (name + ".WORDS"))) << name;
    }
    const fs::path lines = dir.path() / "chars.txt";
    std::ofstream(lines) << testing::CinAsLines(testing::kOpenVanillaTables / "wubizixing.cin");
    ASSERT_EQ(
        RunCli("register chars " + Quote(lines) + " --folder " + Quote(site) + " 2>/dev/null"), 0);
  }

  const std::vector<std::tuple<std::string, fs::path, std::string>> kImported = {
      {"rime", kSamples / "usr/share/rime-data/wubi86.dict.yaml", "rime"},
      {"ibus", kSamples / "usr/share/ibus-table/tables/wubi-haifeng86.db", "ibus-db"}};
};

TEST_F(ImportedWordRaceEndToEnd, ImportedTablesWithWordsOverRealProse) {
  for (const fs::path& article : Articles()) {
    SCOPED_TRACE(article.string());
    std::cout << article.filename().string() << "\n";
    // rime is the champion and ibus the challenger, matching the names CheckSide is given.
    const JsonValue result = Race("rime", "ibus", article);
    CheckSide(result["champion"], result["raceText"].string, "rime");
    CheckSide(result["challenger"], result["raceText"].string, "ibus");
  }
}

// tournament --words: every pair's and every solo's word-aware figures are those of
// race --words of that pair; the single-character figures stay those of tournament without
// --words; the entry without words races characters only and says so.
TEST_F(ImportedWordRaceEndToEnd, WordAwareTournamentEqualsRaceWordsOfEveryPair) {
  // Three entries give three pairs, so three races.
  const std::vector<std::string> names = {"rime", "ibus", "chars"};
  const std::string common =
      " --article " + Quote(kArticle) + " --rate fast --folder " + Quote(site);
  const fs::path out = dir.path() / "t.json";
  const fs::path err = dir.path() / "t.err";
  const fs::path html = dir.path() / "t.html";
  // The word-aware tournament also writes an HTML report, which is checked at the end of the test.
  ASSERT_EQ(RunCli("tournament rime ibus chars --words --json --html " + Quote(html) + common +
                   " > " + Quote(out) + " 2> " + Quote(err)),
            0);
  const JsonValue words = testing::ParseJson(ReadWholeFile(out));
  const std::string errors = ReadWholeFile(err);
  EXPECT_NE(errors.find("chars: word table missing"), std::string::npos) << errors;
  // Notices about word files must concern only the entry that has none.
  EXPECT_EQ(errors.find("rime:"), std::string::npos) << errors;
  // The same tournament without --words supplies the single-character figures to compare against.
  ASSERT_EQ(RunCli("tournament rime ibus chars --json" + common + " > " + Quote(out)), 0);
  const JsonValue chars = testing::ParseJson(ReadWholeFile(out));

  // Compares the count and text figures of a tournament side with the "words" object of a race
  // --words side.
  const auto expectWords = [](const JsonValue& got, const JsonValue& side) {
    const JsonValue& want = side["words"];
    for (const char* key : {"keyCount", "selectCount", "wordCount", "wordChars"})
      EXPECT_EQ(got[key].number, want[key].number) << key;
    for (const char* key : {"keysPerChar", "speed"})
      EXPECT_EQ(got[key].string, want[key].string) << key;
  };
  ASSERT_EQ(words["races"].array.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    const JsonValue& race = words["races"][r];
    const std::string champion = race["champion"].string;
    const std::string challenger = race["challenger"].string;
    SCOPED_TRACE(champion + "-" + challenger);
    // Each tournament pair is raced again on its own, in the same champion and challenger order.
    const JsonValue pair = Race(champion, challenger, kArticle);
    const JsonValue& figures = race["figures"];
    expectWords(figures[0]["words"], pair["champion"]);
    expectWords(figures[1]["words"], pair["challenger"]);
    // Tournament figures carry no typed list; only races do.
    EXPECT_FALSE(figures[0]["words"].object.contains("typedList"));
    for (std::size_t side = 0; side < 2; ++side) {
      EXPECT_EQ(figures[side]["keyCount"].number,
                chars["races"][r]["figures"][side]["keyCount"].number);
    }
    const std::int64_t k0 = figures[0]["words"]["keyCount"].number;
    const std::int64_t k1 = figures[1]["words"]["keyCount"].number;
    // The winner is the side with fewer word-aware keys. For example, 900 against 950 makes the
    // champion the winner. Equal counts must give a null winner.
    if (k0 == k1) {
      EXPECT_EQ(race["winner"].kind, JsonValue::Kind::kNull);
    } else {
      EXPECT_EQ(race["winner"].string, k0 < k1 ? champion : challenger);
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const JsonValue& entry = words["entries"][i];
    SCOPED_TRACE(entry["name"].string);
    // An entry raced against itself gives the solo figures, read from the champion side.
    const JsonValue solo = Race(entry["name"].string, entry["name"].string, kArticle);
    expectWords(entry["solo"]["words"], solo["champion"]);
    // Only with --words do entries carry wordTable, and it is false only for chars.
    EXPECT_EQ(entry["wordTable"].boolean, entry["name"].string != "chars");
    EXPECT_FALSE(chars["entries"][i].object.contains("wordTable"));
    EXPECT_FALSE(chars["entries"][i]["solo"].object.contains("words"));
  }
  // Word-aware, the tables with words beat the one without.
  EXPECT_EQ(words["entries"][2]["rank"].number, 3);
  EXPECT_EQ(words["entries"][2]["losses"].number, 2);

  ASSERT_EQ(
      RunCli("tournament rime ibus chars --words" + common + " > " + Quote(out) + " 2>/dev/null"),
      0);
  const std::string table = ReadWholeFile(out);
  EXPECT_NE(table.find("按词组平均每字"), std::string::npos) << table;
  EXPECT_NE(table.find("按词组速度"), std::string::npos) << table;
  const std::string report = ReadWholeFile(html);
  EXPECT_NE(report.find("<th>按词组平均每字</th>"), std::string::npos);
  EXPECT_NE(report.find("<th>擂主按词组按键</th>"), std::string::npos);
  EXPECT_NE(report.find("只按单字：chars"), std::string::npos);
}

TEST(WordTableOfARealTable, LeavesTheEntryTableAsWithoutTheWords) {
  // The word lines of a real table take no part in its entry table.
  const std::string all = testing::CinAsLines(testing::kOpenVanillaTables / "wubizixing2.cin");
  std::string characters;
  std::size_t wordLines = 0;
  for (std::size_t pos = 0; pos < all.size();) {
    const std::size_t end = all.find('\n', pos);
    // Each line keeps its line end, so characters stays a valid lines text when the lines are
    // joined.
    const std::string line = all.substr(pos, end - pos + 1);
    const GbkText gbk = G(line);
    std::size_t text = 0;
    // Counts the bytes of the leading high-byte run. More than 2 means the text is longer than one
    // character.
    while (text < gbk.size() && IsHighByte(gbk[text]))
      ++text;
    if (text > 2) {
      ++wordLines;
    } else {
      characters += line;
    }
    pos = end + 1;
  }
  ASSERT_GT(wordLines, 10000u);
  const GbkText paste = Utf8ToGbkSkippingLines(all).text;
  const GbkText withoutWords = Utf8ToGbkSkippingLines(characters).text;
  // The entry table built from the full text must equal the one built from the character lines
  // alone.
  EXPECT_EQ(BuildEntryTable(paste, PunctuationCodes{}),
            BuildEntryTable(withoutWords, PunctuationCodes{}));
  // The same full text must give a usable word table holding over ten thousand words.
  const GbkText words = BuildWordTable(paste);
  EXPECT_EQ(CheckWordTable(words), WordFileState::kUsable);
  EXPECT_GT(WordIndex(words).wordCount(), 10000u);
}

}  // namespace
}  // namespace xuanshu
