/*
 * Runs the scheme analysis and lays out its results on one scrolling page. The window is a
 * RunPanel configured by kSetup. Prepare throws away the previous result, clears the page and
 * returns a Run. The Run's work closure computes an AnalysisResult, or a CorpusAnalysisResult when
 * article files were given. It then returns a RunEnd whose keep closure stores that result through
 * Keep and yields the status line. ShowResult builds every widget from result_. ResultTable and
 * ReportHtml prefer corpusResult_ when one is held, so the two result pointers and labels_
 * together decide what is shown, copied and exported.
 */
#include "gui/analysis_window.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSvgWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "arena/typing_model.h"
#include "gui/corpus_error_text.h"
#include "gui/text_convert.h"
#include "report/analysis_page.h"
#include "report/analysis_report.h"
#include "report/charts.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The widget is fixed at the SVG's own size hint, so the layout neither stretches nor squeezes a
// chart.
QSvgWidget* Svg(const std::string& svg, const QString& name, QWidget* parent) {
  auto* widget = new QSvgWidget(parent);
  widget->setObjectName(name);
  widget->load(QByteArray::fromStdString(svg));
  widget->setFixedSize(widget->sizeHint());
  return widget;
}

// A read-only table of rows of texts with a header.
QTableWidget* Table(const QString& name, const QStringList& header,
                    const std::vector<QStringList>& rows, QWidget* parent) {
  // Rows shorter than the header leave their trailing cells without an item; the drill rows pass
  // empty QStrings instead to fill every column.
  auto* table = new QTableWidget(static_cast<int>(rows.size()), header.size(), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(header);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c) {
      auto* item = new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]);
      // Column 0 holds the row's label; every later column is a figure and is right-aligned.
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
  }
  // Every row shows: the results page is the one place that scrolls.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  // frameWidth is the frame on one side, so it is counted twice.
  const int frame = 2 * table->frameWidth();
  // After the resizes, the header lengths are the sums of all column widths and all row heights,
  // so this size shows every cell with no scroll bar.
  table->setFixedSize(
      table->horizontalHeader()->length() + frame,
      table->horizontalHeader()->sizeHint().height() + table->verticalHeader()->length() + frame);
  return table;
}

// One row per tier, nine cells each to match the nine headers: a label, three figures from the
// fixed table, and five article figures.
QTableWidget* TierTable(const EntryAnalysis& a, QWidget* parent) {
  std::vector<QStringList> rows;
  for (int t = 0; t < kTierCount; ++t) {
    const TierFigures& tier = a.tiers[static_cast<std::size_t>(t)];
    QStringList row = {t == kUnrankedTier ? ui::Tr("无序") : Q(std::string(TierName(t)))};
    // The unranked tier has no table figures, so dashes keep its article figures under the right
    // headers.
    if (t == kUnrankedTier) {
      row << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("-");
    } else {
      // The first table figure reads as held over characters, for example 3,200/3,500.
      row << Q(FormatInt(tier.fixed.held)) + QStringLiteral("/") +
                 Q(FormatInt(tier.fixed.characters))
          << Q(FormatInt(tier.fixed.selections)) << Q(FormatFixed(tier.fixed.keysPerChar, 2));
    }
    const DynamicTier& d = tier.dynamic;
    row << Q(FormatInt(d.occurrences)) << Q(FormatInt(d.selections)) << Q(FormatInt(d.missing))
        << Q(FormatFixed(d.keysPerChar, 2)) << Q(FormatHundredths(d.share)) + QStringLiteral("%");
    rows.push_back(row);
  }
  // The article's columns are over the single-character typed list, also in a word-aware run,
  // where they say so.
  const QString article = ui::Tr(a.words && a.wordTable ? "赛文单字" : "赛文");
  return Table(ui::Tr("字频分层"),
               {ui::Tr("字频层"), ui::Tr("码表有码"), ui::Tr("码表选重"), ui::Tr("码表平均码长"),
                article + ui::Tr("出现"), article + ui::Tr("选字"), article + ui::Tr("缺字"),
                article + ui::Tr("平均每字"), ui::Tr("占比")},
               rows, parent);
}

