/*
 * Shows a corpus tournament's result in three forms built from the same rows: UTF-8 rows for a
 * window, aligned GBK text, and one HTML page. PooledRows and SourceRows put name and rank columns
 * before StandingHeads and StandingCells. Those two must agree on the columns: the plain figures,
 * the word-aware figures when the tournament is word-aware, and an interval only in the pooled
 * table with confidence figures. Aligned converts each cell to GBK and pads by byte count.
 * HtmlTable escapes each cell. Note is empty without confidence figures, and then both the text
 * and the page leave out their confidence line.
 */
#include "report/corpus_tournament_report.h"

#include <algorithm>

#include "analysis/bootstrap.h"
#include "report/charts.h"
#include "report/html_page.h"
#include "report/tournament_report.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

using Row = std::vector<std::string>;  // UTF-8 cells

std::string Name(const CorpusTournamentResult& r, std::size_t entry) {
  // The entry indexes r.names and r.models in parallel.
  return GbkToUtf8(NameWithModel(r.names[entry], r.models[entry]));
}

std::string SourceName(const CorpusSourceLabel& label) {
  return GbkToUtf8(CorpusSourceName(label));
}

bool HasLists(const std::vector<CorpusSourceLabel>& labels) {
  // Whether any source is a frequency list; the resampling note is told this.
  return std::any_of(labels.begin(), labels.end(),
                     [](const CorpusSourceLabel& label) { return label.list; });
}

// The standings' heads after 名次 and 输入法 (and their figures below).
Row StandingHeads(const CorpusTournamentResult& r, bool interval) {
  // Without word awareness the interval follows the plain figures. Word-aware, it moves after the
  // word-aware figures, matching where StandingCells puts it.
  Row heads = {"积分", "胜", "平", "负", "按键", "所打字数", "平均每字", "打字速度"};
  if (interval && r.confidence && !r.words) heads.push_back("95% 区间");
  if (r.words) {
    for (const char* head : {"按词组按键", "按词组平均每字", "按词组速度"})
      heads.push_back(head);
    if (interval && r.confidence) heads.push_back("95% 区间");
  }
  return heads;
}

Row StandingCells(const CorpusTournamentResult& r, const CorpusStandings& s, const Standing& st,
                  bool interval) {
  // Every figure of an entry comes from side 0 of its solo pair in these standings, pooled or per
  // source.
  const PooledPair& solo = s.solos[st.entry];
  const PooledFigures& f = solo.sides[0];
  Row cells = {FormatPoints(st.halfPoints),
               FormatInt(st.wins),
               FormatInt(st.draws),
               FormatInt(st.losses),
               FormatInt(f.keyCount),
               FormatInt(f.typedCount),
               FormatFixed(f.KeysPerChar(), 2),
               FormatInt(f.Speed(r.keysPerSecond))};
  // The interval also needs a solo-confidence item for this entry.
  const bool withInterval = interval && r.confidence && st.entry < s.soloConfidence.size();
  if (withInterval && !r.words) {
    cells.push_back(FormatInterval(s.soloConfidence[st.entry].keysPerChar));
  }
  if (r.words) {
    const PooledWordFigures& w = solo.wordSides[0];
    cells.push_back(FormatInt(w.keyCount));
    cells.push_back(FormatFixed(w.KeysPerChar(), 2));
    cells.push_back(FormatInt(w.Speed(r.keysPerSecond)));
    if (withInterval) cells.push_back(FormatInterval(s.soloConfidence[st.entry].keysPerChar));
  }
  return cells;
}

