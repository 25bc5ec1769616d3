#include "gui/analysis_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "arena/race.h"
#include "arena/race_view.h"
#include "arena/stored_entry.h"
#include "arena/word_table.h"
#include "gui/host.h"
#include "gui/run_panel.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "report/analysis_page.h"
#include "report/analysis_report.h"
#include "report/charts.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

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
  auto* table = new QTableWidget(static_cast<int>(rows.size()), header.size(), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(header);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c) {
      auto* item = new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
  }
  table->setMinimumHeight(std::min(360, 30 + 24 * static_cast<int>(rows.size())));
  return table;
}

QTableWidget* TierTable(const EntryAnalysis& a, QWidget* parent) {
  std::vector<QStringList> rows;
  for (int t = 0; t < kTierCount; ++t) {
    const TierFigures& tier = a.tiers[static_cast<std::size_t>(t)];
    QStringList row = {t == kUnrankedTier ? ui::Tr("无序") : Q(std::string(TierName(t)))};
    if (t == kUnrankedTier) {
      row << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("-");
    } else {
      row << Q(FormatInt(tier.fixed.held)) + QStringLiteral("/") +
                 Q(FormatInt(tier.fixed.characters))
          << Q(FormatInt(tier.fixed.selections)) << Q(FormatHundredths(tier.fixed.keysPerChar));
    }
    const DynamicTier& d = tier.dynamic;
    row << Q(FormatInt(d.occurrences)) << Q(FormatInt(d.selections)) << Q(FormatInt(d.missing))
        << Q(FormatHundredths(d.keysPerChar)) << Q(FormatHundredths(d.share)) + QStringLiteral("%");
    rows.push_back(row);
  }
  return Table(ui::Tr("字频分层"),
               {ui::Tr("字频层"), ui::Tr("码表有码"), ui::Tr("码表选重"), ui::Tr("码表平均码长"),
                ui::Tr("赛文出现"), ui::Tr("赛文选字"), ui::Tr("赛文缺字"), ui::Tr("赛文平均每字"),
                ui::Tr("占比")},
               rows, parent);
}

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
  return Table(ui::Tr("明细"),
               {ui::Tr("项目"), ui::Tr("字词"), ui::Tr("编码"), ui::Tr("次数"), ui::Tr("按键")},
               rows, parent);
}

}  // namespace

AnalysisWindow::AnalysisWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("AnalysisWindow"));
  setWindowTitle(ui::Tr("方案分析"));
  setFont(ui::FormFont());
  resize(1200, 760);

  words_ = new QCheckBox(ui::Tr("按词组"), this);
  words_->setObjectName(ui::Tr("按词组"));
  words_->setToolTip(ui::Tr("按词组输入（词组表为登记时写在参赛码表旁的 .WORDS 文件）"));
  const RunPanel panel = BuildRunPanel(
      this, {"输入法（勾选要分析的）：", "方案列表", "文章（粘贴或打开）：", "文章框"}, words_);
  QVBoxLayout* left = panel.layout;
  entries_ = panel.entries;
  openArticle_ = panel.openArticle;
  article_ = panel.article;
  rate_ = panel.rate;
  start_ = panel.start;
  stop_ = panel.stop;
  progress_ = panel.progress;
  status_ = panel.status;

  auto* right = new QVBoxLayout;
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(ui::Tr("结果区"));
  scroll->setWidgetResizable(true);
  results_ = new QWidget(scroll);
  resultsLayout_ = new QVBoxLayout(results_);
  scroll->setWidget(results_);
  right->addWidget(scroll, 1);
  auto* resultRow = new QHBoxLayout;
  copy_ = CaptionButton("复制", this);
  export_ = CaptionButton("导出报告…", this);
  resultRow->addStretch();
  resultRow->addWidget(copy_);
  resultRow->addWidget(export_);
  right->addLayout(resultRow);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right, 3);

  connect(openArticle_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, ui::Tr("打开文章"));
    if (!path.isEmpty()) OpenArticleFile(path);
  });
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyTable(); });
  connect(export_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, ui::Tr("导出报告"), ui::Tr("方案分析.html"), QStringLiteral("HTML (*.html)"));
    if (!path.isEmpty()) ExportReport(path);
  });

  SetRunning(false);
  RefreshEntries();
}

