// The analysis over several articles: each article's stream fed with its weight, the figures
// worked out once over all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/analysis_run.h"
#include "arena/code_lookup.h"
#include "arena/race.h"
#include "arena/word_table.h"
#include "platform/files.h"
#include "stats/key_time_table.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::TempRunDirectory;

// One article's stream (UTF-8), its missing characters and race characters.
struct Article {
  GbkText typed;
  TextList missing;
  std::int32_t raceCharTotal = 0;
  Article(std::string_view utf8, std::vector<std::string_view> missingUtf8, std::int32_t chars)
      : typed(G(utf8)), raceCharTotal(chars) {
    for (const std::string_view ch : missingUtf8)
      missing.push_back(G(ch));
  }
  AnalysisSource Source(const CodeIndex& table) const {
    AnalysisSource source;
    source.stream = typed;
    source.charTypedList = typed;
    source.missing = &missing;
    source.raceCharTotal = raceCharTotal;
    source.table = &table;
    return source;
  }
};

// The analysis of the articles, each fed with its weight.
EntryAnalysis Pooled(const std::vector<std::pair<const Article*, std::int64_t>>& articles,
                     const CodeIndex& table, const KeyPairCosts& costs) {
  StreamAnalyzer analyzer(G("甲"), costs, &table);
  for (const auto& [article, weight] : articles)
    analyzer.Feed(article->Source(table), weight);
  return analyzer.Finish();
}

// n windows of 100 characters each typed with k keys (k from `keysPerChar`), then `trailing`
// one-key characters.
std::string Windows(const std::vector<int>& keysPerChar, int trailing) {
  std::string list;
  for (const int k : keysPerChar) {
    for (int i = 0; i < 100; ++i)
      list += "我 " + std::string(static_cast<std::size_t>(k), 'a') + "│";
  }
  for (int i = 0; i < trailing; ++i)
    list += "我 a│";
  return list;
}

class CorpusAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteFileAtomic(KeyTimeTablePath(dir_.path()),
                                "ow\t1.2\n_o\t0.9\nde\t1.5\nwd\t2\n"
                                "aw\t0.7\n1d\t1.1\nqa\t0.8\n"));
    costs_ = std::make_unique<KeyPairCosts>(dir_.path());
    ASSERT_TRUE(costs_->available()) << costs_->problem();
  }
  TempRunDirectory dir_;
  std::unique_ptr<KeyPairCosts> costs_;
  CodeIndex table_{G("我wo_ 的de 你ni1 他ta3 ")};
  // Two articles whose last and first keys would make a transition of their own if they ran on.
  const Article first_{"我 wo_│的 de│你 ni1│a a│我们 ww│他 ta3│的 de│", {"是", "砚"}, 6};
  const Article second_{"的 de│他 ta3│我 wo_│你 ni1│你 ni1│", {"砚", "在"}, 5};
};

