// The statistics reports `xuanshu-cli race` adds to each side of its JSON output, under "reports".
// Each report is one entry of the list below; the list starts empty.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/session_state.h"
#include "cli/cli_common.h"
#include "stats/stats_side.h"

namespace xuanshu::cli {

// The settings of the reports, from the race verb's command line.
struct RaceReportOptions {};

// Takes the options of the reports from the race verb's arguments.
void TakeRaceReportOptions(Args& args, RaceReportOptions& options);

// (key, UTF-8 text) pairs, in output order.
using RaceReports = std::vector<std::pair<std::string, std::string>>;

// The reports of one side after a race.
RaceReports SideReports(SessionState& s, Side side, const RaceReportOptions& options);

}  // namespace xuanshu::cli
