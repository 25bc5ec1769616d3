// End to end: `xuanshu-cli race`, `tournament` and `analyze` over a corpus of three real articles
// (the Debian FAQ and the maintainers' guide in Chinese, Tang poems from fortunes-zh) and a
// frequency list made from one of them, and `xuanshu-cli diff`, with real code tables from a Debian
// package. Each article's race in the corpus is the race over it alone, the pooled figures are
// their sums times the weights, a frequency list pools as the articles of its items written out,
// and the diff's Δs sum to the races' differences.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cin_table.h"
#include "json_reader.h"
#include "test_support.h"
#include "text/gbk.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::JsonValue;
using testing::kOpenVanillaTables;
using testing::ParseJson;
using testing::TempRunDirectory;

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

struct CliRun {
  int status = -1;
  std::string out;
};

CliRun Cli(const std::string& arguments) {
  const std::string command = std::string("'") + XUANSHU_CLI + "' " + arguments + " 2>/dev/null";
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

JsonValue Json(const std::string& arguments) {
  const CliRun run = Cli(arguments);
  EXPECT_EQ(run.status, 0) << arguments;
  return ParseJson(run.out);
}

// Whether two values are the same, key by key; `skip` names members left out of either.
bool Same(const JsonValue& a, const JsonValue& b, const std::set<std::string>& skip = {}) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.number != b.number || a.string != b.string ||
      a.array.size() != b.array.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.array.size(); ++i) {
    if (!Same(a.array[i], b.array[i])) return false;
  }
  std::size_t compared = 0;
  for (const auto& [key, value] : a.object) {
    if (skip.count(key) != 0) continue;
    const auto it = b.object.find(key);
    if (it == b.object.end() || !Same(value, it->second)) return false;
    ++compared;
  }
  std::size_t wanted = 0;
  for (const auto& entry : b.object)
    wanted += skip.count(entry.first) == 0 ? 1 : 0;
  return compared == wanted;
}

// A JSON number written with up to `digits` decimals as an integer count of 10^-digits.
std::int64_t Scaled(const JsonValue& v, int digits) {
  std::string text = v.string.empty() ? std::to_string(v.number) : v.string;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text = text.substr(1);
  const std::size_t dot = text.find('.');
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  fraction.resize(static_cast<std::size_t>(digits), '0');
  const std::int64_t value = std::stoll(text.substr(0, dot) + fraction);
  return negative ? -value : value;
}

class CorpusEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    site = dir.path() / "site";
    fs::create_directories(site / fs::path(u8"参赛输入法"));
    for (const auto& [name, cin] :
         {std::pair{"五笔", "wubizixing.cin"}, std::pair{"二笔", "erbi-kuai.cin"}}) {
      if (!fs::exists(kOpenVanillaTables / cin))
        GTEST_SKIP() << cin << " is missing: install openvanilla-imgeneric-data-zh-cn";
      // Registered from the package's file as it stands (二笔 with its words).
      ASSERT_EQ(
          Cli(std::string("register ") + name + " " + Quote(kOpenVanillaTables / cin) + Folder())
              .status,
          0);
    }
    const std::vector<std::pair<fs::path, std::string>> sources = {
        {"/usr/share/doc/debian/FAQ/debian-faq.zh-cn.txt.gz", "faq.txt"},
        {"/usr/share/doc/maint-guide-zh-cn/maint-guide.zh-cn.txt.gz", "maint.txt"},
        {"/usr/share/games/fortunes/tang300.u8", "tang.txt"}};
    for (const auto& [from, name] : sources) {
      if (!fs::exists(from))
        GTEST_SKIP() << from
                     << " is missing: install debian-faq-zh-cn maint-guide-zh-cn fortunes-zh";
      const fs::path to = dir.path() / name;
      const std::string command = from.extension() == ".gz"
                                      ? "gzip -dc " + Quote(from) + " > " + Quote(to)
                                      : "cp " + Quote(from) + " " + Quote(to);
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      articles.push_back(to);
    }
  }

  std::string Folder() const { return " --folder " + Quote(site); }

  // The `n` most frequent hanzi of the Tang poems with their counts: as a character list `freq`,
  // and as a corpus list `list` of articles of one character each, weighted by the counts.
  void WriteTopCharacters(std::size_t n, const fs::path& freq, const fs::path& list) const {
    std::ifstream in(articles[2], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const GbkText text = Utf8ToGbk(bytes.str()).text;
    std::map<GbkText, std::int64_t> counts;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t width = CharWidthAt(text, pos);
      if (width == 2 && static_cast<unsigned char>(text[pos]) >= 0xB0)
        ++counts[text.substr(pos, 2)];
      pos += width;
    }
    std::vector<std::pair<std::int64_t, GbkText>> ranked;
    for (const auto& [ch, count] : counts)
      ranked.emplace_back(-count, ch);
    std::sort(ranked.begin(), ranked.end());
    ranked.resize(n);
    std::ofstream f(freq);
    std::ofstream l(list);
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      f << GbkToUtf8(ranked[i].second) << "\t" << -ranked[i].first << "\n";
      const std::string name = "item" + std::to_string(i) + ".txt";
      std::ofstream(dir.path() / name) << GbkToUtf8(ranked[i].second);
      l << name << "\t" << -ranked[i].first << "\n";
    }
  }

  TempRunDirectory dir;
  fs::path site;
  std::vector<fs::path> articles;
};

