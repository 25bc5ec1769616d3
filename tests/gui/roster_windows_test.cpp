/*
 * Checks the main window's roster and the challenger window that leads from a chosen champion to
 * the arena. The roster is filled from the entries UiTestEnvironment writes into the contest
 * folder. Choosing a champion in 列表框1 and pressing 按钮3 opens a modal ChallengerWindow that lists
 * the other entries. ChooseChallenger then records both names in Session() and opens the arena
 * modally. Nested OnNextModal callbacks drive one modal from inside another.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "gui/challenger_window.h"
#include "gui/host.h"
#include "gui/main_window.h"
#include "gui/text_convert.h"
#include "session/session_state.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::Items;
using xuanshu::testing::OnNextModal;
using xuanshu::testing::UiTestEnvironment;

class RosterWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowHasItsLayout() {
    UiTestEnvironment env;
    MainWindow w;
    QCOMPARE(w.windowTitle(), QString::fromUtf8("玄枢2.65版"));
    QCOMPARE(w.size(), QSize(346, 379));
    QCOMPARE(Child<QListWidget>(&w, "列表框1")->geometry(), QRect(8, 56, 216, 288));
    const char* buttons[][2] = {{"按钮1", "报名参赛"}, {"按钮3", "接受挑战"},
                                {"按钮4", "擂台论坛"}, {"按钮6", "设置字体"},
                                {"按钮2", "关于系统"}, {"按钮5", "退出赛场"}};
    // Buttons sit in one column 48 pixels apart: tops 40, 88, 136, 184, 232 and 280, all inside
    // 分组框1.
    int top = 40;
    for (const auto& b : buttons) {
      auto* button = Child<QPushButton>(&w, b[0]);
      QVERIFY(button);
      QCOMPARE(button->text(), QString::fromUtf8(b[1]));
      QCOMPARE(button->geometry(), QRect(11, top, 80, 24));
      QCOMPARE(button->parentWidget()->objectName(), QString::fromUtf8("分组框1"));
      top += 48;
    }
  }

  void firstStartCreatesTheContestFolderWithAnEmptyList() {
    UiTestEnvironment env;
    // The contest folder must not exist before construction; building the main window creates it
    // and the roster starts empty.
    QVERIFY(!std::filesystem::exists(env.contestFolder()));
    MainWindow w;
    QCOMPARE(Child<QListWidget>(&w, "列表框1")->count(), 0);
    QVERIFY(std::filesystem::is_directory(env.contestFolder()));
  }

  void listsTopEntriesThenSubFolders() {
    UiTestEnvironment env;
    env.WriteEntry(QString::fromUtf8("五笔"));
    // The third argument places an entry in a subfolder: the one under "old" is listed after the
    // top-level entry, and the one under ".hidden" is not listed.
    env.WriteEntry("X", "", "old");
    env.WriteEntry("Y", "", ".hidden");
    MainWindow w;
    QCOMPARE(Items(Child<QListWidget>(&w, "列表框1")),
             QStringList({QString::fromUtf8("五笔"), "X"}));
  }

  void acceptWithoutSelectionDoesNothing() {
    UiTestEnvironment env;
    env.WriteEntry("A");
    MainWindow w;
    auto seen = OnNextModal([](QWidget*) {});
    QTest::mouseClick(Child<QPushButton>(&w, "按钮3"), Qt::LeftButton);
    // The wait gives a modal time to open if the click had started one; none may appear and no
    // champion is recorded.
    QTest::qWait(100);
    QVERIFY(!*seen);
    QCOMPARE(Session().championName, std::string());
  }

  void championThenChallengerOpensTheArena() {
    UiTestEnvironment env;
    env.WriteEntry("A");
    env.WriteEntry("B");
    // "a" differs from "A" only in case, so it is expected to remain a challenger.
    env.WriteEntry("a");
    env.WriteEntry("A", "", "old");  // the Champion's name twice: neither copy is a Challenger
    Session().fontSize = 16;
    MainWindow w;
    auto* roster = Child<QListWidget>(&w, "列表框1");
    roster->setCurrentItem(roster->findItems("A", Qt::MatchExactly).first());

    QString arenaTitle;
    QStringList challengers;
    QString championShown;
    int nameFontSize = 0;
    auto seen = OnNextModal([&](QWidget* modal) {
      auto* challenger = qobject_cast<ChallengerWindow*>(modal);
      QVERIFY(challenger);
      QCOMPARE(challenger->windowTitle(), QString::fromUtf8("请选择挑战者"));
      championShown = Child<QLineEdit>(challenger, "编辑框1")->text();
      nameFontSize = Child<QLineEdit>(challenger, "编辑框1")->font().pointSize();
      auto* list = Child<QListWidget>(challenger, "列表框1");
      challengers = Items(list);
      list->setCurrentRow(challengers.indexOf("B"));
      // The arena callback is registered inside the challenger callback because the arena opens
      // only from ChooseChallenger, which runs while the challenger modal is showing.
      OnNextModal([&](QWidget* arena) { arenaTitle = arena->windowTitle(); });
      challenger->ChooseChallenger();
      QCOMPARE(Items(list), challengers);  // back from the arena, the list is unchanged
    });
    QTest::mouseClick(Child<QPushButton>(&w, "按钮3"), Qt::LeftButton);
    QVERIFY(*seen);
    QCOMPARE(championShown, QString("A"));
    QCOMPARE(nameFontSize, 16);
    challengers.sort();
    // The challenger list holds B and a, sorted here because its order is not under test, and
    // excludes both copies of A.
    QCOMPARE(challengers, QStringList({"B", "a"}));
    QCOMPARE(arenaTitle, QString::fromUtf8("擂台窗口——万“马”奔腾，谁与争锋！"));
    QCOMPARE(Session().championName, std::string("A"));
    QCOMPARE(Session().challengerName, std::string("B"));
  }

  void doubleClickOnEmptyChallengerListDoesNothing() {
    UiTestEnvironment env;
    env.WriteEntry("Only");
    // With the only entry set as champion, the challenger list is empty.
    Session().championName = "Only";
    ChallengerWindow challenger;
    QCOMPARE(Child<QListWidget>(&challenger, "列表框1")->count(), 0);
    auto seen = OnNextModal([](QWidget*) {});
    // With no row to choose, ChooseChallenger opens no arena and leaves the challenger name empty.
    challenger.ChooseChallenger();
    QTest::qWait(50);
    QVERIFY(!*seen);
    QCOMPARE(Session().challengerName, std::string());
  }
};

QTEST_MAIN(RosterWindowsTest)
#include "roster_windows_test.moc"
