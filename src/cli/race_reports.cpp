/*
 * Turns the race verb's option text into a race-rate index and report settings, and builds one
 * side's named reports. TakeRaceReportOptions fills RaceReportOptions. OpenReportKeyTimes opens
 * the key-time table those options point to, and SideReports passes both to BuildSideReports,
 * whose texts NamedReports files under fixed keys in output order.
 */
#include "cli/race_reports.h"

#include "arena/race_view.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "stats/side_reports.h"

namespace xuanshu::cli {

std::optional<int> ParseRaceRate(const std::string& text) {
  if (text == "fast" || text == "快") return kFastRateIndex;
  // At most two digits get through, so std::stoi below can neither throw nor overflow. The range
  // check then rejects "0" and 14 to 99.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int rate = std::stoi(text);
  if (rate < 1 || rate > 13) return std::nullopt;
  // The 1-based rate becomes a 0-based index: "7" gives 6.
  return rate - 1;
}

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

RaceReports NamedReports(SideReportTexts texts) {
  RaceReports reports;
  reports.emplace_back("coverageOneTwo", std::move(texts.coverageOneTwo));
  reports.emplace_back("coverageThree", std::move(texts.coverageThree));
  reports.emplace_back("keyBalance", std::move(texts.keyBalance));
  reports.emplace_back("combinedSpeed", std::move(texts.combinedSpeed));
  return reports;
}

KeyTimeTable OpenReportKeyTimes(const RaceReportOptions& options) {
  return OpenKeyTimeTable(options.keytimeFolder.value_or(ProgramKeyTimeFolder()));
}

RaceReports SideReports(SessionState& s, Side side, const RaceReportOptions& options,
                        const KeyTimeTable& keyTimes) {
  // Without --equiv-rate, the session's own keys per second serves as the equivalent rate.
  return NamedReports(
      BuildSideReports(s, side, options.equivRate.value_or(s.keysPerSecond), keyTimes));
}

}  // namespace xuanshu::cli