// Over a list of the three articles with weights 1, 3 and 2, word-aware: each article's object is
// the JSON of the race over that article alone with its path and weight added, and the pooled
// figures are each article's counts times its weight, keys per character worked out again.
TEST_F(CorpusEndToEnd, EachArticleIsItsOwnRaceAndThePooledFiguresTheirWeightedSums) {
  const std::vector<std::int64_t> weights = {1, 3, 2};
  const fs::path list = dir.path() / "list.txt";
  {
    std::ofstream out(list);
    for (std::size_t i = 0; i < articles.size(); ++i)
      out << articles[i].filename().string() << "\t" << weights[i] << "\n";
  }
  const std::string tail = " --rate fast --words --replicates 300 --json" + Folder();
  const JsonValue corpus =
      Json("race --champion 五笔 --challenger 二笔 --corpus " + Quote(list) + tail);
  ASSERT_EQ(corpus["articles"].array.size(), articles.size());
  std::map<std::string, std::int64_t> sums;
  std::int64_t raceChars = 0;
  for (std::size_t i = 0; i < articles.size(); ++i) {
    SCOPED_TRACE(articles[i].string());
    const JsonValue& got = corpus["articles"][i];
    EXPECT_EQ(got["weight"].number, weights[i]);
    EXPECT_EQ(fs::path(got["article"].string).filename(), articles[i].filename());
    const JsonValue alone =
        Json("race --champion 五笔 --challenger 二笔 --article " + Quote(articles[i]) + tail);
    EXPECT_TRUE(Same(got, alone, {"article", "weight"}));
    raceChars +=
        weights[i] * static_cast<std::int64_t>(alone["meta"]["article"]["raceChars"].number);
    for (const char* side : {"champion", "challenger"}) {
      sums[std::string(side) + "keys"] += weights[i] * alone[side]["keyCount"].number;
      sums[std::string(side) + "select"] += weights[i] * alone[side]["selectCount"].number;
      sums[std::string(side) + "words"] += weights[i] * alone[side]["words"]["keyCount"].number;
    }
  }
  const JsonValue& pooled = corpus["pooled"];
  EXPECT_EQ(pooled["raceChars"].number, raceChars);
  for (const char* side : {"champion", "challenger"}) {
    SCOPED_TRACE(side);
    const JsonValue& p = pooled[side];
    EXPECT_EQ(p["keyCount"].number, sums[std::string(side) + "keys"]);
    EXPECT_EQ(p["selectCount"].number, sums[std::string(side) + "select"]);
    EXPECT_EQ(p["words"]["keyCount"].number, sums[std::string(side) + "words"]);
    // Keys per character from the pooled integers, a half rounded away from zero.
    const std::int64_t typed = p["typedCount"].number;
    ASSERT_GT(typed, 0);
    EXPECT_EQ(Scaled(p["keysPerChar"], 2), (200 * p["keyCount"].number + typed) / (2 * typed));
    EXPECT_EQ(p["confidence"]["blocks"].number, pooled["confidence"]["blocks"].number);
    EXPECT_LE(Scaled(p["confidence"]["keysPerChar"]["low"], 2),
              Scaled(p["confidence"]["keysPerChar"]["high"], 2));
  }
  // The text table: a row per article and the pooled row.
  const CliRun text = Cli("race --champion 五笔 --challenger 二笔 --corpus " + Quote(list) +
                          " --rate fast --replicates 300" + Folder());
  ASSERT_EQ(text.status, 0);
  for (const fs::path& article : articles)
    EXPECT_NE(text.out.find(article.filename().string()), std::string::npos);
  EXPECT_NE(text.out.find("合计（按权重）"), std::string::npos);
  EXPECT_NE(text.out.find(std::to_string(pooled["champion"]["keyCount"].number)),
            std::string::npos);
}

