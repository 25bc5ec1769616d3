/*
 * Turns a TournamentResult into its two reports: an aligned GBK text table of the standings, and
 * one HTML page with standings, charts, every race and each entry's analysis. Both reports pick
 * the same figures: the word-aware ones decide when the tournament is word-aware, an interval
 * column appears only when confidence figures exist, and an entry whose combined speed counted
 * missing key-time equivalents gets kMissingDataMark after its name plus one shared note below the
 * table. The small helpers in the anonymous namespace turn empty or absent figures into "-" so
 * that every row has the same number of cells.
 */
#include "report/tournament_report.h"

#include <algorithm>

#include "analysis/bootstrap.h"
#include "report/analysis_page.h"
#include "report/analysis_report.h"
#include "report/charts.h"
#include "report/html_page.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// An entry's name as the report shows it: with its model when that is not spec.
GbkText ShownName(const TournamentResult& r, std::size_t entry) {
  // models may be shorter than names; an entry past its end is shown by its bare name.
  return entry < r.models.size() ? NameWithModel(r.names[entry], r.models[entry]) : r.names[entry];
}

// The width of GBK text in terminal columns: a two-byte character takes two.
std::size_t Columns(std::string_view gbk) {
  // Byte count equals terminal width for GBK: a single-byte character takes one column, a
  // double-byte one two.
  return gbk.size();
}

// Pads with spaces to `width` columns; text already wider is left as it is and is not cut.
GbkText Pad(const GbkText& text, std::size_t width, bool right) {
  const std::size_t used = Columns(text);
  const GbkText fill(width > used ? width - used : 0, ' ');
  return right ? fill + text : text + fill;
}

std::string Cell(const std::string& utf8) {
  return "<td>" + XmlEscape(utf8) + "</td>";
}

// A box text, or "-" when there was nothing to type.
std::string Dash(const GbkText& text) {
  // An empty text means no figure was worked out, so the cell shows "-" and is never left blank.
  return text.empty() ? "-" : GbkToUtf8(text);
}

// The word-aware columns of a solo, with its interval when `interval` is not empty.
std::string WordCells(const WordRaceFigures& f, const std::string& interval) {
  // The cells come in the same order as the word-aware heads of the HTML table; the interval cell
  // is left out entirely when no interval is given, so that heads and cells still line up.
  return Cell(Dash(WordKeysPerCharText(f))) + (interval.empty() ? "" : Cell(interval)) +
         Cell(Dash(WordSpeedText(f))) + Cell(FormatInt(f.keyCount)) +
         Cell(FormatInt(f.selectCount)) + Cell(FormatInt(f.wordCount)) +
         Cell(FormatInt(f.wordChars));
}

// The interval column beside the keys per character it belongs to (the word-aware ones in a
// word-aware tournament).
std::string IntervalText(const SoloResult& solo) {
  // FormatInterval gives an empty string when there is no interval, and that is shown as "-".
  const std::string text = FormatInterval(solo.confidence.keysPerChar);
  return text.empty() ? "-" : text;
}

// Keys per character of one kind with two decimals, or "-" when there is none.
std::string PerChar(const ClassKeys& k) {
  // A count of zero would make the per-character figure meaningless, so it becomes "-" instead.
  return k.count > 0 ? FormatFixed(k.KeysPerChar(), 2) : "-";
}

// The figures over hanzi that decide a view: the word-aware ones in a word-aware tournament.
const HanziFigures& DecidingHanzi(const TournamentResult& r, const SoloResult& solo) {
  // In a word-aware tournament the hanzi columns and the ranking rest on wordHanzi; otherwise on
  // hanzi.
  return r.words ? solo.wordHanzi : solo.hanzi;
}

}  // namespace

std::string HanziColumnsNote(const TournamentResult& r) {
  // Each column name in the note gets the "按词组" prefix only in a word-aware tournament, so the
  // note matches the table heads.
  const std::string words = r.words ? "按词组" : "";
  return words + "平均每字 = 总按键 ÷ 比赛字（含标点、西文）；" + words +
         "每汉字 = 记在汉字上的按键 ÷ 比赛字中的汉字" +
         (r.words ? "（一个词组的按键记在它的首字上）" : "") + "；" + words +
         "共同汉字每字只算各参赛输入法都能打的 " + FormatInt(r.commonHanzi) +
         " 个汉字，分母对各方相同。积分相同时先比" + words + "共同汉字每字（少者在前），再比" +
         words + "平均每字，最后比名称。";
}

