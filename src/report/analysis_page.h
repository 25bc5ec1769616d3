// The analysis as one self-contained HTML page (Chinese, UTF-8), and the section of one entry that
// the tournament report shows too.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_run.h"
#include "report/corpus_report.h"

namespace xuanshu {

struct ResultStamp;

// One entry's section (HTML, UTF-8): its headline figures, keyboard heat map, classes within and
// across characters, tier table and, with `drillDown`, the drill-down tables.
std::string AnalysisSectionHtml(const EntryAnalysis& a, bool drillDown);

// The legend of the transition classes and marks as an HTML table, with the rule that gives the
// classes; a page that shows the classes carries it once.
std::string TransitionLegendHtml();

// The whole page: the article and rate, the headline figures side by side, each entry's section,
// and the distributions of the windows, with the stamp (when given) as its footer. It loads
// nothing from anywhere.
std::string BuildAnalysisHtml(const AnalysisResult& result, const ResultStamp* stamp = nullptr);

// The headline figures of the entries side by side, as an HTML table.
std::string AnalysisOverviewHtml(const AnalysisResult& result);

// The page over a corpus: the pooled analysis as BuildAnalysisHtml shows it, saying how it pools,
// and after the legend a section "各篇" with each source's headline figures (`labels` name them).
std::string BuildCorpusAnalysisHtml(const CorpusAnalysisResult& result,
                                    const std::vector<CorpusSourceLabel>& labels,
                                    const ResultStamp* stamp = nullptr);

}  // namespace xuanshu
