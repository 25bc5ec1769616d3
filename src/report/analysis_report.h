// The analysis as an aligned text table, the entries side by side (the command line's output and
// the window's copy).
#pragma once

#include <vector>

#include "analysis/analysis_run.h"
#include "report/corpus_report.h"
#include "text/gbk.h"

namespace xuanshu {

// The headline figures, one row per figure and one column per entry (GBK, lines ended by LF): keys
// and equivalent per character, the eight classes' shares of all transitions, the hands' shares,
// and each tier's keys per occurrence and selections in the article. A missing figure shows "-".
// Below the table, once, EquivalentsNote when an entry's equivalents miss a transition.
GbkText AnalysisTable(const AnalysisResult& result);

// The analysis over a corpus as text (GBK): the pooled table (every article counted its weight
// times, a list's items their counts), then each source's own table under its name, weight and
// characters. `labels` name the sources.
GbkText CorpusAnalysisTable(const CorpusAnalysisResult& result,
                            const std::vector<CorpusSourceLabel>& labels);

// An entry's equivalents in one phrase (UTF-8): the equivalent per character, the mean over the
// transitions the key-time table has a value for, and their share ("当量覆盖 97.3 %").
std::string EquivalentsLine(const EquivalentFigures& equivalents);

// Keys per character of one kind with two decimals, "-" when there is none.
std::string KeysPerCharOf(const ClassKeys& keys);

// What the analysis's per-character figures divide by (UTF-8, one sentence), with the number of
// hanzi every entry holds.
std::string AnalysisDivisorsNote(const AnalysisResult& result);

// What a missing transition does to the equivalents (UTF-8, one sentence): said once per report
// that shows an equivalent resting on one.
std::string EquivalentsNote();

// The legend of the transition classes and marks (UTF-8): the rule that gives the classes, then
// one line per class and mark, "同键：两键是同一个键", each line ending in "\n".
std::string TransitionLegendText();

}  // namespace xuanshu
