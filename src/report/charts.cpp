/*
 * Draws the tournament's and an analysis's figures as standalone SVG strings, each a picture 640
 * units wide, built by joining element text. The helpers in the anonymous namespace (SvgOpen,
 * Text, Rect, Num) write the root element, the escaped labels and the rectangles. BarChart,
 * StackedChart and PairMatrixOf lay out one row per entry in rank order, which comes from the
 * standings or, without standings, from the entries' indices. TournamentCharts gathers each solo's
 * figures into bars and stacks, then adds the pair matrix and, when present, the confidence
 * matrix. PairMatrixRaceAt maps a point back to a matrix cell through the same geometry as
 * PairMatrixOf, so the two must change together.
 */
#include "report/charts.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "analysis/bootstrap.h"
#include "report/tournament_report.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// Width of every chart, used both as the svg width and in its viewBox.
constexpr int kWidth = 640;
// Left column for the entries' names; bars, cells and axes start at this x, and names are
// right-aligned 8 units before it.
constexpr int kLabelWidth = 150;
// Height of one entry's row; bars are drawn 8 units shorter, leaving 4 units above and below.
constexpr int kRowHeight = 26;
// First row's y, below the title, whose baseline is at 20.
constexpr int kTop = 34;
// A complete attribute, pasted as is into the root element by SvgOpen.
constexpr const char* kFont = "font-family=\"'Noto Sans CJK SC','WenQuanYi Zen Hei',sans-serif\"";

// Coordinates are written with one fixed decimal, e.g. 12.345 becomes "12.3".
std::string Num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Opens the root element, paints a white background and writes the bold title at (10, 20). Callers
// append their elements and must close with "</svg>" themselves.
std::string SvgOpen(int height, const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
         " " + std::to_string(height) + "\" " + kFont + " font-size=\"13\">" +
         "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(height) + "\" fill=\"#ffffff\"/>" +
         "<text x=\"10\" y=\"20\" font-size=\"15\" font-weight=\"bold\">" + XmlEscape(title) +
         "</text>";
}

// `anchor` is an SVG text-anchor ("start", "middle" or "end"), so x is the text's left edge,
// centre or right edge. Only the text is escaped.
std::string Text(double x, double y, const std::string& text, const char* anchor = "start",
                 const char* fill = "#222") {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\" fill=\"" +
         fill + "\">" + XmlEscape(text) + "</text>";
}

// The width is clamped at 0, so a bar computed with a negative width (e.g. a box whose end lies
// left of its start) is drawn empty. The height is not clamped.
std::string Rect(double x, double y, double w, double h, const std::string& fill) {
  return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(std::max(w, 0.0)) +
         "\" height=\"" + Num(h) + "\" fill=\"" + fill + "\"/>";
}

// A value axis in ten-thousandths, ticked every `step` from `start` to `end`.
struct ValueAxis {
  // First tick, in the same units as the values.
  std::int64_t start = 0;
  // Last tick; AxisFor keeps it at least one step above start, so end - start is never 0.
  std::int64_t end = 0;
  // Distance between ticks.
  std::int64_t step = 0;
};

// The axis for values from `lowest` to `highest` (ten-thousandths, not negative): it starts at 0
// unless the values sit farther from 0 than they spread, then at a round value just below the
// lowest, so that the differences between the rows are not squeezed into the axis's last part.
// The step is 1, 2 or 5 times a power of ten, 0.01 at least, for at most six intervals.
ValueAxis AxisFor(std::int64_t lowest, std::int64_t highest) {
  // Negative values are treated as 0, and a highest below the lowest is raised to it.
  lowest = std::max<std::int64_t>(lowest, 0);
  highest = std::max(highest, lowest);
  // Start away from 0 only when the lowest lies farther from 0 than the spread: lowest 100,
  // highest 400 gives 100 > 300, false, so the axis starts at 0.
  const std::int64_t from = lowest > highest - lowest ? lowest : 0;
  // Steps are tried from the finest (100, 200, 500, 1000, …), and the first one giving six
  // intervals or fewer wins. E.g. lowest 32000, highest 46000: from is 32000; steps 100 to 2000
  // all give more than six intervals; step 5000 gives start 30000, end 50000, four intervals.
  for (std::int64_t power = 100;; power *= 10) {
    for (const std::int64_t m : {1, 2, 5}) {
      const std::int64_t step = m * power;
      // The start is rounded down to a whole step, so it sits at or below the lowest value.
      const std::int64_t start = from / step * step;
      // The end is rounded up to a whole step and kept at least one step past the start, so equal
      // values still get one interval.
      const std::int64_t end = std::max(start + step, (highest + step - 1) / step * step);
      if ((end - start) / step <= 6) return {start, end, step};
    }
  }
}

// Entry indices in the order their rows are drawn: the standings' order, or 0, 1, 2, … when there
// are no standings.
std::vector<std::size_t> RankOrder(const TournamentResult& r) {
  std::vector<std::size_t> order;
  for (const Standing& standing : r.standings)
    order.push_back(standing.entry);
  if (order.empty()) {
    for (std::size_t i = 0; i < r.names.size(); ++i)
      order.push_back(i);
  }
  return order;
}

// One bar per entry: `value` places the bar, `label` is the figure written beside it; a whisker
// from `low` to `high` when the entry has an interval.
struct Bar {
  // Position on the bar's scale; the longest bar or whisker end spans the full width.
  double value;
  // Shown as given to the right of the bar.
  std::string label;
  // Low and high on the same scale as `value`.
  std::optional<std::pair<double, double>> whisker = std::nullopt;
};

