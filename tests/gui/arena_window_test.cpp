/*
 * Tests the arena window, where a champion's and a challenger's code tables race to type the same
 * article. Each test writes the entries into the contest folder through UiTestEnvironment and
 * names both sides in the shared Session before it builds the window, because the window loads
 * both tables and sets its titles when it is constructed. The tests expect a click on 按钮2 to
 * return only after the race has ended. So a single-shot timer set before that click fires during
 * the race, and the checks after the click see the finished state.
 */
#include <sys/stat.h>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QtTest>

#include <chrono>
#include <filesystem>

#include "arena/race.h"
#include "arena/result_report.h"
#include "arena/typing_model.h"
#include "gui/arena_window.h"
#include "gui/main_window.h"
#include "gui/stats_window.h"
#include "gui/text_convert.h"
#include "session/session_state.h"
#include "test_support.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::UiTestEnvironment;

namespace {

// Champion codes 我 wo_, 们 men_ (four keys: a three-code class), 的 d_; the challenger has 我 w2
// (a selection character) and 的 d_, and lacks 们.
constexpr const char* kChampionTable = "我wo_ 们men_ 的d_ ，,_ ";
constexpr const char* kChallengerTable = "我w2 的d_ ，,_ ";

// Owns the window under test. The constructor's order matters: creating the window before the
// entries exist and the names are set would load empty tables.
class Arena {
 public:
  explicit Arena(UiTestEnvironment& env) {
    env.WriteEntry("A", kChampionTable);
    env.WriteEntry("B", kChallengerTable);
    Session().championName = "A";
    Session().challengerName = "B";
    window = std::make_unique<ArenaWindow>();
  }
  QString Text(const char* name) {
    // Result boxes are either line edits or plain-text edits, so the lookup tries the line edit
    // first and falls back to the other kind.
    if (auto* line = Child<QLineEdit>(window.get(), name)) return line->text();
    return Child<QPlainTextEdit>(window.get(), name)->toPlainText();
  }
  void SetArticle(const QString& text) {
    Child<QTextEdit>(window.get(), "超级编辑框1")->setPlainText(text);
  }
  // Selector item i reads i+1 keys per second up to index 12 ("13"). Index 13 is "快", which sets
  // 14.
  void SetRate(int index) { Child<QComboBox>(window.get(), "组合框1")->setCurrentIndex(index); }
  void Click(const char* name) {
    QTest::mouseClick(Child<QPushButton>(window.get(), name), Qt::LeftButton);
  }
  std::unique_ptr<ArenaWindow> window;
};

}  // namespace

class ArenaWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void creationSelectsEightAndLoadsBothTables() {
    UiTestEnvironment env;
    Arena arena(env);
    QCOMPARE(arena.window->windowTitle(), ui::Tr("擂台窗口——万“马”奔腾，谁与争锋！"));
    QVERIFY(arena.window->windowState() & Qt::WindowMaximized);
    auto* selector = Child<QComboBox>(arena.window.get(), "组合框1");
    QCOMPARE(selector->count(), 14);
    QCOMPARE(selector->currentText(), QString("8"));
    QCOMPARE(selector->itemText(13), ui::Tr("快"));
    QCOMPARE(Session().keysPerSecond, 8);
    QCOMPARE(Child<QGroupBox>(arena.window.get(), "分组框2")->title(), ui::Tr("擂主：A"));
    QCOMPARE(Child<QGroupBox>(arena.window.get(), "分组框3")->title(), ui::Tr("擂客：B"));
    QCOMPARE(ui::ToQString(Session().championTable), ui::Tr(kChampionTable));
    QCOMPARE(Child<QStatusBar>(arena.window.get(), "状态条1")->currentMessage(),
             ui::Tr("选字钮有阴影边框表示有选字，缺字钮有阴影边框表示有缺字。"));
    QVERIFY(!Child<QLabel>(arena.window.get(), "标签46")->isVisible());
    // The test emits activated itself because Qt's setCurrentIndex does not emit that signal, and
    // the window changes the rate only on activated. Index 11 reads "12".
    selector->setCurrentIndex(11);
    emit selector->activated(11);
    QCOMPARE(Session().keysPerSecond, 12);
    emit selector->activated(13);
    QCOMPARE(Session().keysPerSecond, 14);
  }

  // A FIFO or a device named like an entry file is no entry: the main list leaves it out, and an
  // arena opened on it (named before it was put there) reads nothing from it, says so, and does
  // not wait on it.
  void aFifoOrDeviceInTheContestFolderIsNeitherListedNorOpened() {
    UiTestEnvironment env;
    // Opening a FIFO that has no writer blocks, and /dev/zero never ends when read. The watchdog
    // turns a hang into a failure.
    xuanshu::testing::Watchdog watchdog(std::chrono::seconds(60), "windows over a FIFO entry");
    env.WriteEntry("B", kChallengerTable);
    QCOMPARE(::mkfifo((env.contestFolder() / "f.TXT").c_str(), 0600), 0);
    // z.TXT is a symlink to a character device, so it fails the regular-file test even though its
    // name looks like an entry.
    std::filesystem::create_symlink("/dev/zero", env.contestFolder() / "z.TXT");
    {
      // The scope destroys the main window before the arena opens, so only the list's contents are
      // checked here.
      MainWindow main;
      QCOMPARE(xuanshu::testing::Items(Child<QListWidget>(&main, "列表框1")), QStringList({"B"}));
    }
    // The champion is named directly, bypassing the list that would have left f out.
    Session().championName = "f";
    Session().challengerName = "B";
    ArenaWindow window;
    QVERIFY(Session().championTable.empty());
    QCOMPARE(ui::ToQString(Session().challengerTable), ui::Tr(kChallengerTable));
    QVERIFY2(Child<QStatusBar>(&window, "状态条1")
                 ->currentMessage()
                 .contains(ui::Tr("f的报名文件不是普通文件")),
             qPrintable(Child<QStatusBar>(&window, "状态条1")->currentMessage()));
  }

  void fontSizeReachesTheArticleAndTypedBoxes() {
    UiTestEnvironment env;
    Session().fontSize = 14;
    Arena arena(env);
    QCOMPARE(Child<QTextEdit>(arena.window.get(), "超级编辑框1")->font().pointSize(), 14);
    QCOMPARE(Child<QPlainTextEdit>(arena.window.get(), "显示框1")->font().pointSize(), 14);
    QCOMPARE(Child<QPlainTextEdit>(arena.window.get(), "显示框2")->font().pointSize(), 14);
    // The total-keys box keeps its own 9-point font, so only the article and typed boxes follow
    // the session's font size.
    QCOMPARE(Child<QLineEdit>(arena.window.get(), "总按键框")->font().pointSize(), 9);
  }

  void raceFillsThePanelsWithTheEngineFigures() {
    UiTestEnvironment env;
    const QString article = ui::Tr("我们的a，\n我");
    // What the engine gives for the same input without a window.
    Session().championTable = ui::ToGbk(ui::Tr(kChampionTable));
    Session().challengerTable = ui::ToGbk(ui::Tr(kChallengerTable));
    // Rate index 13 here matches SetRate(13) below, so the headless figures and the window's
    // figures come from the same rate.
    HeadlessRaceView headless(13);
    StartRace(Session(), headless, PrepareArticle(article.toStdString()).text);

    Arena arena(env);
    arena.SetArticle(article);
    arena.SetRate(13);
    arena.Click("按钮2");
    QCOMPARE(Session().raceBusy, 0);
    for (Side side : {Side::kChampion, Side::kChallenger}) {
      for (int b = 0; b < kResultBoxCount; ++b) {
        const auto box = static_cast<ResultBox>(b);
        QCOMPARE(arena.Text(ResultBoxName(box, side)), ui::ToQString(headless.BoxText(side, box)));
      }
    }
    // 们 is missing for the challenger, so neither side types it: wo_ d_ a ,_ wo_.
    QCOMPARE(arena.Text("总按键框"), QString("11"));
    // The challenger codes 我 as w2, a selection code, and 我 appears twice in the article.
    QCOMPARE(arena.Text("选字数2"), QString("2"));
    QVERIFY(Child<QPushButton>(arena.window.get(), "按钮9")->isDefault());   // challenger 选字
    QVERIFY(Child<QPushButton>(arena.window.get(), "按钮8")->isDefault());   // challenger 缺字
    QVERIFY(!Child<QPushButton>(arena.window.get(), "按钮7")->isDefault());  // champion 缺字
    QCOMPARE(Child<QStatusBar>(arena.window.get(), "状态条1")->currentMessage(),
             ui::Tr("比赛完毕，可以进行其他操作。"));

    // Detail buttons after the race: only that side's box changes.
    arena.Click("按钮8");
    QCOMPARE(arena.Text("显示框2"), ui::Tr("们"));
    // The champion's typed box still shows what it typed: 们 is dropped and so is the newline.
    QCOMPARE(arena.Text("显示框1"), ui::Tr("我的a，我"));
    arena.Click("按钮7");
    // The champion lacks no character, so its missing-character view is empty.
    QCOMPARE(arena.Text("显示框1"), QString());
    arena.Click("按钮11");
    QCOMPARE(arena.Text("显示框2"), ui::ToQString(Session().raceText));

    // The clipboard gets the core's report of the boxes.
    arena.Click("按钮3");
    const QString report = QGuiApplication::clipboard()->text();
    QVERIFY(report.startsWith(ui::Tr("擂主：A——总按键：11  平均每字按键：")));
    QVERIFY(report.contains(ui::Tr("  \r\n\r\n擂客：B——总按键：")));
    QVERIFY(report.endsWith(ui::Tr("  ")));

    // Each side's typing model shows in its panel's tooltip; the status line names them only when
    // one is not the table's own.
    QCOMPARE(Child<QGroupBox>(arena.window.get(), "分组框2")->toolTip(), ui::Tr("输入方式：spec"));
    // Storing a space-based model for A makes A's model differ from its table's own. The next race
    // then names both models in the status line and updates the tooltip.
    TypingModel space;
    space.base = ModelBase::kSpace;
    QVERIFY(StoreModel("A", space));
    arena.Click("按钮2");
    QCOMPARE(Child<QStatusBar>(arena.window.get(), "状态条1")->currentMessage(),
             ui::Tr("比赛完毕，可以进行其他操作。（输入方式：擂主space，擂客spec。）"));
    QCOMPARE(Child<QGroupBox>(arena.window.get(), "分组框2")->toolTip(), ui::Tr("输入方式：space"));
    QCOMPARE(Child<QGroupBox>(arena.window.get(), "分组框3")->toolTip(), ui::Tr("输入方式：spec"));
  }

  void closingDuringARaceIsRefusedAndTheRaceGoesOn() {
    UiTestEnvironment env;
    Arena arena(env);
    arena.window->show();
    arena.SetArticle(ui::Tr("我我我的的"));
    // 1000 / 13 rounds down to 76 ms. The 13 keys of this article take about a second, so the 150
    // ms timer lands inside the race.
    arena.SetRate(12);  // 76 ms a tick
    bool closedDuringRace = true;
    QString codeBoxDuringRace;
    QTimer::singleShot(150, [&] {
      closedDuringRace = arena.window->close();
      codeBoxDuringRace = arena.Text("显示框1");
      arena.Click("按钮5");  // "编码" during a race changes nothing
      QCOMPARE(arena.Text("显示框1"), codeBoxDuringRace);
      arena.Click("按钮2");  // a second start inside the running race is ignored
    });
    arena.Click("按钮2");
    QVERIFY(!closedDuringRace);
    QCOMPARE(env.messages, QStringList({ui::Tr("正在比赛中，不能关闭！")}));
    // 我 takes three keys three times and 的 takes two keys twice, giving 13. The second start
    // inside the race did not add a second run.
    QCOMPARE(Session().championKeyCount, 3 * 3 + 2 * 2);
    QCOMPARE(arena.Text("显示框1"), ui::Tr("我我我的的"));

    QVERIFY(arena.window->close());
    // Destroying the window clears the session's race figures, text and lists. The entry names
    // survive.
    arena.window.reset();
    QCOMPARE(Session().championKeyCount, 0);
    QCOMPARE(Session().raceText, std::string());
    QCOMPARE(Session().championTypedList.Text(), std::string());
    QVERIFY(Session().raceChars.empty());
    QCOMPARE(Session().championName, std::string("A"));
  }

  void editingTheSelectorStopsARunningRace() {
    UiTestEnvironment env;
    Arena arena(env);
    arena.window->show();
    arena.SetArticle(ui::Tr("我我我我我我我我"));
    arena.SetRate(12);
    QTimer::singleShot(150, [&] {
      // Typing into the selector's editable line stops the race and clears both typed boxes.
      QTest::keyClicks(Child<QComboBox>(arena.window.get(), "组合框1")->lineEdit(), "x");
    });
    arena.Click("按钮2");
    QCOMPARE(arena.Text("显示框1"), QString());
    QCOMPARE(arena.Text("显示框2"), QString());
    QVERIFY(Session().championKeyCount > 0);
    // A full race would take 8 × 3 = 24 keys, so a count between 0 and 24 shows the race stopped
    // partway.
    QVERIFY(Session().championKeyCount < 8 * 3);
    QCOMPARE(Session().raceBusy, 0);
    QCOMPARE(Child<QStatusBar>(arena.window.get(), "状态条1")->currentMessage(),
             ui::Tr("比赛完毕，可以进行其他操作。"));
  }

  // Choosing an item (here with the arrow key, as the list or the wheel chooses one) does not stop
  // the race: it runs to its end and its speed figures follow the newly chosen rate.
  void choosingARateDuringARaceKeepsItRunning() {
    UiTestEnvironment env;
    const QString article = ui::Tr("我我我我我我我我");
    Session().championTable = ui::ToGbk(ui::Tr(kChampionTable));
    Session().challengerTable = ui::ToGbk(ui::Tr(kChallengerTable));
    HeadlessRaceView headless(12);  // the index of "13"
    StartRace(Session(), headless, PrepareArticle(article.toStdString()).text);

    Arena arena(env);
    arena.window->show();
    arena.SetArticle(article);
    // Index 11 is "12". The Down key then moves the selector to index 12, "13", the rate the
    // headless race used.
    arena.SetRate(11);
    auto* selector = Child<QComboBox>(arena.window.get(), "组合框1");
    int busyWhenChosen = 0;
    QTimer::singleShot(150, [&] {
      busyWhenChosen = Session().raceBusy;
      QTest::keyClick(selector, Qt::Key_Down);
    });
    arena.Click("按钮2");
    // raceBusy read as 1 when the timer fired proves the rate was chosen while the race ran.
    QCOMPARE(busyWhenChosen, 1);
    QCOMPARE(selector->currentText(), QString("13"));
    QCOMPARE(Session().keysPerSecond, 13);
    // All eight 我 were typed at wo_, 3 keys each, so the race ran to its end.
    QCOMPARE(Session().championKeyCount, 8 * 3);
    QCOMPARE(arena.Text("显示框1"), article);
    for (Side side : {Side::kChampion, Side::kChallenger}) {
      QCOMPARE(arena.Text(ResultBoxName(ResultBox::kSpeed, side)),
               ui::ToQString(headless.BoxText(side, ResultBox::kSpeed)));
    }
  }

  void otherOpensBothStatsWindowsAndANewRaceClosesThem() {
    UiTestEnvironment env;
    Arena arena(env);
    arena.window->show();
    // 按钮12 and 按钮13 open the champion's and the challenger's statistics windows.
    arena.Click("按钮12");
    arena.Click("按钮13");
    QVERIFY(StatsWindow::Find(Side::kChampion));
    QVERIFY(StatsWindow::Find(Side::kChallenger));
    QCOMPARE(StatsWindow::Find(Side::kChampion)->windowTitle(), ui::Tr("擂主：A统计"));
    arena.SetArticle(ui::Tr("我"));
    arena.SetRate(13);
    // Starting a race closes both statistics windows. Reopening one afterwards shows they can
    // still be opened.
    arena.Click("按钮2");
    QVERIFY(!StatsWindow::Find(Side::kChampion));
    QVERIFY(!StatsWindow::Find(Side::kChallenger));
    arena.Click("按钮13");
    QVERIFY(StatsWindow::Find(Side::kChallenger));
    arena.window.reset();  // the arena closes its statistics windows with it
    QVERIFY(!StatsWindow::Find(Side::kChallenger));
  }

  void editMenuHasItsItemsAndSelectAllDeleteEmptiesTheArticle() {
    UiTestEnvironment env;
    Arena arena(env);
    arena.SetArticle(ui::Tr("我们的"));
    QStringList items;
    for (QAction* action : arena.window->editMenu()->actions()) {
      items << (action->isSeparator() ? QString("-") : action->text());
    }
    QCOMPARE(items, QStringList({ui::Tr("撤消"), "-", ui::Tr("剪切"), ui::Tr("复制"),
                                 ui::Tr("粘贴"), ui::Tr("删除"), "-", ui::Tr("全选")}));
    // In the list checked above, index 7 is 全选 and index 5 is 删除. Selecting all and then deleting
    // empties the article.
    arena.window->editMenu()->actions().at(7)->trigger();
    arena.window->editMenu()->actions().at(5)->trigger();
    QCOMPARE(Child<QTextEdit>(arena.window.get(), "超级编辑框1")->toPlainText(), QString());
    arena.SetArticle(ui::Tr("我"));
    // 按钮1 empties the article box without any selection.
    arena.Click("按钮1");
    QCOMPARE(Child<QTextEdit>(arena.window.get(), "超级编辑框1")->toPlainText(), QString());
  }
};

QTEST_MAIN(ArenaWindowTest)
#include "arena_window_test.moc"
