/*
 * Runs a round robin among the checked entries over one article, or over a corpus of several
 * articles, on a RunPanel. Prepare clears the previous result and returns a Run whose work closure
 * races the entries, builds a ResultStamp and yields a RunEnd; its keep closure stores the outcome
 * in result_ or corpusResult_ together with stamp_. ShowResult then fills the standings table and
 * the chart column from whichever result is set, and corpusResult_ wins when both are.
 * Double-clicking or right-clicking a pair-matrix chart opens a HeadToHeadWindow for the pair
 * under the cursor. The standings' context menu opens an AnalysisWindow for the row's entry, and
 * ResultTable and ReportHtml export the kept result.
 */
#include "gui/tournament_window.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/analysis_window.h"
#include "gui/application.h"
#include "gui/chart_pane.h"
#include "gui/corpus_error_text.h"
#include "gui/head_to_head_window.h"
#include "gui/text_convert.h"
#include "report/charts.h"
#include "report/corpus_tournament_report.h"
#include "report/tournament_report.h"
#include "text/number_format.h"
#include "text/sha256.h"

namespace xuanshu {
namespace {

// The data role of a name cell that holds its entry's number.
constexpr int kEntryRole = Qt::UserRole + 1;

// A table cell that sorts by a number, not by its text.
class NumberSortedItem : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  // Two cells that both carry a number in Qt::UserRole compare by that number. Otherwise the
  // comparison falls back to the text, for example a FillTable cell "-" against a numbered cell.
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant a = data(Qt::UserRole);
    const QVariant b = other.data(Qt::UserRole);
    if (a.isValid() && b.isValid()) return a.toDouble() < b.toDouble();
    return QTableWidgetItem::operator<(other);
  }
};

// The key is stored apart from the shown text, so "1,234", "-" or a formatted interval still sort
// by value.
QTableWidgetItem* SortedNumber(const QString& text, double key) {
  auto* item = new NumberSortedItem(text);
  item->setData(Qt::UserRole, key);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

constexpr RunPanelSetup kSetup = {
    .objectName = "TournamentWindow",
    .title = "循环赛",
    .size = QSize(980, 720),
    .rosterLabel = "参赛输入法（勾选参赛者）：",
    .rosterName = "参赛列表",
    .articleLabel = "赛文（粘贴或打开）：",
    .articleName = "赛文框",
    .wordsPlace = WordsPlace::kResultRow,
    .wordsTip =
        "各输入法也按词组比赛（词组表为登记时写在参赛码表旁的 .WORDS 文件），"
        "胜负按“按词组”的总按键定",
    .copyCaption = "复制排名",
    .reportFile = "循环赛报告.html",
    .busy = "正在比赛……",
    .minEntries = 2,
    .tooFewEntries = "请至少勾选两个参赛输入法。",
    .blankArticle = "赛文是空的，请粘贴或打开一篇文章。",
    .corpus = true,
};

// The standings' heads of a run over one article.
QStringList StandingHeads() {
  // Eight heads, matching the eight columns that the constructor and Prepare set.
  return {ui::Tr("名次"), ui::Tr("输入法"), ui::Tr("积分"),     ui::Tr("胜"),
          ui::Tr("平"),   ui::Tr("负"),     ui::Tr("平均每字"), ui::Tr("打字速度")};
}

// Fills `table` from rows of UTF-8 cells, the first row its heads; a cell that reads as a number
// sorts as one. `entries` (when given) marks the second column of each row with its entry.
void FillTable(QTableWidget* table, const std::vector<std::vector<std::string>>& rows,
               const std::vector<std::size_t>& entries = {}) {
  // Sorting is turned off while the table is filled, because with sorting on setItem can move rows
  // while later cells are still being placed.
  table->setSortingEnabled(false);
  table->setRowCount(0);
  // With no rows the table is left empty and keeps its previous heads.
  if (rows.empty()) return;
  table->setColumnCount(static_cast<int>(rows[0].size()));
  QStringList heads;
  for (const std::string& head : rows[0])
    heads << QString::fromStdString(head);
  table->setHorizontalHeaderLabels(heads);
  table->setRowCount(static_cast<int>(rows.size() - 1));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const QString text = QString::fromStdString(rows[r][c]);
      bool number = false;
      // Thousands separators are removed only for parsing: "1,234.5" sorts as 1234.5 but is still
      // shown with its comma.
      const double value = QString(text).remove(QLatin1Char(',')).toDouble(&number);
      QTableWidgetItem* item = number ? SortedNumber(text, value) : new QTableWidgetItem(text);
      // Data row r − 1 takes entries[r − 1]. Rows beyond the entries list get no entry role, so
      // OpenAnalysis finds no entry for them.
      if (c == 1 && r - 1 < entries.size())
        item->setData(kEntryRole, static_cast<qulonglong>(entries[r - 1]));
      table->setItem(static_cast<int>(r - 1), static_cast<int>(c), item);
    }
  }
}

}  // namespace

