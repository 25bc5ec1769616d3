#include "cli/race_reports.h"

#include "stats/coverage_report.h"

namespace xuanshu::cli {

void TakeRaceReportOptions(Args& /*args*/, RaceReportOptions& /*options*/) {}

RaceReports SideReports(SessionState& s, Side side, const RaceReportOptions& /*options*/) {
  RaceReports reports;
  const StatsSide stats = StatsSideOf(s, side);
  // "二码频数" and "三码频数".
  reports.emplace_back("coverageOneTwo", GbkToUtf8(BuildCoverageReport(
                                             stats, CoverageLevel::kOneTwo, s.raceCharTotal, {})));
  reports.emplace_back("coverageThree", GbkToUtf8(BuildCoverageReport(stats, CoverageLevel::kThree,
                                                                      s.raceCharTotal, {})));
  return reports;
}

}  // namespace xuanshu::cli
