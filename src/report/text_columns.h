// Columns of the text tables the reports print.
#pragma once

#include <cstddef>

#include "text/gbk.h"

namespace xuanshu {

// `text` filled with spaces to `width` columns, on the left when `right` (GBK text takes one
// terminal column per byte).
inline GbkText PadColumn(const GbkText& text, std::size_t width, bool right) {
  const GbkText fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + text : text + fill;
}

}  // namespace xuanshu
