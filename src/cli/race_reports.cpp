#include "cli/race_reports.h"

namespace xuanshu::cli {

void TakeRaceReportOptions(Args& /*args*/, RaceReportOptions& /*options*/) {}

RaceReports SideReports(SessionState& /*s*/, Side /*side*/, const RaceReportOptions& /*options*/) {
  RaceReports reports;
  return reports;
}

}  // namespace xuanshu::cli