// A character list made from the Tang poems (their 40 most frequent characters and their counts)
// pools exactly as the 40 articles of one character each, weighted by the counts.
TEST_F(CorpusEndToEnd, AFrequencyListPoolsAsItsItemsWrittenOut) {
  const fs::path freq = dir.path() / "freq.txt";
  const fs::path list = dir.path() / "items.txt";
  WriteTopCharacters(40, freq, list);
  for (const std::string words : {"", " --words"}) {
    SCOPED_TRACE(words);
    const std::string tail = " --rate fast --replicates 100 --json" + words + Folder();
    const JsonValue a =
        Json("race --champion 五笔 --challenger 二笔 --char-freq " + Quote(freq) + tail);
    const JsonValue b =
        Json("race --champion 五笔 --challenger 二笔 --corpus " + Quote(list) + tail);
    EXPECT_EQ(a["pooled"]["raceChars"].number, b["pooled"]["raceChars"].number);
    for (const char* side : {"champion", "challenger"}) {
      // Every figure but the confidence (a list is one stratum of 40 items, the articles 40).
      EXPECT_TRUE(Same(a["pooled"][side], b["pooled"][side], {"confidence"})) << side;
    }
    EXPECT_EQ(a["articles"][0]["items"].number, 40);
  }
}

// diff over the corpus, with and without words and under the space model: each side's keys are
// the pooled race's, and the characters' Δ of keys and of equivalents sum exactly to the
// differences of the two sides' totals.
TEST_F(CorpusEndToEnd, TheDiffsDeltasSumToTheRacesDifferences) {
  const std::string corpus = " --article " + Quote(articles[0]) + " --article " +
                             Quote(articles[1]) + " --article " + Quote(articles[2]);
  for (const std::string options : {"", " --words", " --model space", " --words --model space"}) {
    SCOPED_TRACE(options);
    const std::string tail = corpus + " --rate fast --replicates 200 --json" + options + Folder();
    const JsonValue d = Json("diff 五笔 二笔" + tail);
    const JsonValue r = Json("race --champion 五笔 --challenger 二笔" + tail);
    const bool words = options.find("--words") != std::string::npos;
    for (const char* side : {"champion", "challenger"}) {
      const JsonValue& pooled = r["pooled"][side];
      EXPECT_EQ(d[side]["keyCount"].number,
                words ? pooled["words"]["keyCount"].number : pooled["keyCount"].number)
          << side;
    }
    EXPECT_EQ(d["deltaKeys"].number,
              d["challenger"]["keyCount"].number - d["champion"]["keyCount"].number);
    EXPECT_NE(d["deltaKeys"].number, 0);
    std::int64_t keys = 0;
    std::int64_t equivalents = 0;
    for (const JsonValue& c : d["characters"].array) {
      keys += c["deltaKeys"].number;
      EXPECT_EQ(c["deltaKeys"].number, c["keysB"].number - c["keysA"].number);
      equivalents += Scaled(c["deltaEquivalent"], 6);
    }
    EXPECT_EQ(keys, d["deltaKeys"].number);
    EXPECT_EQ(d["sumOfDeltaKeys"].number, d["deltaKeys"].number);
    ASSERT_EQ(d["deltaEquivalent"].kind, JsonValue::Kind::kNumber) << "the key-time table";
    EXPECT_EQ(equivalents, Scaled(d["deltaEquivalent"], 6));
    EXPECT_EQ(Scaled(d["deltaEquivalent"], 6),
              Scaled(d["challenger"]["equivalent"], 6) - Scaled(d["champion"]["equivalent"], 6));
    EXPECT_EQ(Scaled(d["confidence"]["championBetter"], 4),
              Scaled(r["pooled"]["confidence"]["championBetter"], 4));
    EXPECT_LE(d["deltaKeysInterval"]["low"].number, d["deltaKeysInterval"]["high"].number);
  }
}