// `bars` is indexed by entry, not by row, so it must hold one bar per entry in entry order.
TournamentChart BarChart(const TournamentResult& r, std::string id, std::string title,
                         const std::vector<Bar>& bars, const std::string& colour) {
  const std::vector<std::size_t> order = RankOrder(r);
  // Title area, one row per entry and a 10-unit bottom margin.
  const int height = kTop + static_cast<int>(order.size()) * kRowHeight + 10;
  // The scale's maximum is the largest bar value or whisker high, so no whisker runs past the
  // drawing area.
  double top = 0;
  for (const Bar& bar : bars) {
    top = std::max(top, bar.value);
    if (bar.whisker) top = std::max(top, bar.whisker->second);
  }
  // 640 - 150 - 110 = 380 units for the longest bar, leaving 110 on the right for its label.
  const double span = kWidth - kLabelWidth - 110;
  std::string svg = SvgOpen(height, title);
  for (std::size_t row = 0; row < order.size(); ++row) {
    const std::size_t i = order[row];
    const double y = kTop + static_cast<double>(row) * kRowHeight;
    // E.g. top 2.5 and value 2.0 give 2.0 / 2.5 × 380 = 304 units. With top 0 every bar has zero
    // width, which avoids dividing by zero.
    const double w = top > 0 ? bars[i].value / top * span : 0;
    svg += Text(kLabelWidth - 8, y + 17, GbkToUtf8(r.names[i]), "end");
    svg += Rect(kLabelWidth, y + 4, w, kRowHeight - 8, colour);
    double labelX = kLabelWidth + w + 6;
    // Whiskers are drawn only when the scale is non-zero, for the same reason.
    if (bars[i].whisker && top > 0) {
      const double x1 = kLabelWidth + bars[i].whisker->first / top * span;
      const double x2 = kLabelWidth + bars[i].whisker->second / top * span;
      const double mid = y + kRowHeight / 2.0;
      // A horizontal line from low to high with a 10-unit vertical cap at each end.
      svg += "<g class=\"whisker\" stroke=\"#222\" stroke-width=\"1.5\"><line x1=\"" + Num(x1) +
             "\" y1=\"" + Num(mid) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(mid) +
             "\"/><line x1=\"" + Num(x1) + "\" y1=\"" + Num(mid - 5) + "\" x2=\"" + Num(x1) +
             "\" y2=\"" + Num(mid + 5) + "\"/><line x1=\"" + Num(x2) + "\" y1=\"" + Num(mid - 5) +
             "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(mid + 5) + "\"/></g>";
      // The figure moves right of the whisker's end when the whisker reaches past the bar.
      labelX = std::max(labelX, x2 + 6);
    }
    svg += Text(labelX, y + 17, bars[i].label);
  }
  svg += "</svg>";
  return {std::move(id), std::move(title), std::move(svg)};
}

// Stacked shares per entry; `parts[i]` are entry i's counts, `extra` an optional separate figure
// drawn as a thin bar below on the same scale.
TournamentChart StackedChart(const TournamentResult& r, std::string id, std::string title,
                             const std::vector<std::string>& names,
                             const std::vector<std::string>& colours,
                             const std::vector<std::vector<std::int64_t>>& parts,
                             const std::vector<std::string>& suffixes = {}) {
  // `names` and `colours` are indexed by part, so each needs at least as many items as the longest
  // `parts[i]`.
  const std::vector<std::size_t> order = RankOrder(r);
  const int legendHeight = 22;
  // Room for a legend line between the title and the first row.
  const int height = kTop + legendHeight + static_cast<int>(order.size()) * kRowHeight + 10;
  // The right margin grows from 20 to 80 units when suffixes are drawn after the stacks.
  const double span = kWidth - kLabelWidth - (suffixes.empty() ? 20 : 80);
  std::string svg = SvgOpen(height, title);
  double lx = 10;
  for (std::size_t k = 0; k < names.size(); ++k) {
    svg += Rect(lx, kTop + 4, 12, 12, colours[k]);
    svg += Text(lx + 16, kTop + 15, names[k]);
    // Advances past the label with a width guessed from its UTF-8 byte length: a CJK character
    // takes three bytes, so size / 3 approximates the character count at 14 units each. "一码" is 6
    // bytes: 22 + 28 + 10 = 60.
    lx += 22 + 14.0 * static_cast<double>(names[k].size()) / 3.0 * 1.0 + 10;
  }
  for (std::size_t row = 0; row < order.size(); ++row) {
    const std::size_t i = order[row];
    const double y = kTop + legendHeight + static_cast<double>(row) * kRowHeight;
    svg += Text(kLabelWidth - 8, y + 17, GbkToUtf8(r.names[i]), "end");
    std::int64_t total = 0;
    // Each stack is scaled to its own total, so every row spans the full width whatever its count.
    for (std::int64_t part : parts[i])
      total += part;
    double x = kLabelWidth;
    for (std::size_t k = 0; k < parts[i].size(); ++k) {
      // An entry whose parts sum to 0 draws zero-width segments instead of dividing by zero.
      const double w = total > 0 ? static_cast<double>(parts[i][k]) / total * span : 0;
      // The tooltip gives the part's name and its count.
      svg += "<g><title>" + XmlEscape(names[k]) + " " + FormatInt(parts[i][k]) + "</title>" +
             Rect(x, y + 4, w, kRowHeight - 8, colours[k]) + "</g>";
      // The count is written inside a segment only when the segment is wider than 34 units, so it
      // fits.
      if (w > 34) svg += Text(x + w / 2, y + 17, FormatInt(parts[i][k]), "middle", "#fff");
      x += w;
    }
    // `suffixes` is indexed by entry; an entry past its end gets no suffix.
    if (i < suffixes.size()) svg += Text(x + 6, y + 17, suffixes[i]);
  }
  svg += "</svg>";
  return {std::move(id), std::move(title), std::move(svg)};
}