TEST_F(CorpusAnalysis, TwoArticlesPooledSumTheirTalliesWithoutATransitionBetweenThem) {
  const EntryAnalysis a = Pooled({{&first_, 1}}, table_, *costs_);
  const EntryAnalysis b = Pooled({{&second_, 1}}, table_, *costs_);
  const EntryAnalysis ab = Pooled({{&first_, 1}, {&second_, 1}}, table_, *costs_);

  for (const auto& [name, pooled, first, second] :
       std::vector<std::tuple<const char*, std::int64_t, std::int64_t, std::int64_t>>{
           {"raceCharTotal", ab.raceCharTotal, a.raceCharTotal, b.raceCharTotal},
           {"characters", ab.characters, a.characters, b.characters},
           {"keys", ab.keys, a.keys, b.keys},
           {"transitions", ab.all.total, a.all.total, b.all.total},
           {"within", ab.within.total, a.within.total, b.within.total},
           {"equivalent sum", ab.equivalents.sumMillionths, a.equivalents.sumMillionths,
            b.equivalents.sumMillionths},
           {"equivalents missing", ab.equivalents.missing, a.equivalents.missing,
            b.equivalents.missing},
           {"hanzi", ab.hanzi.hanzi.count, a.hanzi.hanzi.count, b.hanzi.hanzi.count},
           {"windows", ab.windows.count, a.windows.count, b.windows.count},
       }) {
    EXPECT_EQ(pooled, first + second) << name;
  }
  for (std::size_t i = 0; i < ab.all.rows.size(); ++i) {
    EXPECT_EQ(ab.all.rows[i].count, a.all.rows[i].count + b.all.rows[i].count) << i;
    EXPECT_EQ(ab.within.rows[i].count, a.within.rows[i].count + b.within.rows[i].count) << i;
  }
  for (std::size_t i = 0; i < ab.load.keys.size(); ++i)
    EXPECT_EQ(ab.load.keys[i].count, a.load.keys[i].count + b.load.keys[i].count) << i;
  for (std::size_t t = 0; t < ab.tiers.size(); ++t) {
    const DynamicTier& x = a.tiers[t].dynamic;
    const DynamicTier& y = b.tiers[t].dynamic;
    const DynamicTier& xy = ab.tiers[t].dynamic;
    EXPECT_EQ(xy.occurrences, x.occurrences + y.occurrences) << t;
    EXPECT_EQ(xy.keys, x.keys + y.keys) << t;
    EXPECT_EQ(xy.selections, x.selections + y.selections) << t;
    EXPECT_EQ(xy.missing, x.missing + y.missing) << t;
    // The table's tiers are the table's, whatever was fed.
    EXPECT_EQ(ab.tiers[t].fixed, a.tiers[t].fixed) << t;
  }
  // Each article's only window, short, is kept: two windows, not one of eleven characters.
  EXPECT_EQ(ab.windows.count, 2);
  // The drill-down counts each item over both articles: 他 once in each, 你 once and twice.
  ASSERT_EQ(ab.drill.selections.size(), 2u);
  EXPECT_EQ(ab.drill.selections[0].text, G("你"));
  EXPECT_EQ(ab.drill.selections[0].count, 3);
  EXPECT_EQ(ab.drill.selections[1].text, G("他"));
  EXPECT_EQ(ab.drill.selections[1].count, 2);
  ASSERT_EQ(ab.drill.missing.size(), 3u);
  EXPECT_EQ(ab.drill.missing[0].text, G("砚"));  // twice; 是 and 在 once, 是 first
  EXPECT_EQ(ab.drill.missing[0].count, 2);
  EXPECT_EQ(ab.drill.missing[1].text, G("是"));
}

TEST_F(CorpusAnalysis, ThePooledWindowsAreTheUnionOfTheArticlesWindows) {
  // Whole windows of 3, 1 and 2 keys per character (and a short last one, dropped) in one article;
  // 5 and 4 in the other. Run on as one stream, the first article's tail would open a window
  // reaching into the second and shift every window after it: the pooled windows are exactly the
  // five whole ones.
  const Article first(Windows({3, 1, 2}, 60), {}, 360);
  const Article second(Windows({5, 4}, 70), {}, 270);
  const Article all(Windows({1, 2, 3, 4, 5}, 0), {}, 500);
  const EntryAnalysis pooled = Pooled({{&first, 1}, {&second, 1}}, table_, *costs_);
  const EntryAnalysis expected = Pooled({{&all, 1}}, table_, *costs_);
  EXPECT_EQ(pooled.windows.count, 5);
  EXPECT_EQ(pooled.windows.keysPerChar, expected.windows.keysPerChar);
}

TEST_F(CorpusAnalysis, AWeightCountsAsTheArticleListedThatManyTimes) {
  const Article windows(Windows({2, 7, 1, 4}, 30), {"是"}, 430);
  for (const auto& [weighted, listed] :
       std::vector<std::pair<std::vector<std::pair<const Article*, std::int64_t>>,
                             std::vector<std::pair<const Article*, std::int64_t>>>>{
           {{{&first_, 3}}, {{&first_, 1}, {&first_, 1}, {&first_, 1}}},
           {{{&first_, 1}, {&second_, 3}},
            {{&first_, 1}, {&second_, 1}, {&second_, 1}, {&second_, 1}}},
           // Weighted windows: the median, p90 and worst tenth fall inside a window's weight.
           {{{&windows, 3}, {&second_, 2}},
            {{&windows, 1}, {&windows, 1}, {&windows, 1}, {&second_, 1}, {&second_, 1}}},
       }) {
    EXPECT_EQ(Pooled(weighted, table_, *costs_), Pooled(listed, table_, *costs_));
  }
}

