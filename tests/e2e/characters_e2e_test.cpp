// End to end: every character a real table holds takes part. Debian's 仓颉5 in its Rime, ibus,
// SCIM and fcitx forms and the large 郑码 (unpacked by scripts/samples.sh) hold traditional
// characters whose GBK second byte is below 0x80 (風 EF 4C) and characters GBK cannot hold
// (extension B and later); the article is a Debian guide in traditional characters (OpenCC s2t,
// made by scripts/samples.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "platform/files.h"
#include "test_support.h"
#include "text/gbk.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::TempRunDirectory;

const fs::path kSamples = XUANSHU_SAMPLES_DIR;
const fs::path kArticle = kSamples.parent_path() / "traditional_article.txt";
const fs::path kShare = kSamples / "usr/share";

struct Table {
  const char* name;
  fs::path path;
};

std::vector<Table> Cangjie5Tables() {
  return {{"rime", kShare / "rime-data/cangjie5.dict.yaml"},
          {"ibus", kShare / "ibus-table/tables/cangjie5.db"},
          {"scim", kShare / "scim/tables/CangJie5.bin"},
          {"fcitx", kShare / "fcitx/table/cangjie5.mb"}};
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

int RunCli(const std::string& arguments) {
  const int status = std::system((std::string("'") + XUANSHU_CLI + "' " + arguments).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The code point of each UTF-8 character of `utf8`, in order.
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The single characters of a table as its import gives them: lines whose text, up to the first
// ASCII byte, is one character.
std::set<char32_t> SingleCharacters(const fs::path& native) {
  std::set<char32_t> out;
  std::istringstream lines(ReadWholeFile(native));
  for (std::string line; std::getline(lines, line);) {
    std::size_t text = 0;
    while (text < line.size() && static_cast<unsigned char>(line[text]) >= 0x80)
      ++text;
    const std::vector<char32_t> cps = CodePoints(std::string_view(line).substr(0, text));
    if (cps.size() == 1 && text < line.size()) out.insert(cps[0]);
  }
  return out;
}

// The registered entry NAME of TABLE and the import's single characters.
std::set<char32_t> Register(const fs::path& site, const fs::path& work, const Table& table) {
  EXPECT_EQ(RunCli(std::string("register ") + table.name + " " + Quote(table.path) + " --folder " +
                   Quote(site) + " 2> /dev/null"),
            0)
      << table.name;
  const fs::path native = work / (std::string(table.name) + ".native");
  EXPECT_EQ(RunCli("import " + Quote(table.path) + " -o " + Quote(native) + " 2> /dev/null"), 0);
  return SingleCharacters(native);
}

TEST(EveryCharacter, NoCharacterACangjie5TableHoldsIsMissingFromATraditionalArticle) {
  for (const Table& t : Cangjie5Tables()) {
    if (!fs::exists(t.path)) GTEST_SKIP() << "run scripts/samples.sh";
  }
  if (!fs::exists(kArticle)) GTEST_SKIP() << "run scripts/samples.sh (with opencc installed)";
  TempRunDirectory dir;
  const fs::path site = dir.path() / "site";
  fs::create_directory(site);
  const std::vector<char32_t> article = CodePoints(ReadWholeFile(kArticle));
  for (const Table& t : Cangjie5Tables()) {
    SCOPED_TRACE(t.name);
    const std::set<char32_t> held = Register(site, dir.path(), t);
    ASSERT_GT(held.size(), 20000u);
    // 風 綠 時 無 盡 長 滾 are GBK characters with a second byte below 0x80.
    for (const char32_t c : CodePoints("風綠時無盡長滾"))
      EXPECT_TRUE(held.contains(c));
    const fs::path json = dir.path() / "race.json";
    ASSERT_EQ(RunCli(std::string("race --champion ") + t.name + " --challenger " + t.name +
                     " --rate fast --json --article " + Quote(kArticle) + " --folder " +
                     Quote(site) + " > " + Quote(json) + " 2> /dev/null"),
              0);
    const testing::JsonValue race = testing::ParseJson(ReadWholeFile(json));
    std::size_t heldButMissing = 0;
    const std::vector<char32_t> missing = CodePoints(race["champion"]["missingText"].string);
    for (const char32_t c : missing)
      heldButMissing += held.contains(c);
    EXPECT_EQ(heldButMissing, 0u);
    // Every hanzi of the article the table holds is a race character.
    std::size_t heldInArticle = 0;
    for (const char32_t c : article)
      heldInArticle += c >= 0x3400 && held.contains(c);
    EXPECT_GT(heldInArticle, 30000u);
    EXPECT_GE(race["raceCharTotal"].number, static_cast<std::int64_t>(heldInArticle));
  }
}

TEST(EveryCharacter, TablesImportTheirCharactersBeyondGbk) {
  const std::vector<Table> tables = {Cangjie5Tables()[0],
                                     {"zhengma", kShare / "fcitx/table/zhengma-large.mb"}};
  for (const Table& t : tables) {
    if (!fs::exists(t.path)) GTEST_SKIP() << "run scripts/samples.sh";
  }
  TempRunDirectory dir;
  const fs::path site = dir.path() / "site";
  fs::create_directory(site);
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    const std::set<char32_t> held = Register(site, dir.path(), t);
    // The characters beyond the basic plane (extension B and later), as an article of one each.
    std::string beyond;
    for (const char32_t c : held) {
      if (c < 0x20000) continue;
      beyond += static_cast<char>(0xF0 | c >> 18);
      beyond += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      beyond += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      beyond += static_cast<char>(0x80 | (c & 0x3F));
    }
    ASSERT_GT(beyond.size() / 4, 1000u);
    // The entry file holds each as its four-byte GB18030 sequence.
    const std::string entry =
        ReadWholeFile(site / fs::path(u8"参赛输入法") / (std::string(t.name) + ".TXT"));
    const GbkConversion gbk = Utf8ToGbk(beyond);
    ASSERT_EQ(gbk.unconvertible, 0u);
    ASSERT_EQ(gbk.text.size(), beyond.size());
    EXPECT_NE(entry.find(gbk.text.substr(0, 4)), std::string::npos);
    const fs::path article = dir.path() / "beyond.txt";
    std::ofstream(article, std::ios::binary) << beyond;
    const fs::path json = dir.path() / "race.json";
    ASSERT_EQ(RunCli(std::string("race --champion ") + t.name + " --challenger " + t.name +
                     " --rate fast --json --article " + Quote(article) + " --folder " +
                     Quote(site) + " > " + Quote(json) + " 2> /dev/null"),
              0);
    const testing::JsonValue race = testing::ParseJson(ReadWholeFile(json));
    EXPECT_EQ(race["champion"]["missingText"].string, "");
    EXPECT_EQ(race["raceText"].string, beyond);
    EXPECT_EQ(race["raceCharTotal"].number, static_cast<std::int64_t>(beyond.size() / 4));
  }
}

}  // namespace
}  // namespace xuanshu
