#include "gui/stats_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "gui/host.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "session/session_state.h"
#include "stats/code_length_lists.h"
#include "stats/combined_speed_report.h"
#include "stats/coverage_report.h"
#include "stats/key_balance_report.h"

namespace xuanshu {
namespace {

constexpr int kWidth = 397;
constexpr int kHeight = 385;
constexpr int kRateItems = 20;

// The open window of each side, by Side.
std::array<StatsWindow*, 2> g_windows{};

int IndexOf(Side side) {
  return side == Side::kChampion ? 0 : 1;
}

Side OtherSide(Side side) {
  return side == Side::kChampion ? Side::kChallenger : Side::kChampion;
}

// A copy of the fields an analysis reads. The analyses yield to the message loop, and a race
// started meanwhile rewrites the session's lists under them; they work on this copy instead, so
// every report describes the state at the moment its button was pressed.
class SideSnapshot {
 public:
  explicit SideSnapshot(Side side) : side_(side) {
    const StatsSide live = StatsSideOf(Session(), side);
    name_ = live.name;
    for (std::size_t i = 0; i < lists_.size(); ++i)
      lists_[i] = *live.codeLengthLists[i];
    typedList_ = live.typedList;
    keyCount_ = live.keyCount;
    lastSpeedReport_ = live.lastSpeedReport;
  }
  SideSnapshot(const SideSnapshot&) = delete;
  SideSnapshot& operator=(const SideSnapshot&) = delete;

  // A StatsSide over the copy; valid while the snapshot lives.
  StatsSide View() {
    return StatsSide{
        side_,       name_,     {&lists_[0], &lists_[1], &lists_[2], &lists_[3], &lists_[4]},
        typedList_,  keyCount_, lastSpeedReport_,
        fingerTrace_};
  }

  const GbkText& fingerTrace() const { return fingerTrace_; }

 private:
  Side side_;
  GbkText name_;
  // Copies of the lists share their code books; a race started meanwhile makes new ones.
  std::array<CodeList, 5> lists_;
  CodeList typedList_;
  std::int32_t keyCount_ = 0;
  GbkText lastSpeedReport_;
  GbkText fingerTrace_;
};

// The combined speed's progress in the window title. The calculation reports a title per entry and
// per found transition; showing each one would spend the calculation's time repainting, so the
// title changes at most every 50 ms, and Finish shows the last one reported.
class TitleProgress : public SpeedProgress {
 public:
  explicit TitleProgress(QWidget* window) : window_(window) { sinceShown_.start(); }

  void SetTitle(const GbkText& title) override {
    pending_ = title;
    hasPending_ = true;
    if (sinceShown_.elapsed() >= 50) Show();
  }
  void Yield() override { ui::Yield(); }
  void Finish() { Show(); }

 private:
  void Show() {
    if (!hasPending_ || !window_) return;
    window_->setWindowTitle(ui::ToQString(pending_));
    hasPending_ = false;
    sinceShown_.restart();
  }

  QPointer<QWidget> window_;
  GbkText pending_;
  bool hasPending_ = false;
  QElapsedTimer sinceShown_;
};

QPushButton* MakeButton(QWidget* parent, const char* objectName, const char* caption, int top) {
  auto* button = new QPushButton(ui::Tr(caption), parent);
  button->setObjectName(ui::Tr(objectName));
  button->setAutoDefault(false);
  ui::Place(button, 320, top, 64, 24);
  return button;
}

}  // namespace

// Marks a window busy for the length of one analysis; at the end a window that was closed
// meanwhile is handed to the event loop for deletion.
class StatsWindowBusyScope {
 public:
  explicit StatsWindowBusyScope(StatsWindow* window) : window_(window) { window->busy_ = true; }
  ~StatsWindowBusyScope() {
    if (!window_) return;
    window_->busy_ = false;
    if (window_->closedWhileBusy_) window_->deleteLater();
  }
  StatsWindowBusyScope(const StatsWindowBusyScope&) = delete;
  StatsWindowBusyScope& operator=(const StatsWindowBusyScope&) = delete;