// The right-hand layout holds the standings table with stretch 2 above a scrollable chart column
// with stretch 5; FinishLayout receives that layout.
TournamentWindow::TournamentWindow(QWidget* parent) : RunPanel(parent, kSetup) {
  auto* right = new QVBoxLayout;
  standings_ = new QTableWidget(0, 8, this);
  standings_->setObjectName(ui::Tr("排名表"));
  standings_->setHorizontalHeaderLabels(StandingHeads());
  standings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  standings_->verticalHeader()->setVisible(false);
  standings_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  standings_->setSortingEnabled(true);
  right->addWidget(standings_, 2);
  // The analysis of an entry is reached from its row's context menu.
  auto* analysis = new QAction(ui::Tr("方案分析…"), standings_);
  analysis->setObjectName(QStringLiteral("analysisAction"));
  standings_->addAction(analysis);
  // With ActionsContextMenu, a right click on the table offers the analysis action; OpenAnalysis
  // then reads the table's current row.
  standings_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(analysis, &QAction::triggered, this, [this] { OpenAnalysis(); });
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(ui::Tr("图表区"));
  scroll->setWidgetResizable(true);
  charts_ = new QWidget(scroll);
  chartsLayout_ = new QVBoxLayout(charts_);
  scroll->setWidget(charts_);
  right->addWidget(scroll, 5);
  FinishLayout(right, 2);
}