// A real table against a copy of its entry file with ten codes changed: the diff lists exactly
// those ten characters, with their old and new codes; text and HTML say the sums agree.
TEST_F(CorpusEndToEnd, ADiffAgainstTenChangedCodesListsExactlyThoseCharacters) {
  const fs::path folder = site / fs::path(u8"参赛输入法");
  std::ifstream in(folder / fs::path(u8"五笔.TXT"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const GbkText table = bytes.str();
  // The entry file: "字code" items separated by blanks; the first item of a character counts.
  std::map<GbkText, GbkText> codes;
  std::set<GbkText> used;
  std::istringstream items(table);
  for (GbkText item; items >> item;) {
    if (item.size() <= 2) continue;
    codes.emplace(item.substr(0, 2), item.substr(2));
    used.insert(item.substr(2));
  }
  // Ten characters of the FAQ that differ between 五笔 and 二笔 (so they are raced), ranks 5…14.
  const JsonValue before =
      Json("diff 五笔 二笔 --article " + Quote(articles[0]) + " --rate fast --json" + Folder());
  ASSERT_GE(before["characters"].array.size(), 15u);
  std::map<GbkText, GbkText> changed;
  GbkText prefix;
  char next = 'a';
  for (std::size_t i = 5; i < 15; ++i) {
    const GbkText ch = G(before["characters"][i]["text"].string);
    ASSERT_EQ(codes.count(ch), 1u);
    GbkText code;
    do {
      code = GbkText("zzq") + next++;
    } while (used.count(code) != 0);
    changed[ch] = code;
    prefix += ch + code + " ";
  }
  std::ofstream(folder / fs::path(u8"五笔改.TXT"), std::ios::binary) << prefix + table;
  const std::string tail = " --article " + Quote(articles[0]) + " --rate fast" + Folder();
  const JsonValue d = Json("diff 五笔 五笔改" + tail + " --json");
  std::set<GbkText> listed;
  for (const JsonValue& c : d["characters"].array) {
    const GbkText ch = G(c["text"].string);
    listed.insert(ch);
    ASSERT_EQ(changed.count(ch), 1u) << c["text"].string;
    EXPECT_EQ(G(c["codeA"].string), codes[ch]) << c["text"].string;
    EXPECT_EQ(G(c["codeB"].string), changed[ch]) << c["text"].string;
  }
  EXPECT_EQ(listed.size(), changed.size());
  EXPECT_EQ(d["sumOfDeltaKeys"].number, d["deltaKeys"].number);
  const CliRun text = Cli("diff 五笔 五笔改" + tail);
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("两方按键数之差 " + std::string(d["deltaKeys"].number > 0 ? "+" : "") +
                          std::to_string(d["deltaKeys"].number) + "：相符"),
            std::string::npos)
      << text.out;
  const fs::path page = dir.path() / "diff.html";
  ASSERT_EQ(Cli("diff 五笔 五笔改" + tail + " --html " + Quote(page)).status, 0);
  std::ifstream html(page);
  std::stringstream htmlText;
  htmlText << html.rdbuf();
  EXPECT_NE(htmlText.str().find("<svg"), std::string::npos);
  EXPECT_NE(htmlText.str().find("相符"), std::string::npos);
}

// A tournament of three real tables over the three articles with weights 1, 3 and 2: each
// article's standings and races are those of the tournament over it alone, the pooled races'
// keys the weighted sums, the pooled winner the side with fewer pooled keys; the HTML page names
// every article. --analysis takes one article.
TEST_F(CorpusEndToEnd, ATournamentRanksEachArticleAloneAndThePooledRaces) {
  const fs::path zhengma = kOpenVanillaTables / "zhengma.cin";
  if (!fs::exists(zhengma)) GTEST_SKIP() << zhengma << " is missing";
  ASSERT_EQ(Cli("register 郑码 " + Quote(zhengma) + Folder()).status, 0);
  const std::vector<std::int64_t> weights = {1, 3, 2};
  const fs::path list = dir.path() / "list.txt";
  {
    std::ofstream out(list);
    for (std::size_t i = 0; i < articles.size(); ++i)
      out << articles[i].filename().string() << "\t" << weights[i] << "\n";
  }
  const std::string entries = "tournament 五笔 二笔 郑码";
  const std::string tail = " --rate fast --words --replicates 200" + Folder();
  const fs::path html = dir.path() / "report.html";
  const JsonValue corpus =
      Json(entries + " --corpus " + Quote(list) + tail + " --json --html " + Quote(html));
  ASSERT_EQ(corpus["articles"].array.size(), articles.size());
  const JsonValue& pooled = corpus["pooled"];
  ASSERT_EQ(pooled["races"].array.size(), 3u);
  std::vector<std::array<std::int64_t, 2>> sums(3, {0, 0});
  for (std::size_t i = 0; i < articles.size(); ++i) {
    SCOPED_TRACE(articles[i].string());
    const JsonValue& got = corpus["articles"][i];
    EXPECT_EQ(got["weight"].number, weights[i]);
    const JsonValue alone = Json(entries + " --article " + Quote(articles[i]) + tail + " --json");
    // The standings in rank order: the same entries, points and solo keys.
    std::map<std::string, const JsonValue*> aloneByName;
    for (const JsonValue& entry : alone["entries"].array)
      aloneByName[entry["name"].string] = &entry;
    ASSERT_EQ(got["standings"].array.size(), 3u);
    for (const JsonValue& standing : got["standings"].array) {
      const JsonValue& want = *aloneByName.at(standing["solo"]["name"].string);
      EXPECT_EQ(standing["rank"].number, want["rank"].number);
      EXPECT_EQ(standing["points"].string, want["points"].string);
      EXPECT_EQ(standing["solo"]["keyCount"].number, want["solo"]["keyCount"].number);
      EXPECT_EQ(standing["solo"]["words"]["keyCount"].number,
                want["solo"]["words"]["keyCount"].number);
    }
    for (std::size_t p = 0; p < 3; ++p) {
      const JsonValue& race = got["races"][p];
      const JsonValue& want = alone["races"][p];
      EXPECT_EQ(race["winner"].string, want["winner"].string);
      for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(race["figures"][k]["keyCount"].number, want["figures"][k]["keyCount"].number);
        EXPECT_EQ(race["figures"][k]["words"]["keyCount"].number,
                  want["figures"][k]["words"]["keyCount"].number);
        sums[p][k] += weights[i] * race["figures"][k]["words"]["keyCount"].number;
      }
    }
  }
  for (std::size_t p = 0; p < 3; ++p) {
    const JsonValue& race = pooled["races"][p];
    EXPECT_EQ(race["figures"][0]["words"]["keyCount"].number, sums[p][0]);
    EXPECT_EQ(race["figures"][1]["words"]["keyCount"].number, sums[p][1]);
    ASSERT_NE(sums[p][0], sums[p][1]);
    EXPECT_EQ(race["winner"].string,
              race["figures"][sums[p][0] < sums[p][1] ? 0 : 1]["name"].string);
    EXPECT_GT(race["confidence"]["blocks"].number, 0);
  }
  for (const JsonValue& standing : pooled["standings"].array)
    EXPECT_TRUE(standing["solo"]["confidence"]["keysPerChar"].kind != JsonValue::Kind::kNull);
  std::ifstream in(html);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const fs::path& article : articles)
    EXPECT_NE(page.find(article.filename().string()), std::string::npos);
  EXPECT_NE(page.find("<svg"), std::string::npos);

  // The text: the pooled standings and every article's.
  const CliRun text = Cli(entries + " --corpus " + Quote(list) + tail);
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("各篇"), std::string::npos);
  for (const fs::path& article : articles)
    EXPECT_NE(text.out.find(article.filename().string()), std::string::npos);
  EXPECT_EQ(Cli(entries + " --corpus " + Quote(list) + " --analysis" + Folder()).status, 2);
}

