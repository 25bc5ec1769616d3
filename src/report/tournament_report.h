// The tournament's standings as text and its whole report as one HTML page.
#pragma once

#include <string>

#include "report/result_stamp.h"
#include "text/gbk.h"
#include "tournament/tournament.h"

namespace xuanshu {

// Points from half points: "2", "2.5".
std::string FormatPoints(int halfPoints);

// The standings as an aligned text table (GBK), one line per entry in rank order, CR LF free:
// 名次, 输入法, 积分, 胜, 平, 负, the solo keys per character, its 95 % interval (with confidence
// figures) and speed; a word-aware tournament adds the solo word-aware keys per character, the
// interval (which is then of those) and speed. Then keys per hanzi and keys over the hanzi every
// entry holds (word-aware in a word-aware tournament), and HanziColumnsNote below the table. An
// entry whose combined speed rests on missing data has "*" after its name, and
// MissingEquivalentsNote stands once below the table.
GbkText StandingsTable(const TournamentResult& result);

// For an entry whose solo combined speed counted key transitions that the key-time table has no
// equivalent for (they count as taking no time, so the speed comes out too high): one line
// (UTF-8, no line end) that names the entry and the count, beginning with kMissingDataMark.
// It ends with the speed over the transitions that have an equivalent and their share.
// Empty when the speed rests on no missing data.
std::string MissingEquivalentNote(const TournamentResult& result, std::size_t entry);

// The same for every such entry, in rank order, as one line (UTF-8, no line end) that a report
// prints once; empty when no combined speed rests on missing data.
std::string MissingEquivalentsNote(const TournamentResult& result);

// A combined speed over the transitions that have an equivalent, with their share:
// "312.5 字/分（当量覆盖 97.3 %）"; "-" when the table could not be used.
std::string CoveredSpeedText(const CombinedSpeedCover& cover);

// What the per-character columns divide by (race characters, hanzi, the hanzi every entry holds)
// and which figure breaks a tie on points (UTF-8, one line, no line end).
std::string HanziColumnsNote(const TournamentResult& result);

// What marks a figure that rests on missing data, after the entry's name or the figure.
inline constexpr std::string_view kMissingDataMark = "*";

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
