// The one frame of every HTML page the program writes (the tournament report, the analysis page):
// the document head with its content policy and style, a heading, the body the caller builds, and
// a footer. Pages load nothing from anywhere: no scripts, styles or fonts from a host (the
// system's fonts are named).
#pragma once

#include <string>
#include <string_view>

namespace xuanshu {

// A whole page (UTF-8). `title` is plain text (escaped here); `bodyHtml` and `footerHtml` are
// HTML the caller built with every outside text escaped (XmlEscape). An empty footer writes none.
std::string HtmlPage(std::string_view title, std::string_view bodyHtml,
                     std::string_view footerHtml = {});

}  // namespace xuanshu
