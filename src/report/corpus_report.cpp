/*
 * Turns a pair's race over a corpus into GBK text. Each corpus source becomes a label, and a label
 * becomes the name a table shows. CorpusRaceText then lays out one row per source and a pooled
 * row. Each column is padded to its longest GBK cell, and the pooled confidence line follows. When
 * the summary is word-aware, the winner and FewerKeys read the word-aware key counts.
 * StampedSourcesOf gathers each source's digest, byte count and weight for the result stamp, apart
 * from the table.
 */
#include "report/corpus_report.h"

#include <algorithm>

#include "report/text_columns.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

GbkText Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8).text;
}

// Maps FewerKeys's 0 and 1 to the champion's and challenger's labels; -1 falls to the draw label.
GbkText Winner(const PooledPair& figures, bool words) {
  switch (FewerKeys(figures, words)) {
    case 0:
      return Gbk("擂主");
    case 1:
      return Gbk("擂客");
    default:
      return Gbk("平局");
  }
}

// Writes two cells (keys, keys per character) per entry of sides, and two more per word side only
// when `words`. This keeps the row as long as the head CorpusRaceText builds for the same flag.
std::vector<GbkText> Cells(const GbkText& name, const GbkText& weight, const PooledPair& f,
                           bool words, const GbkText& better) {
  std::vector<GbkText> row = {name, weight, FormatInt(f.raceChars)};
  for (const PooledFigures& side : f.sides) {
    row.push_back(FormatInt(side.keyCount));
    row.push_back(FormatFixed(side.KeysPerChar(), 2));
  }
  if (words) {
    for (const PooledWordFigures& side : f.wordSides) {
      row.push_back(FormatInt(side.keyCount));
      row.push_back(FormatFixed(side.KeysPerChar(), 2));
    }
  }
  row.push_back(Winner(f, words));
  row.push_back(better);
  return row;
}

// "-" when the confidence holds no champion-better probability.
GbkText Better(const PairConfidence& confidence) {
  return confidence.championBetter ? GbkText(FormatTenThousandths(*confidence.championBetter))
                                   : GbkText("-");
}

}  // namespace

CorpusSourceLabel CorpusSourceLabelOf(const CorpusSource& source, const ShownPath& shown) {
  // Only the name goes through the path callback and GBK conversion; the item count is cast to
  // signed.
  return {Utf8ToGbk(shown(source.path)).text, source.weight, source.IsList(),
          source.kind == CorpusSourceKind::kWordList,
          static_cast<std::int64_t>(source.items.size())};
}

std::vector<CorpusSourceLabel> CorpusSourceLabels(const Corpus& corpus, const ShownPath& shown) {
  std::vector<CorpusSourceLabel> labels;
  for (const CorpusSource& source : corpus.sources)
    labels.push_back(CorpusSourceLabelOf(source, shown));
  return labels;
}

GbkText CorpusSourceName(const CorpusSourceLabel& label) {
  GbkText name = label.name;
  // Only a list's name gains its kind and item count; an article's name is left as shown.
  if (label.list) {
    name +=
        Gbk(label.wordList ? "（词频表，" : "（字频表，") + FormatInt(label.items) + Gbk(" 项）");
  }
  return name;
}

CorpusError StampedSourcesOf(const Corpus& corpus, SourceEncoding encoding,
                             std::vector<StampedSource>& stamped) {
  stamped.clear();
  for (const CorpusSource& source : corpus.sources)
    stamped.push_back({source.sha256, source.bytes, source.IsList() ? 1 : source.weight});
  return CheckCorpusArticles(corpus, encoding,
                             [&](std::size_t index, const CorpusArticleText& text) {
                               // The callback's index addresses stamped, which holds one entry per
                               // source in corpus.sources order.
                               stamped[index].sha256 = text.sha256;
                               stamped[index].bytes = text.bytes;
                             });
}

int FewerKeys(const PooledPair& figures, bool words) {
  const std::int64_t a = words ? figures.wordSides[0].keyCount : figures.sides[0].keyCount;
  const std::int64_t b = words ? figures.wordSides[1].keyCount : figures.sides[1].keyCount;
  // Equal counts give -1, a draw; the champion at 120 keys against the challenger's 118 gives 1.
  return a < b ? 0 : b < a ? 1 : -1;
}

GbkText CorpusRaceText(const CorpusRaceSummary& s) {
  std::vector<std::vector<GbkText>> rows;
  std::vector<GbkText> head = {Gbk("文章"),     Gbk("权重"),     Gbk("字数"),    Gbk("擂主按键"),
                               Gbk("平均每字"), Gbk("擂客按键"), Gbk("平均每字")};
  if (s.words) {
    for (const char* label : {"擂主按词组", "平均每字", "擂客按词组", "平均每字"})
      head.push_back(Gbk(label));
  }
  head.push_back(Gbk("胜方"));
  head.push_back(Gbk("擂主更优"));
  rows.push_back(head);
  for (const CorpusRaceRow& row : s.rows) {
    rows.push_back(Cells(CorpusSourceName(row),
                         row.list ? Gbk("-") : GbkText(FormatInt(row.weight)), row.figures, s.words,
                         Better(row.confidence)));
  }
  // The pooled row has an empty weight cell and takes the corpus-wide pair confidence.
  rows.push_back(
      Cells(Gbk("合计（按权重）"), GbkText(), s.pooled, s.words, Better(s.confidence.pair)));

  // Widths are byte counts of GBK cells, sized by the head row; every row has as many cells as the
  // head, since Cells and head follow the same words flag.
  std::vector<std::size_t> widths(head.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], row[c].size());
  }
  GbkText out = Gbk("擂主：") + s.championName + Gbk("  擂客：") + s.challengerName;
  if (s.words) out += Gbk("（按词组）");
  out += "\n";
  for (const auto& row : rows) {
    GbkText line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      // The last argument is true for every column but the first, the name column.
      line += PadColumn(row[c], widths[c], c != 0);
    }
    // Trailing blanks are cut; an all-blank line yields npos, npos + 1 wraps to 0, and the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  out += Gbk(s.words ? "合计按词组置信：" : "合计置信：");
  const PairRaceConfidence& c = s.confidence;
  // Without a probability, only the resampling note (with zero blocks) is written, and the
  // intervals are left out.
  if (!c.pair.championBetter) {
    out += Gbk(CorpusResamplingNote(0, s.strata, s.lists, s.settings)) + "\n";
    return out;
  }
  out += Gbk("擂主更优的概率 ") + FormatTenThousandths(*c.pair.championBetter) +
         Gbk("  平均每字 95% 区间 ") + s.championName + " " +
         FormatInterval(c.champion.keysPerChar) + Gbk("，") + s.challengerName + " " +
         FormatInterval(c.challenger.keysPerChar) + Gbk("（") +
         Gbk(CorpusResamplingNote(c.pair.blocks, s.strata, s.lists, s.settings)) + Gbk("）") + "\n";
  return out;
}

}  // namespace xuanshu
