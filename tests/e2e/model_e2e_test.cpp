// End to end: real code tables of Debian packages registered with xuanshu-cli under typing models
// (仓颉5 of scim-tables-zh as `space`, 五笔 of openvanilla-imgeneric-data-zh-cn as `unique`, 郑码
// as `auto=4,topup`) and raced over real prose with `race --json`: the keys must equal what the
// commit rules give when every typed code is rewritten here, by a computation of its own, and
// everything but the keys must be what the race under `spec` gives.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cin_table.h"
#include "json_reader.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::JsonValue;
using testing::TempRunDirectory;
using testing::U;

// The prose every race in this file types.
const fs::path kArticle = fs::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt";
// The binary 仓颉5 table from the fetched samples; SetUp skips each test when it is absent.
const fs::path kCangjie5 = fs::path(XUANSHU_SAMPLES_DIR) / "usr/share/scim/tables/CangJie5.bin";

// Wraps a path in single quotes so that spaces and non-ASCII names reach the shell as one
// argument.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// Runs the CLI through the shell so that redirections inside `arguments` work. Returns the exit
// code, or -1 when the process did not exit normally, for example when a signal killed it.
int RunCli(const std::string& arguments) {
  const int status = std::system((std::string("'") + XUANSHU_CLI + "' " + arguments).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The commit rules, written out again from their statement for the check.
class Rules {
 public:
  // Builds two indexes from the registered entry and word files. `exact_` counts how many entries
  // share each key sequence; `properPrefixes_` holds every proper prefix of any key sequence. Both
  // files are space-separated tokens of text followed by code.
  Rules(const std::string& model, const GbkText& entryFile, const GbkText& wordFile)
      : model_(model) {
    // In an entry file the text is one character: two bytes if its first byte is high, else one.
    // In a word file it is the run of two-byte characters at the start of the token. A token with
    // nothing after its text adds no code.
    const auto add = [&](const GbkText& table, bool words) {
      for (std::size_t pos = 0; pos < table.size();) {
        std::size_t space = table.find(' ', pos);
        if (space == GbkText::npos) space = table.size();
        const GbkText token = table.substr(pos, space - pos);
        std::size_t text = 0;
        if (words) {
          while (text + 1 < token.size() && IsHighByte(token[text]))
            text += 2;
        } else if (!token.empty()) {
          text = IsHighByte(token[0]) ? 2 : 1;
        }
        if (text < token.size()) {
          const std::string keys = KeySequence(token.substr(text));
          ++exact_[keys];
          // The prefixes include the empty string: keys "abc" insert "", "a" and "ab".
          for (std::size_t n = 0; n < keys.size(); ++n)
            properPrefixes_.insert(keys.substr(0, n));
        }
        pos = space + 1;
      }
    };
    add(entryFile, false);
    add(wordFile, true);
  }

  // A code ending in 1–9 picks a candidate by number.
  static bool SelectionCode(const std::string& code) {
    return !code.empty() && code.back() >= '1' && code.back() <= '9';
  }
  // Strips what is not part of the key sequence: a selection digit together with any '=' before
  // it, or a trailing '_'. So "ab==2" gives "ab", "ab_" gives "ab", and "ab" stays as it is.
  static std::string KeySequence(std::string code) {
    if (SelectionCode(code)) {
      code.pop_back();
      while (!code.empty() && code.back() == '=')
        code.pop_back();
    } else if (!code.empty() && code.back() == '_') {
      code.pop_back();
    }
    return code;
  }

  // The code typed for a two-byte character's code `code`; `next` is the next character's code.
  std::string Typed(const std::string& code, const std::string* next) const {
    // The code is returned unchanged unless three things hold: its keys contain a letter, all its
    // keys are printable ASCII other than '_', '=' and digits, and it is not a selection code.
    const std::string keys = KeySequence(code);
    bool letter = false;
    bool plain = !keys.empty();
    for (char c : keys) {
      letter = letter || std::isalpha(static_cast<unsigned char>(c));
      plain = plain && c > ' ' && c < 0x7F && c != '_' && c != '=' && !std::isdigit(c);
    }
    if (!letter || !plain || SelectionCode(code)) return code;
    // The starting point is whether the spec code already ends in a space ('_'); each model base
    // then overrides it.
    bool space = code.back() == '_';
    const std::string base = model_.substr(0, model_.find(','));
    if (base == "space") space = true;
    // auto=N adds the space only below N keys: with auto=4, "abc" becomes "abc_" while "abcd"
    // stays "abcd". Only the one digit after "auto=" is read.
    if (base.rfind("auto=", 0) == 0) space = static_cast<int>(keys.size()) < base[5] - '0';
    // unique adds the space when several entries share the keys or when the keys are a proper
    // prefix of a longer sequence. `at` throws if the keys are absent from `exact_`.
    if (base == "unique") space = exact_.at(keys) > 1 || properPrefixes_.count(keys) != 0;
    // topup drops the space when the next code's first key cannot continue these keys. That is the
    // case when the key is not a digit, '=' or '_' and keys-plus-key is neither a code nor a
    // prefix. For example, "ab" followed by a code starting with "c" loses its space unless "abc"
    // is in either index.
    if (model_.find("topup") != std::string::npos && space && next != nullptr && !next->empty()) {
      const char k = next->front();
      const std::string continued = keys + k;
      const bool prefix = properPrefixes_.count(continued) != 0 || exact_.count(continued) != 0;
      if (!std::isdigit(static_cast<unsigned char>(k)) && k != '=' && k != '_' && !prefix)
        space = false;
    }
    // A space is written as '_'.
    return space ? keys + "_" : keys;
  }

 private:
  std::string model_;
  // The number of entries for each key sequence.
  std::map<std::string, int> exact_;
  std::set<std::string> properPrefixes_;
};

// One typed-list element: a character in GBK and the code typed for it.
struct Item {
  GbkText ch;
  GbkText code;
};

// Splits a list of pieces, each ending with kBar. It reads the character's width at the start of
// the piece, skips one separator byte, and takes the rest up to the bar as the code. It stops when
// no further bar follows.
std::vector<Item> SplitList(const std::string& utf8) {
  const GbkText gbk = G(utf8);
  std::vector<Item> items;
  for (std::size_t pos = 0; pos < gbk.size();) {
    const std::size_t bar = gbk.find(kBar, pos);
    if (bar == GbkText::npos) break;
    const std::size_t width = CharWidthAt(gbk, pos);
    items.push_back({gbk.substr(pos, width), gbk.substr(pos + width + 1, bar - pos - width - 1)});
    pos = bar + kBar.size();
  }
  return items;
}

class ModelEndToEnd : public ::testing::Test {
 protected:
  // Registers 仓颉5 under space and 五笔 under unique, and 郑码 with no model, whose model is then set
  // by the model verb. Every test in this fixture relies on these three stored models.
  void SetUp() override {
    if (!fs::exists(kCangjie5)) GTEST_SKIP() << kCangjie5 << " is missing: run scripts/samples.sh";
    site = dir.path() / "site";
    fs::create_directory(site);
    // The entry folder that register fills inside `site`; CheckSide reads the .TXT and .WORDS
    // files from here.
    folder = site / fs::path(u8"参赛输入法");
    for (const char* cin : {"wubizixing.cin", "zhengma.cin"}) {
      ASSERT_TRUE(fs::exists(testing::kOpenVanillaTables / cin))
          << cin << " is missing: install openvanilla-imgeneric-data-zh-cn";
    }
    // The .cin tables are converted to line form before they are registered.
    std::ofstream(dir.path() / "wubi.txt")
        << testing::CinAsLines(testing::kOpenVanillaTables / "wubizixing.cin");
    std::ofstream(dir.path() / "zhengma.txt")
        << testing::CinAsLines(testing::kOpenVanillaTables / "zhengma.cin");
    ASSERT_EQ(RunCli("register 仓颉5 " + Quote(kCangjie5) + " --model space --folder " +
                     Quote(site) + " 2>/dev/null"),
              0);
    ASSERT_EQ(RunCli("register 五笔 " + Quote(dir.path() / "wubi.txt") +
                     " --model unique --folder " + Quote(site) + " 2>/dev/null"),
              0);
    ASSERT_EQ(RunCli("register 郑码 " + Quote(dir.path() / "zhengma.txt") + " --folder " +
                     Quote(site) + " 2>/dev/null"),
              0);
    // The model verb sets what register left at spec.
    ASSERT_EQ(RunCli("model 郑码 auto=4,topup --folder " + Quote(site)), 0);
  }

  // Runs race at the fast rate into race.json and parses the file. `extra` is appended as given,
  // for example "--model spec" to race both sides under spec.
  JsonValue Race(const std::string& champion, const std::string& challenger,
                 const std::string& extra = "") {
    const fs::path json = dir.path() / "race.json";
    EXPECT_EQ(RunCli("race --champion " + champion + " --challenger " + challenger + " --article " +
                     Quote(kArticle) + " --json --rate fast --folder " + Quote(site) + " " + extra +
                     " > " + Quote(json)),
              0);
    return testing::ParseJson(ReadWholeFile(json));
  }

  // What the model verb prints for an entry: one model name and a newline.
  std::string Shown(const std::string& name) {
    const fs::path out = dir.path() / "model.out";
    EXPECT_EQ(RunCli("model " + name + " --folder " + Quote(site) + " > " + Quote(out)), 0);
    return ReadWholeFile(out);
  }

  TempRunDirectory dir;
  fs::path site;
  fs::path folder;
};

// One side under `model` against the same side's spec race: the typed codes are the rewritten
// ones and the keys their sum; everything the model does not touch is the race's under `spec`.
void CheckSide(const JsonValue& side, const JsonValue& specSide, const std::string& model,
               const fs::path& folder, const std::string& raceText) {
  const std::string name = side["name"].string;
  SCOPED_TRACE(name + " " + model);
  EXPECT_EQ(side["model"].string, model);
  EXPECT_EQ(specSide["model"].string, "spec");
  const GbkText entryFile = ReadWholeFile(folder / (name + ".TXT"));
  const GbkText wordFile = ReadWholeFile(folder / (name + ".WORDS"));
  const Rules rules(model, entryFile, wordFile);
  // The spec list gives each character's plain code. Typed rewrites that code, using the next
  // character's spec code as lookahead, which topup needs.
  const std::vector<Item> spec = SplitList(specSide["typedList"].string);
  const std::vector<Item> typed = SplitList(side["typedList"].string);
  ASSERT_EQ(typed.size(), spec.size());
  std::int64_t keys = 0;
  std::int64_t rewritten = 0;
  GbkText typedText;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    typedText += spec[i].ch;
    ASSERT_EQ(typed[i].ch, spec[i].ch);
    // Only two-byte characters are rewritten; one-byte ones must keep their spec code.
    const std::string want =
        spec[i].ch.size() == 2
            ? rules.Typed(spec[i].code, i + 1 < spec.size() ? &spec[i + 1].code : nullptr)
            : spec[i].code;
    EXPECT_EQ(typed[i].code, want) << U(spec[i].ch) << " " << spec[i].code;
    // Counts the characters whose code changed, so the check below fails if the model rewrote
    // nothing.
    rewritten += typed[i].code != spec[i].code ? 1 : 0;
    // A one-byte character after the first starts with one key counted.
    const auto length = static_cast<std::int64_t>(want.size());
    // For example, a one-byte character after the first with code "a_" adds 1 rather than 2; it
    // never adds less than 1.
    keys += spec[i].ch.size() == 1 && i > 0 ? std::max<std::int64_t>(length - 1, 1) : length;
  }
  EXPECT_EQ(U(typedText), raceText);
  EXPECT_EQ(side["keyCount"].number, keys);
  EXPECT_GT(rewritten, 0);
  // These fields must match the spec race. Comparing both `string` and `number` covers fields of
  // either kind, since the unused member stays empty or zero.
  for (const char* same : {"selectCount", "asciiCount", "selectText", "missingText"}) {
    EXPECT_EQ(side[same].string, specSide[same].string) << same;
    EXPECT_EQ(side[same].number, specSide[same].number) << same;
  }
  // Five code-length classes; under the model both the counts and the lists must equal those of
  // the spec race.
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(side["codeLengthCounts"][k].number, specSide["codeLengthCounts"][k].number);
    EXPECT_EQ(side["codeLengthLists"][k].string, specSide["codeLengthLists"][k].string);
  }
}

