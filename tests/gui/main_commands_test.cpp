/*
 * Drives the main window's six buttons through a test environment and checks what each one leads
 * to: the registration and challenger windows, the font choice, the forum link, the about window
 * and the exit. Each slot builds a fresh UiTestEnvironment before the MainWindow, so the
 * environment is in place when the window is constructed. A modal window is caught by registering
 * an OnNextModal callback before the click that opens it; the callback inspects or drives the
 * window and the returned flag is checked afterwards. Messages, opened URLs and exit codes are
 * read back from the environment's recorded lists rather than from real dialogs or processes.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "gui/about_window.h"
#include "gui/challenger_window.h"
#include "gui/host.h"
#include "gui/main_window.h"
#include "gui/registration_window.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "session/about_text.h"
#include "session/session_state.h"
#include "text/gbk.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::Click;
using xuanshu::testing::Items;
using xuanshu::testing::OnNextModal;
using xuanshu::testing::UiTestEnvironment;

namespace {

// The point sizes of the name and table boxes of the RegistrationWindow that 按钮1 opens.
std::pair<int, int> RegistrationBoxSizes(MainWindow* main) {
  // Starting from {-1, -1} and returning that pair again when no modal was seen makes a window
  // that never opened show up as a mismatch in QCOMPARE rather than as a plausible size.
  std::pair<int, int> sizes{-1, -1};
  auto seen = OnNextModal([&](QWidget* modal) {
    sizes = {Child<QLineEdit>(modal, "编辑框1")->font().pointSize(),
             Child<QPlainTextEdit>(modal, "超级编辑框1")->font().pointSize()};
  });
  Click(main, "按钮1");
  if (!*seen) return {-1, -1};
  return sizes;
}

// The point sizes of the name box and list of the ChallengerWindow opened for entry "A".
std::pair<int, int> ChallengerBoxSizes(MainWindow* main) {
  // The roster must list an entry "A": 按钮3 opens nothing without a selection, so the entry is
  // selected first.
  auto* roster = Child<QListWidget>(main, "列表框1");
  roster->setCurrentItem(roster->findItems("A", Qt::MatchExactly).first());
  std::pair<int, int> sizes{-1, -1};
  auto seen = OnNextModal([&](QWidget* modal) {
    sizes = {Child<QLineEdit>(modal, "编辑框1")->font().pointSize(),
             Child<QListWidget>(modal, "列表框1")->font().pointSize()};
  });
  Click(main, "按钮3");
  if (!*seen) return {-1, -1};
  return sizes;
}

}  // namespace

class MainCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void introLabelFitsItsBox() {
    UiTestEnvironment env;
    MainWindow main;
    auto* intro = Child<QLabel>(&main, "标签1");
    QCOMPARE(intro->size(), QSize(216, 40));
    QVERIFY2(intro->heightForWidth(216) <= 40, "the intro's three lines fit its box");
  }

  void registerOpensTheRegistrationWindowModally() {
    UiTestEnvironment env;
    MainWindow main;
    main.show();
    bool modal = false;
    QString title;
    auto seen = OnNextModal([&](QWidget* w) {
      modal = qobject_cast<RegistrationWindow*>(w) != nullptr && w->isModal();
      title = w->windowTitle();
    });
    Click(&main, "按钮1");
    QVERIFY(*seen);
    QVERIFY(modal);
    QCOMPARE(title, ui::Tr("报名参赛："));
  }

  void registeringThroughTheMainWindowListsTheNewEntry() {
    UiTestEnvironment env;
    MainWindow main;
    main.show();
    auto seen = OnNextModal([&](QWidget* w) {
      Child<QLineEdit>(w, "编辑框1")->setText(ui::Tr("郑码"));
      Child<QPlainTextEdit>(w, "超级编辑框1")->setPlainText(ui::Tr("为w"));
      Click(w, "按钮1");
    });
    Click(&main, "按钮1");
    QVERIFY(*seen);
    QCOMPARE(env.messages, QStringList({ui::Tr("报名成功！你可以随时参加比赛。")}));
    QCOMPARE(Items(Child<QListWidget>(&main, "列表框1")), QStringList({ui::Tr("郑码")}));
  }

  void chosenFontSizeReachesTheListAndLaterWindows() {
    UiTestEnvironment env;
    env.WriteEntry("A");
    env.WriteEntry("B");
    MainWindow main;
    main.show();
    auto* roster = Child<QListWidget>(&main, "列表框1");
    const int formSize = ui::FormFont().pointSize();
    QCOMPARE(roster->font().pointSize(), formSize);

    // fontAnswer is the size the environment returns to the font prompt. With 16 the chosen size
    // reaches the session, the roster already on screen, and every challenger or registration
    // window opened later.
    env.fontAnswer = 16;
    Click(&main, "按钮6");
    QCOMPARE(Session().fontSize, 16);
    QCOMPARE(roster->font().pointSize(), 16);
    QCOMPARE(ChallengerBoxSizes(&main), std::make_pair(16, 16));
    QCOMPARE(RegistrationBoxSizes(&main), std::make_pair(16, 16));

    // Cancelling resets Session().fontSize to 0. The roster keeps the 16 it was already given, but
    // windows built afterwards fall back to the form font, so both helpers report formSize again.
    env.fontAnswer.reset();  // cancel
    Click(&main, "按钮6");
    QCOMPARE(Session().fontSize, 0);
    QCOMPARE(roster->font().pointSize(), 16);
    QCOMPARE(ChallengerBoxSizes(&main), std::make_pair(formSize, formSize));
    QCOMPARE(RegistrationBoxSizes(&main), std::make_pair(formSize, formSize));
  }

  void forumOpensTheBoardWithoutReporting() {
    UiTestEnvironment env;
    MainWindow main;
    Click(&main, "按钮4");
    QCOMPARE(env.openedUrls,
             QStringList({QStringLiteral("http://" XUANSHU_FORUM_HOST "/list.asp?boardid=41")}));
    // The forum button only opens the link: no message of any kind is recorded.
    QVERIFY(env.messages.isEmpty());
  }

  void aboutShowsTheAboutTextExactly() {
    UiTestEnvironment env;
    MainWindow main;
    QString title;
    QSize size;
    QRect box;
    bool readOnly = false;
    QString text;
    QRect layoutLine;
    QString layoutText;
    QString layoutTip;
    auto seen = OnNextModal([&](QWidget* w) {
      // QVERIFY inside the callback returns only from the lambda, so a failure there leaves the
      // captured values at their defaults and the later comparisons fail too.
      QVERIFY(qobject_cast<AboutWindow*>(w));
      auto* line = Child<QLabel>(w, "文件位置");
      layoutLine = line->geometry();
      layoutText = line->text();
      layoutTip = line->toolTip();
      title = w->windowTitle();
      size = w->size();
      auto* edit = Child<QPlainTextEdit>(w, "编辑框1");
      box = edit->geometry();
      readOnly = edit->isReadOnly();
      text = edit->toPlainText();
    });
    Click(&main, "按钮2");
    QVERIFY(*seen);
    QCOMPARE(title, ui::Tr("关于窗口"));
    QCOMPARE(size, QSize(407, 268));
    QCOMPARE(box, QRect(8, 8, 384, 224));
    QVERIFY(readOnly);
    // The box holds the text with its line breaks as the box keeps them.
    QCOMPARE(ui::BoxTextToGbk(text).text, AboutText());
    // The text begins with a line break and has no final one. These checks pin the box's own line
    // breaks, which the GBK round trip above does not show directly.
    QVERIFY(text.startsWith(ui::Tr("\n    现实中的输入法比赛")));
    QVERIFY(text.contains(ui::Tr("请放心使用。\n\n    \n                             ")));
    QVERIFY(!text.endsWith(QChar('\n')));
    // Where this run's files live, in the free strip below the box: the tests run beside the
    // key-time table, so the layout is the portable one; the contest folder is this run's.
    QVERIFY(!layoutLine.intersects(box));
    // The layout line must lie fully inside the window's own rectangle, measured from the origin,
    // so that it is visible without resizing.
    QVERIFY(QRect(QPoint(0, 0), size).contains(layoutLine));
    QVERIFY(layoutText.startsWith(ui::Tr("便携版，参赛输入法：")));
    const QString folder = QString::fromStdString(ContestFolderPath().string());
    QVERIFY(layoutTip.contains(ui::Tr("参赛输入法：") + folder));
    QVERIFY(layoutTip.contains(ui::Tr("按键时间当量表：") +
                               QString::fromStdString(ProgramDirectory().string())));
  }

  void exitEndsWithStatusZeroAndReleasesTheSession() {
    UiTestEnvironment env;
    env.WriteEntry("A", "为w_ ");
    MainWindow main;
    // The session is filled with a champion, a table, race characters and a key count so that the
    // exit can be seen to clear every one of them.
    Session().championName = "A";
    Session().championTable = "x";
    Session().raceChars = {"a", "b"};
    Session().championKeyCount = 7;
    Click(&main, "按钮5");
    // Exit is recorded as a single request with status 0; the test process itself keeps running.
    QCOMPARE(env.exits, QList<int>({0}));
    QVERIFY(Session().championName.empty());
    QVERIFY(Session().championTable.empty());
    QVERIFY(Session().raceChars.empty());
    QCOMPARE(Session().championKeyCount, 0);
    // Nothing is written on the way out.
    QCOMPARE(ReadWholeFile(env.contestFolder() / "A.TXT"), Utf8ToGbk("为w_ ").text);
    // The contest folder still holds only the one entry file, so exiting neither adds files nor
    // rewrites A.TXT.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(env.contestFolder()), {}), 1);
  }
};

QTEST_MAIN(MainCommandsTest)
#include "main_commands_test.moc"