TEST_F(CorpusAnalysis, AWeightedWindowTakesItsShareOfTheMedianAndTheWorstTenth) {
  // Windows 1 (weight 7), 3 and 9 (weight 1 each): nine windows in all. The median is the 5th:
  // 1; p90 the 9th: 9; the worst tenth the ⌈0.9⌉ = 1 highest: 9; the mean 19 ÷ 9.
  const Article ones(Windows({1}, 0), {}, 100);
  const Article rest(Windows({3, 9}, 0), {}, 200);
  const EntryAnalysis a = Pooled({{&ones, 7}, {&rest, 1}}, table_, *costs_);
  EXPECT_EQ(a.windows.count, 9);
  EXPECT_EQ(a.windows.keysPerChar.median, 10000);
  EXPECT_EQ(a.windows.keysPerChar.p90, 90000);
  EXPECT_EQ(a.windows.keysPerChar.worstTenth, 90000);
  EXPECT_EQ(a.windows.keysPerChar.mean, 21111);
  // Weight 19: 21 windows; the worst tenth is the 3 highest: 9, 3 and one of the 1s: 13 ÷ 3.
  const EntryAnalysis b = Pooled({{&ones, 19}, {&rest, 1}}, table_, *costs_);
  EXPECT_EQ(b.windows.count, 21);
  EXPECT_EQ(b.windows.keysPerChar.worstTenth, 43333);
  EXPECT_EQ(b.windows.keysPerChar.median, 10000);
}

// Entries of different kinds: 乙 selects 他 with a digit, has an empty code for 人 and words.
std::vector<RaceEntry> Entries() {
  return {RaceEntry(G("甲"), G("我wo 他ta 的de 人ren 好hao 们men ")),
          RaceEntry(G("乙"), G("我w 他t2 的d 人 好h 们m "),
                    BuildWordTable(G("我们wm\r\n他们tm\r\n好人hr\r\n")))};
}

CorpusSource ArticleFile(const std::filesystem::path& dir, const std::string& name,
                         std::string_view gbk, std::int64_t weight = 1) {
  std::ofstream(dir / name, std::ios::binary) << gbk;
  CorpusSource source;
  source.path = dir / name;
  source.weight = weight;
  return source;
}

CorpusAnalysisResult RunOver(const Corpus& corpus, const std::filesystem::path& keytime,
                             bool words) {
  AnalysisOptions options;
  options.rateIndex = kFastRateIndex;
  options.words = words;
  options.keytimeFolder = keytime;
  CorpusAnalysisResult result = RunCorpusAnalysis(Entries(), corpus, SourceEncoding::kGbk, options);
  EXPECT_TRUE(result.ok()) << CorpusErrorMessage(result.error);
  return result;
}

TEST_F(CorpusAnalysis, EachSourceIsTheAnalysisOfThatArticleAlone) {
  const std::vector<std::string> texts = {"我们的人好。\r\n他们好他的人", "他他他我们人们，好"};
  Corpus corpus;
  for (std::size_t i = 0; i < texts.size(); ++i)
    corpus.sources.push_back(ArticleFile(dir_.path(), std::to_string(i) + ".txt", G(texts[i]), 3));
  for (const bool words : {false, true}) {
    const CorpusAnalysisResult result = RunOver(corpus, dir_.path(), words);
    ASSERT_EQ(result.sources.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      AnalysisOptions options;
      options.rateIndex = kFastRateIndex;
      options.words = words;
      options.keytimeFolder = dir_.path();
      AnalysisResult alone = RunAnalysis(Entries(), PrepareArticle(texts[i]).text, options);
      for (EntryAnalysis& a : alone.entries)
        a.charges = CharCharges{};
      EXPECT_EQ(result.sources[i].entries, alone.entries) << i << " words " << words;
      EXPECT_EQ(result.sources[i].articleChars, alone.articleChars);
      EXPECT_EQ(result.sources[i].commonHanzi, alone.commonHanzi);
    }
  }
}