// Where the pair matrix draws its cells: the side of a cell and the top of the first row.
struct MatrixGeometry {
  // Side of a square cell.
  double cell;
  // y of the first row; the column numbers sit 6 units above it.
  double top;
};
// Cells shrink as entries grow, at most 56 units: 10 entries give min(56, 470 / 10) = 47. An empty
// list is treated as one entry so the division is defined.
MatrixGeometry MatrixGeometryOf(std::size_t n) {
  return {std::min(56.0, (kWidth - kLabelWidth - 20.0) /
                             static_cast<double>(std::max<std::size_t>(n, 1))),
          kTop + 24.0};
}

// The pair matrix of `names` (entries in rank order `order`): diff[i][j] the keys of i minus the
// keys of j in their race, nothing for no race.
TournamentChart PairMatrixOf(const std::vector<GbkText>& names,
                             const std::vector<std::size_t>& order,
                             const std::vector<std::vector<std::optional<std::int64_t>>>& diff,
                             bool words) {
  // Rows and columns follow `order`, while `names` and `diff` are indexed by entry.
  const std::size_t n = order.size();
  const auto [cell, top] = MatrixGeometryOf(n);
  // The bottom margin of 30 units leaves room under the last row.
  const int height = static_cast<int>(top) + static_cast<int>(cell * static_cast<double>(n)) + 30;
  // In a word-aware tournament the word-aware keys decide every race: the matrix shows those.
  std::string title = words ? "对局矩阵：行方按词组按键数减列方按词组按键数（绿：行方少按键）"
                            : "对局矩阵：行方按键数减列方按键数（绿：行方少按键）";
  // The title picks the word-aware wording when `words` is set.
  std::string svg = SvgOpen(height, title);
  // Starts at 1, so a matrix with no races or only ties still has a non-zero divisor for shading.
  std::int64_t largest = 1;
  for (const auto& row : diff) {
    for (const std::optional<std::int64_t>& d : row) {
      if (d) largest = std::max(largest, *d < 0 ? -*d : *d);
    }
  }
  for (std::size_t col = 0; col < n; ++col) {
    // Columns are labelled by rank number only. Rows carry the same number before the name, which
    // is how a column is matched to its entry.
    svg += Text(kLabelWidth + cell * (static_cast<double>(col) + 0.5), top - 6,
                std::to_string(col + 1), "middle");
  }
  for (std::size_t row = 0; row < n; ++row) {
    const std::size_t i = order[row];
    const double y = top + cell * static_cast<double>(row);
    svg += Text(kLabelWidth - 8, y + cell / 2 + 5,
                std::to_string(row + 1) + " " + GbkToUtf8(names[i]), "end");
    for (std::size_t col = 0; col < n; ++col) {
      const std::size_t j = order[col];
      const double x = kLabelWidth + cell * static_cast<double>(col);
      std::string fill = "#eeeeee";
      std::string label;
      // Pairs without a race, including the diagonal, stay light grey and unlabelled.
      if (diff[i][j]) {
        const std::int64_t d = *diff[i][j];
        // Pale for a small difference, strong for the largest one.
        const double t =
            0.25 + 0.75 * static_cast<double>(d < 0 ? -d : d) / static_cast<double>(largest);
        // t runs from 0.25 to 1, so low runs from about 191 down to 60: the largest difference is
        // darkest.
        const int low = static_cast<int>(235 - 175 * t);
        char colour[16];
        // A negative difference means the row's entry needed fewer keys: green (low, 235 - 55t,
        // low), e.g. (60, 180, 60) at t = 1.
        if (d < 0) {
          std::snprintf(colour, sizeof colour, "#%02x%02x%02x", low, 235 - static_cast<int>(55 * t),
                        low);
        } else if (d > 0) {
          std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 245 - static_cast<int>(20 * t), low,
                        low);
        } else {
          std::snprintf(colour, sizeof colour, "#dddddd");
        }
        fill = colour;
        // Negative values get the typographic minus sign U+2212, not a hyphen, to pair with the
        // explicit "+".
        label = d > 0 ? "+" + FormatInt(d) : d < 0 ? "−" + FormatInt(-d) : "0";
      }
      svg += Rect(x + 1, y + 1, cell - 2, cell - 2, fill);
      if (!label.empty()) svg += Text(x + cell / 2, y + cell / 2 + 5, label, "middle");
    }
  }
  svg += "</svg>";
  return {"pairs", std::move(title), std::move(svg)};
}

// Like RankOrder, but from the pooled standings over the whole corpus.
std::vector<std::size_t> CorpusRankOrder(const CorpusTournamentResult& r) {
  std::vector<std::size_t> order;
  for (const Standing& standing : r.pooled.standings)
    order.push_back(standing.entry);
  if (order.empty()) {
    for (std::size_t i = 0; i < r.names.size(); ++i)
      order.push_back(i);
  }
  return order;
}

