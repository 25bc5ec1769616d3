#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>

#include "gui/analysis_window.h"
#include "gui/main_window.h"
#include "gui/run_panel.h"
#include "gui/text_convert.h"
#include "gui/tournament_window.h"
#include "report/analysis_report.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::Click;
using xuanshu::testing::ReadFile;
using xuanshu::testing::Repeat;
using xuanshu::testing::Screenshot;
using xuanshu::testing::UiTestEnvironment;

namespace {

// A run window whose work throws what it is given: the worker thread must turn it into a refusal
// (a std::exception escaping a thread ends the program).
class ThrowingWindow : public RunPanel {
 public:
  explicit ThrowingWindow(std::function<void()> thrower)
      : RunPanel(nullptr, Setup()), thrower_(std::move(thrower)) {
    FinishLayout(new QVBoxLayout, 1);
  }

 protected:
  Run Prepare(RunInput) override {
    Run run;
    run.steps = 1;
    run.work = [this] {
      thrower_();
      return RunEnd{};
    };
    return run;
  }
  void ShowResult() override {}
  bool HasResult() const override { return false; }
  GbkText ResultTable() const override { return {}; }
  std::string ReportHtml() const override { return {}; }

 private:
  static RunPanelSetup Setup() {
    return RunPanelSetup{"throwing", "throwing", QSize(600, 400), "entries",
                         "方案列表", "article",  "文章框",        WordsPlace::kRunRow,
                         "",         "复制",     "x.html",        "busy",
                         1,          "too few",  "blank"};
  }
  std::function<void()> thrower_;
};

QStringList Checked(QListWidget* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
  }
  return names;
}

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void AnalysesShowsCopiesAndExports() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我wo_ 他ta 的d ");
    env.WriteEntry("乙", "我w 他t2 的de ");
    AnalysisWindow window;
    window.show();
    QCOMPARE(Checked(Child<QListWidget>(&window, "方案列表")).size(), 2);
    // Nothing to analyse: a message, no run.
    Click(&window, "开始");
    QVERIFY(!window.running());
    QCOMPARE(env.messages.size(), 1);

    Child<QPlainTextEdit>(&window, "文章框")->setPlainText(Repeat("我他的，", 3000));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    const AnalysisResult& r = *window.result();
    QCOMPARE(r.entries.size(), std::size_t{2});
    QCOMPARE(r.entries[0].characters, 9000);
    QCOMPARE(r.entries[0].keys, 3000 * (3 + 2 + 1));
    auto* progress = Child<QProgressBar>(&window, "进度条");
    QCOMPARE(progress->value(), progress->maximum());
    // Per entry a heat map, class bars and the finger and row load, then the windows'
    // distributions.
    const QList<QSvgWidget*> charts = window.findChildren<QSvgWidget*>();
    QCOMPARE(charts.size(), 2 * 3 + 2);
    QCOMPARE(window.findChildren<QSvgWidget*>(ui::Tr("手指与排的负荷")).size(), 2);
    // The class bars and the overview define every class and mark in their tooltips.
    const QString legend = QString::fromStdString(TransitionLegendText()).trimmed();
    for (QSvgWidget* classes : window.findChildren<QSvgWidget*>(ui::Tr("击键组合分类")))
      QCOMPARE(classes->toolTip(), legend);
    QCOMPARE(Child<QPlainTextEdit>(&window, "总览")->toolTip(), legend);
    QVERIFY(legend.contains(ui::Tr("错手：")));
    // A same-finger row of the drill-down names its class and what it means.
    int sameFingerRows = 0;
    for (QTableWidget* table : window.findChildren<QTableWidget*>(ui::Tr("明细"))) {
      for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 0);
        if (!item->text().startsWith(ui::Tr("同指 "))) continue;
        ++sameFingerRows;
        const QString tip = item->toolTip();
        QVERIFY2(
            tip.contains(ui::Tr("：")) && item->text().endsWith(tip.section(ui::Tr("："), 0, 0)),
            qPrintable(item->text() + QStringLiteral(" / ") + tip));
      }
    }
    QVERIFY(sameFingerRows > 0);
    for (QSvgWidget* chart : charts)
      QVERIFY(chart->renderer()->isValid());
    QCOMPARE(window.findChildren<QTableWidget*>(ui::Tr("字频分层")).size(), 2);
    auto* drill = window.findChildren<QTableWidget*>(ui::Tr("明细")).value(1);
    QVERIFY(drill != nullptr);
    // 乙's costliest: 他 (t2) and 的 (de) 6000 keys each, 他 first in the article.
    QCOMPARE(drill->item(0, 1)->text(), ui::Tr("他"));
    QCOMPARE(drill->item(0, 4)->text(), QStringLiteral("6000"));
    // The results page is the one place that scrolls: every table and the overview inside it show
    // all their rows and columns.
    auto* page = Child<QScrollArea>(&window, "结果区");
    QApplication::processEvents();
    QList<QAbstractScrollArea*> inner;  // the overview and the tables, not their headers
    for (QAbstractScrollArea* area : page->widget()->findChildren<QAbstractScrollArea*>()) {
      if (qobject_cast<QHeaderView*>(area) == nullptr) inner << area;
    }
    QCOMPARE(inner.size(), 1 + 2 * 2);
    for (QAbstractScrollArea* area : inner) {
      QVERIFY2(
          area->verticalScrollBar()->maximum() == 0 && area->horizontalScrollBar()->maximum() == 0,
          qPrintable(area->objectName() + QStringLiteral(" %1 %2")
                                              .arg(area->verticalScrollBar()->maximum())
                                              .arg(area->horizontalScrollBar()->maximum())));
    }
    QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
    Screenshot(&window, "analysis_window_finished");

    Click(&window, "复制");
    const QString copied = QApplication::clipboard()->text();
    QVERIFY(copied.startsWith(ui::Tr("方案")));
    QVERIFY(copied.contains(ui::Tr("乙")));
    QVERIFY(copied.contains(ui::Tr("同指大跨排")));

    const QString report = QDir(QString::fromStdString(env.runDirectory().string()))
                               .filePath(QStringLiteral("分析.html"));
    QVERIFY(window.ExportReport(report));
    const std::string html = ReadFile(report);
    QVERIFY(html.find("<h1>方案分析</h1>") != std::string::npos);
    QVERIFY(html.find("键位热图：乙") != std::string::npos);
    QVERIFY(Child<QLabel>(&window, "状态")->text().contains(report));
    Screenshot(&window, "analysis_window_exported");
    // A report written through a link is written where the link points; the link stays.
    const std::filesystem::path target = env.runDirectory() / "target.html";
    const std::filesystem::path link = env.runDirectory() / "link.html";
    std::filesystem::create_symlink(target, link);
    QVERIFY(window.ExportReport(QString::fromStdString(link.string())));
    QVERIFY(std::filesystem::is_symlink(link));
    QCOMPARE(ReadFile(QString::fromStdString(target.string())), html);
    QVERIFY(!window.ExportReport(QStringLiteral("/nonexistent-folder/x.html")));
    QCOMPARE(env.messages.size(), 2);
  }

  // "打开文章…" with several files analyses them as a corpus: each on its own, the views showing
  // the pooled analysis, the copied table and the page each article's too.
  void AnalysesSeveralArticleFilesAsACorpus() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我wo_ 他ta 的d ");
    env.WriteEntry("乙", "我w 他t2 的de ");
    const auto write = [&env](const char* name, const QString& text) {
      const std::filesystem::path path = env.runDirectory() / name;
      std::ofstream(path, std::ios::binary) << text.toStdString();
      return QString::fromStdString(path.string());
    };
    const QStringList files = {write("a.txt", Repeat("我他的，", 300)),
                               write("b.txt", Repeat("他他的", 200))};
    AnalysisWindow window;
    window.show();
    QVERIFY(window.OpenArticleFiles(files));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.corpusResult() != nullptr, 30000);
    const CorpusAnalysisResult& r = *window.corpusResult();
    QVERIFY(r.ok());
    QCOMPARE(r.sources.size(), std::size_t{2});
    QCOMPARE(window.result(), &r.pooled);
    // 甲: 300 × (3 + 2 + 1) keys in a.txt, 200 × (2 + 2 + 1) in b.txt; no transition between them.
    QCOMPARE(r.sources[0].entries[0].keys, 1800);
    QCOMPARE(r.sources[1].entries[0].keys, 1000);
    QCOMPARE(r.pooled.entries[0].keys, 2800);
    QCOMPARE(r.pooled.entries[0].all.total,
             r.sources[0].entries[0].all.total + r.sources[1].entries[0].all.total);
    auto* progress = Child<QProgressBar>(&window, "进度条");
    QCOMPARE(progress->value(), progress->maximum());
    const QString overview = Child<QPlainTextEdit>(&window, "总览")->toPlainText();
    QVERIFY(overview.contains(QStringLiteral("a.txt")) &&
            overview.contains(QStringLiteral("b.txt")));
    QVERIFY(Child<QLabel>(&window, "状态")->text().contains(ui::Tr("2 篇文章")));
    Screenshot(&window, "analysis_window_corpus");
    const QString report = QDir(QString::fromStdString(env.runDirectory().string()))
                               .filePath(QStringLiteral("分析.html"));
    QVERIFY(window.ExportReport(report));
    const std::string html = ReadFile(report);
    QVERIFY(html.find("<h2>各篇</h2>") != std::string::npos);
    QVERIFY(html.find("b.txt") != std::string::npos);

    // Back to one article: the views are the analysis of the box's text alone.
    window.SetArticle(Repeat("我他的，", 300));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    QVERIFY(window.corpusResult() == nullptr);
    QCOMPARE(window.result()->entries[0].keys, 1800);
  }

  void EachEntryIsTypedUnderItsModel() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我wo 他ta ");
    env.WriteEntry("乙", "我wo 他ta ");
    std::ofstream(env.runDirectory() / std::filesystem::path(u8"参赛输入法/甲.MODEL")) << "space\n";
    AnalysisWindow window;
    window.show();
    Child<QPlainTextEdit>(&window, "文章框")->setPlainText(Repeat("我他", 100));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    const AnalysisResult& r = *window.result();
    QCOMPARE(r.entries.size(), std::size_t{2});
    // Under space every code ends in the space bar; 乙 has no model file.
    QCOMPARE(TypingModelText(r.entries[0].model), std::string("space"));
    QCOMPARE(r.entries[0].keys, 100 * (3 + 3));
    QCOMPARE(TypingModelText(r.entries[1].model), std::string("spec"));
    QCOMPARE(r.entries[1].keys, 100 * (2 + 2));
    QStringList titles;
    for (const QLabel* label : window.findChildren<QLabel*>())
      titles << label->text();
    QVERIFY(titles.contains(ui::Tr("甲（space）")));
    QVERIFY(titles.contains(ui::Tr("乙")));
  }

  // An article with no-break spaces, opened from its file or pasted, reads as the command line
  // reads it (the end-to-end test of analyze reads the same file): each no-break space is a space,
  // so none is counted or set aside as a missing character.
  void AnArticleWithNoBreakSpacesReadsAsTheCommandLineReadsIt() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我wo_ 们men_ 的d_ 书s_ ，,_ 。._ ");
    const QString file = QStringLiteral(XUANSHU_TEST_DATA_DIR "/no_break_spaces.txt");
    AnalysisWindow window;
    window.show();
    QVERIFY(window.OpenArticleFile(file));
    auto* box = Child<QPlainTextEdit>(&window, "文章框");
    QVERIFY(box->document()->toRawText().contains(QChar(0x00A0)));
    const QString pasted = box->toPlainText().replace(QChar(' '), QChar(0x00A0));
    for (const QString& article : {QString(), pasted}) {
      if (!article.isNull()) box->setPlainText(article);
      Click(&window, "开始");
      QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
      const AnalysisResult& r = *window.result();
      // 我们的书，他的书。我们: eleven characters; 他, missing from the table, is set aside.
      QCOMPARE(r.articleChars, 11);
      QCOMPARE(r.entries[0].raceCharTotal, 10);
      QCOMPARE(r.entries[0].drill.missing.size(), std::size_t{1});
      QCOMPARE(ui::ToQString(r.entries[0].drill.missing[0].text), ui::Tr("他"));
    }
    QVERIFY(env.messages.isEmpty());

    // A file valid in neither encoding: the window says the bytes it drops, as the command line
    // does ("read as UTF-8, 1 invalid byte(s) dropped").
    const std::filesystem::path bad = env.runDirectory() / "bad.txt";
    std::ofstream(bad, std::ios::binary) << "\xE6\x88\x91\xFF\xE7\x9A\x84";
    QVERIFY(window.OpenArticleFile(QString::fromStdString(bad.string())));
    QCOMPARE(box->toPlainText(), ui::Tr("我的"));
    QCOMPARE(env.messages.size(), 1);
    QVERIFY2(env.messages[0].contains(ui::Tr("已按 UTF-8 读入，去掉了 1 个无效字节")),
             qPrintable(env.messages[0]));
  }

  void StopEndsTheWorkerAndLeavesTheWindowUsable() {
    UiTestEnvironment env;
    // An empty code sends the solo race to the clock: long work over this article.
    env.WriteEntry("慢", "我 他abcde ");
    AnalysisWindow window;
    window.show();
    Child<QPlainTextEdit>(&window, "文章框")
        ->setPlainText(QStringLiteral("我") + Repeat("他", 400000));
    Click(&window, "开始");
    QVERIFY(window.running());
    QVERIFY(!Child<QPushButton>(&window, "开始")->isEnabled());
    Screenshot(&window, "analysis_window_running");
    Click(&window, "停止");
    QVERIFY(!window.running());
    QVERIFY(window.result() == nullptr);
    QVERIFY(Child<QPushButton>(&window, "开始")->isEnabled());
    QVERIFY(!Child<QPushButton>(&window, "导出报告…")->isEnabled());
  }

  void AWorkerThatThrowsEndsTheRunAsRefusedInTheStatusLine() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我w 他t ");
    const std::function<void()> throwers[] = {[] { throw std::bad_alloc(); },
                                              [] { throw std::length_error("too long a table"); }};
    const char* const said[] = {"内存不足", "too long a table"};
    for (int i = 0; i < 2; ++i) {
      ThrowingWindow window(throwers[i]);
      window.show();
      Child<QPlainTextEdit>(&window, "文章框")->setPlainText(Repeat("我他", 10));
      Click(&window, "开始");
      QTRY_VERIFY_WITH_TIMEOUT(!window.running(), 10000);
      QVERIFY2(Child<QLabel>(&window, "状态")->text().contains(ui::Tr(said[i])),
               qPrintable(Child<QLabel>(&window, "状态")->text()));
      QVERIFY(Child<QPushButton>(&window, "开始")->isEnabled());
    }
  }

  void ReachedFromTheMainListAndTheStandings() {
    UiTestEnvironment env;
    env.WriteEntry("甲", "我w 他t ");
    env.WriteEntry("乙", "我wo 他ta ");
    MainWindow main;
    main.show();
    auto* roster = Child<QListWidget>(&main, "列表框1");
    const QRect before = roster->geometry();
    auto* action = main.findChild<QAction*>(QStringLiteral("analysisAction"));
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), ui::Tr("方案分析…"));
    QVERIFY(roster->actions().contains(action));
    roster->setCurrentRow(1);
    action->trigger();
    auto* window = main.findChild<AnalysisWindow*>();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(Checked(Child<QListWidget>(window, "方案列表")), QStringList{roster->item(1)->text()});
    QCOMPARE(roster->geometry(), before);

    TournamentWindow tournament;
    tournament.show();
    Child<QPlainTextEdit>(&tournament, "赛文框")->setPlainText(Repeat("我他", 50));
    Child<QComboBox>(&tournament, "速度框")->setCurrentIndex(3);
    Child<QCheckBox>(&tournament, "按词组")->setChecked(true);
    Click(&tournament, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!tournament.running() && tournament.result() != nullptr, 30000);
    auto* standings = Child<QTableWidget>(&tournament, "排名表");
    standings->setCurrentCell(1, 1);
    // A mark after the shown name (a speed on missing equivalents) still finds the entry.
    const QString shownName = standings->item(1, 1)->text();
    standings->item(1, 1)->setText(shownName + QStringLiteral("*"));
    auto* fromStandings = tournament.findChild<QAction*>(QStringLiteral("analysisAction"));
    QVERIFY(fromStandings != nullptr);
    QVERIFY(standings->actions().contains(fromStandings));
    fromStandings->trigger();
    auto* analysis = tournament.findChild<AnalysisWindow*>();
    QVERIFY(analysis != nullptr);
    QCOMPARE(Checked(Child<QListWidget>(analysis, "方案列表")), QStringList{shownName});
    // The tournament's rate and words come along.
    QCOMPARE(Child<QComboBox>(analysis, "速度框")->currentIndex(), 3);
    QVERIFY(Child<QCheckBox>(analysis, "按词组")->isChecked());
    QCOMPARE(Child<QPlainTextEdit>(analysis, "文章框")->toPlainText(), Repeat("我他", 50));
    Click(analysis, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!analysis->running() && analysis->result() != nullptr, 30000);
    QCOMPARE(analysis->result()->entries.size(), std::size_t{1});
  }
};

QTEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"
