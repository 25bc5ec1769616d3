// The tournament's standings as text and its whole report as one HTML page.
#pragma once

#include <string>

#include "analysis/result_stamp.h"
#include "text/gbk.h"
#include "tournament/tournament.h"

namespace xuanshu {

// Points from half points: "2", "2.5".
std::string FormatPoints(int halfPoints);

// The standings as an aligned text table (GBK), one line per entry in rank order, CR LF free:
// 名次, 输入法, 积分, 胜, 平, 负, the solo keys per character, its 95 % interval (with confidence
// figures) and speed; a word-aware tournament adds the solo word-aware keys per character, the
// interval (which is then of those) and speed.
GbkText StandingsTable(const TournamentResult& result);

// The report as one self-contained HTML page (UTF-8, Chinese): the article's size, the rate, the
// standings, the charts and every race; a word-aware tournament shows its word-aware figures
// beside the single-character ones. It loads nothing from anywhere: no scripts, styles or
// fonts from a host (the system's fonts are named).
// With `stamp`, the page's footer names what produced the result.
std::string BuildTournamentHtml(const TournamentResult& result, const ResultStamp* stamp = nullptr);

// How the confidence figures were worked out (UTF-8): blocks, replicates and seed, and a note when
// a race had one block only; empty without confidence figures.
std::string ConfidenceSettingsNote(const TournamentResult& result);

}  // namespace xuanshu