// The entries of the matrix's cell under (x, y), `order` its rows' and columns' entries.
std::optional<std::pair<std::size_t, std::size_t>> RaceAt(const std::vector<std::size_t>& order,
                                                          double x, double y) {
  // The inverse of PairMatrixOf's layout, using the same geometry function, so a point maps to the
  // cell drawn there.
  const auto [cell, top] = MatrixGeometryOf(order.size());
  if (x < kLabelWidth || y < top) return std::nullopt;
  // Truncation gives the cell index; the 1-unit gaps between drawn cells count toward the cell on
  // their left or above.
  const auto col = static_cast<std::size_t>((x - kLabelWidth) / cell);
  const auto row = static_cast<std::size_t>((y - top) / cell);
  // Points past the last row or column, and the diagonal, which has no race, give nothing.
  if (row >= order.size() || col >= order.size() || row == col) return std::nullopt;
  // Returns entry indices (row's entry, column's entry), not ranks.
  return std::pair{order[row], order[col]};
}

TournamentChart PairMatrix(const TournamentResult& r) {
  // diff[i][j]: keys of i minus keys of j in their race.
  std::vector<std::vector<std::optional<std::int64_t>>> diff(
      r.names.size(), std::vector<std::optional<std::int64_t>>(r.names.size()));
  for (const PairResult& race : r.races) {
    // In the plain case both counts are converted to int64 before subtracting, so the difference
    // is computed in signed 64-bit arithmetic.
    const std::int64_t d =
        r.words ? race.words[0].keyCount - race.words[1].keyCount
                : std::int64_t{race.figures[0].keyCount} - std::int64_t{race.figures[1].keyCount};
    // Stored both ways with opposite signs, so each cell reads from its row's point of view. A
    // later race of the same pair overwrites an earlier one.
    diff[race.champion][race.challenger] = d;
    diff[race.challenger][race.champion] = -d;
  }
  return PairMatrixOf(r.names, RankOrder(r), diff, r.words);
}

// The pair matrix of confidence: in each cell the probability that the row's entry needs fewer keys
// than the column's over another text of the kind (championBetter of their race, or the
// challenger's counterpart), green above one half, red below.
TournamentChart ConfidenceMatrix(const TournamentResult& r) {
  // Builds its own layout inline with the same formulas as MatrixGeometryOf. PairMatrixRaceAt
  // relies on MatrixGeometryOf, so the two must stay equal.
  const std::vector<std::size_t> order = RankOrder(r);
  const std::size_t n = order.size();
  const double cell = std::min(56.0, (kWidth - kLabelWidth - 20.0) / std::max<std::size_t>(n, 1));
  const int height = kTop + 24 + static_cast<int>(cell * static_cast<double>(n)) + 30;
  std::string title = "胜负把握：行方比列方少按键的概率（块重抽；绿：大于 0.5）";
  std::string svg = SvgOpen(height, title);
  // Probabilities in ten-thousandths; 5000 stands for one half.
  std::vector<std::vector<std::optional<std::int64_t>>> better(
      r.names.size(), std::vector<std::optional<std::int64_t>>(r.names.size()));
  for (const PairResult& race : r.races) {
    // Unlike the key matrix, the reverse cell takes the challenger's own figure, not a value
    // derived from the champion's.
    better[race.champion][race.challenger] = race.confidence.championBetter;
    better[race.challenger][race.champion] = race.confidence.challengerBetter;
  }
  const double top = kTop + 24;
  for (std::size_t col = 0; col < n; ++col) {
    svg += Text(kLabelWidth + cell * (static_cast<double>(col) + 0.5), top - 6,
                std::to_string(col + 1), "middle");
  }
  for (std::size_t row = 0; row < n; ++row) {
    const std::size_t i = order[row];
    const double y = top + cell * static_cast<double>(row);
    svg += Text(kLabelWidth - 8, y + cell / 2 + 5,
                std::to_string(row + 1) + " " + GbkToUtf8(r.names[i]), "end");
    for (std::size_t col = 0; col < n; ++col) {
      const std::size_t j = order[col];
      const double x = kLabelWidth + cell * static_cast<double>(col);
      std::string fill = "#eeeeee";
      std::string label;
      // The diagonal is skipped. A pair with no figure keeps the grey fill and shows "-".
      if (i != j && better[i][j]) {
        const std::int64_t p = *better[i][j];
        // 0 at one half, 1 at certainty either way.
        const double t = static_cast<double>(p > 5000 ? p - 5000 : 5000 - p) / 5000.0;
        const int low = static_cast<int>(240 - 180 * t);
        char colour[16];
        if (p > 5000) {
          std::snprintf(colour, sizeof colour, "#%02x%02x%02x", low, 240 - static_cast<int>(60 * t),
                        low);
        } else if (p < 5000) {
          std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 245 - static_cast<int>(20 * t), low,
                        low);
        } else {
          std::snprintf(colour, sizeof colour, "#dddddd");
        }
        fill = colour;
        label = FormatTenThousandths(p);
      } else if (i != j) {
        label = "-";
      }
      // Every cell, including the diagonal, carries a tooltip naming the row's entry and the
      // column's entry.
      svg += "<g><title>" + XmlEscape(GbkToUtf8(r.names[i]) + " 对 " + GbkToUtf8(r.names[j])) +
             "</title>" + Rect(x + 1, y + 1, cell - 2, cell - 2, fill) + "</g>";
      if (!label.empty()) {
        svg += "<text x=\"" + Num(x + cell / 2) + "\" y=\"" + Num(y + cell / 2 + 4) +
               "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#222\">" + XmlEscape(label) +
               "</text>";
      }
    }
  }
  svg += "</svg>";
  return {"confidence", std::move(title), std::move(svg)};
}

}  // namespace