// Everything from the last run is cleared before the new one is prepared, so a refused or
// cancelled run shows nothing stale.
RunPanel::Run TournamentWindow::Prepare(RunInput input) {
  result_.reset();
  corpusResult_.reset();
  stamp_.reset();
  standings_->setRowCount(0);
  // This restores the eight standing columns that ShowResult may have widened to as many as 14.
  standings_->setColumnCount(8);
  standings_->setHorizontalHeaderLabels(StandingHeads());
  // Chart widgets, the corpus heading and the per-article table are deleted with their layout
  // items. A stretch item has no widget, and deleting a null pointer does nothing.
  while (QLayoutItem* item = chartsLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The article source is recorded now, for head-to-head windows opened later: the opened files
  // when there are any, otherwise the box text as it was at this point.
  runFiles_ = articleFiles();
  runText_ = runFiles_.isEmpty() ? article()->toPlainText() : QString();
  if (!input.corpus.sources.empty()) return PrepareCorpus(std::move(input));
  Run run;
  const std::size_t n = input.entries.size();
  // One step per entry plus one per pair: 4 entries give 4 + 4·3/2 = 10 steps.
  run.steps = static_cast<int>(n + n * (n - 1) / 2);
  if (input.article.unconvertible != 0) {
    run.busyDetail = ui::Tr("（赛文中有 ") + QString::number(input.article.unconvertible) +
                     ui::Tr(" 个字符无法用 GBK 表示，已去掉）");
  }
  run.note = input.wordsNote;

  TournamentOptions options;
  options.confidence = BootstrapSettings{};
  // The exported report shows each entry's analysis.
  options.analysis = true;
  SetRunOptions(options, input);
  // The closure owns its entries, GBK text, box text and options, so the work does not read the
  // window's widgets.
  run.work = [this, entries = std::move(input.entries), text = std::move(input.article.text),
              boxText = article()->toPlainText().toStdString(), options] {
    auto result = std::make_shared<TournamentResult>(RunTournament(entries, text, options));
    // The stamp hashes the box's UTF-8 text and its byte length, not the GBK text that was raced.
    auto stamp = std::make_shared<ResultStamp>(
        MakeResultStamp(Sha256Hex(boxText), static_cast<std::int64_t>(boxText.size()),
                        result->articleChars, result->keysPerSecond, *options.confidence));
    for (const RaceEntry& entry : entries) {
      // An entry without a word list is stamped with nullopt in place of words.
      AddStampedEntry(*stamp, entry.name, entry.table,
                      entry.words ? std::optional<std::string_view>(*entry.words) : std::nullopt);
    }
    // The result is stored only when the RunEnd's keep closure is called; until then result_ stays
    // reset.
    return RunEnd{result->cancelled, result->refusal,
                  [this, result, stamp] { return Keep(result, stamp); }};
  };
  return run;
}

// The step count is the same as for one article. The options also carry the panel's cancel flag
// and progress reporter, which the single-article path passes through SetRunOptions.
RunPanel::Run TournamentWindow::PrepareCorpus(RunInput input) {
  Run run;
  const std::size_t n = input.entries.size();
  run.steps = static_cast<int>(n + n * (n - 1) / 2);
  run.busyDetail =
      ui::Tr("（") + QString::number(input.corpus.sources.size()) + ui::Tr(" 篇文章）");
  run.note = input.wordsNote;
  // labels_ is set before the run, and later ShowCorpusResult, ResultTable and ReportHtml read it.
  labels_ = ui::CorpusFileLabels(input.corpus);
  CorpusTournamentOptions options;
  options.rateIndex = input.rateIndex;
  options.words = input.words;
  options.confidence = BootstrapSettings{};
  options.cancel = CancelFlag();
  options.progress = ProgressReporter();
  run.work = [this, entries = std::move(input.entries), corpus = std::move(input.corpus), options] {
    RunEnd end;
    std::vector<StampedSource> sources;
    // When the sources cannot be stamped, the tournament is not run: the RunEnd carries only the
    // refusal text and no keep closure.
    if (const CorpusError error = StampedSourcesOf(corpus, options.encoding, sources)) {
      end.refusal = ui::ToGbk(ui::CorpusErrorText(error));
      return end;
    }
    auto result =
        std::make_shared<CorpusTournamentResult>(RunCorpusTournament(entries, corpus, options));
    end.cancelled = result->cancelled;
    // A corpus error also returns without a keep closure, so no result is stored.
    if (result->error) {
      end.refusal = ui::ToGbk(ui::CorpusErrorText(result->error));
      return end;
    }
    end.refusal = result->refusal;
    auto stamp = std::make_shared<ResultStamp>(MakeCorpusStamp(
        sources, result->pooled.raceChars, result->keysPerSecond, *options.confidence));
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const RaceEntry& entry = entries[k];
      // An entry's words go into the stamp only when the result actually built a word table for it
      // and the entry has a word list.
      const bool raced = result->wordTables[k] && entry.words.has_value();
      AddStampedEntry(*stamp, entry.name, entry.table,
                      raced ? std::optional<std::string_view>(*entry.words) : std::nullopt);
    }
    // Only corpusResult_ is set here. result_ stays reset from Prepare, so every later method
    // takes its corpus branch.
    end.keep = [this, result, stamp] {
      corpusResult_ = result;
      stamp_ = stamp;
      return ui::Tr("比赛完毕：") + QString::number(corpusResult_->sources.size()) +
             ui::Tr(" 篇文章，合计 ") + QString::number(corpusResult_->pooled.raceChars) +
             ui::Tr(" 字，对局 ") + QString::number(corpusResult_->pooled.races.size()) +
             ui::Tr(" 场。");
    };
    return end;
  };
  return run;
}

