/*
 * Implements the shared run window. The constructor builds the left column, and a subclass then
 * calls FinishLayout to add its views, wire the buttons and fill the roster. "开始" gathers the
 * checked entries and the article into a RunInput, lets the subclass's Prepare turn it into work,
 * and runs that work on worker_. Progress and the end come back to the UI thread as queued calls
 * tagged with the run number, so notices from an older or stopped run are ignored. worker_ being
 * joinable is what "running" means, and cancel_ is the only flag the worker reads to stop.
 */
#include "gui/run_panel.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <new>
#include <utility>

#include "arena/race.h"
#include "arena/stored_entry.h"
#include "gui/application.h"
#include "gui/chart_pane.h"
#include "gui/host.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "session/roster.h"

namespace xuanshu {

RunPanel::RunPanel(QWidget* parent, const RunPanelSetup& setup)
    : QWidget(parent, Qt::Window), setup_(setup) {
  setObjectName(QString::fromUtf8(setup.objectName));
  setWindowTitle(ui::Tr(setup.title));
  setFont(ui::FormFont());
  resize(setup.size);

  // The box is made here only when it belongs in the run row; for the result row FinishLayout
  // creates it, so words_ exists in either case once FinishLayout has run.
  if (setup.wordsPlace == WordsPlace::kRunRow) words_ = WordsBox();
  panel_ = new QVBoxLayout;
  panel_->addWidget(new QLabel(ui::Tr(setup.rosterLabel), this));
  entries_ = new QListWidget(this);
  entries_->setObjectName(ui::Tr(setup.rosterName));
  panel_->addWidget(entries_, 2);
  auto* articleRow = new QHBoxLayout;
  articleRow->addWidget(new QLabel(ui::Tr(setup.articleLabel), this));
  openArticle_ = ui::CaptionButton("打开文章…", this);
  articleRow->addWidget(openArticle_);
  panel_->addLayout(articleRow);
  article_ = new QPlainTextEdit(this);
  article_->setObjectName(ui::Tr(setup.articleName));
  panel_->addWidget(article_, 3);
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(new QLabel(ui::Tr("速度："), this));
  rate_ = ui::RateSelector(this);
  runRow->addWidget(rate_);
  if (words_ != nullptr) runRow->addWidget(words_);
  start_ = ui::CaptionButton("开始", this);
  stop_ = ui::CaptionButton("停止", this);
  runRow->addWidget(start_);
  runRow->addWidget(stop_);
  panel_->addLayout(runRow);
  // words_ was created before rate_, so the default tab order would visit it first; this puts it
  // between the rate and "开始".
  if (words_ != nullptr) {
    QWidget::setTabOrder(rate_, words_);
    QWidget::setTabOrder(words_, start_);
  }
  progress_ = new QProgressBar(this);
  progress_->setObjectName(ui::Tr("进度条"));
  // A range of 0..1 at value 0 shows an empty bar before any run; Start replaces the range with
  // the run's step count.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  panel_->addWidget(progress_);
  status_ = new QLabel(this);
  status_->setObjectName(ui::Tr("状态"));
  status_->setWordWrap(true);
  panel_->addWidget(status_);
}

RunPanel::~RunPanel() {
  // Raising the flag before joining lets a running worker end early, so the thread never outlives
  // the object it posts to.
  cancel_ = true;
  JoinWorker();
}

int RunPanel::RateIndex() const {
  return rate_->currentIndex();
}

bool RunPanel::WordsChecked() const {
  return words_ != nullptr && words_->isChecked();
}

void RunPanel::SetRunSettings(int rateIndex, bool words) {
  // The clamp keeps an index carried over from another window inside this selector; for example, 7
  // with five items becomes 4.
  rate_->setCurrentIndex(std::clamp(rateIndex, 0, rate_->count() - 1));
  if (words_ != nullptr) words_->setChecked(words);
}

QCheckBox* RunPanel::WordsBox() {
  auto* words = new QCheckBox(ui::Tr("按词组"), this);
  words->setObjectName(ui::Tr("按词组"));
  words->setToolTip(ui::Tr(setup_.wordsTip));
  return words;
}

// SetRunning, called at the end, dereferences words_, copy_ and export_, so this must run before
// Start or Stop can be used.
void RunPanel::FinishLayout(QVBoxLayout* views, int panelStretch) {
  auto* resultRow = new QHBoxLayout;
  copy_ = ui::CaptionButton(setup_.copyCaption, this);
  export_ = ui::CaptionButton("导出报告…", this);
  if (setup_.wordsPlace == WordsPlace::kResultRow) {
    // On the left of the result row, where it takes room from the stretch only.
    words_ = WordsBox();
    resultRow->addWidget(words_);
  }
  resultRow->addStretch();
  resultRow->addWidget(copy_);
  resultRow->addWidget(export_);
  views->addLayout(resultRow);

  // Passing this installs the row as the widget's layout; the left column and the window's views
  // become its children side by side.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(panel_, panelStretch);
  layout->addLayout(views, 3);

  connect(openArticle_, &QPushButton::clicked, this, [this] {
    if (setup_.corpus) {
      const QStringList paths = QFileDialog::getOpenFileNames(this, ui::Tr("打开文章"));
      if (!paths.isEmpty()) OpenArticleFiles(paths);
      return;
    }
    const QString path = QFileDialog::getOpenFileName(this, ui::Tr("打开文章"));
    if (!path.isEmpty()) OpenArticleFile(path);
  });
  article_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(article_, &QPlainTextEdit::customContextMenuRequested, this, &RunPanel::ShowArticleMenu);
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyResult(); });
  connect(export_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, ui::Tr("导出报告"), ui::Tr(setup_.reportFile), QStringLiteral("HTML (*.html)"));
    if (!path.isEmpty()) ExportReport(path);
  });

  SetRunning(false);
  RefreshEntries();
}