// The figures of an analysis that add up: its counts, the transitions of every class, the load of
// every key and the windows.
std::map<std::string, std::int64_t> AnalysisCounts(const JsonValue& entry) {
  std::map<std::string, std::int64_t> counts;
  for (const char* name : {"raceCharTotal", "characters", "keys"})
    counts[name] = entry[name].number;
  for (const char* part : {"all", "within"}) {
    for (const auto& [name, row] : entry["transitions"][part].object) {
      counts[std::string(part) + "." + name] =
          row.kind == JsonValue::Kind::kObject ? row["count"].number : row.number;
    }
  }
  for (const auto& [key, row] : entry["load"]["keys"].object)
    counts["load." + key] = row["count"].number;
  const JsonValue& eq = entry["equivalents"];
  counts["equivalents.transitions"] = eq["transitions"].number;
  counts["equivalents.missing"] = eq["missing"].number;
  counts["windows"] = eq["windows"]["count"].number;
  for (const JsonValue& tier : entry["tiers"].array) {
    for (const char* name : {"occurrences", "keys", "selections", "missing"})
      counts[tier["tier"].string + "." + name] = tier["dynamic"][name].number;
  }
  return counts;
}

// analyze over a list of the three articles with weights 1, 3 and 2, with and without words: each
// article's entries are the analysis over that article alone, the pooled counts their weighted
// sums, and the pooled analysis (windows and drill-down included) that of the articles listed as
// many times as their weights.
TEST_F(CorpusEndToEnd, AnAnalysisOfTheCorpusIsEachArticlesAndTheirWeightedSums) {
  const std::vector<std::int64_t> weights = {1, 3, 2};
  const fs::path list = dir.path() / "list.txt";
  std::string repeated;
  {
    std::ofstream out(list);
    for (std::size_t i = 0; i < articles.size(); ++i) {
      out << articles[i].filename().string() << "\t" << weights[i] << "\n";
      for (std::int64_t w = 0; w < weights[i]; ++w)
        repeated += " --article " + Quote(articles[i]);
    }
  }
  for (const std::string words : {"", " --words"}) {
    SCOPED_TRACE(words);
    const std::string tail = " --rate fast --json" + words + Folder();
    const JsonValue corpus = Json("analyze 五笔 二笔 --corpus " + Quote(list) + tail);
    ASSERT_EQ(corpus["articles"].array.size(), articles.size());
    std::vector<std::map<std::string, std::int64_t>> sums(2);
    std::int64_t articleChars = 0;
    for (std::size_t i = 0; i < articles.size(); ++i) {
      SCOPED_TRACE(articles[i].string());
      const JsonValue& got = corpus["articles"][i];
      EXPECT_EQ(got["weight"].number, weights[i]);
      EXPECT_EQ(fs::path(got["article"].string).filename(), articles[i].filename());
      const JsonValue alone = Json("analyze 五笔 二笔 --article " + Quote(articles[i]) + tail);
      EXPECT_EQ(got["articleChars"].number, alone["articleChars"].number);
      EXPECT_TRUE(Same(got["entries"], alone["entries"]));
      articleChars += weights[i] * alone["articleChars"].number;
      for (std::size_t e = 0; e < 2; ++e) {
        for (const auto& [name, count] : AnalysisCounts(alone["entries"][e]))
          sums[e][name] += weights[i] * count;
      }
    }
    const JsonValue& pooled = corpus["pooled"];
    EXPECT_EQ(pooled["articleChars"].number, articleChars);
    for (std::size_t e = 0; e < 2; ++e)
      EXPECT_EQ(AnalysisCounts(pooled["entries"][e]), sums[e]);
    const JsonValue listed = Json("analyze 五笔 二笔" + repeated + tail);
    EXPECT_TRUE(Same(pooled, listed["pooled"]));
  }
  // The text: the pooled table, then each article's under its name.
  const CliRun text = Cli("analyze 五笔 二笔 --corpus " + Quote(list) + " --rate fast" + Folder());
  ASSERT_EQ(text.status, 0);
  std::size_t at = text.out.find("合计（3 篇");
  EXPECT_NE(at, std::string::npos);
  for (const fs::path& article : articles) {
    at = text.out.find(article.filename().string(), at);
    EXPECT_NE(at, std::string::npos) << article;
  }
}