// Rows are appended in a fixed order: costliest, selections, same-finger, missing, excess. The
// tooltip loop below depends on this order to find the same-finger rows.
QTableWidget* DrillTable(const EntryAnalysis& a, QWidget* parent) {
  std::vector<QStringList> rows;
  const auto text = [](const DrillRow& r) { return ui::ToQString(r.text); };
  const auto code = [](const DrillRow& r) { return ui::ToQString(r.code); };
  for (const DrillRow& r : a.drill.costliest)
    rows.push_back(
        {ui::Tr("按键最多"), text(r), code(r), Q(FormatInt(r.count)), Q(FormatInt(r.keys))});
  for (const DrillRow& r : a.drill.selections)
    rows.push_back({ui::Tr("选重"), text(r), code(r), Q(FormatInt(r.count)), QString()});
  for (const DrillRow& r : a.drill.sameFinger) {
    rows.push_back({ui::Tr("同指 ") + Q(r.pair) + QStringLiteral(" ") +
                        Q(std::string(TransitionRowChineseName(r.transitionRow))),
                    text(r), code(r), Q(FormatInt(r.count)), QString()});
  }
  for (const DrillRow& r : a.drill.missing)
    rows.push_back({ui::Tr("缺字"), text(r), QString(), Q(FormatInt(r.count)), QString()});
  // The keys beyond the fewest any entry of the run types the character with.
  for (const DrillRow& r : a.drill.excess) {
    // An excess row shows the excess in its label and puts the fewest keys after the actual keys,
    // as in "12（最少 9）".
    rows.push_back({ui::Tr("超额 ") + Q(FormatInt(r.excess)), text(r), QString(),
                    Q(FormatInt(r.count)),
                    Q(FormatInt(r.keys)) + ui::Tr("（最少 ") + Q(FormatInt(r.fewestKeys)) +
                        QStringLiteral("）")});
  }
  QTableWidget* table =
      Table(ui::Tr("明细"),
            {ui::Tr("项目"), ui::Tr("字词"), ui::Tr("编码"), ui::Tr("次数"), ui::Tr("按键")}, rows,
            parent);
  // Each same-finger row says what its class means.
  const int first = static_cast<int>(a.drill.costliest.size() + a.drill.selections.size());
  for (std::size_t i = 0; i < a.drill.sameFinger.size(); ++i) {
    const int row = a.drill.sameFinger[i].transitionRow;
    table->item(first + static_cast<int>(i), 0)
        ->setToolTip(Q(std::string(TransitionRowChineseName(row)) + "：" +
                       std::string(TransitionRowDefinition(row))));
  }
  return table;
}

// A fixed setup handed to RunPanel: the window's name, title and size, the captions and object
// names of its controls, the report file name, and the messages for too few entries or a blank
// article.
constexpr RunPanelSetup kSetup = {
    .objectName = "AnalysisWindow",
    .title = "方案分析",
    .size = QSize(1200, 760),
    .rosterLabel = "输入法（勾选要分析的）：",
    .rosterName = "方案列表",
    .articleLabel = "文章（粘贴或打开）：",
    .articleName = "文章框",
    .wordsPlace = WordsPlace::kRunRow,
    .wordsTip = "按词组输入（词组表为登记时写在参赛码表旁的 .WORDS 文件）",
    .copyCaption = "复制",
    .reportFile = "方案分析.html",
    .busy = "正在分析……",
    .minEntries = 1,
    .tooFewEntries = "请至少勾选一个输入法。",
    .blankArticle = "文章是空的，请粘贴或打开一篇文章。",
    .corpus = true,
};

}  // namespace

AnalysisWindow::AnalysisWindow(QWidget* parent) : RunPanel(parent, kSetup) {
  auto* right = new QVBoxLayout;
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(ui::Tr("结果区"));
  // With a resizable widget, results_ follows the scroll area's width, and the page scrolls only
  // when its content is taller or wider.
  scroll->setWidgetResizable(true);
  results_ = new QWidget(scroll);
  resultsLayout_ = new QVBoxLayout(results_);
  scroll->setWidget(results_);
  right->addWidget(scroll, 1);
  FinishLayout(right, 1);
}

