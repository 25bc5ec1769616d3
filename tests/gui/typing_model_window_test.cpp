// The typing model in the windows: the "输入方式" dialog, its menu items in RegistrationWindow and
// MainWindow (written beside the entry), the arena's race and the tournament's column.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>
#include <fstream>

#include "gui/arena_window.h"
#include "gui/main_window.h"
#include "gui/registration_window.h"
#include "gui/text_convert.h"
#include "gui/tournament_window.h"
#include "gui/typing_model_window.h"
#include "platform/files.h"
#include "session/roster.h"
#include "session/session_state.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::UiTestEnvironment;

namespace {

// The model file sits in the contest folder beside the entry file, named after the entry with
// `.MODEL` appended; for example, "甲" gives the contest folder / "甲.MODEL".
std::filesystem::path ModelPath(const char* utf8Name) {
  return ContestFolderPath() / (std::string(utf8Name) + ".MODEL");
}

// Answers the dialog with `answer` (nothing: cancel) and records what it was opened with.
struct DialogAnswer {
  explicit DialogAnswer(std::optional<TypingModel> answer) {
    // The hook stands in for the modal dialog, so no window opens. Each call records the model it
    // was opened with, as text, and returns the fixed answer. It captures `this`, so triggers must
    // happen while the object lives.
    TypingModelDialog::Hook() = [this, answer](const TypingModel& current) {
      shown.push_back(TypingModelText(current));
      return answer;
    };
  }
  // Clearing the hook makes later code show the real dialog again.
  ~DialogAnswer() { TypingModelDialog::Hook() = nullptr; }
  std::vector<std::string> shown;
};

// Searches only the widget's own action list, by objectName; nullptr when none matches.
QAction* ActionNamed(QWidget* widget, const char* name) {
  for (QAction* action : widget->actions()) {
    if (action->objectName() == QLatin1String(name)) return action;
  }
  return nullptr;
}

}  // namespace

class TypingModelWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogShowsAndReadsEveryControl() {
    UiTestEnvironment env;
    // Starting from "auto=3,topup": the combo holds four bases, the spin box shows 3 and is
    // enabled, the box is checked, and Model() gives the same text back.
    TypingModelDialog dialog(nullptr, *ParseTypingModel("auto=3,topup"));
    auto* base = Child<QComboBox>(&dialog, "modelBase");
    auto* keys = Child<QSpinBox>(&dialog, "modelKeys");
    auto* topup = Child<QCheckBox>(&dialog, "modelTopup");
    QVERIFY(base && keys && topup);
    QCOMPARE(base->count(), 4);
    QCOMPARE(keys->value(), 3);
    QVERIFY(keys->isEnabled());
    QVERIFY(topup->isChecked());
    QCOMPARE(TypingModelText(dialog.Model()), std::string("auto=3,topup"));
    // N counts only for auto=N.
    base->setCurrentIndex(3);
    // Index 3 disables the key count. With topup cleared it reads "unique", while index 1 reads
    // "space".
    QVERIFY(!keys->isEnabled());
    topup->setChecked(false);
    QCOMPARE(TypingModelText(dialog.Model()), std::string("unique"));
    base->setCurrentIndex(1);
    QCOMPARE(TypingModelText(dialog.Model()), std::string("space"));
    // A default TypingModel shows and reads back as "spec".
    QCOMPARE(TypingModelText(TypingModelDialog(nullptr, TypingModel{}).Model()),
             std::string("spec"));
    // The title names the entry whose model it chooses.
    QCOMPARE(TypingModelDialog(nullptr, TypingModel{}).windowTitle(), ui::Tr("输入方式"));
    // The entry name given as the third argument follows a full-width colon in the title.
    QCOMPARE(TypingModelDialog(nullptr, TypingModel{}, ui::Tr("甲")).windowTitle(),
             ui::Tr("输入方式：甲"));
  }

  void mainListWritesReadsAndRemovesTheModelFile() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我wo_ ");
    MainWindow window;
    auto* roster = Child<QListWidget>(&window, "列表框1");
    QAction* action = ActionNamed(roster, "modelAction");
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), ui::Tr("输入方式…"));
    {
      DialogAnswer answer(*ParseTypingModel("unique,topup"));
      action->trigger();  // nothing selected: nothing asked
      QVERIFY(answer.shown.empty());
      // With no model file yet, the dialog opens on "spec".
      roster->setCurrentRow(0);
      action->trigger();
      QCOMPARE(answer.shown, std::vector<std::string>{"spec"});
    }
    // The answer is written as its text plus a newline.
    QCOMPARE(ReadWholeFile(ModelPath("甲")), std::string("unique,topup\n"));
    {
      DialogAnswer cancel(std::nullopt);
      // The dialog opens on the stored "unique,topup". Cancelling leaves the file as it was.
      action->trigger();
      QCOMPARE(cancel.shown, std::vector<std::string>{"unique,topup"});
    }
    QCOMPARE(ReadWholeFile(ModelPath("甲")), std::string("unique,topup\n"));
    {
      DialogAnswer spec(TypingModel{});
      // Choosing "spec" removes the file instead of writing it.
      action->trigger();
    }
    QVERIFY(!PathExists(ModelPath("甲")));
    // The roster never lists the model file.
    QCOMPARE(roster->count(), 1);
    // None of these steps raises a message box.
    QVERIFY(env.messages.isEmpty());
  }

  void registrationWritesTheChosenModelWithTheEntry() {
    UiTestEnvironment env;
    // The contest folder must exist before the window is built.
    EnsureContestFolder();
    RegistrationWindow w;
    std::unique_ptr<QMenu> menu(w.CreateTableContextMenu());
    QAction* action = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->objectName() == QLatin1String("modelAction")) action = a;
    }
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), ui::Tr("输入方式…"));
    {
      DialogAnswer answer(*ParseTypingModel("space"));
      // The choice is held until registration.
      action->trigger();
    }
    // Nothing is written before the entry is.
    QVERIFY(!PathExists(ModelPath("仓颉")));
    Child<QLineEdit>(&w, "编辑框1")->setText(ui::Tr("仓颉"));
    Child<QPlainTextEdit>(&w, "超级编辑框1")->setPlainText(ui::Tr("我hqi\n"));
    // Registering the entry writes its table and, with it, the model chosen earlier.
    QTest::mouseClick(Child<QPushButton>(&w, "按钮1"), Qt::LeftButton);
    QCOMPARE(env.messages, QStringList{ui::Tr("报名成功！你可以随时参加比赛。")});
    QCOMPARE(ReadWholeFile(ModelPath("仓颉")), std::string("space\n"));
  }

  void arenaAndTournamentRaceUnderTheStoredModels() {
    UiTestEnvironment env;
    env.WriteEntry("A", "我wo_ 们men_ 的d_ ");
    env.WriteEntry("B", "我wo_ 们men_ 的d_ ");
    std::ofstream(ModelPath("A")) << "unique\n";
    // Under UTF-8 these are the model files of A (champion) and B (challenger).
    std::ofstream(ModelPath("B")) << "nonsense\n";  // read as spec, and said so
    Session().championName = "A";
    Session().challengerName = "B";
    {
      ArenaWindow arena;
      Child<QComboBox>(&arena, "组合框1")->setCurrentIndex(13);
      Child<QTextEdit>(&arena, "超级编辑框1")->setPlainText(ui::Tr("我们的"));
      QTest::mouseClick(Child<QPushButton>(&arena, "按钮2"), Qt::LeftButton);
      // Waits until the race has finished.
      QTRY_COMPARE(Session().raceBusy, 0);
      // unique: wo, men, d (each code alone) against spec's wo_, men_, d_.
      QCOMPARE(Child<QLineEdit>(&arena, "总按键框")->text(), QStringLiteral("6"));
      QCOMPARE(Child<QLineEdit>(&arena, "总按键框2")->text(), QStringLiteral("9"));
      // The classes follow the table's codes: 的 d_ one-code, 我 wo_ two-code, 们 men_ three-code.
      QCOMPARE(Child<QLineEdit>(&arena, "一码字")->text(), QStringLiteral("1"));
      QCOMPARE(Child<QLineEdit>(&arena, "二码字")->text(), QStringLiteral("1"));
      QCOMPARE(Child<QLineEdit>(&arena, "三码字")->text(), QStringLiteral("1"));
      // The status bar notes that B's model text could not be read.
      QVERIFY(Child<QStatusBar>(&arena, "状态条1")->currentMessage().contains(ui::Tr("输入方式")));
    }
    TournamentWindow window;
    window.show();
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(ui::Tr("我们的"));
    QTest::mouseClick(Child<QPushButton>(&window, "开始"), Qt::LeftButton);
    // Waits up to 30 s for the run to end with a result.
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    auto* standings = Child<QTableWidget>(&window, "排名表");
    // The model column is the last one, and column 1 holds the entry name.
    const int last = standings->columnCount() - 1;
    QCOMPARE(standings->horizontalHeaderItem(last)->text(), ui::Tr("输入方式"));
    QCOMPARE(standings->item(0, 1)->text(), QStringLiteral("A"));
    QCOMPARE(standings->item(0, last)->text(), QStringLiteral("unique"));
    QCOMPARE(standings->item(1, last)->text(), QStringLiteral("spec"));
    // The first solo's key count matches A's 6 in the arena race.
    QCOMPARE(window.result()->solos[0].figures.keyCount, 6);
  }
};

QTEST_MAIN(TypingModelWindowTest)
#include "typing_model_window_test.moc"
