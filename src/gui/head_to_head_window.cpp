/*
 * Compares two stored entries, the Champion as A and the Challenger as B, over either the text
 * handed in or one or more article files. It then shows a summary, a table of characters and
 * charts, which can be copied or exported. Start reads both entries and every file on the GUI
 * thread and hands the run to one worker thread, which posts progress and a final Outcome back
 * through queued calls. Each run takes a new number from run_, and a notice that carries an older
 * number is dropped; cancel_ is read by the worker's progress callback.
 */
#include "gui/head_to_head_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "analysis/key_pair_costs.h"
#include "arena/race.h"
#include "arena/stored_entry.h"
#include "gui/application.h"
#include "gui/chart_pane.h"
#include "gui/corpus_error_text.h"
#include "gui/host.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "report/corpus_report.h"
#include "report/head_to_head_report.h"
#include "text/sha256.h"

namespace xuanshu {
namespace {

// The columns of the table that hold figures: 次数 … Δ当量.
bool IsFigureColumn(int column) {
  // Columns 1 to 5 are right-aligned; column 0 and any later column keep the default alignment.
  return column >= 1 && column <= 5;
}

}  // namespace

// What the worker hands back: the result and its stamp, or why there is none.
struct HeadToHeadWindow::Outcome {
  // cancelled is set only when RunHeadToHead returned no result. result and stamp are set together
  // or not at all, and refusal is what the status line shows when there is no result and the run
  // was not cancelled.
  bool cancelled = false;
  QString refusal;
  std::shared_ptr<HeadToHead> result;
  std::shared_ptr<ResultStamp> stamp;
};

HeadToHeadWindow::HeadToHeadWindow(QWidget* parent, const QString& champion,
                                   const QString& challenger)
    : QWidget(parent, Qt::Window), champion_(champion), challenger_(challenger) {
  setObjectName(QStringLiteral("HeadToHeadWindow"));
  setWindowTitle(ui::Tr("逐字对比：") + champion + ui::Tr(" 对 ") + challenger);
  setFont(ui::FormFont());
  resize(1000, 720);

  auto* layout = new QVBoxLayout(this);
  auto* pair = new QLabel(ui::Tr("擂主（A）：") + champion + ui::Tr("    擂客（B）：") +
                              challenger + ui::Tr("    Δ = B - A，负数是擂客省键"),
                          this);
  pair->setObjectName(ui::Tr("对比双方"));
  layout->addWidget(pair);

  auto* runRow = new QHBoxLayout;
  runRow->addWidget(new QLabel(ui::Tr("赛文："), this));
  article_ = new QLabel(this);
  article_->setObjectName(ui::Tr("赛文说明"));
  article_->setWordWrap(true);
  runRow->addWidget(article_, 1);
  openArticle_ = ui::CaptionButton("打开文章…", this);
  runRow->addWidget(openArticle_);
  runRow->addWidget(new QLabel(ui::Tr("速度："), this));
  rate_ = ui::RateSelector(this);
  runRow->addWidget(rate_);
  words_ = new QCheckBox(ui::Tr("按词组"), this);
  words_->setObjectName(ui::Tr("按词组"));
  runRow->addWidget(words_);
  start_ = ui::CaptionButton("开始", this);
  stop_ = ui::CaptionButton("停止", this);
  runRow->addWidget(start_);
  runRow->addWidget(stop_);
  layout->addLayout(runRow);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(ui::Tr("进度条"));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  layout->addWidget(progress_);
  status_ = new QLabel(this);
  status_->setObjectName(ui::Tr("状态"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  summary_ = new QLabel(this);
  summary_->setObjectName(ui::Tr("对比摘要"));
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);

  auto* views = new QHBoxLayout;
  const std::vector<std::string>& heads = HeadToHeadHeads();
  // The number of columns follows HeadToHeadHeads, and IsFigureColumn assumes that the figure
  // columns sit at 1 to 5.
  table_ = new QTableWidget(0, static_cast<int>(heads.size()), this);
  table_->setObjectName(ui::Tr("逐字表"));
  QStringList headLabels;
  for (const std::string& head : heads)
    headLabels << QString::fromStdString(head);
  table_->setHorizontalHeaderLabels(headLabels);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  views->addWidget(table_, 3);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(ui::Tr("图表区"));
  scroll->setWidgetResizable(true);
  charts_ = new QWidget(scroll);
  chartsLayout_ = new QVBoxLayout(charts_);
  // setWidget reparents charts_ onto the scroll area's viewport, whose width AddChart scales the
  // charts against.
  scroll->setWidget(charts_);
  views->addWidget(scroll, 3);
  layout->addLayout(views, 1);

  auto* resultRow = new QHBoxLayout;
  resultRow->addStretch();
  copy_ = ui::CaptionButton("复制对比表", this);
  export_ = ui::CaptionButton("导出报告…", this);
  resultRow->addWidget(copy_);
  resultRow->addWidget(export_);
  layout->addLayout(resultRow);

  connect(openArticle_, &QPushButton::clicked, this, [this] {
    const QStringList paths = QFileDialog::getOpenFileNames(this, ui::Tr("打开文章"));
    if (!paths.isEmpty()) OpenArticleFiles(paths);
  });
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyResult(); });
  connect(export_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, ui::Tr("导出报告"), ui::Tr("逐字对比.html"), QStringLiteral("HTML (*.html)"));
    if (!path.isEmpty()) ExportReport(path);
  });
  // These calls put the article label and every button into the idle, no-result state before any
  // run.
  SetArticleText({});
  SetRunning(false);
}