// Both results are reset and the page is cleared before anything else, so HasResult is false until
// a new run is kept. A corpus or refused run therefore never shows stale figures.
RunPanel::Run AnalysisWindow::Prepare(RunInput input) {
  result_.reset();
  corpusResult_.reset();
  ClearResult();
  // Any corpus source sends the run down the corpus path; otherwise the single pasted article is
  // analysed with one step per entry.
  if (!input.corpus.sources.empty()) return PrepareCorpus(std::move(input));
  Run run;
  run.steps = static_cast<int>(input.entries.size());
  if (input.article.unconvertible != 0) run.note = UnconvertibleNote(input.article.unconvertible);
  if (!input.wordsNote.isEmpty()) {
    // The words note goes on its own line when an unconvertible-character note already exists.
    run.note += (run.note.isEmpty() ? QString() : QStringLiteral("\n")) + input.wordsNote;
  }

  AnalysisOptions options;
  SetRunOptions(options, input);
  // The closure owns moved copies of the entries and the text, so it does not depend on `input`
  // after Prepare returns.
  run.work = [this, entries = std::move(input.entries), text = std::move(input.article.text),
              options] {
    // The result sits in a shared_ptr so that the keep closure, which may run after this closure
    // has returned, still holds it.
    auto result = std::make_shared<AnalysisResult>(RunAnalysis(entries, text, options));
    return RunEnd{result->cancelled, result->refusal, [this, result] { return Keep(result); }};
  };
  return run;
}

RunPanel::Run AnalysisWindow::PrepareCorpus(RunInput input) {
  Run run;
  // One progress step per article file.
  run.steps = static_cast<int>(input.corpus.sources.size());
  run.busyDetail =
      ui::Tr("（") + QString::number(input.corpus.sources.size()) + ui::Tr(" 篇文章）");
  run.note = input.wordsNote;
  // The labels are taken now, from the corpus that is about to run; ResultTable and ReportHtml use
  // them later for the per-article rows.
  labels_ = ui::CorpusFileLabels(input.corpus);
  AnalysisOptions options;
  SetRunOptions(options, input);
  run.work = [this, entries = std::move(input.entries), corpus = std::move(input.corpus), options] {
    auto result = std::make_shared<CorpusAnalysisResult>(
        RunCorpusAnalysis(entries, corpus, SourceEncoding::kAuto, options));
    RunEnd end{result->pooled.cancelled, result->pooled.refusal, {}};
    // On a corpus error, the refusal becomes the error's text, and keep stays empty, so nothing is
    // stored.
    if (result->error) {
      end.refusal = ui::ToGbk(ui::CorpusErrorText(result->error));
      return end;
    }
    end.keep = [this, result] {
      corpusResult_ = result;
      // The views show the pooled analysis.
      QString text = Keep(std::shared_ptr<AnalysisResult>(result, &result->pooled));
      // The article count is spliced in after the prefix that Keep writes, so the line reads as,
      // for example, "分析完毕：3 篇文章，按权重合计，赛文 …".
      return text.replace(ui::Tr("分析完毕："), ui::Tr("分析完毕：") +
                                                    QString::number(result->sources.size()) +
                                                    ui::Tr(" 篇文章，按权重合计，"));
    };
    return end;
  };
  return run;
}

QString AnalysisWindow::Keep(std::shared_ptr<AnalysisResult> result) {
  result_ = std::move(result);
  // The bar is filled to its maximum whatever its last step value was.
  progress()->setValue(progress()->maximum());
  QString text = ui::Tr("分析完毕：赛文 ") + QString::number(result_->articleChars) +
                 ui::Tr(" 字（去掉空格和换行后），方案 ") +
                 QString::number(result_->entries.size()) + ui::Tr(" 个。");
  if (!result_->keytimeProblem.empty()) {
    text += QStringLiteral("\n") + Q(result_->keytimeProblem) + ui::Tr("，当量未计算。");
  }
  return text;
}