// A frequency list is a corpus of its items, each an article of its own counted `count` times; an
// article's weight counts it that many times.
TEST_F(CorpusAnalysis, AFrequencyListIsTheArticlesOfItsItemsWrittenOut) {
  for (const bool words : {false, true}) {
    Corpus listed;
    listed.sources.push_back(ArticleFile(dir_.path(), "a.txt", G("他们的好人，我们"), 2));
    CorpusSource list;
    list.kind = words ? CorpusSourceKind::kWordList : CorpusSourceKind::kCharList;
    list.path = dir_.path() / "list.txt";
    list.items = words ? std::vector<FrequencyItem>{{G("我们"), 4}, {G("好人"), 1}, {G("的"), 7}}
                       : std::vector<FrequencyItem>{{G("他"), 4}, {G("人"), 1}, {G("的"), 7}};
    listed.sources.push_back(list);

    Corpus written;
    written.sources.push_back(ArticleFile(dir_.path(), "a1.txt", G("他们的好人，我们")));
    written.sources.push_back(ArticleFile(dir_.path(), "a2.txt", G("他们的好人，我们")));
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      written.sources.push_back(ArticleFile(dir_.path(), "item" + std::to_string(i) + ".txt",
                                            list.items[i].text, list.items[i].count));
    }
    const CorpusAnalysisResult a = RunOver(listed, dir_.path(), words);
    const CorpusAnalysisResult b = RunOver(written, dir_.path(), words);
    EXPECT_EQ(a.pooled.entries, b.pooled.entries) << "words " << words;
    EXPECT_EQ(a.pooled.articleChars, b.pooled.articleChars);
    EXPECT_EQ(a.pooled.commonHanzi, b.pooled.commonHanzi);
    // The list's own analysis counts its items, not the article before it.
    ASSERT_EQ(a.sources.size(), 2u);
    EXPECT_EQ(a.sources[1].articleChars, words ? 2 * 4 + 2 * 1 + 7 : 4 + 1 + 7);
  }
}

// Weights whose counts would pass what the figures can hold refuse the corpus, whichever way the
// total is reached: one heavy article, or many items each below the limit.
TEST_F(CorpusAnalysis, WeightsPastWhatTheFiguresHoldAreRefused) {
  Corpus heavy;
  heavy.sources.push_back(ArticleFile(
      dir_.path(), "h.txt",
      G("他们的好人，我们他们的好人，我们他们的好人，我们他们的好人，我们他们的好人，我们"),
      kMaxCorpusWeight));
  CorpusSource list;
  list.kind = CorpusSourceKind::kCharList;
  list.path = dir_.path() / "list.txt";
  // 66 items of the heaviest weight, each a few keys: past the limit only together.
  const std::string hanzi =
      "他人的我们好你在是有不了和大中上为个国到说来时地也子就道要出会可下"
      "过天去能对小多然于心学么之都家看起发当没成只如事把还用第样想作种开";
  for (std::size_t at = 0; at + 3 <= hanzi.size(); at += 3)
    list.items.push_back({G(hanzi.substr(at, 3)), kMaxCorpusWeight});
  Corpus many;
  many.sources.push_back(list);
  Corpus light;
  light.sources.push_back(ArticleFile(dir_.path(), "l.txt", G("他们的好人，我们"), 1000));
  for (const auto& [corpus, refused] :
       {std::pair{&heavy, true}, std::pair{&many, true}, std::pair{&light, false}}) {
    for (const bool words : {false, true}) {
      AnalysisOptions options;
      options.rateIndex = kFastRateIndex;
      options.words = words;
      options.keytimeFolder = dir_.path();
      const CorpusAnalysisResult result =
          RunCorpusAnalysis(Entries(), *corpus, SourceEncoding::kGbk, options);
      EXPECT_EQ(result.error.problem == CorpusProblem::kTooMuch, refused) << "words " << words;
      EXPECT_EQ(result.ok(), !refused);
    }
  }
}

}  // namespace
}  // namespace xuanshu
