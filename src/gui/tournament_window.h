// TournamentWindow: picks entries of the roster and an article, runs the tournament on a worker
// thread and shows the standings and the charts; copies the standings and exports the report.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gui/head_to_head_window.h"
#include "gui/run_panel.h"
#include "report/corpus_report.h"
#include "report/result_stamp.h"
#include "tournament/corpus_tournament.h"
#include "tournament/tournament.h"

class QSvgWidget;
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

  // "逐字对比…" (double-click or context menu of a cell of the pair matrix): opens the
  // head-to-head of the two entries, A the row's and B the column's, over the last run's article
  // or articles with its rate and "按词组", and starts it.
  HeadToHeadWindow* OpenHeadToHead(std::size_t champion, std::size_t challenger);
  // The same for the cell under `at` (in `matrix`'s coordinates); nothing outside a race's cell.
  HeadToHeadWindow* OpenHeadToHeadAt(QSvgWidget* matrix, const QPoint& at);
  // The entries of the race under `at` in `matrix`, row first.
  std::optional<std::pair<std::size_t, std::size_t>> MatrixRaceAt(QSvgWidget* matrix,
                                                                  const QPoint& at) const;
  // The last head-to-head opened.
  HeadToHeadWindow* headToHead() const { return headToHead_; }

  const TournamentResult* result() const { return result_.get(); }
  // The result of a run over several article files.
  const CorpusTournamentResult* corpusResult() const { return corpusResult_.get(); }

 protected:
  // The pair matrices' double-click and context menu.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Run Prepare(RunInput input) override;
  // Keeps a finished run's result and what produced it; returns the status line that says so.
  QString Keep(std::shared_ptr<TournamentResult> result, std::shared_ptr<ResultStamp> stamp);
  Run PrepareCorpus(RunInput input);
  void ShowResult() override;
  void ShowCorpusResult();
  // Adds a chart to the charts' pane, scaled down to its width; a pair matrix answers the mouse.
  QSvgWidget* AddChart(const std::string& id, const std::string& svg);
  bool HasResult() const override { return result_ != nullptr || corpusResult_ != nullptr; }
  GbkText ResultTable() const override;
  std::string ReportHtml() const override;

  QTableWidget* standings_;
  QWidget* charts_;
  QVBoxLayout* chartsLayout_;

  std::shared_ptr<TournamentResult> result_;
  std::shared_ptr<CorpusTournamentResult> corpusResult_;
  std::vector<CorpusSourceLabel> labels_;
  // What the last run raced: the article box's text, or the article files.
  QString runText_;
  QStringList runFiles_;
  QPointer<AnalysisWindow> analysis_;
  QPointer<HeadToHeadWindow> headToHead_;
  // What produced result_ (the article as the box's text in UTF-8), for the report's footer.
  std::shared_ptr<ResultStamp> stamp_;
};

}  // namespace xuanshu
