#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTableWidget>
#include <QtTest>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "gui/analysis_window.h"
#include "gui/head_to_head_window.h"
#include "gui/main_window.h"
#include "gui/text_convert.h"
#include "gui/tournament_window.h"
#include "text/gbk.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::Click;
using xuanshu::testing::Items;
using xuanshu::testing::OnNextModal;
using xuanshu::testing::Repeat;
using xuanshu::testing::Screenshot;
using xuanshu::testing::UiTestEnvironment;

namespace {

// Three entries: 乙 types 他 with one key more than 甲, 丙 types 我 with one key more and 的 with
// one key fewer; everything else alike.
void WriteEntries(UiTestEnvironment& env) {
  env.WriteEntry("甲", "我w 他t 的dd 了l ");
  env.WriteEntry("乙", "我w 他ta 的dd 了l ");
  env.WriteEntry("丙", "我wo 他t 的d 了l ");
}

QString WriteArticle(UiTestEnvironment& env, const char* name, const QString& text) {
  const std::filesystem::path path = env.runDirectory() / name;
  std::ofstream(path, std::ios::binary) << text.toStdString();
  return QString::fromStdString(path.string());
}

// The table's rows: character → its cells.
std::map<QString, QStringList> Rows(QTableWidget* table) {
  std::map<QString, QStringList> rows;
  for (int row = 0; row < table->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
      cells << table->item(row, column)->text();
    rows[cells[0]] = cells;
  }
  return rows;
}

// The Δ按键 column summed, read back from the shown text.
std::int64_t DeltaColumnSum(QTableWidget* table) {
  std::int64_t sum = 0;
  for (int row = 0; row < table->rowCount(); ++row)
    sum += table->item(row, 4)->text().remove(QLatin1Char(',')).toLongLong();
  return sum;
}

// A point of the matrix widget whose cell is the race of `champion` (row) against `challenger`.
std::optional<QPoint> CellOf(TournamentWindow& window, QSvgWidget* matrix, std::size_t champion,
                             std::size_t challenger) {
  for (int y = 0; y < matrix->height(); y += 3) {
    for (int x = 0; x < matrix->width(); x += 3) {
      const auto race = window.MatrixRaceAt(matrix, QPoint(x, y));
      if (race && race->first == champion && race->second == challenger) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

std::size_t EntryNamed(const std::vector<GbkText>& names, const char* utf8) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == Utf8ToGbk(utf8).text) return i;
  }
  return names.size();
}

}  // namespace

class HeadToHeadWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A double-click on a cell of the one-article tournament's pair matrix opens the head-to-head
  // of the row's entry against the column's over the same text; its rows are exactly the
  // characters coded differently and their Δs sum to the difference of the tournament's race.
  void OpensFromTheMatrixCellOverTheArticle() {
    UiTestEnvironment env;
    WriteEntries(env);
    TournamentWindow window;
    window.show();
    const QString text = Repeat("我他的了，我的", 200);
    Child<QPlainTextEdit>(&window, "赛文框")->setPlainText(text);
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    const TournamentResult& r = *window.result();
    auto* matrix = window.findChild<QSvgWidget*>(QStringLiteral("chart-pairs"));
    QVERIFY(matrix != nullptr);

    struct Case {
      const char* a;
      const char* b;
      std::set<QString> characters;
    };
    for (const Case& c :
         {Case{"甲", "乙", {ui::Tr("他")}}, Case{"丙", "甲", {ui::Tr("我"), ui::Tr("的")}}}) {
      const std::size_t a = EntryNamed(r.names, c.a);
      const std::size_t b = EntryNamed(r.names, c.b);
      const std::optional<QPoint> at = CellOf(window, matrix, a, b);
      const std::optional<QPoint> mirror = CellOf(window, matrix, b, a);
      QVERIFY(at.has_value() && mirror.has_value());
      // Rows and columns run in rank order: the better-ranked entry's row lies higher and its
      // column further left.
      const auto rank = [&r](std::size_t entry) {
        std::size_t place = 0;
        while (place < r.standings.size() && r.standings[place].entry != entry)
          ++place;
        return place;
      };
      QCOMPARE(at->y() < mirror->y(), rank(a) < rank(b));
      QCOMPARE(at->x() > mirror->x(), rank(a) < rank(b));
      QTest::mouseDClick(matrix, Qt::LeftButton, Qt::NoModifier, *at);
      HeadToHeadWindow* h2h = window.headToHead();
      QVERIFY(h2h != nullptr);
      QTRY_VERIFY_WITH_TIMEOUT(!h2h->running() && h2h->result() != nullptr, 30000);
      const HeadToHead& h = *h2h->result();
      QCOMPARE(h.championName, r.names[a]);
      QCOMPARE(h.challengerName, r.names[b]);
      QCOMPARE(h.keysPerSecond, r.keysPerSecond);

      auto* table = Child<QTableWidget>(h2h, "逐字表");
      const std::map<QString, QStringList> rows = Rows(table);
      std::set<QString> shown;
      for (const auto& [character, cells] : rows)
        shown.insert(character);
      QCOMPARE(shown, c.characters);
      // Each row's occurrences are the character's count in the article.
      for (const auto& [character, cells] : rows)
        QCOMPARE(QString(cells[1]).remove(QLatin1Char(',')).toLongLong(), text.count(character));
      // The race of the pair in the tournament, whichever side it was champion there.
      std::optional<std::int64_t> raced;
      for (const PairResult& race : r.races) {
        const std::int64_t d =
            std::int64_t{race.figures[1].keyCount} - std::int64_t{race.figures[0].keyCount};
        if (race.champion == a && race.challenger == b) raced = d;
        if (race.champion == b && race.challenger == a) raced = -d;
      }
      QVERIFY(raced.has_value());
      QCOMPARE(DeltaColumnSum(table), *raced);
      const QString summary = Child<QLabel>(h2h, "对比摘要")->text();
      QVERIFY2(summary.contains(ui::Tr("两方按键数之差")) && summary.contains(ui::Tr("相符")) &&
                   !summary.contains(ui::Tr("不符")),
               qPrintable(summary));
      QVERIFY(summary.contains(ui::Tr("胜负把握")));
      QVERIFY(h2h->findChild<QSvgWidget*>(QStringLiteral("chart-gains")) != nullptr ||
              h2h->findChild<QSvgWidget*>(QStringLiteral("chart-losses")) != nullptr);
      for (QSvgWidget* chart : h2h->findChildren<QSvgWidget*>())
        QVERIFY(chart->renderer()->isValid());
      Screenshot(h2h, c.a == std::string("甲") ? "head_to_head_from_matrix" : "head_to_head_two");
      h2h->close();
    }
    // Off the cells and on the diagonal nothing opens.
    QVERIFY(window.OpenHeadToHeadAt(matrix, QPoint(2, 2)) == nullptr);
    const std::size_t first = r.standings[0].entry;
    QVERIFY(!CellOf(window, matrix, first, first).has_value());
  }

  // Several article files make a corpus: the box lists them read-only, the tournament shows the
  // pooled standings and each article's, a cell of its matrix opens the head-to-head over the
  // same files, whose Δs sum to the pooled race's difference, and the analysis from the standings
  // takes them too.
  void RunsACorpusAndOpensTheHeadToHeadOverIt() {
    UiTestEnvironment env;
    WriteEntries(env);
    const QStringList files = {
        WriteArticle(env, "a.txt", Repeat("我他的了，", 300)),
        WriteArticle(env, "b.txt", Repeat("他他了，的", 200)),
    };
    TournamentWindow window;
    window.show();
    auto* box = Child<QPlainTextEdit>(&window, "赛文框");
    QVERIFY(window.OpenArticleFiles(files));
    QCOMPARE(window.articleFiles(), files);
    QVERIFY(box->isReadOnly());
    for (const QString& file : files)
      QVERIFY(box->toPlainText().contains(file));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.corpusResult() != nullptr, 30000);
    QVERIFY(box->isReadOnly());
    const CorpusTournamentResult& r = *window.corpusResult();
    QVERIFY(r.ok());
    QCOMPARE(r.sources.size(), std::size_t{2});
    auto* standings = Child<QTableWidget>(&window, "排名表");
    QCOMPARE(standings->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
      const std::size_t entry = r.pooled.standings[static_cast<std::size_t>(row)].entry;
      QCOMPARE(standings->item(row, 1)->text(), ui::ToQString(r.names[entry]));
    }
    auto* perArticle = Child<QTableWidget>(&window, "各篇排名");
    QVERIFY(perArticle != nullptr);
    QCOMPARE(perArticle->rowCount(), 6);  // three entries on each of two articles
    QCOMPARE(perArticle->item(0, 0)->text(), QStringLiteral("a.txt"));
    QCOMPARE(perArticle->item(3, 0)->text(), QStringLiteral("b.txt"));
    Screenshot(&window, "tournament_corpus_window");

    auto* matrix = window.findChild<QSvgWidget*>(QStringLiteral("chart-pairs"));
    QVERIFY(matrix != nullptr);
    const std::size_t a = EntryNamed(r.names, "乙");
    const std::size_t b = EntryNamed(r.names, "丙");
    const std::optional<QPoint> at = CellOf(window, matrix, a, b);
    QVERIFY(at.has_value());
    QTest::mouseDClick(matrix, Qt::LeftButton, Qt::NoModifier, *at);
    HeadToHeadWindow* h2h = window.headToHead();
    QVERIFY(h2h != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!h2h->running() && h2h->result() != nullptr, 30000);
    const HeadToHead& h = *h2h->result();
    QCOMPARE(h.strata, std::size_t{2});
    std::optional<std::int64_t> pooled;
    for (const CorpusPairResult& race : r.pooled.races) {
      const std::int64_t d = race.figures.sides[1].keyCount - race.figures.sides[0].keyCount;
      if (race.champion == a && race.challenger == b) pooled = d;
      if (race.champion == b && race.challenger == a) pooled = -d;
    }
    QVERIFY(pooled.has_value());
    auto* table = Child<QTableWidget>(h2h, "逐字表");
    QCOMPARE(DeltaColumnSum(table), *pooled);
    std::set<QString> shown;
    for (const auto& [character, cells] : Rows(table))
      shown.insert(character);
    QCOMPARE(shown, (std::set<QString>{ui::Tr("我"), ui::Tr("他"), ui::Tr("的")}));
    QCOMPARE(Rows(table)[ui::Tr("他")][1].toLongLong(), 300 + 400);
    Screenshot(h2h, "head_to_head_corpus");
    h2h->close();

    // The analysis reached from the standings takes the same files.
    standings->setCurrentCell(0, 1);
    auto* fromStandings = window.findChild<QAction*>(QStringLiteral("analysisAction"));
    QVERIFY(fromStandings != nullptr);
    fromStandings->trigger();
    auto* analysis = window.findChild<AnalysisWindow*>();
    QVERIFY(analysis != nullptr);
    QCOMPARE(analysis->articleFiles(), files);
    analysis->close();

    // Back to one article: the box is empty and editable, and a run races it alone.
    window.UseOneArticle();
    QVERIFY(window.articleFiles().isEmpty());
    QVERIFY(!box->isReadOnly());
    QVERIFY(box->toPlainText().isEmpty());
    box->setPlainText(Repeat("我他的了", 50));
    Click(&window, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!window.running() && window.result() != nullptr, 30000);
    QVERIFY(window.corpusResult() == nullptr);
    QCOMPARE(standings->horizontalHeaderItem(6)->text(), ui::Tr("平均每字"));
  }

  // The main list keeps its single selection: "与…逐字对比" asks for B among the other entries
  // and opens the head-to-head of the selected entry (A) against it; its article is opened there.
  void OpensFromTheMainListAskingForTheSecondEntry() {
    UiTestEnvironment env;
    WriteEntries(env);
    MainWindow main;
    main.show();
    auto* roster = Child<QListWidget>(&main, "列表框1");
    QCOMPARE(roster->selectionMode(), QAbstractItemView::SingleSelection);
    auto* action = main.findChild<QAction*>(QStringLiteral("headToHeadAction"));
    QVERIFY(action != nullptr);
    QVERIFY(roster->actions().contains(action));
    action->trigger();  // nothing selected: nothing asked, nothing opened
    QVERIFY(main.headToHead() == nullptr);

    roster->setCurrentRow(Items(roster).indexOf(ui::Tr("甲")));
    QStringList offered;
    auto seen = OnNextModal([&](QWidget* modal) {
      auto* ask = qobject_cast<QInputDialog*>(modal);
      QVERIFY(ask != nullptr);
      offered = ask->comboBoxItems();
      ask->setTextValue(ui::Tr("乙"));
      ask->accept();
    });
    action->trigger();
    QVERIFY(*seen);
    QCOMPARE(offered.size(), 2);
    QVERIFY(!offered.contains(ui::Tr("甲")));
    HeadToHeadWindow* h2h = main.headToHead();
    QVERIFY(h2h != nullptr);
    // No article yet: "开始" asks for one.
    QVERIFY(!h2h->Start());
    QCOMPARE(env.messages.size(), 1);
    const QString text = Repeat("他们的我，", 120);
    QVERIFY(h2h->OpenArticleFiles({WriteArticle(env, "one.txt", text)}));
    QVERIFY(h2h->Start());
    QTRY_VERIFY_WITH_TIMEOUT(!h2h->running() && h2h->result() != nullptr, 30000);
    const HeadToHead& h = *h2h->result();
    QCOMPARE(h.championName, Utf8ToGbk("甲").text);
    QCOMPARE(h.challengerName, Utf8ToGbk("乙").text);
    auto* table = Child<QTableWidget>(h2h, "逐字表");
    const std::map<QString, QStringList> rows = Rows(table);
    QCOMPARE(rows.size(), std::size_t{1});
    const QStringList& cells = rows.at(ui::Tr("他"));
    QCOMPARE(cells[1].toLongLong(), text.count(ui::Tr("他")));
    QCOMPARE(cells[7], QStringLiteral("t"));
    QCOMPARE(cells[8], QStringLiteral("ta"));
    QCOMPARE(DeltaColumnSum(table), h.keysB - h.keysA);
    QVERIFY(h.keysB > h.keysA);
    Screenshot(h2h, "head_to_head_from_list");
    h2h->close();
  }

  // An article of a corpus that turns out to hold nothing to race stops the tournament, the
  // head-to-head and the analysis with a line in Chinese naming it, not the command line's English
  // one.
  void ACorpusArticleThatCannotBeRacedIsToldInChinese() {
    UiTestEnvironment env;
    WriteEntries(env);
    const QString blank = WriteArticle(env, "blank.txt", QStringLiteral("  \n \n"));
    const QStringList files = {WriteArticle(env, "a.txt", Repeat("我他的了，", 30)), blank};
    const auto expectTold = [&](QWidget* window) {
      const QString status = Child<QLabel>(window, "状态")->text();
      QVERIFY2(status.contains(ui::Tr("文章 %1 里没有可比赛的字").arg(blank)), qPrintable(status));
      QVERIFY2(!status.contains(QStringLiteral("holds nothing")), qPrintable(status));
    };
    TournamentWindow tournament;
    tournament.show();
    QVERIFY(tournament.OpenArticleFiles(files));
    Click(&tournament, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!tournament.running(), 30000);
    QVERIFY(tournament.corpusResult() == nullptr);
    expectTold(&tournament);

    HeadToHeadWindow h2h(nullptr, ui::Tr("甲"), ui::Tr("乙"));
    h2h.show();
    QVERIFY(h2h.OpenArticleFiles(files));
    QVERIFY(h2h.Start());
    QTRY_VERIFY_WITH_TIMEOUT(!h2h.running(), 30000);
    QVERIFY(h2h.result() == nullptr);
    expectTold(&h2h);

    AnalysisWindow analysis;
    analysis.show();
    QVERIFY(analysis.OpenArticleFiles(files));
    Click(&analysis, "开始");
    QTRY_VERIFY_WITH_TIMEOUT(!analysis.running(), 30000);
    QVERIFY(analysis.corpusResult() == nullptr);
    expectTold(&analysis);
  }
};

QTEST_MAIN(HeadToHeadWindowTest)
#include "head_to_head_window_test.moc"