TEST_F(ModelEndToEnd, RealTablesTypeTheRewrittenCodes) {
  // Confirms that SetUp stored each model.
  EXPECT_EQ(Shown("仓颉5"), "space\n");
  EXPECT_EQ(Shown("五笔"), "unique\n");
  EXPECT_EQ(Shown("郑码"), "auto=4,topup\n");
  const struct {
    std::string champion, challenger, championModel, challengerModel;
  } pairs[] = {{"仓颉5", "五笔", "space", "unique"}, {"郑码", "仓颉5", "auto=4,topup", "space"}};
  for (const auto& pair : pairs) {
    // The same pair is run under its stored models and under --model spec. The race text and total
    // must agree, since a model changes only the keys.
    const JsonValue modelled = Race(pair.champion, pair.challenger);
    const JsonValue spec = Race(pair.champion, pair.challenger, "--model spec");
    EXPECT_EQ(modelled["raceText"].string, spec["raceText"].string);
    EXPECT_EQ(modelled["raceCharTotal"].number, spec["raceCharTotal"].number);
    CheckSide(modelled["champion"], spec["champion"], pair.championModel, folder,
              spec["raceText"].string);
    CheckSide(modelled["challenger"], spec["challenger"], pair.challengerModel, folder,
              spec["raceText"].string);
    // The report shows the model beside the name.
    EXPECT_NE(
        modelled["resultReport"].string.find(pair.champion + "（" + pair.championModel + "）"),
        std::string::npos);
    // Under spec no model is shown beside the name.
    EXPECT_EQ(spec["resultReport"].string.find("（spec）"), std::string::npos);
  }
  // space never types fewer keys than spec.
  const JsonValue modelled = Race("仓颉5", "五笔");
  const JsonValue spec = Race("仓颉5", "五笔", "--model spec");
  // Strictly greater: on this article, space must add at least one key for 仓颉5.
  EXPECT_GT(modelled["champion"]["keyCount"].number, spec["champion"]["keyCount"].number);
}