std::string FormatPoints(int halfPoints) {
  // Half points to text: 5 gives "2" plus ".5", that is "2.5"; 4 gives "2".
  return FormatInt(halfPoints / 2) + (halfPoints % 2 != 0 ? ".5" : "");
}

std::string CoveredSpeedText(const CombinedSpeedCover& cover) {
  // A negative coverage means the key-time table could not be used at all.
  if (cover.coverageTenths < 0) return "-";
  // A negative covered speed while coverage exists prints "无" before the share, e.g. "无（当量覆盖 0.0
  // %）".
  return (cover.coveredSpeedHundredths >= 0
              ? FormatHundredths(cover.coveredSpeedHundredths) + " 字/分"
              : std::string("无")) +
         "（当量覆盖 " + FormatFixed(cover.coverageTenths, 1) + " %）";
}

std::string MissingEquivalentNote(const TournamentResult& r, std::size_t entry) {
  // An index outside solos or names gives an empty note, which callers read as "not marked".
  if (entry >= r.solos.size() || entry >= r.names.size()) return {};
  const SideReportTexts& reports = r.solos[entry].reports;
  const std::int64_t missing = reports.combinedSpeedMissingTransitions;
  // Zero missing transitions means the speed rests on no missing data, so there is no note.
  if (missing <= 0) return {};
  return std::string(kMissingDataMark) + " " + GbkToUtf8(r.names[entry]) + "：综合速度中有 " +
         FormatInt(missing) +
         " 个按键组合在按键时间当量表里没有当量（按 0 计），该速度偏高；只计有当量的组合：" +
         CoveredSpeedText(reports.combinedSpeedCover) + "。";
}

std::string MissingEquivalentsNote(const TournamentResult& r) {
  std::string entries;
  // Walks the standings, not the solos, so the entries appear in rank order; an index outside
  // solos is skipped.
  for (const Standing& s : r.standings) {
    if (s.entry >= r.solos.size()) continue;
    const SideReportTexts& reports = r.solos[s.entry].reports;
    if (reports.combinedSpeedMissingTransitions <= 0) continue;
    // "；" separates entries; the first one gets none.
    entries += (entries.empty() ? "" : "；") + GbkToUtf8(r.names[s.entry]) + " 缺 " +
               FormatInt(reports.combinedSpeedMissingTransitions) + " 个，只计有当量的组合 " +
               CoveredSpeedText(reports.combinedSpeedCover);
  }
  if (entries.empty()) return {};
  return std::string(kMissingDataMark) +
         " 综合速度把按键时间当量表里没有当量的按键组合按 0 计，因而偏高：" + entries + "。";
}