HeadToHeadWindow::~HeadToHeadWindow() {
  // Raising cancel_ makes the worker's next progress call return false. The join must happen
  // before the members the worker uses are destroyed, and a still-joinable std::thread would call
  // std::terminate when destroyed.
  cancel_ = true;
  JoinWorker();
}

void HeadToHeadWindow::SetArticleText(const QString& text) {
  articleText_ = text;
  // Box text and files exclude each other: setting text drops any chosen files, and Start uses the
  // text only when no file is chosen.
  articleFiles_.clear();
  article_->setText(text.isEmpty() ? ui::Tr("（还没有赛文：请打开文章）")
                                   : ui::Tr("赛文框的文字，") + QString::number(text.size()) +
                                         ui::Tr(" 个字符"));
}

bool HeadToHeadWindow::OpenArticleFiles(const QStringList& paths) {
  // Every path is checked before anything changes, so one unreadable file leaves the previous
  // article, text or files, in place.
  if (paths.isEmpty()) return false;
  for (const QString& path : paths) {
    CorpusError error;
    if (!ArticleSource(std::filesystem::path(path.toStdString()), error)) {
      ui::ShowMessage(this, ui::Tr("无法读取文章文件：") + path);
      return false;
    }
  }
  articleText_.clear();
  articleFiles_ = paths;
  QStringList names;
  for (const QString& path : paths)
    names << QFileInfo(path).fileName();
  // One file shows its full path. Three files show the number 3, the caption and the three file
  // names joined; the tooltip lists every full path.
  article_->setText(paths.size() == 1 ? paths[0]
                                      : QString::number(paths.size()) +
                                            ui::Tr(" 篇（各篇单独比赛，合计按篇相加）：") +
                                            names.join(ui::Tr("、")));
  article_->setToolTip(paths.join(QLatin1Char('\n')));
  return true;
}

void HeadToHeadWindow::SetRunSettings(int rateIndex, bool words) {
  // An out-of-range index is clamped: with five rates, 9 selects 4 and -1 selects 0.
  rate_->setCurrentIndex(std::clamp(rateIndex, 0, rate_->count() - 1));
  words_->setChecked(words);
}

