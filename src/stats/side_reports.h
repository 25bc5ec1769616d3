// The four statistics reports of one side after a race, as the command line's race JSON and the
// tournament give them: the simple-code coverage of levels one-two and three, the key balance and
// the combined speed.
#pragma once

#include <cstdint>
#include <filesystem>

#include "session/roster.h"
#include "session/session_state.h"
#include "stats/combined_speed_report.h"
#include "stats/key_balance_report.h"
#include "stats/key_time_table.h"
#include "stats/stats_side.h"
#include "text/gbk.h"
#include "text/text_prefix.h"

namespace xuanshu {

// The texts are kept up to kMaxKeptTextBytes each (the key balance lists every code typed): a
// longer one is cut, with its full count.
struct SideReportTexts {
  TextPrefix coverageOneTwo;  // "二码频数"
  TextPrefix coverageThree;   // "三码频数"
  TextPrefix keyBalance;      // "按键均衡"
  TextPrefix combinedSpeed;   // "综合速度"
  // The figures behind the texts, for charts.
  KeyBalanceCounts keyBalanceCounts;
  // Hundredths of a character per minute; -1 when the report shows no speed.
  std::int64_t combinedSpeedHundredths = -1;
  // The key transitions of the combined speed without an equivalent in the key-time table (they
  // count as taking no time): when not 0, the combined speed rests on missing data.
  std::int64_t combinedSpeedMissingTransitions = 0;
  // What the combined speed's equivalents cover, and the speed over the covered transitions.
  CombinedSpeedCover combinedSpeedCover;
};

// Builds the reports of `side` from the session's lists. The combined speed uses `equivRate`
// equivalent keys per second and the key-time table of `keytimeFolder`, and is kept as the side's
// last report as the window keeps it. `yield` runs once per listed entry and key (a caller may
// throw from it to abandon the reports).
SideReportTexts BuildSideReports(SessionState& s, Side side, int equivRate,
                                 const std::filesystem::path& keytimeFolder,
                                 const YieldFn& yield = {});

// The same with the key-time table opened by the caller (see BuildCombinedSpeedReport), so that
// a run of many reports reads it once.
SideReportTexts BuildSideReports(SessionState& s, Side side, int equivRate,
                                 const KeyTimeTable& keyTimes, const YieldFn& yield = {});

}  // namespace xuanshu
