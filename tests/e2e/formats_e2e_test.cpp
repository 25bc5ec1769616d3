// End to end: real tables of every format, unpacked from Debian packages by scripts/samples.sh.
// For each, the native lines are built here from the frameworks' own dump tools (mb2txt,
// scim-make-table, sqlite3) or from the text, by the rules of the format, and then
//   - xuanshu-cli import gives exactly those lines, and
//   - xuanshu-cli convert FILE gives byte for byte what convert --format native gives on them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cin_table.h"
#include "json_reader.h"
#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::TempRunDirectory;

const fs::path kSamples = XUANSHU_SAMPLES_DIR;
const fs::path kSampleLibs = kSamples / "usr/lib/x86_64-linux-gnu";

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunCli(const std::string& arguments) {
  return Run(std::string("'") + XUANSHU_CLI + "' " + arguments);
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The reference: entries in file order with their framework rank.
struct RefEntry {
  std::string text, code;
  double rank = 0;
};

// Ranks each code's candidates within that code's slots (stable, highest first) and writes the
// lines that read back as themselves: no blank or control byte, no ASCII in the text.
std::string RenderReference(std::vector<RefEntry> entries, bool rank) {
  if (rank) {
    std::map<std::string, std::vector<std::size_t>> slots;
    for (std::size_t i = 0; i < entries.size(); ++i)
      slots[entries[i].code].push_back(i);
    for (const auto& [code, at] : slots) {
      std::vector<RefEntry> group;
      for (const std::size_t i : at)
        group.push_back(entries[i]);
      std::stable_sort(group.begin(), group.end(),
                       [](const RefEntry& a, const RefEntry& b) { return a.rank > b.rank; });
      for (std::size_t k = 0; k < at.size(); ++k)
        entries[at[k]] = group[k];
    }
  }
  // The conversion trims a full-width space from the ends of a text and of a code.
  const auto bad = [](const std::string& s, bool text) {
    return s.empty() || (text && s.starts_with("\u3000")) || s.ends_with("\u3000") ||
           std::any_of(s.begin(), s.end(), [&](char c) {
             const auto b = static_cast<unsigned char>(c);
             return b <= 0x20 || b == 0x7F || (text && b < 0x80);
           });
  };
  std::string out;
  for (const RefEntry& e : entries) {
    if (bad(e.text, true) || bad(e.code, false)) continue;
    out += e.text + e.code + "\n";
  }
  return out;
}

// Rime: entries after the line "...", "#" lines are comments; columns text, code, weight.
std::string RimeReference(const fs::path& path, const fs::path&) {
  std::vector<RefEntry> entries;
  bool body = false;
  for (const std::string& line : Lines(path)) {
    if (!body) {
      body = line == "...";
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 2) continue;
    entries.push_back({f[0], f[1], f.size() > 2 && !f[2].empty() ? std::stod(f[2]) : 0});
  }
  return RenderReference(entries, true);
}

// ibus-table: the phrases as sqlite3 prints them.
std::string IbusReference(const fs::path& path, const fs::path& work) {
  const fs::path dump = work / "ibus.tsv";
  EXPECT_EQ(Run("sqlite3 -batch -noheader -separator '\t' " + Quote(path) +
                " 'SELECT tabkeys, phrase, freq FROM phrases ORDER BY id' > " + Quote(dump)),
            0);
  std::vector<RefEntry> entries;
  for (const std::string& line : Lines(dump)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 3) continue;
    entries.push_back({f[1], f[0], f[2].empty() ? 0 : std::stod(f[2])});
  }
  return RenderReference(entries, true);
}