// Works byte by byte. Only ASCII bytes are replaced, so multi-byte UTF-8 sequences pass through
// whole. The apostrophe uses a numeric entity.
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Draws the four main rows plus a space bar, each key shaded by its share of the presses and
// labelled with its count.
std::string KeyboardHeatMapSvg(const LoadFigures& load, std::string_view title) {
  // Side of one key; the space bar is six keys wide.
  constexpr double kKey = 40;
  constexpr double kBoardTop = 34;
  static constexpr std::array<std::string_view, 4> kRows = {"`1234567890-=", "qwertyuiop[]\\",
                                                            "asdfghjkl;'", "zxcvbnm,./"};
  // Each row's left offset, in key widths, imitating a staggered keyboard.
  static constexpr std::array<double, 4> kIndent = {0, 1.5, 1.75, 2.25};
  // Shaded against the busiest key of the four rows; the space bar, usually busier, is drawn at
  // full strength at most.
  std::int64_t top = 1;
  // Starts at 1 so shading never divides by zero when every share is 0.
  for (int slot = 0; slot < kLetterKeyCount; ++slot)
    top = std::max(top, load.keys[static_cast<std::size_t>(slot)].share);
  const auto keyBox = [&](double x, double y, double w, const std::string& label,
                          const CountShare& key) {
    // Capped at 1, so a key above the busiest letter key (the space bar) is drawn no darker than
    // it.
    const double t = std::min(1.0, static_cast<double>(key.share) / static_cast<double>(top));
    char colour[16];
    // The colour runs from white at t = 0 to (214, 39, 40) at t = 1.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 255 - static_cast<int>(41 * t),
                  255 - static_cast<int>(216 * t), 255 - static_cast<int>(215 * t));
    std::string out = "<g><title>" + XmlEscape(label) + " " + FormatInt(key.count) + "（" +
                      FormatHundredths(key.share) + "%）</title>";
    out += "<rect x=\"" + Num(x + 1) + "\" y=\"" + Num(y + 1) + "\" width=\"" + Num(w - 2) +
           "\" height=\"" + Num(kKey - 2) + "\" rx=\"4\" fill=\"" + colour + "\" stroke=\"#999\"/>";
    // Dark keys (t above 0.6) get white text so the label stays readable.
    const char* ink = t > 0.6 ? "#fff" : "#222";
    out += "<text x=\"" + Num(x + 5) + "\" y=\"" + Num(y + 14) + "\" font-size=\"11\" fill=\"" +
           ink + "\">" + XmlEscape(label) + "</text>";
    out += Text(x + w / 2, y + 32, FormatCompactCount(key.count), "middle", ink);
    return out + "</g>";
  };
  // Four key rows, the space row, and 40 units for the footnote line.
  const int height = static_cast<int>(kBoardTop + 5 * kKey + 40);
  std::string svg = SvgOpen(height, std::string(title));
  for (std::size_t row = 0; row < kRows.size(); ++row) {
    for (std::size_t k = 0; k < kRows[row].size(); ++k) {
      const char key = kRows[row][k];
      // Each drawn character is looked up for its slot in `load.keys`.
      const int slot = PlaceOfKey(static_cast<unsigned char>(key)).slot;
      svg += keyBox(10 + (kIndent[row] + static_cast<double>(k)) * kKey,
                    kBoardTop + static_cast<double>(row) * kKey, kKey, std::string(1, key),
                    load.keys[static_cast<std::size_t>(slot)]);
    }
  }
  // The space bar starts 3.5 keys in, on the fifth row.
  svg += keyBox(10 + 3.5 * kKey, kBoardTop + 4 * kKey, 6 * kKey, "空格", load.keys[kSpaceKeySlot]);
  const CountShare& other = load.keys[kOtherKeySlot];
  // Keys outside the drawn board appear only in this footnote, with the total number of key
  // presses.
  svg += Text(10, kBoardTop + 5 * kKey + 24,
              "其他键 " + FormatInt(other.count) + "（" + FormatHundredths(other.share) +
                  "%）；共 " + FormatInt(load.total) + " 键");
  svg += "</svg>";
  return svg;
}

// Two bars per transition row: the within-character share above, the share over all transitions
// below.
std::string TransitionBarsSvg(const TransitionFigures& within, const TransitionFigures& all,
                              std::string_view title) {
  constexpr double kPair = 34;
  constexpr double kLegend = 22;
  const int height = static_cast<int>(kTop + kLegend + kTransitionRowCount * kPair + 10);
  // 640 - 150 - 90 = 400 units. Shares are ten-thousandths of the whole, so 10000 spans the full
  // 400 and the bars are absolute, not scaled to the largest share.
  const double span = kWidth - kLabelWidth - 90;
  std::string svg = SvgOpen(height, std::string(title));
  svg += Rect(10, kTop + 4, 12, 12, "#4e79a7") + Text(26, kTop + 15, "字内");
  svg += Rect(80, kTop + 4, 12, 12, "#f28e2b") + Text(96, kTop + 15, "全部（含字间）");
  for (int row = 0; row < kTransitionRowCount; ++row) {
    const double y = kTop + kLegend + row * kPair;
    svg += Text(kLabelWidth - 8, y + 20, std::string(TransitionRowChineseName(row)), "end");
    const CountShare& w = within.rows[static_cast<std::size_t>(row)];
    const CountShare& a = all.rows[static_cast<std::size_t>(row)];
    const double ww = static_cast<double>(w.share) / 10000 * span;
    const double aw = static_cast<double>(a.share) / 10000 * span;
    svg += Rect(kLabelWidth, y + 3, ww, 13, "#4e79a7");
    svg += Text(kLabelWidth + ww + 5, y + 14, FormatHundredths(w.share) + "%");
    svg += Rect(kLabelWidth, y + 17, aw, 13, "#f28e2b");
    svg += Text(kLabelWidth + aw + 5, y + 28, FormatHundredths(a.share) + "%");
  }
  svg += "</svg>";
  return svg;
}