void AnalysisWindow::ClearResult() {
  // Every item is taken out of the layout. A nested layout, which is the row of entry columns, is
  // emptied first. Stretch items have no widget, and deleting their null widget pointer does
  // nothing.
  while (QLayoutItem* item = resultsLayout_->takeAt(0)) {
    if (item->layout() != nullptr) {
      while (QLayoutItem* inner = item->layout()->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete item->widget();
    delete item;
  }
}

// This needs result_ to be set; it is dereferenced at once.
void AnalysisWindow::ShowResult() {
  const AnalysisResult& r = *result_;
  // The headline figures side by side.
  auto* overview = new QPlainTextEdit(results_);
  overview->setObjectName(ui::Tr("总览"));
  overview->setReadOnly(true);
  overview->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = overview->font();
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("Noto Sans Mono CJK SC"));
  overview->setFont(mono);
  overview->setPlainText(ui::ToQString(ResultTable()));
  const QString legend = Q(TransitionLegendText()).trimmed();
  overview->setToolTip(legend);
  // The whole table shows: the results page is the one place that scrolls.
  overview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  overview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The box is sized to its text: the widest line's advance, the summed block heights, the frame
  // and document margin on both sides, and one average character of slack on the width.
  const QFontMetrics metrics(mono);
  int widest = 0;
  qreal height = 0;
  // A QPlainTextEdit's document uses a QPlainTextDocumentLayout, which gives each block's height.
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(overview->document()->documentLayout());
  for (QTextBlock block = overview->document()->begin(); block.isValid(); block = block.next()) {
    widest = std::max(widest, metrics.horizontalAdvance(block.text()));
    height += layout->blockBoundingRect(block).height();
  }
  const int margins =
      2 * (overview->frameWidth() + static_cast<int>(overview->document()->documentMargin()));
  overview->setFixedSize(widest + margins + metrics.averageCharWidth(),
                         static_cast<int>(std::ceil(height)) + margins);
  resultsLayout_->addWidget(overview);

  auto* columns = new QHBoxLayout;
  // One column per entry; object names count from 1 (方案1, 方案2, …).
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    const EntryAnalysis& a = r.entries[i];
    // Entry names are GBK, but the chart titles are UTF-8.
    const std::string name = GbkToUtf8(a.name);
    auto* column = new QWidget(results_);
    column->setObjectName(ui::Tr("方案") + QString::number(i + 1));
    auto* layout = new QVBoxLayout(column);
    auto* title = new QLabel(ui::ToQString(NameWithModel(a.name, a.model)), column);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(
        Svg(KeyboardHeatMapSvg(a.load, "键位热图：" + name), ui::Tr("键位热图"), column));
    QSvgWidget* classes = Svg(TransitionBarsSvg(a.within, a.all, "击键组合分类：" + name),
                              ui::Tr("击键组合分类"), column);
    classes->setToolTip(legend);
    layout->addWidget(classes);
    layout->addWidget(
        Svg(LoadBarsSvg(a.load, "手指与排的负荷：" + name), ui::Tr("手指与排的负荷"), column));
    layout->addWidget(TierTable(a, column));
    layout->addWidget(DrillTable(a, column));
    layout->addStretch();
    columns->addWidget(column);
  }
  columns->addStretch();
  resultsLayout_->addLayout(columns);

  // The pairs point into r.entries and are used only while the charts are built, during which
  // result_ keeps the entries alive.
  std::vector<std::pair<std::string, const WindowFigures*>> windows;
  for (const EntryAnalysis& a : r.entries)
    windows.emplace_back(GbkToUtf8(a.name), &a.windows);
  resultsLayout_->addWidget(Svg(WindowDistributionSvg(windows, false, "每百字窗口的平均每字按键"),
                                ui::Tr("窗口分布"), results_));
  // The equivalence chart is left out when the key-time table had a problem, which matches the
  // note Keep adds.
  if (r.keytimeProblem.empty()) {
    resultsLayout_->addWidget(Svg(WindowDistributionSvg(windows, true, "每百字窗口的字均当量"),
                                  ui::Tr("窗口当量分布"), results_));
  }
  resultsLayout_->addStretch();
}

GbkText AnalysisWindow::ResultTable() const {
  // corpusResult_ is reset in every Prepare, so it is set only when the last kept run was over a
  // corpus.
  if (corpusResult_ != nullptr) return CorpusAnalysisTable(*corpusResult_, labels_);
  return AnalysisTable(*result_);
}

std::string AnalysisWindow::ReportHtml() const {
  if (corpusResult_ != nullptr) return BuildCorpusAnalysisHtml(*corpusResult_, labels_);
  return BuildAnalysisHtml(*result_);
}

}  // namespace xuanshu
