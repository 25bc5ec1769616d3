// Simple-code frequency coverage ("二码频数", "三码频数"): how frequent the characters are that a
// contestant typed with short codes, by their rank in FrequencyRankTable.
#pragma once

#include <cstdint>

#include "session/roster.h"
#include "stats/stats_side.h"
#include "text/gbk.h"

namespace xuanshu {

// Level one-and-two simple codes: the one-code list, then the two-code list. Level three: the
// three-code list.
enum class CoverageLevel { kOneTwo, kThree };

// The coverage report of one side. The level's lists, each with the spaces at its ends removed,
// are joined and cut into entries; an entry's character (the text before its first space) counts
// when it has a rank. The report gives the count, the rank sum, the average rank (fraction
// dropped, 0 without entries) and the count's whole percentage of `raceCharTotal` (0 when that is
// 0), followed by the rank list "字 rank│…". `yield` runs once per entry.
GbkText BuildCoverageReport(const StatsSide& side, CoverageLevel level, std::int32_t raceCharTotal,
                            const YieldFn& yield);

}  // namespace xuanshu