// Stores the single-article result and its stamp and returns the summary shown when the run ends.
QString TournamentWindow::Keep(std::shared_ptr<TournamentResult> result,
                               std::shared_ptr<ResultStamp> stamp) {
  result_ = std::move(result);
  stamp_ = std::move(stamp);
  return ui::Tr("比赛完毕：赛文 ") + QString::number(result_->articleChars) +
         ui::Tr(" 字（去掉空格和换行后），对局 ") + QString::number(result_->races.size()) +
         ui::Tr(" 场。");
}

void TournamentWindow::ShowResult() {
  if (corpusResult_ != nullptr) {
    ShowCorpusResult();
    return;
  }
  const TournamentResult& r = *result_;
  standings_->setSortingEnabled(false);
  // A word-aware run shows its figures in two more columns; the interval of keys per character
  // (the word-aware ones in a word-aware run) comes next, then keys per hanzi and over the hanzi
  // every entry holds (word-aware in a word-aware run), and how each entry was typed last.
  const int intervalColumn = r.words ? 10 : 8;
  const int hanziColumn = intervalColumn + (r.confidence ? 1 : 0);
  const int modelColumn = hanziColumn + 2;
  standings_->setColumnCount(modelColumn + 1);
  if (r.words) {
    standings_->setHorizontalHeaderItem(8, new QTableWidgetItem(ui::Tr("按词组平均每字")));
    standings_->setHorizontalHeaderItem(9, new QTableWidgetItem(ui::Tr("按词组速度")));
  }
  if (r.confidence) {
    auto* header = new QTableWidgetItem(ui::Tr("95%区间"));
    header->setToolTip(QString::fromStdString(ConfidenceSettingsNote(r)));
    standings_->setHorizontalHeaderItem(intervalColumn, header);
  }
  const QString words = r.words ? ui::Tr("按词组") : QString();
  const QString note = QString::fromStdString(HanziColumnsNote(r));
  for (const auto& [column, title] : {std::pair{hanziColumn, words + ui::Tr("每汉字")},
                                      std::pair{hanziColumn + 1, words + ui::Tr("共同汉字每字")}}) {
    auto* header = new QTableWidgetItem(title);
    header->setToolTip(note);
    standings_->setHorizontalHeaderItem(column, header);
  }
  standings_->setHorizontalHeaderItem(modelColumn, new QTableWidgetItem(ui::Tr("输入方式")));
  standings_->setRowCount(static_cast<int>(r.standings.size()));
  for (int row = 0; row < static_cast<int>(r.standings.size()); ++row) {
    const Standing& s = r.standings[static_cast<std::size_t>(row)];
    const SoloResult& solo = r.solos[s.entry];
    // An entry with no typed characters gets the key 1e300, so it sorts after every real value in
    // ascending order.
    const double keysPerChar = solo.figures.typedCount > 0
                                   ? static_cast<double>(solo.figures.keyCount) /
                                         static_cast<double>(solo.figures.typedCount)
                                   : 1e300;
    standings_->setItem(row, 0, SortedNumber(QString::number(s.rank), s.rank));
    auto* name = new QTableWidgetItem(ui::ToQString(r.names[s.entry]));
    // The entry itself, whatever marks its shown name carries.
    name->setData(kEntryRole, static_cast<qulonglong>(s.entry));
    // A name with a missing-equivalent note gets the mark appended and the note as its tooltip;
    // kEntryRole still identifies the entry.
    const std::string note = MissingEquivalentNote(r, s.entry);
    if (!note.empty()) {
      name->setText(name->text() +
                    QString::fromUtf8(kMissingDataMark.data(),
                                      static_cast<qsizetype>(kMissingDataMark.size())));
      name->setToolTip(QString::fromStdString(note));
    }
    standings_->setItem(row, 1, name);
    // A default TypingModel is used when r.models has no element for this entry.
    standings_->setItem(row, modelColumn,
                        new QTableWidgetItem(QString::fromStdString(TypingModelText(
                            s.entry < r.models.size() ? r.models[s.entry] : TypingModel{}))));
    // The points are shown through FormatPoints but sorted by halfPoints, so both orders agree.
    standings_->setItem(
        row, 2, SortedNumber(QString::fromStdString(FormatPoints(s.halfPoints)), s.halfPoints));
    standings_->setItem(row, 3, SortedNumber(QString::number(s.wins), s.wins));
    standings_->setItem(row, 4, SortedNumber(QString::number(s.draws), s.draws));
    standings_->setItem(row, 5, SortedNumber(QString::number(s.losses), s.losses));
    standings_->setItem(row, 6,
                        SortedNumber(solo.keysPerChar.empty() ? QStringLiteral("-")
                                                              : ui::ToQString(solo.keysPerChar),
                                     keysPerChar));
    standings_->setItem(row, 7,
                        SortedNumber(QString::number(solo.figures.speed), solo.figures.speed));
    if (r.words) {
      const WordRaceFigures& w = solo.words;
      const QString keys = ui::ToQString(WordKeysPerCharText(w));
      const QString speed = ui::ToQString(WordSpeedText(w));
      // The word-aware sort key is keyCount / raceChars, or 1e300 when no characters were raced.
      standings_->setItem(row, 8,
                          SortedNumber(keys.isEmpty() ? QStringLiteral("-") : keys,
                                       w.raceChars > 0 ? static_cast<double>(w.keyCount) /
                                                             static_cast<double>(w.raceChars)
                                                       : 1e300));
      standings_->setItem(row, 9,
                          SortedNumber(speed.isEmpty() ? QStringLiteral("-") : speed,
                                       static_cast<double>(w.speed)));
    }
    // In a word-aware run the hanzi columns use the word-aware figures.
    const HanziFigures& hanzi = r.words ? solo.wordHanzi : solo.hanzi;
    for (const auto& [column, k] :
         {std::pair{hanziColumn, &hanzi.hanzi}, std::pair{hanziColumn + 1, &hanzi.common}}) {
      // A count of zero shows "-" and sorts last; otherwise the key is keys / count.
      standings_->setItem(
          row, column,
          SortedNumber(
              k->count > 0 ? QString::fromStdString(FormatFixed(k->KeysPerChar(), 2))
                           : QStringLiteral("-"),
              k->count > 0 ? static_cast<double>(k->keys) / static_cast<double>(k->count) : 1e300));
    }
    // The interval column sorts by the interval's low end, and a missing interval sorts last.
    if (r.confidence) {
      const std::optional<KeysPerCharInterval>& interval = solo.confidence.keysPerChar;
      const std::string text = FormatInterval(interval);
      standings_->setItem(
          row, intervalColumn,
          SortedNumber(text.empty() ? QStringLiteral("-") : QString::fromStdString(text),
                       interval ? static_cast<double>(interval->low) : 1e300));
    }
  }
  standings_->setSortingEnabled(true);
  // Rows are ordered by rank, which is the numeric key of column 0.
  standings_->sortItems(0, Qt::AscendingOrder);
  for (const TournamentChart& chart : TournamentCharts(r))
    AddChart(chart.id, chart.svg);
  // The stretch added after the last chart keeps the charts packed at the top of the scroll area.
  chartsLayout_->addStretch();
}