// The analysis types each entry under its model (or all under --model): its stream is the race's
// typed list under the same model, key for key.
TEST_F(ModelEndToEnd, AnalysisTypesEachEntryUnderItsModel) {
  // Sums the length of every typed code, with no one-byte discount, to compare with the analysis's
  // key count.
  const auto typedKeys = [](const JsonValue& side) {
    std::int64_t keys = 0;
    for (const Item& item : SplitList(side["typedList"].string))
      keys += static_cast<std::int64_t>(item.code.size());
    return keys;
  };
  const auto analyze = [&](const std::string& extra) {
    const fs::path json = dir.path() / "analyze.json";
    EXPECT_EQ(RunCli("analyze 仓颉5 五笔 郑码 --article " + Quote(kArticle) +
                     " --json --rate fast --folder " + Quote(site) + " " + extra + " > " +
                     Quote(json) + " 2>/dev/null"),
              0);
    return testing::ParseJson(ReadWholeFile(json));
  };
  // An empty override uses each entry's stored model; "--model space" forces space on all three.
  for (const std::string override : {"", "--model space"}) {
    SCOPED_TRACE(override);
    const JsonValue first = Race("仓颉5", "五笔", override);
    const JsonValue second = Race("郑码", "仓颉5", override);
    const JsonValue analysis = analyze(override);
    // The analysis lists 仓颉5, 五笔 and 郑码 in that order, matched here to a race side where each was
    // typed.
    const JsonValue* sides[] = {&first["champion"], &first["challenger"], &second["champion"]};
    for (std::size_t e = 0; e < 3; ++e) {
      const JsonValue& entry = analysis["entries"][e];
      EXPECT_EQ(entry["name"].string, (*sides[e])["name"].string);
      EXPECT_EQ(entry["model"].string, (*sides[e])["model"].string);
      EXPECT_EQ(entry["keys"].number, typedKeys(*sides[e])) << entry["name"].string;
    }
  }
  // Models that change the keys change the analysis: 仓颉5 under space against spec.
  EXPECT_GT(analyze("")["entries"][0]["keys"].number,
            analyze("--model spec")["entries"][0]["keys"].number);
}