std::string LoadBarsSvg(const LoadFigures& load, std::string_view title) {
  constexpr double kBar = 20;
  constexpr double kHeading = 24;
  // Two headings, one bar per finger and per row, and a bottom margin.
  const int height = static_cast<int>(kTop + 2 * kHeading + (kFingerCount + kRowCount) * kBar + 10);
  const double span = kWidth - kLabelWidth - 150;
  // One scale for both groups: the largest share drawn at full length.
  std::int64_t largest = 1;
  for (const CountShare& c : load.fingers)
    largest = std::max(largest, c.share);
  for (const CountShare& c : load.rows)
    largest = std::max(largest, c.share);
  std::string svg =
      SvgOpen(height, std::string(title) + "（占全部 " + FormatInt(load.total) + " 键的百分比）");
  double y = kTop;
  // `y` is captured by reference, so the second group starts where the first ended. `name` maps an
  // index to that group's label.
  const auto group = [&](const std::string& heading, const auto& counts, auto name,
                         const char* colour) {
    svg += Text(10, y + 16, heading);
    y += kHeading;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const CountShare& c = counts[i];
      const double w = static_cast<double>(c.share) / static_cast<double>(largest) * span;
      // The name function receives the bar's index within its group.
      svg += Text(kLabelWidth - 8, y + 14, std::string(name(static_cast<int>(i))), "end");
      svg += Rect(kLabelWidth, y + 3, w, 14, colour);
      svg += Text(kLabelWidth + w + 5, y + 14,
                  FormatFixed(c.share, 2) + "%（" + FormatInt(c.count) + " 键）");
      y += kBar;
    }
  };
  group("按手指", load.fingers, FingerChineseName, "#4e79a7");
  group("按排", load.rows, RowChineseName, "#59a14f");
  svg += "</svg>";
  return svg;
}

// Every pointer in `entries` is dereferenced, so none may be null. Entries with no windows get a
// "无窗口" row instead of a plot.
std::string WindowDistributionSvg(
    const std::vector<std::pair<std::string, const WindowFigures*>>& entries, bool equivalents,
    std::string_view title) {
  constexpr double kLegend = 22;
  const int height = static_cast<int>(kTop + kLegend +
                                      static_cast<double>(entries.size()) * kRowHeight * 1.4 + 30);
  const double span = kWidth - kLabelWidth - 30;
  // Left empty until an entry with windows sets it, so entries without windows do not drag the
  // axis to 0.
  std::optional<std::int64_t> lowest;
  std::int64_t highest = 0;
  for (const auto& [name, windows] : entries) {
    if (windows->count == 0) continue;
    const WindowStats& s = equivalents ? windows->equivalentPerChar : windows->keysPerChar;
    lowest = std::min(lowest.value_or(s.min), s.min);
    highest = std::max(highest, s.max);
  }
  // With no windows at all the axis becomes AxisFor(0, 0): start 0, end 100, step 100.
  const ValueAxis axis = AxisFor(lowest.value_or(0), highest);
  // Maps a value onto the row's span. AxisFor guarantees end > start, so the division is defined.
  const auto at = [&](std::int64_t value) {
    return kLabelWidth + static_cast<double>(value - axis.start) /
                             static_cast<double>(axis.end - axis.start) * span;
  };
  std::string svg = SvgOpen(height, std::string(title));
  svg += Text(10, kTop + 15,
              "线：最低至最高窗口；框：中位数至第90百分位；黑竖线：平均；红点：最差十分之一的平均");
  for (std::size_t row = 0; row < entries.size(); ++row) {
    const WindowFigures& windows = *entries[row].second;
    const WindowStats& s = equivalents ? windows.equivalentPerChar : windows.keysPerChar;
    const double y = kTop + kLegend + static_cast<double>(row) * kRowHeight * 1.4 + 8;
    svg += Text(kLabelWidth - 8, y + 14, entries[row].first, "end");
    if (windows.count == 0) {
      svg += Text(kLabelWidth, y + 14, "无窗口");
      continue;
    }
    // A line from the lowest to the highest window, a box from the median to the 90th percentile,
    // a black tick at the mean and a red dot at the mean of the worst tenth.
    svg += "<line x1=\"" + Num(at(s.min)) + "\" y1=\"" + Num(y + 10) + "\" x2=\"" + Num(at(s.max)) +
           "\" y2=\"" + Num(y + 10) + "\" stroke=\"#555\"/>";
    svg += Rect(at(s.median), y + 2, at(s.p90) - at(s.median), 16, "#a0cbe8");
    svg += Rect(at(s.mean) - 1, y, 2, 20, "#222");
    svg += "<circle cx=\"" + Num(at(s.worstTenth)) + "\" cy=\"" + Num(y + 10) +
           "\" r=\"4\" fill=\"#e15759\"/>";
    // Names the row for hovering.
    svg += "<title>" + XmlEscape(entries[row].first) + "</title>";
  }
  const double axisY = kTop + kLegend + static_cast<double>(entries.size()) * kRowHeight * 1.4 + 20;
  // Ticks run through the end value inclusive; AxisFor allows at most seven ticks.
  for (std::int64_t value = axis.start; value <= axis.end; value += axis.step) {
    svg += "<line x1=\"" + Num(at(value)) + "\" y1=\"" + Num(axisY - 16) + "\" x2=\"" +
           Num(at(value)) + "\" y2=\"" + Num(axisY - 11) + "\" stroke=\"#555\"/>";
    // The label divides the value by 100 in integer arithmetic before formatting.
    svg += Text(at(value), axisY, FormatFixed(value / 100, 2), "middle");
  }
  // An axis that does not start at 0 says so where its first tick stands.
  if (axis.start != 0)
    svg +=
        Text(kLabelWidth - 20, axisY, "横轴自 " + FormatFixed(axis.start / 100, 2) + " 起", "end");
  svg += "</svg>";
  return svg;
}

