#include "cli/race_reports.h"

#include "platform/files.h"
#include "stats/combined_speed_report.h"
#include "stats/coverage_report.h"
#include "stats/key_balance_report.h"

namespace xuanshu::cli {

std::string TakeRaceReportOptions(Args& args, RaceReportOptions& options) {
  if (const std::optional<std::string> rate = args.TakeOption("--equiv-rate")) {
    if (*rate == "fast" || *rate == "快") {
      options.equivRate = 20;
    } else if (!rate->empty() && rate->size() <= 2 &&
               rate->find_first_not_of("0123456789") == std::string::npos &&
               std::stoi(*rate) >= 1 && std::stoi(*rate) <= 20) {
      options.equivRate = std::stoi(*rate);
    } else {
      return "--equiv-rate takes 1 to 20 or fast";
    }
  }
  if (const std::optional<std::string> folder = args.TakeOption("--keytime-folder")) {
    options.keytimeFolder = *folder;
  }
  return {};
}

RaceReports SideReports(SessionState& s, Side side, const RaceReportOptions& options) {
  RaceReports reports;
  StatsSide stats = StatsSideOf(s, side);
  // "二码频数" and "三码频数".
  reports.emplace_back("coverageOneTwo", GbkToUtf8(BuildCoverageReport(
                                             stats, CoverageLevel::kOneTwo, s.raceCharTotal, {})));
  reports.emplace_back("coverageThree", GbkToUtf8(BuildCoverageReport(stats, CoverageLevel::kThree,
                                                                      s.raceCharTotal, {})));
  // "按键均衡".
  reports.emplace_back("keyBalance",
                       GbkToUtf8(BuildKeyBalanceReport(stats, s.raceCharTotal, YieldFn())));
  // "综合速度", kept as the side's last report as the window keeps it.
  NoSpeedProgress progress;
  const GbkText speed =
      BuildCombinedSpeedReport(stats, s.raceCharTotal, options.equivRate.value_or(s.keysPerSecond),
                               options.keytimeFolder.value_or(ProgramDirectory()), progress);
  StoreLastSpeedReport(stats, speed);
  reports.emplace_back("combinedSpeed", GbkToUtf8(speed));
  return reports;
}

}  // namespace xuanshu::cli
