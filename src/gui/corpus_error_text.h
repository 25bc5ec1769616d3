// A corpus read error (arena/corpus.h) as the windows show it: in Chinese, naming the file and line
// as the command line's English line does.
#pragma once

#include <QString>

#include "arena/corpus.h"

namespace xuanshu::ui {

QString CorpusErrorText(const CorpusError& error);

}  // namespace xuanshu::ui