// Only the "pairs" and "confidence" charts get the tooltip, the custom context menu and this
// window as their event filter, which turns clicks on them into head-to-head windows.
QSvgWidget* TournamentWindow::AddChart(const std::string& id, const std::string& svgText) {
  QSvgWidget* svg = ui::AddChart(charts_, chartsLayout_, id, svgText);
  if (id == "pairs" || id == "confidence") {
    svg->setToolTip(ui::Tr("双击格子（或右键“逐字对比…”）：行方为擂主、列方为擂客逐字对比"));
    svg->setContextMenuPolicy(Qt::CustomContextMenu);
    svg->installEventFilter(this);
  }
  return svg;
}

// Row i of the pooled table is marked with the entry at position i of the pooled standings, so the
// two must come in the same order.
void TournamentWindow::ShowCorpusResult() {
  const CorpusTournamentResult& r = *corpusResult_;
  std::vector<std::size_t> entries;
  for (const Standing& standing : r.pooled.standings)
    entries.push_back(standing.entry);
  FillTable(standings_, CorpusPooledStandingRows(r), entries);
  standings_->setSortingEnabled(true);
  standings_->sortItems(0, Qt::AscendingOrder);

  // The heading, the per-article table and the pair matrix are added to the chart column in that
  // order, below nothing else, because Prepare emptied it.
  auto* heading = new QLabel(charts_);
  heading->setObjectName(ui::Tr("文集说明"));
  heading->setWordWrap(true);
  QString text = QString::fromStdString(CorpusTournamentHeading(r)) +
                 ui::Tr("。排名表为合计（每篇按其权重计），下表为各篇单独的排名。");
  if (const std::string note = CorpusConfidenceNote(r, labels_); !note.empty())
    text += ui::Tr("\n置信：") + QString::fromStdString(note);
  heading->setText(text);
  chartsLayout_->addWidget(heading);
  auto* perArticle = new QTableWidget(charts_);
  perArticle->setObjectName(ui::Tr("各篇排名"));
  perArticle->setEditTriggers(QAbstractItemView::NoEditTriggers);
  perArticle->verticalHeader()->setVisible(false);
  perArticle->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FillTable(perArticle, CorpusSourceStandingRows(r, labels_));
  perArticle->setMinimumHeight(220);
  chartsLayout_->addWidget(perArticle);
  const TournamentChart matrix = CorpusPairMatrix(r);
  AddChart(matrix.id, matrix.svg);
  chartsLayout_->addStretch();
}