TEST_F(ModelEndToEnd, ModelFilesAreShownSetRemovedAndMalformedOnesReadAsSpec) {
  // Setting spec removes the .MODEL file, and the model verb still reports spec.
  ASSERT_EQ(RunCli("model 五笔 spec --folder " + Quote(site)), 0);
  EXPECT_FALSE(fs::exists(folder / "五笔.MODEL"));
  EXPECT_EQ(Shown("五笔"), "spec\n");
  // An unknown model name exits 2; an unknown entry exits 1.
  EXPECT_EQ(RunCli("model 五笔 fast --folder " + Quote(site) + " 2>/dev/null"), 2);
  EXPECT_EQ(RunCli("model 无此 unique --folder " + Quote(site) + " 2>/dev/null"), 1);
  // auto=9 is rejected as a race override with exit 2.
  EXPECT_EQ(RunCli("race --champion 五笔 --challenger 郑码 --article " + Quote(kArticle) +
                   " --model auto=9 --folder " + Quote(site) + " >/dev/null 2>&1"),
            2);

  // A malformed model file is not fatal: the race exits 0, warns on standard error and runs that
  // side under spec, while 郑码 keeps its stored model.
  std::ofstream(folder / "五笔.MODEL") << "fastest\n";
  const fs::path err = dir.path() / "err.txt";
  const fs::path json = dir.path() / "race.json";
  ASSERT_EQ(RunCli("race --champion 五笔 --challenger 郑码 --article " + Quote(kArticle) +
                   " --json --folder " + Quote(site) + " > " + Quote(json) + " 2> " + Quote(err)),
            0);
  EXPECT_NE(ReadWholeFile(err).find("not a typing model"), std::string::npos);
  const JsonValue race = testing::ParseJson(ReadWholeFile(json));
  EXPECT_EQ(race["champion"]["model"].string, "spec");
  EXPECT_EQ(race["challenger"]["model"].string, "auto=4,topup");
}

}  // namespace
}  // namespace xuanshu