// Columns padded to their widths (GBK takes one terminal column per byte), trailing blanks cut;
// the columns `left` aligned left, the others right.
GbkText Aligned(const std::vector<Row>& rows, const std::vector<std::size_t>& left) {
  std::vector<std::vector<GbkText>> gbk;
  std::vector<std::size_t> widths;
  // A column's width is its longest GBK cell in bytes. widths grows with the longest row, so rows
  // may differ in length.
  for (const Row& row : rows) {
    std::vector<GbkText>& cells = gbk.emplace_back();
    for (std::size_t c = 0; c < row.size(); ++c) {
      cells.push_back(Utf8ToGbk(row[c]).text);
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], cells.back().size());
    }
  }
  GbkText out;
  for (const auto& cells : gbk) {
    GbkText line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) line += "  ";
      // Never negative, since each width is the largest size in its column.
      const GbkText fill(widths[c] - cells[c].size(), ' ');
      // A column listed in `left` is padded on the right, and every other column is padded on the
      // left.
      const bool toLeft = std::find(left.begin(), left.end(), c) != left.end();
      line += toLeft ? cells[c] + fill : fill + cells[c];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The head is 名次 and 输入法 plus the heads with an interval. The rows follow r.pooled.standings in
// order.
std::vector<Row> PooledRows(const CorpusTournamentResult& r) {
  Row head = {"名次", "输入法"};
  for (std::string& cell : StandingHeads(r, true))
    head.push_back(std::move(cell));
  std::vector<Row> rows = {head};
  for (const Standing& st : r.pooled.standings) {
    Row row = {FormatInt(st.rank), Name(r, st.entry)};
    for (std::string& cell : StandingCells(r, r.pooled, st, true))
      row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Each source's standings, its name, weight and characters on its first row.
std::vector<Row> SourceRows(const CorpusTournamentResult& r,
                            const std::vector<CorpusSourceLabel>& labels) {
  Row head = {"文章", "权重", "字数", "输入法", "名次"};
  for (std::string& cell : StandingHeads(r, false))
    head.push_back(std::move(cell));
  std::vector<Row> rows = {head};
  // Walks sources and labels together, stopping at the shorter of the two.
  for (std::size_t i = 0; i < r.sources.size() && i < labels.size(); ++i) {
    const CorpusStandings& s = r.sources[i];
    for (std::size_t k = 0; k < s.standings.size(); ++k) {
      const Standing& st = s.standings[k];
      // Only a source's first standing carries its name, weight ("-" for a list) and characters.
      // Later rows start with three empty cells so the columns stay aligned.
      Row row = k == 0
                    ? Row{SourceName(labels[i]), labels[i].list ? "-" : FormatInt(labels[i].weight),
                          FormatInt(s.raceChars)}
                    : Row{"", "", ""};
      row.push_back(Name(r, st.entry));
      row.push_back(FormatInt(st.rank));
      for (std::string& cell : StandingCells(r, s, st, false))
        row.push_back(std::move(cell));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::string Note(const CorpusTournamentResult& r, const std::vector<CorpusSourceLabel>& labels) {
  if (!r.confidence) return {};
  // The number of sources is passed as the count of strata resampled apart.
  return CorpusResamplingNote(r.blocks, r.sources.size(), HasLists(labels), *r.confidence);
}

std::string Heading(const CorpusTournamentResult& r) {
  // The corpus size, pooled weighted characters and keys per second, with "，按词组" appended only
  // when word-aware.
  return "擂台赛：" + FormatInt(static_cast<std::int64_t>(r.sources.size())) + " 份语料，合计 " +
         FormatInt(r.pooled.raceChars) + " 字（按权重），每秒 " + FormatInt(r.keysPerSecond) +
         " 键" + (r.words ? "，按词组" : "");
}

std::string HtmlTable(const std::vector<Row>& rows) {
  std::string html = "<table>";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    html += "<tr>";
    for (const std::string& cell : rows[i]) {
      // The first row becomes header cells; all others become data cells.
      const char* tag = i == 0 ? "th" : "td";
      html += std::string("<") + tag + ">" + XmlEscape(cell) + "</" + tag + ">";
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

// The public functions forward to the same builders, so the window, the text and the page show
// identical rows.
std::string CorpusTournamentHeading(const CorpusTournamentResult& result) {
  return Heading(result);
}

std::vector<std::vector<std::string>> CorpusPooledStandingRows(
    const CorpusTournamentResult& result) {
  return PooledRows(result);
}

std::vector<std::vector<std::string>> CorpusSourceStandingRows(
    const CorpusTournamentResult& result, const std::vector<CorpusSourceLabel>& labels) {
  return SourceRows(result, labels);
}

std::string CorpusConfidenceNote(const CorpusTournamentResult& result,
                                 const std::vector<CorpusSourceLabel>& labels) {
  return Note(result, labels);
}

GbkText CorpusStandingsText(const CorpusTournamentResult& r,
                            const std::vector<CorpusSourceLabel>& labels) {
  GbkText out = Utf8ToGbk(Heading(r) + "\n").text;
  // In the pooled table only column 1, 输入法, is left-aligned.
  out += Aligned(PooledRows(r), {1});
  if (const std::string note = Note(r, labels); !note.empty())
    out += Utf8ToGbk("置信：" + note + "\n").text;
  out += Utf8ToGbk("\n各篇：\n").text;
  // In the per-source table, 文章 (column 0) and 输入法 (column 3) are left-aligned.
  out += Aligned(SourceRows(r, labels), {0, 3});
  return out;
}

std::string CorpusTournamentHtml(const CorpusTournamentResult& r,
                                 const std::vector<CorpusSourceLabel>& labels,
                                 const ResultStamp* stamp) {
  std::string html = "<h1>" + XmlEscape(Heading(r)) + "</h1>\n";
  html += "<h2>合计（每篇按其权重计）</h2>\n" + HtmlTable(PooledRows(r));
  if (const std::string note = Note(r, labels); !note.empty())
    html += "<p>置信：" + XmlEscape(note) + "</p>\n";
  std::vector<DeltaBar> bars;
  // The 擂主更优 column exists only with confidence figures, and each row below adds its cell under
  // the same condition.
  Row head = {"擂主", "擂客", "擂主按键", "擂客按键", "Δ按键（擂客 - 擂主）", "胜方"};
  if (r.confidence) head.push_back("擂主更优");
  std::vector<Row> races = {head};
  for (const CorpusPairResult& race : r.pooled.races) {
    // Word-aware, the race is judged by the word-aware key counts, as the tournament ranks.
    const std::array<std::int64_t, 2> keys =
        r.words ? std::array{race.figures.wordSides[0].keyCount, race.figures.wordSides[1].keyCount}
                : std::array{race.figures.sides[0].keyCount, race.figures.sides[1].keyCount};
    // Challenger minus champion: 1000 against 980 gives -20, meaning the challenger used fewer
    // keys. Only a positive delta gets an explicit "+".
    const std::int64_t delta = keys[1] - keys[0];
    const std::string sign = delta > 0 ? "+" : "";
    bars.push_back({Name(r, race.champion) + " 对 " + Name(r, race.challenger), delta,
                    sign + FormatInt(delta)});
    Row row = {Name(r, race.champion),  Name(r, race.challenger),
               FormatInt(keys[0]),      FormatInt(keys[1]),
               sign + FormatInt(delta), race.winner ? Name(r, *race.winner) : std::string("平局")};
    if (r.confidence) {
      row.push_back(race.confidence.championBetter
                        ? FormatTenThousandths(*race.confidence.championBetter)
                        : std::string("-"));
    }
    races.push_back(std::move(row));
  }
  // The bar chart is drawn only when there is at least one race.
  if (!bars.empty()) {
    html += "<div class=\"chart\">" +
            DeltaBarsSvg(bars, r.words ? "每场合计按词组按键之差（擂客 - 擂主）"
                                       : "每场合计按键之差（擂客 - 擂主）") +
            "</div>\n";
  }
  html += "<h2>各场（合计）</h2>\n" + HtmlTable(races);
  html += "<h2>各篇</h2>\n" + HtmlTable(SourceRows(r, labels));
  // The stamp footer is added only when a stamp is given.
  return HtmlPage(Heading(r), html, stamp != nullptr ? StampFooterHtml(*stamp) : "");
}

}  // namespace xuanshu
