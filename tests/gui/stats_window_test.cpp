/*
 * Drives the statistics window of each race side with Qt Test against a session filled by hand.
 * Each slot sets up a UiTestEnvironment, writes the fields it needs into the shared SessionState,
 * opens windows through StatsWindow::Open under an Owner widget, presses buttons by object name
 * and compares the report box, read back as GBK, with what the core builders return for the same
 * session. The session is the state windows and tests share: the rate selector writes
 * keysPerSecond, the combined speed report is kept per side, and closing windows empties the
 * finger traces. Owner's destructor calls CloseAll, so no window outlives its slot.
 */
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <fstream>
#include <memory>

#include "gui/stats_window.h"
#include "gui/text_convert.h"
#include "session/session_state.h"
#include "stats/code_length_lists.h"
#include "stats/combined_speed_report.h"
#include "stats/coverage_report.h"
#include "stats/key_balance_report.h"
#include "test_support.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::G;
using xuanshu::testing::UiTestEnvironment;

namespace {

// A stand-in for the arena window: owns the statistics windows and closes them when it goes.
struct Owner {
  Owner() : widget(std::make_unique<QWidget>()) {}
  // The destructor body runs before the unique_ptr member is destroyed, so the windows are closed
  // through CloseAll while their parent widget still exists.
  ~Owner() { StatsWindow::CloseAll(); }
  std::unique_ptr<QWidget> widget;
};

// The report box's content as the core reads it.
GbkText BoxText(StatsWindow* w) {
  // Comparisons are made in GBK bytes, the form the core's lists and reports use, so the box's
  // QString goes back through the same conversion the window applies.
  return ui::BoxTextToGbk(Child<QPlainTextEdit>(w, "编辑框1")->toPlainText()).text;
}

void Click(StatsWindow* w, const char* button) {
  QPushButton* b = Child<QPushButton>(w, button);
  // QVERIFY2 returns only from this helper, so a missing button fails the test with its object
  // name while the caller goes on.
  QVERIFY2(b, button);
  QTest::mouseClick(b, Qt::LeftButton);
}

// A small race result for both sides, filled by hand.
void FillSession() {
  // The champion gets a list for each code length from one to four and the challenger only one-
  // and two-code lists, so lists three to five are empty for the challenger and the five-code list
  // is empty for both.
  SessionState& s = Session();
  s.championName = G("五笔");
  s.challengerName = G("郑码");
  s.raceCharTotal = 4;
  s.championTypedList = G("我 q_│的 r│a a│是 jgh_│国 lgyi│");
  s.championKeyCount = 12;
  s.championOneCodeList = G("的 r│");
  s.championTwoCodeList = G("我 q_│");
  s.championThreeCodeList = G("是 jgh_│");
  s.championFourCodeList = G("国 lgyi│");
  s.challengerTypedList = G("我 wo_│的 d_│人 rt_│国 gj_│");
  s.challengerKeyCount = 12;
  s.challengerOneCodeList = G("的 d_│");
  s.challengerTwoCodeList = G("我 wo_│人 rt_│国 gj_│");
}

// A key-time table in the run directory: the transitions o→w, w→_ and _→a of the worked example.
void WriteKeyTimeTable() {
  // Binary mode keeps each "\n" as written; the file goes to RunDirectory(), the same folder
  // ExpectedSpeedReport hands to the core.
  std::ofstream out(RunDirectory() / "按键时间当量表.tdb", std::ios::binary);
  out << "# test table, later key first\now\t1.2\n_o\t0.9\na_\t1.0\n";
}

// The speed report the core gives for `side` at `rate`, computed on a copy of the session.
GbkText ExpectedSpeedReport(Side side, int rate) {
  // Building the report on a copy leaves the live session as the window left it, so a later
  // comparison with the stored last report is not disturbed.
  SessionState copy = Session();
  StatsSide copySide = StatsSideOf(copy, side);
  // A progress sink that reports nothing, since no window shows progress here.
  NoSpeedProgress none;
  return BuildCombinedSpeedReport(copySide, copy.raceCharTotal, rate, RunDirectory(), none);
}

}  // namespace

class StatsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void hasItsLayout() {
    UiTestEnvironment env;
    Owner owner;
    for (Side side : {Side::kChampion, Side::kChallenger}) {
      StatsWindow* w = StatsWindow::Open(side, owner.widget.get());
      QVERIFY(w->isWindow());
      QCOMPARE(w->parentWidget(), owner.widget.get());
      QCOMPARE(w->size(), QSize(397, 385));
      auto* box = Child<QPlainTextEdit>(w, "编辑框1");
      QCOMPARE(box->geometry(), QRect(8, 8, 304, 312));
      QVERIFY(box->isReadOnly());
      QCOMPARE(box->toPlainText(), QString());
      const char* buttons[][2] = {{"按钮1", "一码字"},        {"按钮2", "二码字"},
                                  {"按钮3", "三码字"},        {"按钮4", "四码字"},
                                  {"按钮5", "五码字"},        {"按钮6", "二码频数"},
                                  {"按钮7", "三码频数"},      {"异手连击钮", "按键均衡"},
                                  {"上次计算钮", "上次计算"}, {"综合速度钮", "综合速度"}};
      // Buttons stack down the right edge every 32 px: the k-th, counting from 0, sits at y = 24 +
      // 32k, so the tenth is at 312.
      int top = 24;
      for (const auto& b : buttons) {
        auto* button = Child<QPushButton>(w, b[0]);
        QVERIFY2(button, b[0]);
        QCOMPARE(button->text(), QString::fromUtf8(b[1]));
        QCOMPARE(button->geometry(), QRect(320, top, 64, 24));
        top += 32;
      }
      // Both layouts are identical except the rate label and selector, which the challenger's
      // window moves 16 px to the right.
      const int shift = side == Side::kChampion ? 0 : 16;
      auto* label = Child<QLabel>(w, "标签2");
      QCOMPARE(label->text(), QString::fromUtf8("选择每秒当量按键数："));
      QCOMPARE(label->geometry(), QRect(48 + shift, 328, 128, 20));
      auto* rate = Child<QComboBox>(w, "组合框1");
      QCOMPARE(rate->geometry().topLeft(), QPoint(176 + shift, 328));
      QCOMPARE(rate->width(), 96);
      // Twenty entries: "1" to "19" at indexes 0 to 18, then "快" at 19.
      QCOMPARE(rate->count(), 20);
      QCOMPARE(rate->itemText(0), QString("1"));
      QCOMPARE(rate->itemText(18), QString("19"));
      QCOMPARE(rate->itemText(19), QString::fromUtf8("快"));
    }
  }

  void createdWindowsTakeRatePlaceTitleAndFont() {
    UiTestEnvironment env;
    FillSession();
    Session().keysPerSecond = 7;
    Session().fontSize = 15;
    Owner owner;
    StatsWindow* champion = StatsWindow::Open(Side::kChampion, owner.widget.get());
    QCOMPARE(champion->pos(), QPoint(10, 10));
    QCOMPARE(champion->windowTitle(), QString::fromUtf8("擂主：五笔统计"));
    // The preselected index is the rate minus one: 7 keys per second gives index 6.
    QCOMPARE(Child<QComboBox>(champion, "组合框1")->currentIndex(), 6);
    // The session's font size reaches the report box only; the buttons keep point size 9.
    QCOMPARE(Child<QPlainTextEdit>(champion, "编辑框1")->font().pointSize(), 15);
    QCOMPARE(Child<QPushButton>(champion, "按钮1")->font().pointSize(), 9);

    // The Challenger's window sits beside the Champion's, whatever its width.
    champion->setFixedWidth(450);
    StatsWindow* challenger = StatsWindow::Open(Side::kChallenger, owner.widget.get());
    // The expected x is the champion's width (450) plus 12, whatever the champion's own position.
    QCOMPARE(challenger->pos(), QPoint(450 + 12, 10));
    QCOMPARE(challenger->windowTitle(), QString::fromUtf8("擂客：郑码统计"));
    QCOMPARE(Child<QComboBox>(challenger, "组合框1")->currentIndex(), 6);
    // Opening a side again raises the open window as it stands.
    Click(challenger, "按钮2");
    QCOMPARE(StatsWindow::Open(Side::kChallenger, owner.widget.get()), challenger);
    QCOMPARE(BoxText(challenger), Session().challengerTwoCodeList.Text());
    QCOMPARE(StatsWindow::Find(Side::kChallenger), challenger);
    QCOMPARE(StatsWindow::Find(Side::kChampion), champion);
  }

  void challengerAloneStandsAt409AndRateIsClamped() {
    UiTestEnvironment env;
    Owner owner;
    Session().keysPerSecond = 0;
    StatsWindow* challenger = StatsWindow::Open(Side::kChallenger, owner.widget.get());
    // With no champion window open the challenger takes the fixed position x = 409.
    QCOMPARE(challenger->pos(), QPoint(409, 10));
    // An empty side name leaves only the fixed parts of the title.
    QCOMPARE(challenger->windowTitle(), QString::fromUtf8("擂客：统计"));
    // A rate of 0 is below the first entry and shows as index 0 ("1"); 25 further down shows as
    // index 19 ("快").
    QCOMPARE(Child<QComboBox>(challenger, "组合框1")->currentIndex(), 0);
    QCOMPARE(Session().keysPerSecond, 0);  // preselecting is not a choice
    challenger->close();
    Session().keysPerSecond = 25;
    challenger = StatsWindow::Open(Side::kChallenger, owner.widget.get());
    QCOMPARE(Child<QComboBox>(challenger, "组合框1")->currentIndex(), 19);
  }

  void rateSelectorsStayInStepWithoutRunningEachOther() {
    UiTestEnvironment env;
    Session().keysPerSecond = 10;
    Owner owner;
    StatsWindow* champion = StatsWindow::Open(Side::kChampion, owner.widget.get());
    StatsWindow* challenger = StatsWindow::Open(Side::kChallenger, owner.widget.get());
    auto* championRate = Child<QComboBox>(champion, "组合框1");
    auto* challengerRate = Child<QComboBox>(challenger, "组合框1");
    // The spies count signals each selector emits, to tell a user's choice from the mirroring of
    // the other window.
    QSignalSpy championSpy(championRate, &QComboBox::currentIndexChanged);
    QSignalSpy challengerSpy(challengerRate, &QComboBox::currentIndexChanged);

    championRate->setCurrentIndex(19);  // "快"
    // Index 19 ("快") is stored as 20 keys per second.
    QCOMPARE(Session().keysPerSecond, 20);
    QCOMPARE(challengerRate->currentIndex(), 19);
    // The other selector follows the choice without emitting currentIndexChanged.
    QCOMPARE(challengerSpy.count(), 0);

    challengerRate->setCurrentIndex(2);
    // Index 2 stores 3.
    QCOMPARE(Session().keysPerSecond, 3);
    QCOMPARE(championRate->currentIndex(), 2);
    // The single signal is the one from setCurrentIndex(19) above; mirroring the challenger's
    // choice added none.
    QCOMPARE(championSpy.count(), 1);  // only the user's own choice above

    // With the other window closed only the session changes.
    champion->close();
    challengerRate->setCurrentIndex(4);
    // Index 4 stores 5, with no window left to mirror it.
    QCOMPARE(Session().keysPerSecond, 5);
  }

  void listingsShowTheListsAsStored() {
    UiTestEnvironment env;
    FillSession();
    Owner owner;
    for (Side side : {Side::kChampion, Side::kChallenger}) {
      StatsWindow* w = StatsWindow::Open(side, owner.widget.get());
      const char* names[] = {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5"};
      for (int n = 1; n <= 5; ++n) {
        // Button n shows the n-code list, matched against ShowCodeLengthList for the same n.
        Click(w, names[n - 1]);
        QCOMPARE(BoxText(w), GbkText(ShowCodeLengthList(StatsSideOf(Session(), side), n)));
      }
      // The last list is empty on both sides: the box is emptied.
      QCOMPARE(Child<QPlainTextEdit>(w, "编辑框1")->toPlainText(), QString());
    }
  }

  void analysesShowWhatTheCoreReturns() {
    UiTestEnvironment env;
    FillSession();
    Owner owner;
    // An empty progress callback for the core builders.
    const auto none = [] {};
    for (Side side : {Side::kChampion, Side::kChallenger}) {
      StatsWindow* w = StatsWindow::Open(side, owner.widget.get());
      Click(w, "按钮6");
      QCOMPARE(BoxText(w),
               BuildCoverageReport(StatsSideOf(Session(), side), CoverageLevel::kOneTwo, 4, none));
      QVERIFY(!BoxText(w).empty());
      Click(w, "按钮7");
      QCOMPARE(BoxText(w),
               BuildCoverageReport(StatsSideOf(Session(), side), CoverageLevel::kThree, 4, none));

      Click(w, "异手连击钮");
      // The box and the live finger trace are read before the core runs on the copy, so the two
      // checks below compare the window's results with fresh core results.
      const GbkText shown = BoxText(w);
      const GbkText trace = StatsSideOf(Session(), side).fingerTrace;
      SessionState copy = Session();
      StatsSide copySide = StatsSideOf(copy, side);
      QCOMPARE(shown, BuildKeyBalanceReport(copySide, 4, none));
      // The window stores in the session the same finger trace the core writes into its side.
      QCOMPARE(trace, copySide.fingerTrace);
      QVERIFY(!trace.empty());
    }
  }

  void combinedSpeedShowsTheReportAndKeepsItForLastReport() {
    UiTestEnvironment env;
    FillSession();
    SessionState& s = Session();
    // One race character, the champion typing it in 4 keys and the challenger in 7, over the
    // key-time table written below.
    s.raceCharTotal = 1;
    s.championTypedList = G("我 wo_│a a│");
    s.championKeyCount = 4;
    s.challengerTypedList = G("我 wo_│a a│我 wo_│");
    s.challengerKeyCount = 7;
    s.keysPerSecond = 10;
    WriteKeyTimeTable();
    Owner owner;
    StatsWindow* champion = StatsWindow::Open(Side::kChampion, owner.widget.get());
    StatsWindow* challenger = StatsWindow::Open(Side::kChallenger, owner.widget.get());

    Click(champion, "综合速度钮");
    const GbkText report = BoxText(champion);
    QCOMPARE(report, ExpectedSpeedReport(Side::kChampion, 10));
    // The figure is searched in the UTF-8 form of the report, which is also shown when the check
    // fails.
    QVERIFY2(xuanshu::testing::U(report).find("145.63") != std::string::npos,
             xuanshu::testing::U(report).c_str());
    // The window's title is replaced by the combined total figure.
    QCOMPARE(champion->windowTitle(), QString::fromUtf8("组合总当量：3.1"));
    QCOMPARE(s.championLastSpeedReport, report);
    // Only the side that computed keeps a report.
    QVERIFY(s.challengerLastSpeedReport.empty());

    // Another report in between does not touch the kept one.
    Click(champion, "异手连击钮");
    // The key-balance report replaces the box content but not the kept speed report.
    QVERIFY(BoxText(champion) != report);
    Click(champion, "上次计算钮");
    QCOMPARE(BoxText(champion), report);

    // "快" computes with 20 keys per second; the other side keeps its own report.
    Child<QComboBox>(challenger, "组合框1")->setCurrentIndex(19);
    Click(challenger, "综合速度钮");
    const GbkText fast = BoxText(challenger);
    QCOMPARE(fast, ExpectedSpeedReport(Side::kChallenger, 20));
    QVERIFY(xuanshu::testing::U(fast).find("若每秒按20个") != std::string::npos);
    QCOMPARE(s.challengerLastSpeedReport, fast);
    QCOMPARE(s.championLastSpeedReport, report);

    // The kept report outlives the window.
    StatsWindow::CloseAll();
    champion = StatsWindow::Open(Side::kChampion, owner.widget.get());
    // A new window starts with an empty box even though a report is kept for its side.
    QCOMPARE(BoxText(champion), GbkText());
    Click(champion, "上次计算钮");
    QCOMPARE(BoxText(champion), report);
  }

  void lastReportIsEmptyBeforeAnyCalculation() {
    UiTestEnvironment env;
    FillSession();
    Owner owner;
    StatsWindow* w = StatsWindow::Open(Side::kChampion, owner.widget.get());
    Click(w, "按钮2");
    QVERIFY(!BoxText(w).empty());
    Click(w, "上次计算钮");
    // With no report kept the button empties the box instead of leaving the listing.
    QCOMPARE(Child<QPlainTextEdit>(w, "编辑框1")->toPlainText(), QString());
  }

  void closeAllClosesBothAndEmptiesTheFingerTraces() {
    UiTestEnvironment env;
    FillSession();
    Owner owner;
    QPointer<StatsWindow> champion = StatsWindow::Open(Side::kChampion, owner.widget.get());
    QPointer<StatsWindow> challenger = StatsWindow::Open(Side::kChallenger, owner.widget.get());
    Click(champion, "异手连击钮");
    Click(challenger, "异手连击钮");
    QVERIFY(!Session().championFingerTrace.empty());
    QVERIFY(!Session().challengerFingerTrace.empty());

    StatsWindow::CloseAll();
    QVERIFY(StatsWindow::Find(Side::kChampion) == nullptr);
    QVERIFY(StatsWindow::Find(Side::kChallenger) == nullptr);
    QVERIFY(Session().championFingerTrace.empty());
    QVERIFY(Session().challengerFingerTrace.empty());
    // QPointer turning null shows that the windows were deleted, not just hidden.
    QVERIFY(champion.isNull() && challenger.isNull());

    // Reopened, the window is a new one with an empty box.
    StatsWindow* again = StatsWindow::Open(Side::kChampion, owner.widget.get());
    QCOMPARE(Child<QPlainTextEdit>(again, "编辑框1")->toPlainText(), QString());
  }

  void ownerDestructionDestroysTheWindows() {
    UiTestEnvironment env;
    FillSession();
    auto owner = std::make_unique<QWidget>();
    // The window is a child of the owner, so destroying the owner destroys the window.
    QPointer<StatsWindow> w = StatsWindow::Open(Side::kChallenger, owner.get());
    Click(w, "异手连击钮");
    QVERIFY(!Session().challengerFingerTrace.empty());
    owner.reset();
    QVERIFY(w.isNull());
    QVERIFY(StatsWindow::Find(Side::kChallenger) == nullptr);
    // Destruction through the parent clears the side from Find and empties its finger trace, as
    // CloseAll does.
    QVERIFY(Session().challengerFingerTrace.empty());
  }

  void aPressDuringAnAnalysisIsIgnored() {
    UiTestEnvironment env;
    FillSession();
    GbkText list;
    // 20000 entries make the key-balance analysis long enough to yield to the event loop.
    for (int i = 0; i < 20000; ++i)
      list += G("我 wo_│");
    Session().championTypedList = list;
    WriteKeyTimeTable();
    Owner owner;
    StatsWindow* w = StatsWindow::Open(Side::kChampion, owner.widget.get());
    bool pressed = false;
    // The host's yield lets events through at most every 15 ms: once that has passed, the
    // analysis lets the timer below fire at its first yield, however fast it runs.
    QTest::qWait(20);
    // The window is the timer's context, so a timer that has not fired dies with the window.
    QTimer::singleShot(0, w, [w, &pressed] {
      // This press lands while the key-balance analysis of the Click below is still running.
      Click(w, "综合速度钮");
      pressed = true;
    });
    Click(w, "异手连击钮");
    // Click is synchronous, so pressed being true proves the timer fired inside the analysis.
    QVERIFY(pressed);
    // The ignored press stored no speed report, and the box below shows the key-balance report.
    QVERIFY(Session().championLastSpeedReport.empty());
    QVERIFY(xuanshu::testing::U(BoxText(w)).find("异手连击") != std::string::npos);
  }

  void windowClosedDuringAnAnalysisGoesQuietly() {
    UiTestEnvironment env;
    FillSession();
    // Enough entries for the analysis to yield to the message loop many times.
    GbkText list;
    for (int i = 0; i < 20000; ++i)
      list += G("我 wo_│");
    Session().challengerTypedList = list;
    Owner owner;
    QPointer<StatsWindow> w = StatsWindow::Open(Side::kChallenger, owner.widget.get());
    QTest::qWait(20);  // as above: the analysis's first yield lets the timer fire
    // A race starting meanwhile closes the window and rewrites the lists under the analysis.
    QTimer::singleShot(0, w, [] {
      StatsWindow::CloseAll();
      // Both the window and the list the analysis was reading are gone before the analysis
      // resumes.
      Session().challengerTypedList.release();  // frees the old list's memory
      Session().challengerTypedList = G("的 d_│");
    });
    Click(w, "异手连击钮");
    QVERIFY(StatsWindow::Find(Side::kChallenger) == nullptr);
    QVERIFY(Session().challengerFingerTrace.empty());
    // QTRY_VERIFY keeps processing events until the pointer clears, letting a deferred deletion
    // complete.
    QTRY_VERIFY(w.isNull());
  }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(StatsWindowTest)
#include "stats_window_test.moc"
