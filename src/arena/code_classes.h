// How the race files a typed code: its code-length class and whether it needs a selection digit.
// The race, the tournament's shortcut, the word race and the analysis read codes by these rules.
#pragma once

#include <string_view>

namespace xuanshu {

// The code-length class of a code (0 one-code … 4 five-code), or -1 for an empty code: 1 or 2
// bytes one-code, 3 two-code, 4 ending in "_" three-code, any other 4 four-code, 5 or more
// five-code.
inline int CodeLengthClass(std::string_view code) {
  if (code.empty()) return -1;
  if (code.size() <= 2) return 0;
  if (code.size() == 3) return 1;
  if (code.size() == 4) return code.back() == '_' ? 2 : 3;
  return 4;
}

// Whether the code ends in a selection digit "1" … "9" ("0" is none).
inline bool EndsInSelectionDigit(std::string_view code) {
  return !code.empty() && code.back() >= '1' && code.back() <= '9';
}

}  // namespace xuanshu
