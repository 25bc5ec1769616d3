// TournamentWindow: picks entries of the roster and an article, runs the tournament on a worker
// thread and shows the standings and the charts; copies the standings and exports the report.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "report/result_stamp.h"
#include "tournament/tournament.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace xuanshu {

class AnalysisWindow;

class TournamentWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TournamentWindow(QWidget* parent = nullptr);
  // Stops a running tournament and waits for its thread.
  ~TournamentWindow() override;

  // Fills the roster list from the contest folder, every entry checked.
  void RefreshEntries();
  // Reads an article file (UTF-8 or GBK) into the article box; false (and a message) on failure.
  bool OpenArticleFile(const QString& path);
  // "开始": checks the input and starts the worker. False (and a message) on bad input.
  bool Start();
  // "停止": asks the worker to stop and waits for it (a few milliseconds).
  void Stop();
  // Writes the report of the last finished tournament; false (and a message) on failure.
  bool ExportReport(const QString& path);
  // "复制排名": the standings table as text on the clipboard.
  void CopyStandings();
  // "方案分析…" (context menu of the standings): opens the analysis window over the article box's
  // text with the entry of the current row checked.
  void OpenAnalysis();

  bool running() const { return worker_.joinable(); }
  const TournamentResult* result() const { return result_.get(); }

 signals:
  // After a run ended, finished or stopped.
  void runEnded();

 private:
  // Notices from the worker of run number `run`; those of an earlier run are dropped.
  void OnProgress(std::uint64_t run, std::size_t done, std::size_t total);
  void OnFinished(std::uint64_t run, std::shared_ptr<TournamentResult> result,
                  std::shared_ptr<ResultStamp> stamp);
  void ShowResult();
  void SetRunning(bool running);
  void JoinWorker();

  QListWidget* entries_;
  QPlainTextEdit* article_;
  QPushButton* openArticle_;
  QComboBox* rate_;
  QPushButton* start_;
  QPushButton* stop_;
  QProgressBar* progress_;
  QLabel* status_;
  QTableWidget* standings_;
  QWidget* charts_;
  QVBoxLayout* chartsLayout_;
  QPushButton* copy_;
  QPushButton* export_;
  // "按词组": run the tournament word-aware.
  QCheckBox* words_;

  // Names the entries of a word-aware run that race characters only; empty otherwise.
  QString wordNote_;

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::uint64_t run_ = 0;
  std::shared_ptr<TournamentResult> result_;
  QPointer<AnalysisWindow> analysis_;
  // What produced result_ (the article as the box's text in UTF-8), for the report's footer.
  std::shared_ptr<ResultStamp> stamp_;
};

}  // namespace xuanshu