// Only QSvgWidgets are handled here, and only AddChart installs this filter on them. Double clicks
// and context-menu events on those widgets are consumed; every other event goes to RunPanel.
bool TournamentWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* matrix = qobject_cast<QSvgWidget*>(watched);
  if (matrix == nullptr) return RunPanel::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonDblClick) {
    OpenHeadToHeadAt(matrix, static_cast<QMouseEvent*>(event)->position().toPoint());
    return true;
  }
  if (event->type() == QEvent::ContextMenu) {
    const QPoint at = static_cast<QContextMenuEvent*>(event)->pos();
    QMenu menu(this);
    QAction* open = menu.addAction(ui::Tr("逐字对比…"));
    // The action is disabled while a run is going on or when the point hits no race cell.
    open->setEnabled(!running() && MatrixRaceAt(matrix, at).has_value());
    // exec blocks until the menu closes; only choosing this action opens a window.
    if (menu.exec(matrix->mapToGlobal(at)) == open) OpenHeadToHeadAt(matrix, at);
    return true;
  }
  return RunPanel::eventFilter(watched, event);
}

// Maps a widget point to the SVG's own units. For example, a picture 800 wide drawn 400 wide turns
// x = 100 into 200. The size check avoids dividing by zero before the widget is laid out.
std::optional<std::pair<std::size_t, std::size_t>> TournamentWindow::MatrixRaceAt(
    QSvgWidget* matrix, const QPoint& at) const {
  // The widget shows the picture scaled to its width: back to the picture's own units.
  const QSize drawn = matrix->renderer()->defaultSize();
  if (matrix->width() <= 0 || matrix->height() <= 0) return std::nullopt;
  const double x = at.x() * static_cast<double>(drawn.width()) / matrix->width();
  const double y = at.y() * static_cast<double>(drawn.height()) / matrix->height();
  // The corpus result takes precedence, as it does in every other method.
  if (corpusResult_ != nullptr) return PairMatrixRaceAt(*corpusResult_, x, y);
  if (result_ != nullptr) return PairMatrixRaceAt(*result_, x, y);
  return std::nullopt;
}

HeadToHeadWindow* TournamentWindow::OpenHeadToHeadAt(QSvgWidget* matrix, const QPoint& at) {
  const auto race = MatrixRaceAt(matrix, at);
  if (!race) return nullptr;
  return OpenHeadToHead(race->first, race->second);
}

