// ChampionStatsWindow and ChallengerStatsWindow: one class, bound to a side. Each is a modeless
// top-level window owned by the arena window; its buttons compute one report about its own side
// into the report box 编辑框1.
//
// How the arena window uses them (there is at most one window per side):
//
//   StatsWindow::Open(Side::kChampion, arena);  // "其他" of a panel: creates and shows the side's
//                                               // window, or raises the open one
//   StatsWindow::CloseAll();                    // at the start of every race, and when the arena
//                                               // window closes
//   StatsWindow::Find(Side::kChallenger);       // the open window of a side, or nullptr
//
// A window closed by the user, by CloseAll or by the destruction of its owner empties its side's
// finger trace and is no longer found by Find at once. A window is never deleted while one of its
// own analyses is on the stack: it is hidden, and deleted when the analysis returns.
#pragma once

#include <QWidget>
#include <array>

#include "stats/stats_side.h"
#include "text/gbk.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace xuanshu {

class StatsWindow : public QWidget {
  Q_OBJECT

 public:
  // Opens the side's statistics window as a top-level child of `owner` (the arena window). When
  // the side's window is not open it is created: its rate selector shows keysPerSecond − 1 (kept
  // within the 20 items), it moves to (10, 10) for the Champion and to (width of the open
  // Champion window + 12, 10) for the Challenger (409 when the Champion window is closed), takes
  // the title "擂主：<name>统计" / "擂客：<name>统计" and the session's font size in its report
  // box, and is shown. When it is open already it is raised and activated as it stands.
  static StatsWindow* Open(Side side, QWidget* owner);

  // The side's open window, or nullptr.
  static StatsWindow* Find(Side side);

  // Closes and destroys the Champion's and then the Challenger's window when open (each empties
  // its finger trace); Find returns nullptr for both afterwards. A window whose analysis is still
  // running (it yields to the message loop) is hidden at once and deleted when the analysis
  // returns; its report is dropped.
  static void CloseAll();

  ~StatsWindow() override;

  Side side() const { return side_; }

  // Replaces the whole content of the report box.
  void SetReport(const GbkText& text);
  // The report box's content as the core reads it (GBK, CR LF line breaks).
  GbkText ReportText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  StatsWindow(Side side, QWidget* owner);

  // The handlers of the buttons and of the rate selector. A press that arrives while an analysis
  // of this window is running (the analyses yield to the message loop) is ignored.
  void ShowListing(int n);
  void ShowCoverage(int level);
  void ShowKeyBalance();
  void ShowCombinedSpeed();
  void ShowLastReport();
  void RateChosen(int index);

  friend class StatsWindowBusyScope;

  // Leaves the registry and empties the side's finger trace (once).
  void Detach();

  Side side_;
  bool busy_ = false;
  bool closedWhileBusy_ = false;
  bool detached_ = false;

  QPlainTextEdit* report_;
  std::array<QPushButton*, 5> listingButtons_{};
  QPushButton* coverageOneTwoButton_;
  QPushButton* coverageThreeButton_;
  QPushButton* keyBalanceButton_;
  QPushButton* lastReportButton_;
  QPushButton* combinedSpeedButton_;
  QLabel* rateLabel_;
  QComboBox* rateSelector_;
};

}  // namespace xuanshu