AnalysisWindow::~AnalysisWindow() {
  cancel_ = true;
  JoinWorker();
}

void AnalysisWindow::RefreshEntries(const QStringList& checked) {
  FillRoster(entries_, checked);
}

void AnalysisWindow::SetArticle(const QString& text) {
  article_->setPlainText(text);
}

bool AnalysisWindow::OpenArticleFile(const QString& path) {
  return LoadArticleFile(this, article_, path);
}

bool AnalysisWindow::Start() {
  if (running()) return false;
  std::vector<RaceEntry> entries;
  QString withoutWords;
  for (int i = 0; i < entries_->count(); ++i) {
    const QListWidgetItem* item = entries_->item(i);
    if (item->checkState() != Qt::Checked) continue;
    StoredEntry stored = ReadStoredEntry(ui::ToGbk(item->text()), words_->isChecked());
    if (!stored.entry) {
      ui::ShowMessage(this,
                      ui::Tr("“") + item->text() + ui::Tr("”不是可用的参赛码表，请取消勾选。"));
      return false;
    }
    entries.push_back(std::move(*stored.entry));
    if (stored.withoutWords) {
      withoutWords += (withoutWords.isEmpty() ? QString() : ui::Tr("、")) + item->text();
    }
  }
  if (entries.empty()) {
    ui::ShowMessage(this, ui::Tr("请至少勾选一个输入法。"));
    return false;
  }
  const GbkConversion article = PrepareArticle(article_->toPlainText().toStdString());
  if (IsBlankArticle(article.text)) {
    ui::ShowMessage(this, ui::Tr("文章是空的，请粘贴或打开一篇文章。"));
    return false;
  }

  cancel_ = false;
  result_.reset();
  ClearResult();
  progress_->setRange(0, static_cast<int>(entries.size()));
  progress_->setValue(0);
  note_.clear();
  if (article.unconvertible != 0) {
    note_ = ui::Tr("文章中有 ") + QString::number(article.unconvertible) +
            ui::Tr(" 个字符无法用 GBK 表示，已去掉。");
  }
  if (!withoutWords.isEmpty()) {
    note_ += (note_.isEmpty() ? QString() : QStringLiteral("\n")) +
             ui::Tr("没有可用词组表、只按单字：") + withoutWords;
  }
  status_->setText(ui::Tr("正在分析……") +
                   (note_.isEmpty() ? QString() : QStringLiteral("\n") + note_));
  SetRunning(true);

  AnalysisOptions options;
  options.rateIndex = rate_->currentIndex();
  options.words = words_->isChecked();
  options.keytimeFolder = ProgramKeyTimeFolder();
  options.cancel = &cancel_;
  const std::uint64_t run = ++run_;
  options.progress = [this, run](std::size_t done, std::size_t total) {
    QMetaObject::invokeMethod(
        this, [this, run, done, total] { OnProgress(run, done, total); }, Qt::QueuedConnection);
  };
  worker_ = std::thread([this, run, entries = std::move(entries), text = article.text, options] {
    auto result = std::make_shared<AnalysisResult>(RunAnalysis(entries, text, options));
    QMetaObject::invokeMethod(
        this, [this, run, result] { OnFinished(run, result); }, Qt::QueuedConnection);
  });
  return true;
}

void AnalysisWindow::Stop() {
  if (!running()) return;
  cancel_ = true;
  JoinWorker();
  status_->setText(ui::Tr("已停止。"));
  SetRunning(false);
  emit runEnded();
}