// analyze over a character list made from the Tang poems (their 30 most frequent characters and
// their counts) equals the analysis over the articles of one character each, weighted by the
// counts; the HTML page shows the pooled analysis and every source.
TEST_F(CorpusEndToEnd, AnAnalysisOfAFrequencyListIsThatOfItsItemsWrittenOut) {
  const fs::path freq = dir.path() / "freq.txt";
  const fs::path list = dir.path() / "items.txt";
  WriteTopCharacters(30, freq, list);
  const std::string tail = " --rate fast --json" + Folder();
  const fs::path html = dir.path() / "analysis.html";
  const JsonValue a = Json("analyze 五笔 二笔 --article " + Quote(articles[0]) + " --char-freq " +
                           Quote(freq) + tail + " --html " + Quote(html));
  const JsonValue b =
      Json("analyze 五笔 二笔 --article " + Quote(articles[0]) + " --corpus " + Quote(list) + tail);
  EXPECT_TRUE(Same(a["pooled"], b["pooled"]));
  ASSERT_EQ(a["articles"].array.size(), 2u);
  EXPECT_EQ(a["articles"][1]["kind"].string, "charFreq");
  EXPECT_EQ(a["articles"][1]["items"].number, 30);
  std::ifstream page(html);
  const std::string shown((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(shown.find("各篇"), std::string::npos);
  EXPECT_NE(shown.find(articles[0].filename().string()), std::string::npos);
  EXPECT_NE(shown.find("freq.txt"), std::string::npos);
  EXPECT_NE(shown.find("<svg"), std::string::npos);
}

// Bad corpora are refused with one line and status 1; diff needs two entries.
TEST_F(CorpusEndToEnd, BadInputIsRefusedWithOneLine) {
  const fs::path empty = dir.path() / "empty";
  fs::create_directories(empty);
  std::ofstream(dir.path() / "zero.txt") << articles[0].filename().string() << "\t0\n";
  std::ofstream(dir.path() / "self.txt") << "self.txt\n";
  std::ofstream(dir.path() / "badcount.txt") << "的\t-2\n";
  const std::string race = "race --champion 五笔 --challenger 二笔" + Folder();
  for (const std::string& args :
       {race + " --corpus " + Quote(empty), race + " --corpus " + Quote(dir.path() / "zero.txt"),
        race + " --corpus " + Quote(dir.path() / "self.txt"),
        race + " --char-freq " + Quote(dir.path() / "badcount.txt"),
        race + " --article " + Quote(articles[0]) + " --article -",
        race + " --corpus " + Quote(dir.path() / "none"),
        "diff 五笔 二笔 --corpus " + Quote(empty) + Folder()}) {
    SCOPED_TRACE(args);
    const std::string command =
        std::string("'") + XUANSHU_CLI + "' " + args + " 2>&1 >/dev/null </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      err.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err.rfind("xuanshu-cli: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(Cli("diff 五笔 --article " + Quote(articles[0]) + Folder()).status, 2);
  EXPECT_EQ(Cli("diff 五笔 二笔 --article - </dev/null" + Folder()).status, 2);
}

}  // namespace
}  // namespace xuanshu