 private:
  QPointer<StatsWindow> window_;
};

StatsWindow::StatsWindow(Side side, QWidget* owner) : QWidget(owner, Qt::Window), side_(side) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(ui::FormFont());
  setFixedSize(kWidth, kHeight);
  const bool champion = side == Side::kChampion;

  report_ = new QPlainTextEdit(this);
  report_->setObjectName(ui::Tr("编辑框1"));
  report_->setReadOnly(true);
  report_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  report_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  report_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  report_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  report_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui::Place(report_, 8, 8, 304, 312);

  const char* listingNames[] = {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5"};
  const char* listingCaptions[] = {"一码字", "二码字", "三码字", "四码字", "五码字"};
  for (int i = 0; i < 5; ++i) {
    listingButtons_[static_cast<std::size_t>(i)] =
        MakeButton(this, listingNames[i], listingCaptions[i], 24 + 32 * i);
    connect(listingButtons_[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { ShowListing(i + 1); });
  }
  coverageOneTwoButton_ = MakeButton(this, "按钮6", "二码频数", 184);
  coverageThreeButton_ = MakeButton(this, "按钮7", "三码频数", 216);
  keyBalanceButton_ = MakeButton(this, "异手连击钮", "按键均衡", 248);
  lastReportButton_ = MakeButton(this, "上次计算钮", "上次计算", 280);
  combinedSpeedButton_ = MakeButton(this, "综合速度钮", "综合速度", 312);

  rateLabel_ = new QLabel(ui::Tr("选择每秒当量按键数："), this);
  rateLabel_->setObjectName(ui::Tr("标签2"));
  rateLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ui::Place(rateLabel_, champion ? 48 : 64, 328, 128, 20);

  rateSelector_ = new QComboBox(this);
  rateSelector_->setObjectName(ui::Tr("组合框1"));
  for (int i = 1; i < kRateItems; ++i)
    rateSelector_->addItem(QString::number(i));
  rateSelector_->addItem(ui::Tr("快"));
  rateSelector_->setCurrentIndex(9);  // the layout's "10"
  rateSelector_->setMaxVisibleItems(kRateItems);
  // The layout's 280 pixels are the height of the opened list; the closed box is one line.
  ui::Place(rateSelector_, champion ? 176 : 192, 328, 96, 20);

  // Created: the rate, the place, the title and the font, in this order.
  const SessionState& s = Session();
  rateSelector_->setCurrentIndex(std::clamp(s.keysPerSecond - 1, 0, kRateItems - 1));
  int left = 10;
  if (!champion) {
    const StatsWindow* championWindow = Find(Side::kChampion);
    left = (championWindow != nullptr ? championWindow->width() : kWidth) + 12;
  }
  move(left, 10);
  setWindowTitle(champion ? ui::Tr("擂主：") + ui::ToQString(s.championName) + ui::Tr("统计")
                          : ui::Tr("擂客：") + ui::ToQString(s.challengerName) + ui::Tr("统计"));
  if (s.fontSize != 0) ui::ApplyPointSize(report_, s.fontSize);

  connect(coverageOneTwoButton_, &QPushButton::clicked, this, [this] { ShowCoverage(0); });
  connect(coverageThreeButton_, &QPushButton::clicked, this, [this] { ShowCoverage(1); });
  connect(keyBalanceButton_, &QPushButton::clicked, this, &StatsWindow::ShowKeyBalance);
  connect(lastReportButton_, &QPushButton::clicked, this, &StatsWindow::ShowLastReport);
  connect(combinedSpeedButton_, &QPushButton::clicked, this, &StatsWindow::ShowCombinedSpeed);
  connect(rateSelector_, &QComboBox::currentIndexChanged, this, &StatsWindow::RateChosen);
}

StatsWindow::~StatsWindow() {
  Detach();
}

StatsWindow* StatsWindow::Open(Side side, QWidget* owner) {
  if (StatsWindow* open = Find(side)) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new StatsWindow(side, owner);
  g_windows[static_cast<std::size_t>(IndexOf(side))] = window;
  window->show();
  return window;
}

StatsWindow* StatsWindow::Find(Side side) {
  return g_windows[static_cast<std::size_t>(IndexOf(side))];
}

void StatsWindow::CloseAll() {
  for (Side side : {Side::kChampion, Side::kChallenger}) {
    StatsWindow* window = Find(side);
    if (window == nullptr) continue;
    window->close();
    // A window whose analysis is still on the stack deletes itself when the analysis returns.
    if (!window->busy_) delete window;
  }
}

void StatsWindow::closeEvent(QCloseEvent* event) {
  Detach();
  if (busy_) {
    // An analysis of this window is still on the stack: it deletes the window when it returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    closedWhileBusy_ = true;
  }
  event->accept();
}

void StatsWindow::Detach() {
  if (detached_) return;
  detached_ = true;
  auto& slot = g_windows[static_cast<std::size_t>(IndexOf(side_))];
  if (slot == this) slot = nullptr;
  StatsSideOf(Session(), side_).fingerTrace.clear();
}

void StatsWindow::SetReport(const GbkText& text) {
  report_->setPlainText(ui::ToQString(text));
}

GbkText StatsWindow::ReportText() const {
  return ui::BoxTextToGbk(report_->toPlainText()).text;
}

void StatsWindow::ShowListing(int n) {
  if (busy_) return;
  SetReport(ShowCodeLengthList(StatsSideOf(Session(), side_), n));
}

void StatsWindow::ShowCoverage(int level) {
  if (busy_) return;
  StatsWindowBusyScope busy(this);
  QPointer<StatsWindow> self(this);
  SideSnapshot snapshot(side_);
  const GbkText report = BuildCoverageReport(
      snapshot.View(), level == 0 ? CoverageLevel::kOneTwo : CoverageLevel::kThree,
      Session().raceCharTotal, ui::Yield);
  if (!self || detached_) return;
  SetReport(report);
}

void StatsWindow::ShowKeyBalance() {
  if (busy_) return;
  StatsWindowBusyScope busy(this);
  QPointer<StatsWindow> self(this);
  SideSnapshot snapshot(side_);
  StatsSide view = snapshot.View();
  const GbkText report = BuildKeyBalanceReport(view, Session().raceCharTotal, ui::Yield);
  if (!self || detached_) return;
  StatsSideOf(Session(), side_).fingerTrace = snapshot.fingerTrace();
  SetReport(report);
}

void StatsWindow::ShowCombinedSpeed() {
  if (busy_) return;
  StatsWindowBusyScope busy(this);
  QPointer<StatsWindow> self(this);
  SideSnapshot snapshot(side_);
  StatsSide view = snapshot.View();
  TitleProgress progress(this);
  const GbkText report =
      BuildCombinedSpeedReport(view, Session().raceCharTotal, rateSelector_->currentIndex() + 1,
                               KeyTimeFolder(ProgramLayout(), RunDirectory()), progress);
  if (!self || detached_) return;
  progress.Finish();
  SetReport(report);
  StatsSide live = StatsSideOf(Session(), side_);
  StoreLastSpeedReport(live, ReportText());
}

void StatsWindow::ShowLastReport() {
  if (busy_) return;
  SetReport(StatsSideOf(Session(), side_).lastSpeedReport);
}

void StatsWindow::RateChosen(int index) {
  if (index < 0) return;
  Session().keysPerSecond = index + 1;
  if (StatsWindow* other = Find(OtherSide(side_))) {
    const QSignalBlocker blocker(other->rateSelector_);
    other->rateSelector_->setCurrentIndex(index);
  }
}

}  // namespace xuanshu
