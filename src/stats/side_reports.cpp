#include "stats/side_reports.h"

#include <future>

#include "stats/combined_speed_report.h"
#include "stats/coverage_report.h"
#include "stats/key_balance_report.h"

namespace xuanshu {
namespace {

// From this many keystrokes on, the combined speed gets a thread of its own.
constexpr std::int32_t kSideReportsBesideKeys = 20000;

class YieldingSpeedProgress : public SpeedProgress {
 public:
  explicit YieldingSpeedProgress(const YieldFn& yield) : yield_(yield) {}
  void SetTitle(const GbkText&) override {}
  bool ShowsTitles() const override { return false; }
  void Yield() override {
    if (yield_) yield_();
  }

 private:
  const YieldFn& yield_;
};

}  // namespace

SideReportTexts BuildSideReports(SessionState& s, Side side, int equivRate,
                                 const std::filesystem::path& keytimeFolder, const YieldFn& yield) {
  return BuildSideReports(s, side, equivRate, OpenKeyTimeTable(keytimeFolder), yield);
}

SideReportTexts BuildSideReports(SessionState& s, Side side, int equivRate,
                                 const KeyTimeTable& keyTimes, const YieldFn& yield) {
  SideReportTexts reports;
  StatsSide stats = StatsSideOf(s, side);
  // The combined speed, the longest of the four, runs beside the other three: they read the same
  // lists and write nothing the other reads (the key balance writes the finger trace, the
  // combined speed nothing until it is stored below). Over a short race a thread costs more than
  // it saves, so there the combined speed runs after the others, on this thread.
  YieldingSpeedProgress progress(yield);
  const std::launch launch =
      stats.keyCount >= kSideReportsBesideKeys ? std::launch::async : std::launch::deferred;
  std::future<GbkText> speed = std::async(launch, [&] {
    return BuildCombinedSpeedReport(
        stats, s.raceCharTotal, equivRate, keyTimes, progress, &reports.combinedSpeedHundredths,
        &reports.combinedSpeedMissingTransitions, &reports.combinedSpeedCover);
  });
  reports.coverageOneTwo =
      TextPrefix::Of(BuildCoverageReport(stats, CoverageLevel::kOneTwo, s.raceCharTotal, yield));
  reports.coverageThree =
      TextPrefix::Of(BuildCoverageReport(stats, CoverageLevel::kThree, s.raceCharTotal, yield));
  reports.keyBalanceCounts =
      WriteKeyBalanceReport(stats, s.raceCharTotal, yield,
                            [&](std::string_view piece) { reports.keyBalance.Append(piece); });
  reports.keyBalance.Finish();
  const GbkText combinedSpeed = speed.get();
  StoreLastSpeedReport(stats, combinedSpeed);
  reports.combinedSpeed = TextPrefix::Of(combinedSpeed);
  return reports;
}

}  // namespace xuanshu
