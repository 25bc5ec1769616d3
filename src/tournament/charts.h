// The tournament's charts as SVG pictures (UTF-8 text), drawn once here for both the HTML report
// and the tournament window. Every figure shown comes from the tournament's result; the charts
// only place and label them.
#pragma once

#include <string>
#include <vector>

#include "tournament/tournament.h"

namespace xuanshu {

struct TournamentChart {
  std::string id;  // a short ASCII name: "keys", "speed", "lengths", "balance", "combined",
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

// `text` (UTF-8) with &, <, > and quotes escaped for XML and HTML.
std::string XmlEscape(std::string_view text);

}  // namespace xuanshu
