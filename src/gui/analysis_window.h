// AnalysisWindow (方案分析): picks entries of the roster and an article (or several article files,
// a corpus), analyses each entry on a worker thread (its race against itself, as the tournament
// runs it) and shows the entries side by side: heat map, transition classes, tiers, windows and the
// drill-down, over a corpus pooled with each article's own headline figures below; copies the
// table of headline figures and exports the analysis page.
#pragma once

#include <memory>
#include <vector>

#include "analysis/analysis_run.h"
#include "gui/run_panel.h"
#include "report/corpus_report.h"

namespace xuanshu {

class AnalysisWindow : public RunPanel {
  Q_OBJECT

 public:
  explicit AnalysisWindow(QWidget* parent = nullptr);

  // The analysis shown: over a corpus, the pooled one.
  const AnalysisResult* result() const { return result_.get(); }
  // The analysis over the corpus of the last run, when it ran over several article files.
  const CorpusAnalysisResult* corpusResult() const { return corpusResult_.get(); }

 private:
  Run Prepare(RunInput input) override;
  Run PrepareCorpus(RunInput input);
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
  std::shared_ptr<CorpusAnalysisResult> corpusResult_;
  std::vector<CorpusSourceLabel> labels_;
};

}  // namespace xuanshu
