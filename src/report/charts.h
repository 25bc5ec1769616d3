// The tournament's charts as SVG pictures (UTF-8 text), drawn once here for both the HTML report
// and the tournament window. Every figure shown comes from the tournament's result; the charts
// only place and label them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "tournament/corpus_tournament.h"
#include "tournament/tournament.h"

namespace xuanshu {

struct TournamentChart {
  std::string id;     // a short ASCII name: "keys", "speed", "lengths", "balance", "combined",
                      // "pairs", "confidence"
  std::string title;  // UTF-8
  std::string svg;    // a whole <svg> element, UTF-8
};

// Keys per character and speed per entry (solo), code-length distribution (one- to five-code
// characters stacked, the selection count written beside), key balance (alternating hands, same
// hand, same finger stacked), combined speed per entry, and the pair matrix (the key difference of
// every race, coloured); with confidence figures, whiskers of the 95 % interval on the keys per
// character (single-character tournaments) and a second pair matrix ("confidence") of the
// probability that the row's entry does better. Entries appear in rank order.
std::vector<TournamentChart> TournamentCharts(const TournamentResult& result);

// The pair matrix of a tournament over a corpus: each cell the pooled key difference of its race
// (word-aware keys in a word-aware tournament), the entries in the pooled rank order.
TournamentChart CorpusPairMatrix(const CorpusTournamentResult& result);

// The race under the point (x, y) of a pair matrix (or of the matrix of confidence) of `result`,
// in the picture's own units: the row's entry and the column's, or nothing outside the cells and
// on the diagonal.
std::optional<std::pair<std::size_t, std::size_t>> PairMatrixRaceAt(const TournamentResult& result,
                                                                    double x, double y);
std::optional<std::pair<std::size_t, std::size_t>> PairMatrixRaceAt(
    const CorpusTournamentResult& result, double x, double y);

// The analysis's charts, each a whole <svg> element (UTF-8).
// The keyboard heat map: every key on its row, shaded by its share of all keys, its count on it;
// the space bar below, the other keys named under the board.
std::string KeyboardHeatMapSvg(const LoadFigures& load, std::string_view title);
// The share of every transition class and mark, within characters and over all transitions, as
// pairs of bars on one scale of 0 to 100 %.
std::string TransitionBarsSvg(const TransitionFigures& within, const TransitionFigures& all,
                              std::string_view title);
// The load per finger (the eight, thumb, other keys) and per row (0 … 4, other) as bars of their
// share of all keys, each with its share and count.
std::string LoadBarsSvg(const LoadFigures& load, std::string_view title);
// One row per entry (name, windows): the distribution of the windows' keys per character (or,
// with `equivalents`, equivalent per character) as a box from the median to the 90th percentile,
// a line from the lowest to the highest window, the mean as a bar and the worst tenth as a dot.
std::string WindowDistributionSvg(
    const std::vector<std::pair<std::string, const WindowFigures*>>& entries, bool equivalents,
    std::string_view title);

// One row of a chart of signed differences: its label, its value and the value as written.
struct DeltaBar {
  std::string label;  // UTF-8
  std::int64_t value = 0;
  std::string valueText;
};
// A bar per row from a centre line on one scale: a negative value to the left in green, a positive
// one to the right in red, its figure beside it.
std::string DeltaBarsSvg(const std::vector<DeltaBar>& bars, std::string_view title);

// `text` (UTF-8) with &, <, > and quotes escaped for XML and HTML.
std::string XmlEscape(std::string_view text);

}  // namespace xuanshu
