// A corpus read error (arena/corpus.h) as the windows show it: in Chinese, naming the file and line
// as the command line's English line does; and a corpus's sources labelled as the windows list
// them.
#pragma once

#include <QString>
#include <vector>

#include "arena/corpus.h"
#include "report/corpus_report.h"

namespace xuanshu::ui {

QString CorpusErrorText(const CorpusError& error);

// Each source of the corpus labelled by its file name alone.
std::vector<CorpusSourceLabel> CorpusFileLabels(const Corpus& corpus);

}  // namespace xuanshu::ui
