#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTableWidget>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "arena/word_table.h"
#include "gui/main_window.h"
#include "gui/text_convert.h"
#include "gui/tournament_window.h"
#include "session/roster.h"
#include "text/gbk.h"
#include "text/sha256.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::Click;
using xuanshu::testing::ReadFile;
using xuanshu::testing::Repeat;
using xuanshu::testing::Screenshot;
using xuanshu::testing::UiTestEnvironment;

namespace {}  // namespace

class TournamentWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void RunsShowsCopiesAndExports() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我w 他t 的d ");
    env.WriteEntry("乙", "我wo 他ta 的de ");
    env.WriteEntry("丙", "我wo 他t ");
    TournamentWindow window;
    window.show();
    QCOMPARE(Child<QListWidget>(&window, "参赛列表")->count(), 3);
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(Repeat("我他的，", 3000));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);

    auto* standings = Child<QTableWidget>(&window, "排名表");
    QCOMPARE(standings->rowCount(), 3);
    QCOMPARE(standings->item(0, 1)->text(), ui::Tr("甲"));
    QCOMPARE(standings->item(0, 2)->text(), QStringLiteral("2"));
    // Sorting by a figure column sorts by the number.
    standings->sortItems(7, Qt::DescendingOrder);
    QCOMPARE(standings->item(0, 1)->text(), ui::Tr("甲"));
    const QList<QSvgWidget*> charts = window.findChildren<QSvgWidget*>();
    QCOMPARE(charts.size(), 8);
    // The pair matrix of championBetter and the interval of each entry's keys per character.
    QVERIFY(window.findChild<QSvgWidget*>(QStringLiteral("chart-confidence")) != nullptr);
    QCOMPARE(standings->columnCount(), 12);
    QCOMPARE(standings->horizontalHeaderItem(8)->text(), ui::Tr("95%区间"));
    for (int row = 0; row < standings->rowCount(); ++row) {
      const QString interval = standings->item(row, 8)->text();
      QVERIFY2(interval.startsWith(QLatin1Char('[')) && interval.endsWith(QLatin1Char(']')),
               qPrintable(interval));
    }
    for (QSvgWidget* chart : charts)
      QVERIFY(chart->renderer()->isValid());
    auto* progress = Child<QProgressBar>(&window, "进度条");
    QCOMPARE(progress->value(), progress->maximum());
    QCOMPARE(progress->maximum(), 6);

    Click(&window, "复制排名");
    QVERIFY(QApplication::clipboard()->text().contains(ui::Tr("乙")));
    QVERIFY(QApplication::clipboard()->text().startsWith(ui::Tr("名次")));

    const QString report = QDir(QString::fromStdString(env.runDirectory().string()))
                               .filePath(QStringLiteral("报告.html"));
    QVERIFY(window.ExportReport(report));
    const std::string html = ReadFile(report);
    QVERIFY(html.find("循环赛报告") != std::string::npos);
    QVERIFY(html.find("id=\"chart-pairs\"") != std::string::npos);
    QVERIFY(html.find("id=\"chart-confidence\"") != std::string::npos);
    // Each entry's analysis, as the command line's report gives it.
    QVERIFY(html.find("方案分析") != std::string::npos);
    QVERIFY(html.find("键位热图：乙") != std::string::npos);
    // The footer names the article (the box's text in UTF-8) and each entry file by SHA-256.
    const std::string boxText =
        Child<QPlainTextEdit>(&window, "赛文框")->toPlainText().toStdString();
    QVERIFY(html.find(Sha256Hex(boxText)) != std::string::npos);
    QVERIFY(html.find(Sha256Hex(ReadFile(QString::fromStdString(
                EntryFilePath(ui::ToGbk(ui::Tr("甲"))).string())))) != std::string::npos);
    Screenshot(&window, "tournament_window_finished");
    // A report path that cannot be written: a message, nothing written.
    QVERIFY(!window.ExportReport(QStringLiteral("/nonexistent-folder/x.html")));
    QCOMPARE(env.messages.size(), 1);
  }

  void StopEndsTheWorkerAndLeavesTheWindowUsable() {
    UiTestEnvironment env;
    // An empty code sends every race to the clock: minutes of work over this article.
    env.WriteEntry("慢一", "我 他abcde ");
    env.WriteEntry("慢二", "我 他abcdef ");
    env.WriteEntry("慢三", "我 他abcdefg ");
    TournamentWindow window;
    window.show();
    Child<QPlainTextEdit>(&window, "赛文框")
        ->setPlainText(QStringLiteral("我") + Repeat("他", 400000));
    Click(&window, "开始");
    QVERIFY(window.running());
    QVERIFY(!Child<QPushButton>(&window, "开始")->isEnabled());
    // The window answers while the worker runs.
    QTest::qWait(300);
    QVERIFY(window.running());
    Screenshot(&window, "tournament_window_running");
    QElapsedTimer timer;
    timer.start();
    Click(&window, "停止");
    qInfo("stop took %lld ms", static_cast<long long>(timer.elapsed()));
    QVERIFY(!window.running());
    QCOMPARE(Child<QLabel>(&window, "状态")->text(), ui::Tr("已停止。"));
    QVERIFY(Child<QPushButton>(&window, "开始")->isEnabled());
    QVERIFY(window.result() == nullptr);
    Screenshot(&window, "tournament_window_stopped");

    // Usable again: a short run finishes and exports.
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(Repeat("他", 100));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    QVERIFY(window.ExportReport(QString::fromStdString((env.runDirectory() / "r.html").string())));
    Screenshot(&window, "tournament_window_exported");
    // Closing during a run leaves no thread behind (the destructor stops and joins).
    auto* second = new TournamentWindow;
    Child<QPlainTextEdit>(second, "赛文框")
        ->setPlainText(QStringLiteral("我") + Repeat("他", 400000));
    QVERIFY(second->Start());
    QTest::qWait(50);
    delete second;
  }

  void WordAwareRunShowsBothFigures() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我w 他t 的d ");
    env.WriteEntry("乙", "我wo 他ta 的de ");
    env.WriteEntry("丙", "我wo 他t ");
    const auto writeWords = [&](const char* name, const std::string& bytes) {
      std::ofstream(env.contestFolder() / std::filesystem::path(std::string(name) + ".WORDS"),
                    std::ios::binary)
          << bytes;
    };
    writeWords("乙",
               WordFileContent(Utf8ToGbk("我他的x ").text, Utf8ToGbk("我wo 他ta 的de ").text));
    writeWords("丙", "not a word table");
    TournamentWindow window;
    window.show();
    auto* words = Child<QCheckBox>(&window, "按词组");
    QVERIFY(!words->isChecked());
    // The box sits in the row of the result buttons, left of them, overlapping nothing.
    auto* copy = Child<QPushButton>(&window, "复制排名");
    QVERIFY(words->geometry().right() < copy->geometry().left());
    QCOMPARE(words->parentWidget(), copy->parentWidget());
    QVERIFY(!words->geometry().intersects(Child<QWidget>(&window, "图表区")->geometry()));
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(Repeat("我他的。", 300));
    auto* standings = Child<QTableWidget>(&window, "排名表");
    const auto names = [&] {
      QStringList list;
      for (int row = 0; row < standings->rowCount(); ++row)
        list << standings->item(row, 1)->text();
      return list;
    };

    // By characters 甲 wins everything.
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    // Keys per hanzi and over the hanzi every entry holds come after the interval, then how each
    // entry was typed.
    QCOMPARE(standings->columnCount(), 12);
    QCOMPARE(standings->horizontalHeaderItem(9)->text(), ui::Tr("每汉字"));
    QCOMPARE(standings->horizontalHeaderItem(10)->text(), ui::Tr("共同汉字每字"));
    QCOMPARE(standings->horizontalHeaderItem(11)->text(), ui::Tr("输入方式"));
    QCOMPARE(standings->item(0, 11)->text(), QStringLiteral("spec"));
    QCOMPARE(names(), (QStringList{ui::Tr("甲"), ui::Tr("丙"), ui::Tr("乙")}));

    // By words 乙 types 我他的 in one key; each entry wins once and the solo word keys per
    // character decide.
    words->setChecked(true);
    Click(&window, "开始");
    QVERIFY(!words->isEnabled() || !window.running());
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    QVERIFY(words->isEnabled());
    QVERIFY(window.result()->words);
    QCOMPARE(standings->columnCount(), 14);
    QCOMPARE(standings->horizontalHeaderItem(11)->text(), ui::Tr("按词组每汉字"));
    QCOMPARE(standings->horizontalHeaderItem(13)->text(), ui::Tr("输入方式"));
    QCOMPARE(standings->horizontalHeaderItem(8)->text(), ui::Tr("按词组平均每字"));
    QCOMPARE(standings->horizontalHeaderItem(9)->text(), ui::Tr("按词组速度"));
    QCOMPARE(standings->horizontalHeaderItem(10)->text(), ui::Tr("95%区间"));
    QCOMPARE(names(), (QStringList{ui::Tr("乙"), ui::Tr("甲"), ui::Tr("丙")}));
    // Both figures side by side: 乙 needs two keys a character alone, one key for three with words.
    QCOMPARE(standings->item(0, 6)->text(), QStringLiteral("2"));
    QCOMPARE(standings->item(0, 8)->text(), QStringLiteral("0.33"));
    QCOMPARE(standings->item(2, 6)->text(), standings->item(2, 8)->text());
    // 甲 has no word file and 丙 an unusable one: both race characters only, and it is said.
    const QString status = Child<QLabel>(&window, "状态")->text();
    const QString note = status.mid(status.indexOf(ui::Tr("只按单字：")));
    QVERIFY2(
        note.contains(ui::Tr("甲")) && note.contains(ui::Tr("丙")) && !note.contains(ui::Tr("乙")),
        qPrintable(status));
    Click(&window, "复制排名");
    QVERIFY(QApplication::clipboard()->text().contains(ui::Tr("按词组平均每字")));
    Screenshot(&window, "tournament_window_words");

    // Unchecked again: the characters-only columns.
    words->setChecked(false);
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    QCOMPARE(standings->columnCount(), 12);
    QCOMPARE(standings->horizontalHeaderItem(8)->text(), ui::Tr("95%区间"));
    QVERIFY(!Child<QLabel>(&window, "状态")->text().contains(ui::Tr("只按单字")));
  }

  void BadInputGetsAMessage() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我w ");
    env.WriteEntry("乙", "我wo ");
    TournamentWindow window;
    QVERIFY(!window.Start());  // empty article
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(QStringLiteral(" \n\t"));
    QVERIFY(!window.Start());  // blank article
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(ui::Tr("我我"));
    Child<QListWidget>(&window, "参赛列表")->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!window.Start());  // one entry
    QCOMPARE(env.messages.size(), 3);
    QVERIFY(!window.running());
  }

  void MainWindowOpensItFromTheListWithoutMovingIt() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我w ");
    MainWindow main;
    main.show();
    auto* roster = Child<QListWidget>(&main, "列表框1");
    QCOMPARE(roster->geometry(), QRect(8, 56, 216, 288));
    QCOMPARE(roster->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = nullptr;
    for (QAction* a : roster->actions()) {
      if (a->text() == ui::Tr("循环赛…")) action = a;
    }
    QVERIFY(action != nullptr);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    action->trigger();
    auto* window = main.findChild<TournamentWindow*>(QStringLiteral("TournamentWindow"));
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    action->trigger();  // raised again, not opened twice
    QCOMPARE(main.findChildren<TournamentWindow*>().size(), 1);
    QCOMPARE(roster->geometry(), QRect(8, 56, 216, 288));
  }
};

QTEST_MAIN(TournamentWindowTest)
#include "tournament_window_test.moc"