// fcitx text as mb2txt prints it: "code phrase" after [Data]; @, ^ and & codes are not typed.
std::string FcitxTextReference(const fs::path& text) {
  std::vector<RefEntry> entries;
  bool data = false;
  for (const std::string& line : Lines(text)) {
    if (!data) {
      data = line == "[Data]" || line == "[数据]";
      continue;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string code = line.substr(0, space);
    if (code[0] == '@' || code[0] == '^' || code[0] == '&') continue;
    std::string phrase = line.substr(line.find_first_not_of(' ', space));
    phrase.erase(phrase.find_last_not_of(" \t") + 1);
    entries.push_back({phrase, code, 0});
  }
  return RenderReference(entries, false);
}

fs::path Mb2Txt(const fs::path& path, const fs::path& work) {
  const fs::path text = work / "mb.txt";
  EXPECT_EQ(Run("LD_LIBRARY_PATH=" + Quote(kSampleLibs) + " " + Quote(kSamples / "usr/bin/mb2txt") +
                " " + Quote(path) + " > " + Quote(text)),
            0);
  return text;
}

std::string MbReference(const fs::path& path, const fs::path& work) {
  return FcitxTextReference(Mb2Txt(path, work));
}

// SCIM: the text scim-make-table writes; code, phrase, frequency between BEGIN_TABLE and
// END_TABLE.
std::string TableTextReference(const fs::path& text) {
  std::vector<RefEntry> entries;
  bool data = false;
  for (const std::string& line : Lines(text)) {
    if (line == "BEGIN_TABLE" || line == "END_TABLE") {
      data = line == "BEGIN_TABLE";
      continue;
    }
    if (!data || line.starts_with("###")) continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 2) continue;
    entries.push_back({f[1], f[0], f.size() > 2 ? std::stod(f[2]) : 0});
  }
  return RenderReference(entries, true);
}

fs::path ScimText(const fs::path& path, const fs::path& work) {
  const fs::path text = work / "scim.txt";
  EXPECT_EQ(Run("LD_LIBRARY_PATH=" + Quote(kSampleLibs) + " " +
                Quote(kSamples / "usr/bin/scim-make-table") + " " + Quote(path) + " -o " +
                Quote(text) + " > /dev/null"),
            0);
  return text;
}

std::string ScimReference(const fs::path& path, const fs::path& work) {
  return TableTextReference(ScimText(path, work));
}

std::string CinReference(const fs::path& path, const fs::path&) {
  std::vector<RefEntry> entries;
  testing::ForEachCinDefinition(path, [&](const std::string& code, const std::string& value) {
    entries.push_back({value, code, 0});
  });
  return RenderReference(entries, false);
}

struct RealTable {
  const char* name;
  fs::path path;
  const char* format;
  std::function<std::string(const fs::path&, const fs::path&)> reference;
};

std::vector<RealTable> AllRealTables() {
  const fs::path share = kSamples / "usr/share";
  return {
      {"RimeWubi86", share / "rime-data/wubi86.dict.yaml", "rime", RimeReference},
      {"IbusWubiHaifeng86", share / "ibus-table/tables/wubi-haifeng86.db", "ibus-db",
       IbusReference},
      {"IbusWubiJidian86", share / "ibus-table/tables/wubi-jidian86.db", "ibus-db", IbusReference},
      {"FcitxWbxMb", share / "fcitx/table/wbx.mb", "mb", MbReference},
      {"ScimWubi", share / "scim/tables/Wubi.bin", "scim-bin", ScimReference},
      {"ScimErbi", share / "scim/tables/Erbi.bin", "scim-bin", ScimReference},
      {"ScimCangJie5", share / "scim/tables/CangJie5.bin", "scim-bin", ScimReference},
      {"ScimZiranma", share / "scim/tables/Ziranma.bin", "scim-bin", ScimReference},
      {"CinWubizixing", testing::kOpenVanillaTables / "wubizixing.cin", "cin", CinReference},
      {"CinZhengma", testing::kOpenVanillaTables / "zhengma.cin", "cin", CinReference},
  };
}

void PrintTo(const RealTable& t, std::ostream* os) {
  *os << t.path.filename().string();
}

class RealTables : public ::testing::TestWithParam<RealTable> {
 protected:
  TempRunDirectory dir;

  // Imports `table`, checks the lines and the summary's format, and that convert on the table
  // gives what convert --format native gives on `reference` under the same rules: by default
  // an imported table is reduced the cheapest way with its punctuation set aside, native lines
  // by the registration rule with theirs kept.
  void Check(const fs::path& table, const std::string& format, const std::string& reference) {
    const fs::path imported = dir.path() / "imported.txt";
    const fs::path err = dir.path() / "err.txt";
    ASSERT_EQ(RunCli("import " + Quote(table) + " -o " + Quote(imported) + " 2> " + Quote(err)), 0)
        << ReadWholeFile(err);
    const std::string summary = ReadWholeFile(err);
    EXPECT_TRUE(summary.starts_with("xuanshu-cli: format " + format)) << summary;
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1) << summary;
    std::cout << table.filename().string() << ": " << summary;
    ASSERT_GT(reference.size(), 10000u);
    EXPECT_TRUE(ReadWholeFile(imported) == reference) << "the lines differ from the reference";

