// A pair's race over a corpus as an aligned text table: one row per article or frequency list
// (its own figures: an article raced alone, a list's items by their counts) and the pooled row
// (every article counted its weight times), then the pooled confidence figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/bootstrap.h"
#include "arena/corpus.h"
#include "arena/pooled_figures.h"
#include "report/result_stamp.h"
#include "text/gbk.h"

namespace xuanshu {

// How a source of the corpus is shown.
struct CorpusSourceLabel {
  GbkText name;             // the article's path or the list's, as shown
  std::int64_t weight = 1;  // an article's
  bool list = false;        // a frequency list
  bool wordList = false;    // of words (else of characters)
  std::int64_t items = 0;   // a list's distinct items
};

// The label of `source`; `shown` gives a path as shown (UTF-8).
using ShownPath = std::function<std::string(const std::filesystem::path&)>;
CorpusSourceLabel CorpusSourceLabelOf(const CorpusSource& source, const ShownPath& shown);
std::vector<CorpusSourceLabel> CorpusSourceLabels(const Corpus& corpus, const ShownPath& shown);

// The name as a table shows it (GBK): a list's with its kind and items, "（字频表，40 项）".
GbkText CorpusSourceName(const CorpusSourceLabel& label);

// Reads every article of `corpus` once, as the race will (CheckCorpusArticles), and puts each
// source's digest and weight, in order, into `stamped` for the corpus's stamp (MakeCorpusStamp).
// The first error, or none.
CorpusError StampedSourcesOf(const Corpus& corpus, SourceEncoding encoding,
                             std::vector<StampedSource>& stamped);

struct CorpusRaceRow : CorpusSourceLabel {
  PooledPair figures;
  PairConfidence confidence;  // over this article or list alone
};

struct CorpusRaceSummary {
  GbkText championName;  // with the model, as reports show it
  GbkText challengerName;
  bool words = false;  // word-aware: the winner and the confidence follow the word-aware keys
  std::vector<CorpusRaceRow> rows;
  PooledPair pooled;
  PairRaceConfidence confidence;  // over the corpus
  std::size_t strata = 0;         // articles and lists resampled apart
  bool lists = false;
  BootstrapSettings settings;
};

// Which side has fewer keys in `figures`: 0 the champion, 1 the challenger, -1 a draw (by the
// word-aware keys when `words`).
int FewerKeys(const PooledPair& figures, bool words);

// The table (GBK, lines ended by LF): 文章, 权重, 字数, each side's 按键 and 平均每字 (and,
// word-aware, its 按词组 keys and keys per character), 胜方 and 擂主更优 per row; the pooled row
// 合计; then the pooled confidence line.
GbkText CorpusRaceText(const CorpusRaceSummary& summary);

}  // namespace xuanshu
