// The analysis as an aligned text table, the entries side by side (the command line's output and
// the window's copy).
#pragma once

#include "analysis/analysis_run.h"
#include "text/gbk.h"

namespace xuanshu {

// The headline figures, one row per figure and one column per entry (GBK, lines ended by LF): keys
// and equivalent per character, the eight classes' shares of all transitions, the hands' shares,
// and each tier's keys per occurrence and selections in the article. A missing figure shows "-".
GbkText AnalysisTable(const AnalysisResult& result);

}  // namespace xuanshu