bool HeadToHeadWindow::Start() {
  // Returns false and keeps the shown result when a run is already going or when any check below
  // fails.
  if (running()) return false;
  const bool words = words_->isChecked();
  std::vector<RaceEntry> entries;
  for (const QString& name : {champion_, challenger_}) {
    StoredEntry stored = ReadStoredEntry(ui::ToGbk(name), words);
    if (stored.busy) {
      ui::ShowMessage(this, ui::Tr("“") + name + ui::Tr("”正在报名中，请稍后再开始。"));
      return false;
    }
    if (!stored.entry) {
      ui::ShowMessage(this, ui::Tr("“") + name + ui::Tr("”不是可用的参赛码表。"));
      return false;
    }
    entries.push_back(std::move(*stored.entry));
  }
  Corpus corpus;
  // The files are read again here, so one that was changed or removed after it was opened is
  // caught before the run.
  for (const QString& path : articleFiles_) {
    CorpusError error;
    std::optional<CorpusSource> source =
        ArticleSource(std::filesystem::path(path.toStdString()), error);
    if (!source) {
      ui::ShowMessage(this, ui::Tr("无法读取文章文件：") + path);
      return false;
    }
    corpus.sources.push_back(std::move(*source));
  }
  const std::string boxText = articleText_.toStdString();
  GbkConversion article;
  // The box text is prepared and tested for blankness only when no file is chosen; otherwise
  // article stays empty and unused.
  if (corpus.sources.empty()) {
    article = PrepareArticle(boxText);
    if (IsBlankArticle(article.text)) {
      ui::ShowMessage(this, ui::Tr("赛文是空的，请打开文章。"));
      return false;
    }
  }

  // The old result is cleared before the run, so a stopped or refused run leaves nothing for copy
  // or export.
  ClearResult();
  cancel_ = false;
  const std::uint64_t run = ++run_;
  // The bar counts sources, and box text counts as one step: three files give a range of 0 to 3,
  // and box text gives 0 to 1.
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(corpus.sources.size(), 1)));
  progress_->setValue(0);
  status_->setText(ui::Tr("正在对比……"));
  SetRunning(true);
  const int rateIndex = rate_->currentIndex();
  // This callback runs on the worker thread. It posts the counts to the GUI thread and returns
  // false once cancel_ is set, which is how a corpus run is told to end.
  const auto progress = [this, run](std::size_t done, std::size_t total) {
    QMetaObject::invokeMethod(
        this, [this, run, done, total] { OnProgress(run, done, total); }, Qt::QueuedConnection);
    return !cancel_.load();
  };
  // The entries, corpus and prepared article are moved into the thread and the box text is copied.
  // The thread also uses this, which is why Stop and the destructor join it.
  worker_ = std::thread([this, run, entries = std::move(entries), corpus = std::move(corpus),
                         article = std::move(article), boxText, rateIndex, words, progress] {
    auto outcome = std::make_shared<Outcome>();
    try {
      const KeyPairCosts costs(ProgramKeyTimeFolder());
      const BootstrapSettings settings;
      std::optional<ResultStamp> stamp;
      std::optional<HeadToHead> h;
      if (corpus.sources.empty()) {
        HeadToHeadRun pairRun(entries[0], entries[1], rateIndex, words, costs, settings);
        pairRun.AddArticle(article.text, 1);
        h = pairRun.Finish();
        // A single text counts as one step and is reported only when it is done; the cancel answer
        // is ignored here.
        progress(1, 1);
        // The stamp for box text hashes its UTF-8 bytes with Sha256Hex and records their count.
        stamp = MakeResultStamp(Sha256Hex(boxText), static_cast<std::int64_t>(boxText.size()),
                                h->raceChars, h->keysPerSecond, settings);
      } else {
        std::vector<StampedSource> sources;
        // If the sources cannot be stamped, the error becomes the refusal and h stays empty, so no
        // race runs and no result is set.
        if (const CorpusError error = StampedSourcesOf(corpus, SourceEncoding::kAuto, sources)) {
          outcome->refusal = ui::CorpusErrorText(error);
        } else {
          h = RunHeadToHead(corpus, SourceEncoding::kAuto, entries[0], entries[1], rateIndex, words,
                            costs, settings, progress);
          if (!h) {
            outcome->cancelled = true;
          } else {
            stamp = MakeCorpusStamp(sources, h->raceChars, h->keysPerSecond, settings);
          }
        }
      }
      // A finished run that carries an error text is refused. When its corpusError is set, that
      // error's Chinese wording replaces the raw text.
      if (h && !h->error.empty()) {
        outcome->refusal =
            h->corpusError ? ui::CorpusErrorText(h->corpusError) : QString::fromStdString(h->error);
      } else if (h) {
        for (std::size_t k = 0; k < entries.size(); ++k) {
          const RaceEntry& entry = entries[k];
          // A side's word table joins the stamp only when the run used word tables for that side
          // and the entry has words.
          const bool raced = h->wordTables[k] && entry.words.has_value();
          AddStampedEntry(*stamp, entry.name, entry.table,
                          raced ? std::optional<std::string_view>(*entry.words) : std::nullopt);
        }
        // result and stamp are set only here and together, so OnFinished's null test on result
        // covers both.
        outcome->result = std::make_shared<HeadToHead>(std::move(*h));
        outcome->stamp = std::make_shared<ResultStamp>(std::move(*stamp));
      }
    } catch (const std::bad_alloc&) {
      outcome->refusal = ui::Tr("内存不足：输入太大，本机无法完成。");
    } catch (const std::exception& e) {
      outcome->refusal = ui::ExceptionMessage(e.what());
    }
    QMetaObject::invokeMethod(
        this, [this, run, outcome] { OnFinished(run, outcome); }, Qt::QueuedConnection);
  });
  return true;
}