// Builds the charts in display order from one tournament's results.
std::vector<TournamentChart> TournamentCharts(const TournamentResult& r) {
  std::vector<TournamentChart> charts;
  // The bars are indexed by entry, so without one solo per name no chart is drawn.
  if (r.solos.size() != r.names.size()) return charts;
  std::vector<Bar> keys, wordKeys, hanzi, speed, combined;
  std::vector<std::vector<std::int64_t>> lengths, balance;
  std::vector<std::string> selections;
  for (const SoloResult& solo : r.solos) {
    const RaceFigures& f = solo.figures;
    // The interval is of the word-aware keys in a word-aware tournament: no whisker on these bars.
    std::optional<std::pair<double, double>> whisker;
    // In a word-aware tournament the interval belongs to the word-aware keys, so these bars get
    // none. The bounds are divided by 100 to match the bar's per-character scale.
    if (solo.confidence.keysPerChar && !r.words) {
      whisker = std::pair{static_cast<double>(solo.confidence.keysPerChar->low) / 100,
                          static_cast<double>(solo.confidence.keysPerChar->high) / 100};
    }
    // The bar's length comes from the raw counts, while its label is the preformatted text. No
    // typed characters means a zero bar.
    keys.push_back({f.typedCount > 0 ? static_cast<double>(f.keyCount) / f.typedCount : 0,
                    solo.keysPerChar.empty() ? "-" : solo.keysPerChar, whisker});
    if (r.words) {
      const WordRaceFigures& w = solo.words;
      // In a word-aware tournament the interval is attached here instead.
      if (solo.confidence.keysPerChar) {
        whisker = std::pair{static_cast<double>(solo.confidence.keysPerChar->low) / 100,
                            static_cast<double>(solo.confidence.keysPerChar->high) / 100};
      }
      const std::string text = GbkToUtf8(WordKeysPerCharText(w));
      wordKeys.push_back({w.raceChars > 0 ? static_cast<double>(w.keyCount) / w.raceChars : 0,
                          text.empty() ? "-" : text, whisker});
    }
    // Chooses the word-aware or the single-character hanzi figures to match the tournament.
    const ClassKeys& h = (r.words ? solo.wordHanzi : solo.hanzi).hanzi;
    hanzi.push_back({h.count > 0 ? static_cast<double>(h.keys) / h.count : 0,
                     h.count > 0 ? FormatFixed(h.KeysPerChar(), 2) : "-"});
    speed.push_back({static_cast<double>(f.speed), FormatInt(f.speed) + " 字/分"});
    // The speed over the transitions that have an equivalent, with their share; one that rests on
    // missing equivalents is marked (see MissingEquivalentsNote).
    const CombinedSpeedCover& cover = solo.reports.combinedSpeedCover;
    // Negative means no covered speed: the label says "无" and the bar is empty.
    const std::int64_t cs = cover.coveredSpeedHundredths;
    // The mark is appended after the figure and its coverage.
    const std::string mark =
        solo.reports.combinedSpeedMissingTransitions > 0 ? " " + std::string(kMissingDataMark) : "";
    combined.push_back(
        {cs > 0 ? static_cast<double>(cs) / 100 : 0,
         (cs >= 0 ? FormatHundredths(cs) : "无") +
             (cover.coverageTenths >= 0 ? "（" + FormatFixed(cover.coverageTenths, 1) + "%）"
                                        : "") +
             mark});
    // The first five code-length counts form the five parts of the stack.
    lengths.push_back({f.codeLengthCounts[0], f.codeLengthCounts[1], f.codeLengthCounts[2],
                       f.codeLengthCounts[3], f.codeLengthCounts[4]});
    // Shown to the right of the code-length stacks as suffixes.
    selections.push_back("选重 " + FormatInt(f.selectCount));
    const KeyBalanceCounts& b = solo.reports.keyBalanceCounts;
    // Three parts in the same order as the balance chart's names and colours.
    balance.push_back({b.alternateHands, b.sameHandOtherFinger, b.sameFinger});
  }
  // The figures that decide the standings come first; in a word-aware tournament the
  // single-character ones follow, labelled as such.
  if (r.words) {
    // In a word-aware tournament the word-aware charts come first and the single-character keys
    // follow in grey.
    charts.push_back(BarChart(r, "wordKeys", "按词组平均每字按键数（除以比赛字；越少越好）",
                              wordKeys, "#4e79a7"));
    charts.push_back(BarChart(r, "hanzi", "按词组每汉字按键数（除以比赛字中的汉字；越少越好）",
                              hanzi, "#76b7b2"));
    charts.push_back(
        BarChart(r, "keys", "单字平均每字按键数（不按词组，仅供对照）", keys, "#9c9c9c"));
  } else {
    charts.push_back(
        BarChart(r, "keys", "平均每字按键数（除以比赛字；越少越好）", keys, "#4e79a7"));
    charts.push_back(
        BarChart(r, "hanzi", "每汉字按键数（除以比赛字中的汉字；越少越好）", hanzi, "#76b7b2"));
  }
  charts.push_back(BarChart(r, "speed", "打字速度（字/分）", speed, "#59a14f"));
  charts.push_back(StackedChart(r, "lengths", "码长分布（一至五码字；右侧为选重字数）",
                                {"一码", "二码", "三码", "四码", "五码"},
                                {"#4e79a7", "#59a14f", "#edc948", "#f28e2b", "#e15759"}, lengths,
                                selections));
  charts.push_back(StackedChart(r, "balance", "按键均衡（每字编码的指法）",
                                {"左右互击", "同手异指", "同指"}, {"#59a14f", "#edc948", "#e15759"},
                                balance));
  // The combined-speed title explains the mark only when some entry carries it.
  const bool anyMarked = std::any_of(r.solos.begin(), r.solos.end(), [](const SoloResult& solo) {
    return solo.reports.combinedSpeedMissingTransitions > 0;
  });
  charts.push_back(
      BarChart(r, "combined",
               "综合速度（字/分；只计有当量的组合，括号内为当量覆盖" +
                   (anyMarked ? "；" + std::string(kMissingDataMark) + " 有组合缺当量）"
                              : std::string("）")),
               combined, "#b07aa1"));
  // The pair matrix is always added; the confidence matrix only when the tournament has confidence
  // figures.
  charts.push_back(PairMatrix(r));
  if (r.confidence) charts.push_back(ConfidenceMatrix(r));
  return charts;
}

