// AnalysisWindow (方案分析): picks entries of the roster and an article, analyses each entry on a
// worker thread (its race against itself, as the tournament runs it) and shows the entries side by
// side: heat map, transition classes, tiers, windows and the drill-down; copies the table of
// headline figures and exports the analysis page.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "analysis/analysis_run.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace xuanshu {

class AnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  explicit AnalysisWindow(QWidget* parent = nullptr);
  // Stops a running analysis and waits for its thread.
  ~AnalysisWindow() override;

  // Fills the roster list from the contest folder; the entries named in `checked` (all when
  // empty) are checked.
  void RefreshEntries(const QStringList& checked = {});
  // Puts a text into the article box.
  void SetArticle(const QString& text);
  // Reads an article file (UTF-8 or GBK) into the article box; false (and a message) on failure.
  bool OpenArticleFile(const QString& path);
  // "开始": checks the input and starts the worker. False (and a message) on bad input.
  bool Start();
  // "停止": asks the worker to stop and waits for it.
  void Stop();
  // "导出报告…": writes the page of the last finished analysis; false (and a message) on failure.
  bool ExportReport(const QString& path);
  // "复制": the table of headline figures as text on the clipboard.
  void CopyTable();

  bool running() const { return worker_.joinable(); }
  const AnalysisResult* result() const { return result_.get(); }

 signals:
  // After a run ended, finished or stopped.
  void runEnded();

 private:
  void OnProgress(std::uint64_t run, std::size_t done, std::size_t total);
  void OnFinished(std::uint64_t run, std::shared_ptr<AnalysisResult> result);
  void ShowResult();
  void ClearResult();
  void SetRunning(bool running);
  void JoinWorker();

  QListWidget* entries_;
  QPlainTextEdit* article_;
  QPushButton* openArticle_;
  QComboBox* rate_;
  QCheckBox* words_;
  QPushButton* start_;
  QPushButton* stop_;
  QProgressBar* progress_;
  QLabel* status_;
  QWidget* results_;
  QVBoxLayout* resultsLayout_;
  QPushButton* copy_;
  QPushButton* export_;

  // Notes shown with the status: characters dropped from the article, entries without words.
  QString note_;

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::uint64_t run_ = 0;
  std::shared_ptr<AnalysisResult> result_;
};

}  // namespace xuanshu