void HeadToHeadWindow::Stop() {
  // The join happens on the GUI thread, so Stop waits until the worker reaches its next progress
  // call or finishes, then reports the stop itself.
  if (!running()) return;
  cancel_ = true;
  JoinWorker();
  status_->setText(ui::Tr("已停止。"));
  SetRunning(false);
  emit runEnded();
}

void HeadToHeadWindow::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void HeadToHeadWindow::OnProgress(std::uint64_t run, std::size_t done, std::size_t total) {
  if (run != run_ || !running()) return;
  // The maximum is reset from each report, so the bar follows the worker's total even when it
  // differs from the range Start set.
  progress_->setMaximum(static_cast<int>(total));
  progress_->setValue(static_cast<int>(done));
  status_->setText(ui::Tr("正在对比……已完成 ") + QString::number(done) + QStringLiteral(" / ") +
                   QString::number(total));
}

void HeadToHeadWindow::OnFinished(std::uint64_t run, const std::shared_ptr<Outcome>& outcome) {
  // A stopped run was joined and reported by Stop; its late notice is dropped.
  if (run != run_ || !running()) return;
  // The worker posts this notice as its last step, so this join returns almost at once.
  JoinWorker();
  if (outcome->cancelled) {
    status_->setText(ui::Tr("已停止。"));
  } else if (outcome->result == nullptr) {
    status_->setText(outcome->refusal);
  } else {
    result_ = outcome->result;
    stamp_ = outcome->stamp;
    // The count is the number of table rows, one per entry of result_->characters.
    status_->setText(ui::Tr("对比完毕：") + QString::number(result_->characters.size()) +
                     ui::Tr(" 个字两方不同。"));
    ShowResult();
  }
  SetRunning(false);
  emit runEnded();
}

void HeadToHeadWindow::ClearResult() {
  result_.reset();
  stamp_.reset();
  summary_->clear();
  table_->setRowCount(0);
  // takeAt(0) removes items until the layout is empty, deleting each chart and the trailing
  // stretch, whose widget() is null.
  while (QLayoutItem* item = chartsLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

void HeadToHeadWindow::ShowResult() {
  const HeadToHead& h = *result_;
  QStringList lines;
  for (const std::string& line : HeadToHeadSummary(h))
    lines << QString::fromStdString(line);
  summary_->setText(lines.join(QLatin1Char('\n')));
  table_->setRowCount(static_cast<int>(h.characters.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const std::vector<std::string> cells =
        HeadToHeadCells(h, h.characters[static_cast<std::size_t>(row)]);
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
      auto* item =
          new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(column)]));
      if (IsFigureColumn(column)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, column, item);
    }
  }
  for (const HeadToHeadChart& chart : HeadToHeadCharts(h))
    ui::AddChart(charts_, chartsLayout_, chart.id, chart.svg);
  // The stretch keeps the charts packed at the top; ClearResult removes it along with them.
  chartsLayout_->addStretch();
}

void HeadToHeadWindow::SetRunning(bool running) {
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  openArticle_->setEnabled(!running);
  rate_->setEnabled(!running);
  words_->setEnabled(!running);
  // Copy and export need both an idle window and a result.
  copy_->setEnabled(!running && result_ != nullptr);
  export_->setEnabled(!running && result_ != nullptr);
}

void HeadToHeadWindow::CopyResult() {
  if (result_ == nullptr) return;
  ui::SetClipboardText(ui::ToQString(HeadToHeadText(*result_)));
}

bool HeadToHeadWindow::ExportReport(const QString& path) {
  if (result_ == nullptr) return false;
  if (!WriteOutputFile(std::filesystem::path(path.toStdString()),
                       HeadToHeadHtml(*result_, stamp_.get()))) {
    ui::ShowMessage(this, ui::Tr("无法写入报告文件：") + path);
    return false;
  }
  status_->setText(ui::Tr("报告已导出：") + path);
  return true;
}

}  // namespace xuanshu
