// The statistics reports `xuanshu-cli race` adds to each side of its JSON output, under "reports".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_common.h"
#include "session/session_state.h"
#include "stats/side_reports.h"
#include "stats/stats_side.h"
#include "text/text_prefix.h"

namespace xuanshu::cli {

// The settings of the reports, from the race verb's command line.
struct RaceReportOptions {
  // --equiv-rate 1..20 (or fast, 20): equivalent keys per second of the combined speed. Without
  // it, the race's keys per second, as a statistics window preselects it.
  std::optional<int> equivRate;
  // --keytime-folder DIR: where the key-time table and its index are read. Without it, the
  // folder of the program, where the build puts them.
  std::optional<std::filesystem::path> keytimeFolder;
};

// The race rate given on the command line: "1" … "13" → selector index 0 … 12, "fast" → 13.
std::optional<int> ParseRaceRate(const std::string& text);

// Takes the options of the reports from the race verb's arguments. Returns an error message for
// a bad value, empty when all is well.
std::string TakeRaceReportOptions(Args& args, RaceReportOptions& options);

// (key, GBK text) pairs, in output order; each text as far as it is kept.
using RaceReports = std::vector<std::pair<std::string, TextPrefix>>;

// The report texts under their keys: "coverageOneTwo", "coverageThree", "keyBalance" and
// "combinedSpeed".
RaceReports NamedReports(SideReportTexts texts);

// The key-time table the reports read: of --keytime-folder, else of the program's folder.
KeyTimeTable OpenReportKeyTimes(const RaceReportOptions& options);

// The reports of one side after a race, under their keys, over `keyTimes` (OpenReportKeyTimes:
// both sides read one table). The combined speed is also kept as the side's last report.
RaceReports SideReports(SessionState& s, Side side, const RaceReportOptions& options,
                        const KeyTimeTable& keyTimes);

}  // namespace xuanshu::cli
