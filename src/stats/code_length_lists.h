// The code-length listings of a statistics window ("一码字" … "五码字").
#pragma once

#include "stats/stats_side.h"

namespace xuanshu {

// The side's n-code list (n from 1 to 5), exactly as the race stored it: the text the report box
// shows, with nothing added or removed. An n outside 1 to 5 gives an empty text.
GbkText ShowCodeLengthList(const StatsSide& side, int n);

}  // namespace xuanshu
