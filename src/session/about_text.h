// The fixed text that AboutWindow shows.
#pragma once

#include <string_view>

#include "text/gbk.h"

namespace xuanshu {

// The about text (GBK, CR LF line breaks): an empty first line, four paragraphs each indented by
// four blanks, an empty line, a line of four blanks, then the credit and contact lines each
// indented by 29 blanks, with no line break after the last one.
GbkText AboutText(std::string_view creditLineUtf8, std::string_view contactLineUtf8);

// The about text with the product's own closing lines.
const GbkText& AboutText();

}  // namespace xuanshu