void AnalysisWindow::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void AnalysisWindow::OnProgress(std::uint64_t run, std::size_t done, std::size_t total) {
  if (run != run_ || !running()) return;
  progress_->setMaximum(static_cast<int>(total));
  progress_->setValue(static_cast<int>(done));
  status_->setText(ui::Tr("正在分析……已完成 ") + QString::number(done) + QStringLiteral(" / ") +
                   QString::number(total) +
                   (note_.isEmpty() ? QString() : QStringLiteral("\n") + note_));
}

void AnalysisWindow::OnFinished(std::uint64_t run, std::shared_ptr<AnalysisResult> result) {
  if (run != run_ || !running()) return;
  JoinWorker();
  if (result->cancelled) {
    status_->setText(ui::Tr("已停止。"));
  } else if (!result->refusal.empty()) {
    status_->setText(ui::ToQString(result->refusal));
  } else {
    result_ = std::move(result);
    progress_->setValue(progress_->maximum());
    QString text = ui::Tr("分析完毕：文章 ") + QString::number(result_->articleChars) +
                   ui::Tr(" 字，方案 ") + QString::number(result_->entries.size()) +
                   ui::Tr(" 个。");
    if (!result_->keytimeProblem.empty()) {
      text += QStringLiteral("\n") + Q(result_->keytimeProblem) + ui::Tr("，当量未计算。");
    }
    status_->setText(text + (note_.isEmpty() ? QString() : QStringLiteral("\n") + note_));
    ShowResult();
  }
  SetRunning(false);
  emit runEnded();
}

void AnalysisWindow::ClearResult() {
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
  overview->setPlainText(ui::ToQString(AnalysisTable(r)));
  overview->setMinimumHeight(300);
  resultsLayout_->addWidget(overview);

  auto* columns = new QHBoxLayout;
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    const EntryAnalysis& a = r.entries[i];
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
    layout->addWidget(Svg(TransitionBarsSvg(a.within, a.all, "击键组合分类：" + name),
                          ui::Tr("击键组合分类"), column));
    layout->addWidget(TierTable(a, column));
    layout->addWidget(DrillTable(a, column));
    layout->addStretch();
    columns->addWidget(column);
  }
  columns->addStretch();
  resultsLayout_->addLayout(columns);

  std::vector<std::pair<std::string, const WindowFigures*>> windows;
  for (const EntryAnalysis& a : r.entries)
    windows.emplace_back(GbkToUtf8(a.name), &a.windows);
  resultsLayout_->addWidget(Svg(WindowDistributionSvg(windows, false, "每百字窗口的平均每字按键"),
                                ui::Tr("窗口分布"), results_));
  if (r.keytimeProblem.empty()) {
    resultsLayout_->addWidget(Svg(WindowDistributionSvg(windows, true, "每百字窗口的字均当量"),
                                  ui::Tr("窗口当量分布"), results_));
  }
  resultsLayout_->addStretch();
}

void AnalysisWindow::SetRunning(bool running) {
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  entries_->setEnabled(!running);
  article_->setReadOnly(running);
  openArticle_->setEnabled(!running);
  rate_->setEnabled(!running);
  words_->setEnabled(!running);
  copy_->setEnabled(!running && result_ != nullptr);
  export_->setEnabled(!running && result_ != nullptr);
}

void AnalysisWindow::CopyTable() {
  if (!result_) return;
  ui::SetClipboardText(ui::ToQString(AnalysisTable(*result_)));
}

bool AnalysisWindow::ExportReport(const QString& path) {
  if (!result_) return false;
  if (!WriteOutputFile(std::filesystem::path(path.toStdString()), BuildAnalysisHtml(*result_))) {
    ui::ShowMessage(this, ui::Tr("无法写入报告文件：") + path);
    return false;
  }
  status_->setText(ui::Tr("报告已导出：") + path);
  return true;
}

}  // namespace xuanshu
