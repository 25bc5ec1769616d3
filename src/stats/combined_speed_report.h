// Combined speed ("综合速度"): every key transition of a contestant's codes weighed with its
// keystroke-time equivalent from the key-time table.
#pragma once

#include <cstdint>
#include <filesystem>

#include "stats/key_time_table.h"
#include "stats/stats_side.h"
#include "text/gbk.h"

namespace xuanshu {

// What the calculation tells its window while it runs.
class SpeedProgress {
 public:
  virtual ~SpeedProgress() = default;
  // The window title: "总文本：" + code once per entry, "组合总当量：" + sum once per found
  // transition.
  virtual void SetTitle(const GbkText& title) = 0;
  // Lets pending window events run: once per entry and once per key position.
  virtual void Yield() = 0;
  // Whether SetTitle shows anything; a caller without a window saves building the titles.
  virtual bool ShowsTitles() const { return true; }
};

// For callers without a window.
class NoSpeedProgress : public SpeedProgress {
 public:
  void SetTitle(const GbkText&) override {}
  void Yield() override {}
  bool ShowsTitles() const override { return false; }
};

// What the equivalents of a combined speed cover: the key transitions, those the table holds no
// equivalent for, and the speed worked out as the report works it out but averaged over the
// transitions that have one (so a missing transition takes the mean time, not none).
struct CombinedSpeedCover {
  std::int64_t transitions = 0;
  std::int64_t missing = 0;
  // Hundredths of a character per minute; -1 when there is none (no table, no covered transition,
  // no race character).
  std::int64_t coveredSpeedHundredths = -1;
  // The share of transitions with an equivalent in tenths of a percent (973: 97.3 %); -1 when the
  // table could not be used or there is no transition.
  std::int64_t coverageTenths = -1;
};

// The combined-speed report of one side. The keys are the codes of the side's typed list, in
// order; the transition from key a to key b is looked up in the table in `runDirectory` under
// "ba", a capital as its small letter (it is typed on that letter's key). `rate` is the number of
// equivalent keys pressed per second (the selector's index + 1, "快" = 20); shares are of
// `raceCharTotal`. All figures are exact decimals rounded to two places. When the table cannot be
// used, when there are fewer than two keys, or when no figure can be divided by a zero total, the
// report says so in words instead of showing figures. When `speedHundredths` is given, it receives
// the equivalent typing speed in hundredths of a character per minute, or -1 when the report shows
// none. When `missingTransitions` is given, it receives the number of key transitions the table
// holds no equivalent for (they count as taking no time, so the figures rest on missing data when
// it is not 0). When `cover` is given, it receives what the
// equivalents cover; the report's text does not change.
GbkText BuildCombinedSpeedReport(StatsSide& side, std::int32_t raceCharTotal, int rate,
                                 const std::filesystem::path& runDirectory, SpeedProgress& progress,
                                 std::int64_t* speedHundredths = nullptr,
                                 std::int64_t* missingTransitions = nullptr,
                                 CombinedSpeedCover* cover = nullptr);

// The same over a table the caller opened (its error() the status of its Open), so that the
// reports of many sides read the table once: a tournament opens it once per run. The table is
// only read.
GbkText BuildCombinedSpeedReport(StatsSide& side, std::int32_t raceCharTotal, int rate,
                                 const KeyTimeTable& table, SpeedProgress& progress,
                                 std::int64_t* speedHundredths = nullptr,
                                 std::int64_t* missingTransitions = nullptr,
                                 CombinedSpeedCover* cover = nullptr);

// Keeps the report as the side's last one; `shownText` is what the report box holds after the
// report was put in it (the window reads it back; the command line passes the report).
void StoreLastSpeedReport(StatsSide& side, const GbkText& shownText);

}  // namespace xuanshu
