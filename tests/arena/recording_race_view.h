// A RaceView for tests: keeps what every box shows, counts yields, records waits and status
// texts, and lets a test act from inside a yield or a wait (as a window handler would).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "arena/race_view.h"

namespace xuanshu::testing {

class RecordingRaceView : public HeadlessRaceView {
 public:
  explicit RecordingRaceView(int rateIndex = 7) : HeadlessRaceView(rateIndex) {}

  void SetStatusText(std::string_view gbk) override {
    statusHistory.emplace_back(gbk);
    HeadlessRaceView::SetStatusText(gbk);
  }
  void SetPrecheckVisible(bool visible) override {
    precheckHistory.push_back(visible);
    HeadlessRaceView::SetPrecheckVisible(visible);
  }
  void CloseStatsWindows() override { ++statsClosed; }
  void AppendBoxText(Side side, ResultBox box, std::string_view gbk) override {
    ++appends;
    HeadlessRaceView::AppendBoxText(side, box, gbk);
  }
  void Yield() override {
    ++yields;
    if (onYield) onYield();
  }
  void Wait(int ms) override {
    waits.push_back(ms);
    if (onWait) onWait();
  }

  const GbkText& Box(Side side, ResultBox box) const { return BoxText(side, box); }

  int yields = 0;
  int appends = 0;
  int statsClosed = 0;
  std::vector<int> waits;
  std::vector<GbkText> statusHistory;
  std::vector<bool> precheckHistory;
  std::function<void()> onYield;
  std::function<void()> onWait;
};

}  // namespace xuanshu::testing