    const fs::path lines = dir.path() / "reference.txt";
    std::ofstream(lines, std::ios::binary) << reference;
    const fs::path fromTable = dir.path() / "table.bin";
    const fs::path fromLines = dir.path() / "lines.bin";
    for (const auto& [tableRules, lineRules] :
         {std::pair{"", "--reduce cheapest --table-punctuation aside"},
          std::pair{"--reduce first --table-punctuation keep", ""}}) {
      ASSERT_EQ(RunCli("convert " + Quote(table) + " " + tableRules + " -o " + Quote(fromTable) +
                       " 2> /dev/null"),
                0);
      ASSERT_EQ(RunCli("convert --format native " + Quote(lines) + " " + lineRules + " -o " +
                       Quote(fromLines) + " 2> /dev/null"),
                0);
      const std::string entry = ReadWholeFile(fromTable);
      EXPECT_GT(entry.size(), 20000u);
      EXPECT_TRUE(entry == ReadWholeFile(fromLines)) << "the entries differ: " << tableRules;
    }
  }
};

TEST_P(RealTables, ImportAndConvertMatchTheReferenceLines) {
  const RealTable& t = GetParam();
  if (!fs::exists(t.path)) GTEST_SKIP() << t.path << " is missing: run scripts/samples.sh";
  Check(t.path, t.format, t.reference(t.path, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Debian, RealTables, ::testing::ValuesIn(AllRealTables()),
                         [](const auto& info) { return std::string(info.param.name); });

// The dump tools' own text output read as fcitx text and as generic table text.
TEST(RealTableTexts, DumpToolOutputReadsAsItsTextFormat) {
  const fs::path mb = kSamples / "usr/share/fcitx/table/wbx.mb";
  const fs::path bin = kSamples / "usr/share/scim/tables/Wubi.bin";
  if (!fs::exists(mb) || !fs::exists(bin)) GTEST_SKIP() << "run scripts/samples.sh";
  TempRunDirectory dir;
  for (const auto& [text, format] : {std::pair{Mb2Txt(mb, dir.path()), "fcitx"},
                                     std::pair{ScimText(bin, dir.path()), "table"}}) {
    const fs::path out = dir.path() / "out.txt";
    ASSERT_EQ(RunCli("import " + Quote(text) + " -o " + Quote(out) + " 2> /dev/null"), 0);
    const std::string expected =
        std::string(format) == "fcitx" ? FcitxTextReference(text) : TableTextReference(text);
    EXPECT_TRUE(ReadWholeFile(out) == expected) << format;
    // The same text through the binary table gives the same lines.
    const fs::path fromBinary = dir.path() / "binary.txt";
    ASSERT_EQ(RunCli("import " + Quote(std::string(format) == "fcitx" ? mb : bin) + " -o " +
                     Quote(fromBinary) + " 2> /dev/null"),
              0);
    EXPECT_TRUE(ReadWholeFile(fromBinary) == expected) << format;
  }
}

// cj5.cin names its keys a-z in %keyname and writes its codes in capitals ("A", "OHQ"). Folded
// to the case it names, Cangjie is typed with the same keys as every other table, and its
// combined speed is of the same order as Wubi's: with the capitals, which have no key-time
// equivalents, it read 1,406.79 字/分 against Wubi's 119.03 over this article.
TEST(RealTableTexts, Cangjie5CapitalCodesAreFoldedToTheKeysItNames) {
  const fs::path cj5 = kSamples / "usr/share/openvanilla/OVIMGeneric/cj5.cin";
  const fs::path wubi = testing::kOpenVanillaTables / "wubizixing.cin";
  if (!fs::exists(cj5) || !fs::exists(wubi)) GTEST_SKIP() << "run scripts/samples.sh";
  TempRunDirectory dir;
  const fs::path site = dir.path() / "site";
  fs::create_directory(site);
  for (const auto& [name, table] : {std::pair{"cangjie", cj5}, std::pair{"wubi", wubi}}) {
    ASSERT_EQ(RunCli(std::string("register ") + name + " " + Quote(table) + " --folder " +
                     Quote(site) + " 2> /dev/null"),
              0);
  }
  // No code of the entry holds a capital (a two-byte character is passed over whole).
  const std::string entry = ReadWholeFile(site / fs::path(u8"参赛输入法") / "cangjie.TXT");
  ASSERT_GT(entry.size(), 50000u);
  std::size_t capitals = 0;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (static_cast<unsigned char>(entry[i]) >= 0x80) {
      ++i;
      continue;
    }
    capitals += entry[i] >= 'A' && entry[i] <= 'Z';
  }
  EXPECT_EQ(capitals, 0u);

  const fs::path json = dir.path() / "t.json";
  ASSERT_EQ(RunCli("tournament cangjie wubi --json --article " +
                   Quote(fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt") + " --folder " +
                   Quote(site) + " > " + Quote(json) + " 2> /dev/null"),
            0);
  const testing::JsonValue result = testing::ParseJson(ReadWholeFile(json));
  std::map<std::string, double> speed;
  for (const testing::JsonValue& e : result["entries"].array) {
    const std::string report = e["solo"]["reports"]["combinedSpeed"].string;
    const std::string mark = "当量打字速度为";
    const std::size_t at = report.find(mark);
    ASSERT_NE(at, std::string::npos) << report;
    speed[e["name"].string] = std::stod(report.substr(at + mark.size()));
  }
  ASSERT_EQ(speed.size(), 2u);
  EXPECT_GT(speed["cangjie"], speed["wubi"] / 1.5);
  EXPECT_LT(speed["cangjie"], speed["wubi"] * 1.5);
}

TEST(RealTableErrors, RefusedAndBadFilesWriteNothing) {
  TempRunDirectory dir;
  const fs::path compiled = kSamples / "usr/share/rime-data/build/wubi86.table.bin";
  const fs::path mb = kSamples / "usr/share/fcitx/table/wbx.mb";
  if (!fs::exists(compiled) || !fs::exists(mb)) GTEST_SKIP() << "run scripts/samples.sh";
  const std::string mbBytes = ReadWholeFile(mb);
  std::ofstream(dir.path() / "cut.mb", std::ios::binary) << mbBytes.substr(0, mbBytes.size() / 2);
  std::ofstream(dir.path() / "empty.txt", std::ios::binary) << "";
  {
    // 100 MB of random bytes.
    std::ofstream random(dir.path() / "random.bin", std::ios::binary);
    std::uint64_t x = 88172645463325252ULL;
    std::string block(1 << 20, '\0');
    for (int i = 0; i < 100; ++i) {
      for (std::size_t k = 0; k < block.size(); k += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        std::memcpy(&block[k], &x, 8);
      }
      random << block;
    }
  }
  const fs::path folder = dir.path() / "site";
  fs::create_directory(folder);
  const fs::path err = dir.path() / "err.txt";
  struct Case {
    fs::path file;
    const char* says;
  };
  for (const Case& c :
       {Case{compiled, "dict.yaml"}, Case{dir.path() / "cut.mb", "truncated"},
        Case{dir.path() / "empty.txt", "empty"}, Case{dir.path() / "random.bin", "neither"},
        Case{dir.path(), "cannot read"}}) {
    for (const std::string verb : {"import", "convert", "register 码表"}) {
      const fs::path out = dir.path() / "out.bin";
      const std::string extra = verb == "import" || verb == "convert"
                                    ? " -o " + Quote(out)
                                    : " --folder " + Quote(folder);
      EXPECT_NE(RunCli(verb + " " + Quote(c.file) + extra + " 2> " + Quote(err)), 0)
          << verb << " " << c.file;
      const std::string message = ReadWholeFile(err);
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_FALSE(fs::exists(out)) << verb << " " << c.file;
    }
  }
  EXPECT_FALSE(fs::exists(folder / fs::path(u8"参赛输入法") / fs::path(u8"码表.TXT")));
}

}  // namespace
}  // namespace xuanshu