GbkText StandingsTable(const TournamentResult& r) {
  // Base heads, indices 0 to 7; the optional columns are inserted or appended to these.
  const std::vector<GbkText> headers = {Utf8ToGbk("名次").text,     Utf8ToGbk("输入法").text,
                                        Utf8ToGbk("积分").text,     Utf8ToGbk("胜").text,
                                        Utf8ToGbk("平").text,       Utf8ToGbk("负").text,
                                        Utf8ToGbk("平均每字").text, Utf8ToGbk("打字速度").text};
  std::vector<std::vector<GbkText>> rows = {headers};
  const bool intervals = r.confidence.has_value();
  // Index 7 puts the interval between 平均每字 and 打字速度; in a word-aware tournament it goes beside the
  // word-aware figure instead.
  if (intervals && !r.words) rows[0].insert(rows[0].begin() + 7, Utf8ToGbk("95%区间").text);
  if (r.words) {
    rows[0].push_back(Utf8ToGbk("按词组平均每字").text);
    if (intervals) rows[0].push_back(Utf8ToGbk("95%区间").text);
    rows[0].push_back(Utf8ToGbk("按词组速度").text);
  }
  const std::string words = r.words ? "按词组" : "";
  rows[0].push_back(Utf8ToGbk(words + "每汉字").text);
  rows[0].push_back(Utf8ToGbk(words + "共同汉字每字").text);
  for (const Standing& s : r.standings) {
    const SoloResult& solo = r.solos[s.entry];
    // The same test as MissingEquivalentNote, so the mark and the note below agree.
    const bool marked = !MissingEquivalentNote(r, s.entry).empty();
    rows.push_back(
        {FormatInt(s.rank),
         marked ? ShownName(r, s.entry) + GbkText(kMissingDataMark) : ShownName(r, s.entry),
         FormatPoints(s.halfPoints), FormatInt(s.wins), FormatInt(s.draws), FormatInt(s.losses),
         solo.keysPerChar.empty() ? GbkText("-") : solo.keysPerChar,
         FormatInt(solo.figures.speed)});
    // Inserted at the same index as its head, so head and cells stay aligned.
    if (intervals && !r.words) rows.back().insert(rows.back().begin() + 7, IntervalText(solo));
    if (r.words) {
      const GbkText keysPerChar = WordKeysPerCharText(solo.words);
      const GbkText speed = WordSpeedText(solo.words);
      rows.back().push_back(keysPerChar.empty() ? GbkText("-") : keysPerChar);
      if (intervals) rows.back().push_back(IntervalText(solo));
      rows.back().push_back(speed.empty() ? GbkText("-") : speed);
    }
    // These two cells are appended last, matching the two heads pushed last above.
    rows.back().push_back(PerChar(DecidingHanzi(r, solo).hanzi));
    rows.back().push_back(PerChar(DecidingHanzi(r, solo).common));
  }
  // Each column's width is its widest cell, heads included, measured in terminal columns.
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], Columns(row[c]));
  }
  GbkText out;
  for (const auto& row : rows) {
    GbkText line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Two spaces between columns.
      if (c > 0) line += "  ";
      // The name column is left-aligned, the figures right-aligned.
      line += Pad(row[c], widths[c], c != 1);
    }
    // Trailing spaces from the padding of the last column are dropped, so lines end at their last
    // figure.
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    out += line + "\n";
  }
  const std::string missingNote = MissingEquivalentsNote(r);
  // The missing-data note comes before the hanzi note, only when some entry is marked.
  if (!missingNote.empty()) out += Utf8ToGbk(missingNote).text + "\n";
  out += Utf8ToGbk(HanziColumnsNote(r)).text + "\n";
  return out;
}

std::string ConfidenceSettingsNote(const TournamentResult& r) {
  if (!r.confidence) return {};
  // Notes the largest number of blocks over all solos, and whether any solo or race had just one
  // block.
  std::int64_t blocks = 0;
  bool oneBlock = false;
  for (const SoloResult& solo : r.solos) {
    blocks = std::max(blocks, solo.confidence.blocks);
    oneBlock = oneBlock || solo.confidence.blocks == 1;
  }
  for (const PairResult& race : r.races)
    oneBlock = oneBlock || race.confidence.blocks == 1;
  std::string note = ResamplingNote(blocks, *r.confidence);
  // With only one block, resampling can only give back the original value; the extra clause is
  // added only when some other race had more blocks.
  if (oneBlock && blocks > 1)
    note += "；有的比赛只有一块：其区间即原值，擂主更优的概率只能是 1、0 或 0.5";
  return note;
}

