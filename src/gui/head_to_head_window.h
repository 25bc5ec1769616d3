// HeadToHeadWindow (逐字对比): the head-to-head of two registered entries, A (the champion) and B
// (the challenger), over the article of another window or over article files: the pair's 胜负把握
// and the key difference with its interval at the top, both sums of the characters' Δs said to
// agree, the characters where the two differ by |Δ按键|, and the largest gains and losses as bars.
// The run works on a worker thread with its progress, as the run windows do.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "analysis/head_to_head.h"
#include "report/result_stamp.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace xuanshu {

class HeadToHeadWindow : public QWidget {
  Q_OBJECT

 public:
  // The pair by the entries' names in the contest folder.
  HeadToHeadWindow(QWidget* parent, const QString& champion, const QString& challenger);
  // Stops a running worker and waits for its thread.
  ~HeadToHeadWindow() override;

  // The article: a text (as another window's article box holds it), or files, each raced on its
  // own and the figures pooled. OpenArticleFiles is false (and a message) when a file cannot be
  // read.
  void SetArticleText(const QString& text);
  bool OpenArticleFiles(const QStringList& paths);
  void SetRunSettings(int rateIndex, bool words);

  // "开始": reads both entries and starts the run; false (and a message) on bad input.
  bool Start();
  // "停止": stops the run after the article it is racing.
  void Stop();
  void CopyResult();
  bool ExportReport(const QString& path);

  bool running() const { return worker_.joinable(); }
  const HeadToHead* result() const { return result_.get(); }

 signals:
  void runEnded();

 private:
  struct Outcome;
  void OnProgress(std::uint64_t run, std::size_t done, std::size_t total);
  void OnFinished(std::uint64_t run, const std::shared_ptr<Outcome>& outcome);
  void ShowResult();
  void ClearResult();
  void SetRunning(bool running);
  void JoinWorker();

  QString champion_;
  QString challenger_;
  QString articleText_;
  QStringList articleFiles_;

  QLabel* article_;
  QPushButton* openArticle_;
  QComboBox* rate_;
  QCheckBox* words_;
  QPushButton* start_;
  QPushButton* stop_;
  QProgressBar* progress_;
  QLabel* status_;
  QLabel* summary_;
  QTableWidget* table_;
  QWidget* charts_;
  QVBoxLayout* chartsLayout_;
  QPushButton* copy_;
  QPushButton* export_;

  std::shared_ptr<HeadToHead> result_;
  std::shared_ptr<ResultStamp> stamp_;

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::uint64_t run_ = 0;
};

}  // namespace xuanshu