// The same matrix for a corpus, from the pooled races and ordered by the pooled standings.
TournamentChart CorpusPairMatrix(const CorpusTournamentResult& r) {
  std::vector<std::vector<std::optional<std::int64_t>>> diff(
      r.names.size(), std::vector<std::optional<std::int64_t>>(r.names.size()));
  for (const CorpusPairResult& race : r.pooled.races) {
    const PooledPair& f = race.figures;
    // The difference is from the champion's side; the reverse cell gets its negative below.
    const std::int64_t d = r.words ? f.wordSides[0].keyCount - f.wordSides[1].keyCount
                                   : f.sides[0].keyCount - f.sides[1].keyCount;
    diff[race.champion][race.challenger] = d;
    diff[race.challenger][race.champion] = -d;
  }
  return PairMatrixOf(r.names, CorpusRankOrder(r), diff, r.words);
}

// Uses the same order as PairMatrix, so the cell under the point matches the drawn one.
std::optional<std::pair<std::size_t, std::size_t>> PairMatrixRaceAt(const TournamentResult& result,
                                                                    double x, double y) {
  return RaceAt(RankOrder(result), x, y);
}

// The corpus counterpart, ordered like CorpusPairMatrix.
std::optional<std::pair<std::size_t, std::size_t>> PairMatrixRaceAt(
    const CorpusTournamentResult& result, double x, double y) {
  return RaceAt(CorpusRankOrder(result), x, y);
}

// Bars grow from a centre line: negative values green to the left, other values (zero included)
// red to the right.
std::string DeltaBarsSvg(const std::vector<DeltaBar>& bars, std::string_view title) {
  const int height = kTop + static_cast<int>(bars.size()) * kRowHeight + 10;
  // Starts at 1, so an empty list or all-zero values do not divide by zero.
  std::int64_t largest = 1;
  for (const DeltaBar& bar : bars)
    largest = std::max(largest, bar.value < 0 ? -bar.value : bar.value);
  // The centre line between the labels and the right edge; each side leaves room for its figure.
  const double centre = kLabelWidth + (kWidth - kLabelWidth) / 2.0;
  // Each side has 245 - 50 = 195 units. E.g. largest 40 and value -10 give a 48.75-unit green bar
  // ending at 395 - 48.75.
  const double half = (kWidth - kLabelWidth) / 2.0 - 50;
  std::string svg = SvgOpen(height, std::string(title));
  for (std::size_t row = 0; row < bars.size(); ++row) {
    const DeltaBar& bar = bars[row];
    const double y = kTop + static_cast<double>(row) * kRowHeight;
    const double w = static_cast<double>(bar.value < 0 ? -bar.value : bar.value) /
                     static_cast<double>(largest) * half;
    svg += Text(kLabelWidth - 8, y + 17, bar.label, "end");
    if (bar.value < 0) {
      svg += Rect(centre - w, y + 4, w, kRowHeight - 8, "#59a14f");
      svg += Text(centre - w - 6, y + 17, bar.valueText, "end");
    } else {
      svg += Rect(centre, y + 4, w, kRowHeight - 8, "#e15759");
      svg += Text(centre + w + 6, y + 17, bar.valueText);
    }
  }
  // The centre line is drawn last so it stays visible over the bars' ends.
  svg += "<line x1=\"" + Num(centre) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(centre) +
         "\" y2=\"" + Num(height - 6) + "\" stroke=\"#444\" stroke-width=\"1\"/>";
  return svg + "</svg>";
}

}  // namespace xuanshu