std::string BuildTournamentHtml(const TournamentResult& r, const ResultStamp* stamp) {
  std::string html;
  // Counts come from names and races; keysPerSecond and equivRate are the two rates of the run.
  html += "<h1>循环赛报告</h1>\n<p>赛文：" + FormatInt(r.articleChars) +
          " 字（去掉空格和换行后）；参赛 " + FormatInt(static_cast<std::int64_t>(r.names.size())) +
          " 个输入法，对局 " + FormatInt(static_cast<std::int64_t>(r.races.size())) +
          " 场；速度：每秒 " + FormatInt(r.keysPerSecond) + " 键；当量速度：每秒 " +
          FormatInt(r.equivRate) + " 当量键。</p>\n";
  if (r.words) {
    html += "<p>按词组比赛：胜负按“按词组”的总按键定。";
    std::string without;
    for (std::size_t i = 0; i < r.names.size(); ++i) {
      // An entry past the end of wordTables is not listed as lacking a word table.
      if (i < r.wordTables.size() && !r.wordTables[i])
        without += (without.empty() ? "" : "、") + GbkToUtf8(r.names[i]);
    }
    if (!without.empty()) html += "没有可用词组表、只按单字：" + XmlEscape(without) + "。";
    html += "</p>\n";
  }
  // A cancelled tournament still gets its page, with the races finished so far.
  if (r.cancelled) html += "<p><strong>循环赛未完成（已停止）。</strong></p>\n";

  html +=
      "<h2>排名</h2>\n<table><tr><th>名次</th><th>输入法</th><th>积分</th><th>胜</th>"
      "<th>平</th><th>负</th><th>平均每字</th>";
  const bool intervals = r.confidence.has_value();
  // Head order must match the cell order in the row loop below, column by column.
  if (intervals && !r.words) html += "<th>95%区间</th>";
  html += "<th>打字速度</th><th>总按键</th><th>选字数</th><th>缺字数</th>";
  if (r.words) {
    html += "<th>按词组平均每字</th>";
    if (intervals) html += "<th>95%区间</th>";
    html +=
        "<th>按词组速度</th><th>按词组总按键</th><th>按词组选字数</th><th>词组数</th>"
        "<th>词组字数</th>";
  }
  const std::string words = r.words ? "按词组" : "";
  html += "<th>" + words + "汉字数</th><th>" + words + "每汉字</th><th>" + words +
          "每汉字（不计空格）</th><th>" + words + "共同汉字每字</th><th>" + words +
          "标点西文每字</th><th>综合速度（只计有当量）</th><th>当量覆盖</th>";
  html += "</tr>\n";
  for (const Standing& s : r.standings) {
    const SoloResult& solo = r.solos[s.entry];
    const bool marked = !MissingEquivalentNote(r, s.entry).empty();
    html += "<tr>" + Cell(FormatInt(s.rank)) +
            Cell(GbkToUtf8(ShownName(r, s.entry)) + (marked ? std::string(kMissingDataMark) : "")) +
            Cell(FormatPoints(s.halfPoints)) + Cell(FormatInt(s.wins)) + Cell(FormatInt(s.draws)) +
            Cell(FormatInt(s.losses)) +
            Cell(solo.keysPerChar.empty() ? "-" : GbkToUtf8(solo.keysPerChar));
    // Same condition as the head, so that the table keeps its shape.
    if (intervals && !r.words) html += Cell(IntervalText(solo));
    html += Cell(FormatInt(solo.figures.speed)) + Cell(FormatInt(solo.figures.keyCount)) +
            Cell(FormatInt(solo.figures.selectCount)) + Cell(FormatInt(solo.figures.missingCount));
    // The interval goes in only when confidence figures exist, matching the head written above.
    if (r.words) html += WordCells(solo.words, intervals ? IntervalText(solo) : std::string());
    // Hanzi cells follow DecidingHanzi, like the text table.
    const HanziFigures& hanzi = DecidingHanzi(r, solo);
    html +=
        Cell(FormatInt(hanzi.hanzi.count)) + Cell(PerChar(hanzi.hanzi)) +
        Cell(hanzi.hanzi.count > 0 ? FormatFixed(hanzi.hanzi.KeysPerCharWithoutSpace(), 2) : "-") +
        Cell(PerChar(hanzi.common)) + Cell(PerChar(hanzi.other));
    const CombinedSpeedCover& cover = solo.reports.combinedSpeedCover;
    // Each half of the coverage is shown on its own, with "-" when negative, unlike
    // CoveredSpeedText's "无".
    html += Cell(cover.coveredSpeedHundredths >= 0
                     ? FormatHundredths(cover.coveredSpeedHundredths) + " 字/分"
                     : "-") +
            Cell(cover.coverageTenths >= 0 ? FormatFixed(cover.coverageTenths, 1) + " %" : "-");
    html += "</tr>\n";
  }
  html += "</table>\n";
  const std::string missingNote = MissingEquivalentsNote(r);
  if (!missingNote.empty()) html += "<p class=\"note\">" + XmlEscape(missingNote) + "</p>\n";
  html += "<p class=\"note\">" + XmlEscape(HanziColumnsNote(r)) + "</p>\n";
  html += "<h2>图表</h2>\n";
  for (const TournamentChart& chart : TournamentCharts(r)) {
    // The chart id becomes part of the element id, e.g. "chart-" followed by the id.
    html += "<div class=\"chart\" id=\"chart-" + chart.id + "\">" + chart.svg + "</div>\n";
  }
  html +=
      "<h2>全部对局</h2>\n<table><tr><th>擂主</th><th>挑战者</th><th>擂主按键</th>"
      "<th>挑战者按键</th><th>擂主速度</th><th>挑战者速度</th>";
  if (r.words) {
    html +=
        "<th>擂主按词组按键</th><th>挑战者按词组按键</th><th>擂主按词组速度</th>"
        "<th>挑战者按词组速度</th>";
  }
  html += "<th>擂主" + words + "每汉字</th><th>挑战者" + words + "每汉字</th>";
  html += "<th>胜者</th>";
  if (intervals) html += "<th>擂主更优的概率</th>";
  html += "</tr>\n";
  for (const PairResult& race : r.races) {
    html += "<tr>" + Cell(GbkToUtf8(ShownName(r, race.champion))) +
            Cell(GbkToUtf8(ShownName(r, race.challenger))) +
            Cell(FormatInt(race.figures[0].keyCount)) + Cell(FormatInt(race.figures[1].keyCount)) +
            Cell(FormatInt(race.figures[0].speed)) + Cell(FormatInt(race.figures[1].speed));
    if (r.words) {
      html += Cell(FormatInt(race.words[0].keyCount)) + Cell(FormatInt(race.words[1].keyCount)) +
              Cell(Dash(WordSpeedText(race.words[0]))) + Cell(Dash(WordSpeedText(race.words[1])));
    }
    // Index 0 is the champion and 1 the challenger, as in figures and words.
    const std::array<HanziFigures, 2>& hanzi = r.words ? race.wordHanzi : race.hanzi;
    html += Cell(PerChar(hanzi[0].hanzi)) + Cell(PerChar(hanzi[1].hanzi));
    // No winner means the race was a draw.
    html += Cell(race.winner ? GbkToUtf8(r.names[*race.winner]) : "平局");
    if (intervals) {
      // A race without a probability shows "-".
      html += Cell(race.confidence.championBetter
                       ? FormatTenThousandths(*race.confidence.championBetter)
                       : "-");
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
  if (intervals) {
    html += "<p>95% 区间与擂主更优的概率：把比赛字按块重抽（" +
            XmlEscape(ConfidenceSettingsNote(r)) + "）。</p>\n";
  }
  // Each entry's analysis of its solo race, in rank order, when the tournament made one.
  std::string analyses;
  // Only entries whose solo carries an analysis contribute, in rank order.
  for (const Standing& s : r.standings) {
    if (s.entry < r.solos.size() && r.solos[s.entry].analysis) {
      analyses += AnalysisSectionHtml(*r.solos[s.entry].analysis, false);
    }
  }
  if (!analyses.empty()) {
    html += "<h2>方案分析</h2>\n";
    // The equivalents note is printed once, if any analysis has an available table with missing
    // equivalents.
    if (std::any_of(r.solos.begin(), r.solos.end(), [](const SoloResult& solo) {
          return solo.analysis && solo.analysis->equivalents.available &&
                 solo.analysis->equivalents.missing > 0;
        })) {
      html += "<p class=\"note\">" + XmlEscape(EquivalentsNote()) + "</p>\n";
    }
    // The legend comes before the sections it explains.
    html += TransitionLegendHtml();
    html += analyses;
  }
  // Without a stamp the footer is empty, and HtmlPage then writes no footer element.
  return HtmlPage("玄枢 循环赛报告", html, stamp != nullptr ? StampFooterHtml(*stamp) : "");
}

}  // namespace xuanshu