// Returns nullptr unless a result is kept and the two indices are distinct and in range. The
// window takes the article recorded in Prepare, not what the box holds now, and the run's rate as
// an index (keysPerSecond − 1).
HeadToHeadWindow* TournamentWindow::OpenHeadToHead(std::size_t champion, std::size_t challenger) {
  const std::vector<GbkText>* names = corpusResult_ != nullptr ? &corpusResult_->names
                                      : result_ != nullptr     ? &result_->names
                                                               : nullptr;
  if (names == nullptr || champion >= names->size() || challenger >= names->size() ||
      champion == challenger) {
    return nullptr;
  }
  auto* window = new HeadToHeadWindow(this, ui::ToQString((*names)[champion]),
                                      ui::ToQString((*names)[challenger]));
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (runFiles_.isEmpty()) {
    window->SetArticleText(runText_);
  } else {
    window->OpenArticleFiles(runFiles_);
  }
  const int keysPerSecond =
      corpusResult_ != nullptr ? corpusResult_->keysPerSecond : result_->keysPerSecond;
  const bool words = corpusResult_ != nullptr ? corpusResult_->words : result_->words;
  window->SetRunSettings(keysPerSecond - 1, words);
  window->show();
  window->raise();
  // Start runs after show and raise, once the article and settings have been given to the window.
  window->Start();
  headToHead_ = window;
  return window;
}

void TournamentWindow::OpenAnalysis() {
  // The row's entry by its name (the shown name may carry a mark), and the run's words and rate.
  QStringList checked;
  const int row = standings_->currentRow();
  const QTableWidgetItem* name = row >= 0 ? standings_->item(row, 1) : nullptr;
  const std::vector<GbkText>* names = corpusResult_ != nullptr ? &corpusResult_->names
                                      : result_ != nullptr     ? &result_->names
                                                               : nullptr;
  if (name != nullptr && names != nullptr) {
    const QVariant entry = name->data(kEntryRole);
    // The entry index is checked against the names before use; a row without the role leaves
    // checked empty.
    if (entry.isValid() && entry.toULongLong() < names->size())
      checked << ui::ToQString((*names)[static_cast<std::size_t>(entry.toULongLong())]);
  }
  // One analysis window is created and then reused across calls.
  if (analysis_ == nullptr) {
    analysis_ = new AnalysisWindow(this);
    analysis_->setAttribute(Qt::WA_DeleteOnClose);
  }
  // A running analysis keeps its entries, settings and article; the window is only brought to the
  // front.
  if (!analysis_->running()) {
    analysis_->RefreshEntries(checked);
    if (result_ != nullptr) {
      analysis_->SetRunSettings(result_->keysPerSecond - 1, result_->words);
    } else if (corpusResult_ != nullptr) {
      analysis_->SetRunSettings(corpusResult_->keysPerSecond - 1, corpusResult_->words);
    } else {
      // With no kept result, the panel's current rate and words setting are used.
      analysis_->SetRunSettings(RateIndex(), WordsChecked());
    }
    // Unlike a head-to-head window, the analysis takes the article the panel holds now.
    if (articleFiles().isEmpty()) {
      analysis_->SetArticle(article()->toPlainText());
    } else {
      analysis_->OpenArticleFiles(articleFiles());
    }
  }
  analysis_->show();
  analysis_->raise();
  analysis_->activateWindow();
}

// The corpus table is used when a corpus result is kept; otherwise result_ must be set.
GbkText TournamentWindow::ResultTable() const {
  if (corpusResult_ != nullptr) return CorpusStandingsText(*corpusResult_, labels_);
  return StandingsTable(*result_);
}

std::string TournamentWindow::ReportHtml() const {
  if (corpusResult_ != nullptr) return CorpusTournamentHtml(*corpusResult_, labels_, stamp_.get());
  return BuildTournamentHtml(*result_, stamp_.get());
}

}  // namespace xuanshu
