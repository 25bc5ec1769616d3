/*
 * Maps n from 1 to 5 onto codeLengthLists[n-1] and returns that list's stored text.
 */
#include "stats/code_length_lists.h"

namespace xuanshu {

GbkText ShowCodeLengthList(const StatsSide& side, int n) {
  if (n < 1 || n > 5) return {};
  return side.codeLengthLists[static_cast<std::size_t>(n - 1)]->Text();
}

}  // namespace xuanshu
