// The tournament's standings as text and its whole report as one HTML page.
#pragma once

#include <string>

#include "text/gbk.h"
#include "tournament/tournament.h"

namespace xuanshu {

// Points from half points: "2", "2.5".
std::string FormatPoints(int halfPoints);

// The standings as an aligned text table (GBK), one line per entry in rank order, CR LF free:
// 名次, 输入法, 积分, 胜, 平, 负, the solo keys per character and speed; a word-aware tournament
// adds the solo word-aware keys per character and speed.
GbkText StandingsTable(const TournamentResult& result);

// The report as one self-contained HTML page (UTF-8, Chinese): the article's size, the rate, the
// standings, the charts and every race; a word-aware tournament shows its word-aware figures
// beside the single-character ones. It loads nothing from anywhere: no scripts, styles or
// fonts from a host (the system's fonts are named).
std::string BuildTournamentHtml(const TournamentResult& result);

}  // namespace xuanshu
