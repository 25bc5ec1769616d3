// Reading the entry lists of a race (the typed list, the code-length lists): texts of entries,
// each the character, one space, its code and "│".
#pragma once

#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

// The entries of a list: spaces at its two ends removed, cut at every "│" (found only at
// character boundaries), empty pieces left out. The views point into `list`.
std::vector<std::string_view> SplitListEntries(std::string_view list);

// The pieces of an entry cut at every space; neighbouring spaces give empty pieces, so
// "我  wo" has the three pieces "我", "" and "wo".
std::vector<std::string_view> SplitAtSpaces(std::string_view entry);

}  // namespace xuanshu
