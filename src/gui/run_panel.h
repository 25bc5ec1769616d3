// RunPanel: the window the tournament and the analysis windows are built on. It owns what they do
// alike: the left column (a checkable roster of the registered entries, an article box with
// "打开文章…", a row with the rate, "开始" and "停止", a progress bar and a status line), the
// "按词组" box, the result row's copy and "导出报告…" buttons, and the run on a worker thread
// (start, progress, stop, end). A window adds its result views and says what it runs.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arena/corpus.h"
#include "arena/solo_race.h"
#include "platform/layout.h"
#include "text/gbk.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace xuanshu {

// Where the "按词组" box stands: in the run row between the rate and "开始", or on the left of the
// result row.
enum class WordsPlace { kRunRow, kResultRow };

// What differs between the run windows: names, captions and messages (UTF-8), and rules.
struct RunPanelSetup {
  const char* objectName;
  const char* title;
  QSize size;
  const char* rosterLabel;
  const char* rosterName;
  const char* articleLabel;
  const char* articleName;
  WordsPlace wordsPlace;
  const char* wordsTip;
  // The result row's button that copies the result's table.
  const char* copyCaption;
  // The file name "导出报告…" offers.
  const char* reportFile;
  // The status line while a run works ("正在……"); its progress follows it.
  const char* busy;
  // The fewest checked entries a run takes, and the message when fewer are checked.
  std::size_t minEntries;
  const char* tooFewEntries;
  // The message when the article holds nothing to race.
  const char* blankArticle;
  // "打开文章…" takes several files, raced as a corpus (each article on its own, the figures
  // pooled); otherwise one file, read into the article box.
  bool corpus = false;
};

class RunPanel : public QWidget {
  Q_OBJECT

 public:
  // Stops a running worker and waits for its thread.
  ~RunPanel() override;

  // Fills the roster list from the contest folder; the entries named in `checked` (all when
  // empty) are checked.
  void RefreshEntries(const QStringList& checked = {});
  // Puts a text into the article box.
  void SetArticle(const QString& text);
  // Reads an article file (UTF-8 or GBK) into the article box; false (and a message) on failure.
  // A file valid in neither is read as the command line reads it, and the bytes dropped are said.
  bool OpenArticleFile(const QString& path);
  // What "打开文章…" does with the files chosen: one is read into the article box; several (in a
  // window that takes a corpus) become the corpus, listed read-only in the box. False (and a
  // message) when a file cannot be read.
  bool OpenArticleFiles(const QStringList& paths);
  // Leaves the corpus: the box holds one article again (empty, editable).
  void UseOneArticle();
  // The corpus's files, in the order chosen; empty when the box holds the article.
  const QStringList& articleFiles() const { return articleFiles_; }
  // "开始": reads the checked entries and the article and starts the window's run on the worker
  // thread. False (and a message) on bad input.
  bool Start();
  // "停止": asks the worker to stop and waits for it.
  void Stop();
  // The copy button: the result's table as text on the clipboard.
  void CopyResult();
  // "导出报告…": writes the page of the last finished run; false (and a message) on failure.
  bool ExportReport(const QString& path);

  bool running() const { return worker_.joinable(); }

  // The run row's rate (its index) and the "按词组" box; SetRunSettings sets both, as another
  // window carries its run over.
  int RateIndex() const;
  bool WordsChecked() const;
  void SetRunSettings(int rateIndex, bool words);

 signals:
  // After a run ended, finished or stopped.
  void runEnded();

 protected:
  // The sentence that says how many of an article's characters GBK cannot hold were dropped.
  static QString UnconvertibleNote(std::size_t characters);

  // What "开始" hands the window: the checked entries as read from the contest folder, the
  // prepared article and the run row's settings.
  struct RunInput {
    std::vector<RaceEntry> entries;
    GbkConversion article;
    // The corpus of several article files (then `article` is empty); no sources for the box's
    // article.
    Corpus corpus;
    int rateIndex = 0;
    bool words = false;
    // Names the entries of a word-aware run that race characters only; empty otherwise.
    QString wordsNote;
  };

  // How a run ended, made on the worker thread.
  struct RunEnd {
    bool cancelled = false;
    GbkText refusal;
    // Called on the UI thread when the run neither was cancelled nor refused: keeps the result
    // and returns the status line that says so.
    std::function<QString()> keep;
  };

  // A window's run.
  struct Run {
    // The progress bar's maximum until the worker reports its own.
    int steps = 0;
    // Follows the busy text in the status line at the start.
    QString busyDetail;
    // Shown under every status line of the run (its progress and its end).
    QString note;
    // Runs on the worker thread.
    std::function<RunEnd()> work;
  };

  // Names the window and builds the left column (and "按词组" when it stands there).
  RunPanel(QWidget* parent, const RunPanelSetup& setup);

  // Adds the result row under the window's `views`, lays the left column beside them (stretch
  // `panelStretch` to their 3), wires the buttons and fills the roster. The window calls it last
  // in its constructor.
  void FinishLayout(QVBoxLayout* views, int panelStretch);

  // The window's part. Prepare drops the previous result and its views and returns the run of
  // `input`; ShowResult shows the result just kept; ResultTable (GBK) and ReportHtml (the page)
  // are asked only while HasResult.
  virtual Run Prepare(RunInput input) = 0;
  virtual void ShowResult() = 0;
  virtual bool HasResult() const = 0;
  virtual GbkText ResultTable() const = 0;
  virtual std::string ReportHtml() const = 0;

  // For Prepare: puts the run row's settings, the key-time folder, the flag that stops the run
  // and the reporter of its progress into a core run's options.
  template <typename Options>
  void SetRunOptions(Options& options, const RunInput& input) {
    options.rateIndex = input.rateIndex;
    options.words = input.words;
    options.keytimeFolder = ProgramKeyTimeFolder();
    options.cancel = &cancel_;
    options.progress = ProgressReporter();
  }

  // The flag that stops the run and the reporter of its progress, for a core run whose options
  // take no key-time folder.
  const std::atomic<bool>* CancelFlag() const { return &cancel_; }
  // Reports the progress of the current run (from any thread).
  std::function<void(std::size_t done, std::size_t total)> ProgressReporter();

  QPlainTextEdit* article() const { return article_; }
  QProgressBar* progress() const { return progress_; }

 private:
  QCheckBox* WordsBox();
  std::optional<RunInput> ReadInput();
  // Runs a window's work on the worker thread; an exception it throws ends the run as refused.
  static RunEnd RunCaught(const std::function<RunEnd()>& work);
  // Notices from the worker of run number `run`; those of an earlier run are dropped.
  void OnProgress(std::uint64_t run, std::size_t done, std::size_t total);
  void OnFinished(std::uint64_t run, const RunEnd& end);
  // The note on a line of its own, or nothing.
  QString NoteLines() const;
  void SetRunning(bool running);
  void JoinWorker();
  // The article box's context menu: the usual one and "改回单篇文章" while a corpus is chosen.
  void ShowArticleMenu(const QPoint& at);

  const RunPanelSetup setup_;
  QVBoxLayout* panel_;
  QListWidget* entries_;
  QPushButton* openArticle_;
  QPlainTextEdit* article_;
  QComboBox* rate_;
  QCheckBox* words_ = nullptr;
  QPushButton* start_;
  QPushButton* stop_;
  QProgressBar* progress_;
  QLabel* status_;
  QPushButton* copy_ = nullptr;
  QPushButton* export_ = nullptr;

  QString note_;
  QStringList articleFiles_;

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::uint64_t run_ = 0;
};

}  // namespace xuanshu
