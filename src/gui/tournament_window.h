// TournamentWindow: picks entries of the roster and an article, runs the tournament on a worker
// thread and shows the standings and the charts; copies the standings and exports the report.
#pragma once

#include <QPointer>
#include <memory>

#include "gui/run_panel.h"
#include "report/result_stamp.h"
#include "tournament/tournament.h"

class QTableWidget;

namespace xuanshu {

class AnalysisWindow;

class TournamentWindow : public RunPanel {
  Q_OBJECT

 public:
  explicit TournamentWindow(QWidget* parent = nullptr);

  // "方案分析…" (context menu of the standings): opens the analysis window over the article box's
  // text with the entry of the current row checked.
  void OpenAnalysis();

  const TournamentResult* result() const { return result_.get(); }

 private:
  Run Prepare(RunInput input) override;
  // Keeps a finished run's result and what produced it; returns the status line that says so.
  QString Keep(std::shared_ptr<TournamentResult> result, std::shared_ptr<ResultStamp> stamp);
  void ShowResult() override;
  bool HasResult() const override { return result_ != nullptr; }
  GbkText ResultTable() const override;
  std::string ReportHtml() const override;

  QTableWidget* standings_;
  QWidget* charts_;
  QVBoxLayout* chartsLayout_;

  std::shared_ptr<TournamentResult> result_;
  QPointer<AnalysisWindow> analysis_;
  // What produced result_ (the article as the box's text in UTF-8), for the report's footer.
  std::shared_ptr<ResultStamp> stamp_;
};

}  // namespace xuanshu
