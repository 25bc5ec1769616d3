// AnalysisWindow (方案分析): picks entries of the roster and an article, analyses each entry on a
// worker thread (its race against itself, as the tournament runs it) and shows the entries side by
// side: heat map, transition classes, tiers, windows and the drill-down; copies the table of
// headline figures and exports the analysis page.
#pragma once

#include <memory>

#include "analysis/analysis_run.h"
#include "gui/run_panel.h"

namespace xuanshu {

class AnalysisWindow : public RunPanel {
  Q_OBJECT

 public:
  explicit AnalysisWindow(QWidget* parent = nullptr);

  const AnalysisResult* result() const { return result_.get(); }

 private:
  Run Prepare(RunInput input) override;
  // Keeps a finished run's result; returns the status line that says so.
  QString Keep(std::shared_ptr<AnalysisResult> result);
  void ShowResult() override;
  bool HasResult() const override { return result_ != nullptr; }
  GbkText ResultTable() const override;
  std::string ReportHtml() const override;
  void ClearResult();

  QWidget* results_;
  QVBoxLayout* resultsLayout_;

  std::shared_ptr<AnalysisResult> result_;
};

}  // namespace xuanshu