void RunPanel::RefreshEntries(const QStringList& checked) {
  entries_->clear();
  for (const GbkText& name : ListEntries(std::nullopt, ui::Yield)) {
    auto* item = new QListWidgetItem(ui::ToQString(name), entries_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An empty list checks every entry; otherwise names are matched against the item text, so a
    // renamed entry comes back unchecked.
    item->setCheckState(checked.isEmpty() || checked.contains(item->text()) ? Qt::Checked
                                                                            : Qt::Unchecked);
  }
}

void RunPanel::SetArticle(const QString& text) {
  UseOneArticle();
  article_->setPlainText(text);
}

bool RunPanel::OpenArticleFiles(const QStringList& paths) {
  // One path, or any list in a window without corpus support, opens only the first file; an empty
  // list returns false with no message.
  if (paths.size() == 1 || !setup_.corpus) return !paths.isEmpty() && OpenArticleFile(paths[0]);
  // Every file is checked before any is kept, so one unreadable file leaves the previous article
  // or corpus untouched.
  for (const QString& path : paths) {
    CorpusError error;
    if (!ArticleSource(std::filesystem::path(path.toStdString()), error)) {
      ui::ShowMessage(this, ui::Tr("无法读取文章文件：") + path);
      return false;
    }
  }
  // The box only lists the files, read-only; ReadInput opens each of them again when a run starts.
  articleFiles_ = paths;
  article_->setPlainText(ui::Tr("文集：") + QString::number(paths.size()) +
                         ui::Tr(" 篇，各篇单独比赛，合计按篇相加（右键菜单“改回单篇文章”）\n") +
                         paths.join(QLatin1Char('\n')));
  article_->setReadOnly(true);
  return true;
}

void RunPanel::UseOneArticle() {
  if (articleFiles_.isEmpty()) return;
  articleFiles_.clear();
  article_->clear();
  // Leaving the corpus makes the box editable again unless a run is in progress.
  article_->setReadOnly(running());
}

void RunPanel::ShowArticleMenu(const QPoint& at) {
  QMenu* menu = article_->createStandardContextMenu();
  if (!articleFiles_.isEmpty()) {
    menu->addSeparator();
    QAction* one = menu->addAction(ui::Tr("改回单篇文章"));
    one->setEnabled(!running());
    connect(one, &QAction::triggered, this, &RunPanel::UseOneArticle);
  }
  // The menu deletes itself once closed, since popup returns at once and nothing else holds it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(article_->mapToGlobal(at));
}

bool RunPanel::OpenArticleFile(const QString& path) {
  const std::optional<std::string> bytes =
      TryReadWholeFile(std::filesystem::path(path.toStdString()));
  if (!bytes) {
    ui::ShowMessage(this, ui::Tr("无法读取文章文件。"));
    return false;
  }
  const GbkConversion gbk = DecodeToGbk(*bytes, SourceEncoding::kAuto, false);
  // Decoding succeeds before the corpus is dropped, so a file that cannot be read leaves the
  // current corpus in place.
  UseOneArticle();
  article_->setPlainText(ui::ToQString(gbk.text));
  // What the command line says on reading the same file.
  QString said;
  // The drop note and the GBK note are joined so the user sees at most one message.
  if (gbk.droppedBytes != 0) {
    said = ui::Tr("文章文件既不是有效的 UTF-8，也不是有效的 GBK；已按 ") +
           (gbk.readAs == SourceEncoding::kGbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8")) +
           ui::Tr(" 读入，去掉了 ") + QString::number(gbk.droppedBytes) + ui::Tr(" 个无效字节。");
  }
  if (gbk.unconvertible != 0) said += UnconvertibleNote(gbk.unconvertible);
  if (!said.isEmpty()) ui::ShowMessage(this, said);
  return true;
}

QString RunPanel::UnconvertibleNote(std::size_t characters) {
  return ui::Tr("文章中有 ") + QString::number(characters) +
         ui::Tr(" 个字符无法用 GBK 表示，已去掉。");
}

std::optional<RunPanel::RunInput> RunPanel::ReadInput() {
  RunInput input;
  // words_ is created in either placement by the time a run can start.
  input.words = words_->isChecked();
  QString withoutWords;  // checked entries without a usable word table, in a word-aware run
  for (int i = 0; i < entries_->count(); ++i) {
    const QListWidgetItem* item = entries_->item(i);
    if (item->checkState() != Qt::Checked) continue;
    StoredEntry stored = ReadStoredEntry(ui::ToGbk(item->text()), input.words);
    // The first busy or unusable checked entry stops the whole read, so a run never starts with a
    // partial roster.
    if (stored.busy) {
      ui::ShowMessage(this, ui::Tr("“") + item->text() + ui::Tr("”正在报名中，请稍后再开始。"));
      return std::nullopt;
    }
    if (!stored.entry) {
      ui::ShowMessage(this,
                      ui::Tr("“") + item->text() + ui::Tr("”不是可用的参赛码表，请取消勾选。"));
      return std::nullopt;
    }
    input.entries.push_back(std::move(*stored.entry));
    if (stored.withoutWords) {
      // Names are joined with "、", giving for example "甲、乙".
      withoutWords += (withoutWords.isEmpty() ? QString() : ui::Tr("、")) + item->text();
    }
  }
  // The count is taken after every checked entry was read successfully, so minEntries compares
  // against usable entries only.
  if (input.entries.size() < setup_.minEntries) {
    ui::ShowMessage(this, ui::Tr(setup_.tooFewEntries));
    return std::nullopt;
  }
  if (!articleFiles_.isEmpty()) {
    // Each article is read when it is raced; the core says which one holds nothing to race.
    for (const QString& path : articleFiles_) {
      CorpusError error;
      std::optional<CorpusSource> source =
          ArticleSource(std::filesystem::path(path.toStdString()), error);
      if (!source) {
        ui::ShowMessage(this, ui::Tr("无法读取文章文件：") + path);
        return std::nullopt;
      }
      input.corpus.sources.push_back(std::move(*source));
    }
  } else {
    input.article = PrepareArticle(ui::BoxPlainText(*article_->document()).toStdString());
  }
  // Only the box's article is tested; corpus articles are judged by the core when each is raced.
  if (articleFiles_.isEmpty() && IsBlankArticle(input.article.text)) {
    ui::ShowMessage(this, ui::Tr(setup_.blankArticle));
    return std::nullopt;
  }
  input.rateIndex = rate_->currentIndex();
  if (!withoutWords.isEmpty())
    input.wordsNote = ui::Tr("没有可用词组表、只按单字：") + withoutWords;
  return input;
}

bool RunPanel::Start() {
  if (running()) return false;
  std::optional<RunInput> input = ReadInput();
  if (!input) return false;

  cancel_ = false;
  // run_ is advanced before Prepare so that a ProgressReporter made inside Prepare captures this
  // run's number.
  const std::uint64_t run = ++run_;
  Run work = Prepare(std::move(*input));
  progress_->setRange(0, work.steps);
  progress_->setValue(0);
  note_ = work.note;
  status_->setText(ui::Tr(setup_.busy) + work.busyDetail + NoteLines());
  SetRunning(true);
  // The work is moved into the thread, which posts OnFinished as its last act; the queued
  // connection runs it on the UI thread.
  worker_ = std::thread([this, run, work = std::move(work.work)] {
    const RunEnd end = RunCaught(work);
    QMetaObject::invokeMethod(
        this, [this, run, end] { OnFinished(run, end); }, Qt::QueuedConnection);
  });
  return true;
}

RunPanel::RunEnd RunPanel::RunCaught(const std::function<RunEnd()>& work) {
  // Nothing may leave the worker thread (it would end the program): a run that throws, running
  // out of memory over a huge input included, ends as refused, its reason in the status line.
  RunEnd end;
  try {
    // A normal return hands the work's own RunEnd straight back; only the catch paths fall through
    // to the refusal below.
    return work();
  } catch (const std::bad_alloc&) {
    end.refusal = Utf8ToGbk("内存不足：输入太大，本机无法完成。").text;
  } catch (const std::exception& e) {
    end.refusal = ui::ToGbk(ui::ExceptionMessage(e.what()));
  }
  return end;
}

std::function<void(std::size_t, std::size_t)> RunPanel::ProgressReporter() {
  // run_ is captured when the reporter is made, so a reporter left over from an earlier run posts
  // a number that no longer matches.
  return [this, run = run_](std::size_t done, std::size_t total) {
    QMetaObject::invokeMethod(
        this, [this, run, done, total] { OnProgress(run, done, total); }, Qt::QueuedConnection);
  };
}

void RunPanel::Stop() {
  if (!running()) return;
  cancel_ = true;
  // The join blocks the UI until the worker notices cancel_. Once it returns, running() is false,
  // so the worker's late OnFinished is dropped.
  JoinWorker();
  status_->setText(ui::Tr("已停止。"));
  SetRunning(false);
  emit runEnded();
}

void RunPanel::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

QString RunPanel::NoteLines() const {
  return note_.isEmpty() ? QString() : QLatin1Char('\n') + note_;
}

void RunPanel::OnProgress(std::uint64_t run, std::size_t done, std::size_t total) {
  if (run != run_ || !running()) return;
  // The worker's own total replaces the step count Prepare gave.
  progress_->setMaximum(static_cast<int>(total));
  progress_->setValue(static_cast<int>(done));
  status_->setText(ui::Tr(setup_.busy) + ui::Tr("已完成 ") + QString::number(done) +
                   QStringLiteral(" / ") + QString::number(total) + NoteLines());
}

void RunPanel::OnFinished(std::uint64_t run, const RunEnd& end) {
  // A stopped run was joined and reported by Stop; its late notice is dropped.
  if (run != run_ || !running()) return;
  // The worker posted this call last, so the join returns promptly and makes running() false
  // before the buttons are reset.
  JoinWorker();
  if (end.cancelled) {
    status_->setText(ui::Tr("已停止。"));
  } else if (!end.refusal.empty()) {
    status_->setText(ui::ToQString(end.refusal));
  } else {
    // keep stores the result on the UI thread before ShowResult reads it; cancelled and refused
    // runs keep nothing.
    status_->setText(end.keep() + NoteLines());
    ShowResult();
  }
  SetRunning(false);
  emit runEnded();
}

void RunPanel::SetRunning(bool running) {
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  entries_->setEnabled(!running);
  // The box also stays read-only while it lists a corpus.
  article_->setReadOnly(running || !articleFiles_.isEmpty());
  openArticle_->setEnabled(!running);
  rate_->setEnabled(!running);
  words_->setEnabled(!running);
  // Copying and exporting need an idle window and a kept result, since ResultTable and ReportHtml
  // may only be asked while HasResult.
  copy_->setEnabled(!running && HasResult());
  export_->setEnabled(!running && HasResult());
}

void RunPanel::CopyResult() {
  if (!HasResult()) return;
  ui::SetClipboardText(ui::ToQString(ResultTable()));
}

bool RunPanel::ExportReport(const QString& path) {
  if (!HasResult()) return false;
  // The status line changes only when the write succeeds; on failure the message box is the only
  // feedback.
  if (!WriteOutputFile(std::filesystem::path(path.toStdString()), ReportHtml())) {
    ui::ShowMessage(this, ui::Tr("无法写入报告文件：") + path);
    return false;
  }
  status_->setText(ui::Tr("报告已导出：") + path);
  return true;
}

}  // namespace xuanshu
