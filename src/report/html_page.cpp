/*
 * Builds every HTML page as one string: a fixed head whose content policy blocks every outside
 * source except inline styles and data: images, the escaped title, a fixed style sheet, then the
 * caller's body and, only when it is not empty, a footer.
 */
#include "report/html_page.h"

#include "report/charts.h"

namespace xuanshu {

std::string HtmlPage(std::string_view title, std::string_view bodyHtml,
                     std::string_view footerHtml) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">"
      "<title>";
  // The title is the only text escaped here; it also lands in the head, before the style sheet.
  html += XmlEscape(title);
  html +=
      "</title><style>"
      "body{font-family:'Noto Sans CJK SC','WenQuanYi Zen Hei','Microsoft YaHei',sans-serif;"
      "margin:24px;color:#222;background:#fafafa}"
      "table{border-collapse:collapse;margin:8px 0 20px}"
      "td,th{border:1px solid #bbb;padding:3px 9px;text-align:right}"
      "td:nth-child(2),th:nth-child(2){text-align:left}"
      "th{background:#e8e8e8}.chart{margin:12px 0;background:#fff;display:inline-block;"
      "border:1px solid #ddd}"
      "footer{margin-top:32px;padding-top:8px;border-top:1px solid #ccc;color:#666;"
      "font-size:12px}</style></head><body>\n";
  // The body goes in unchanged, so any outside text in it must already be escaped by the caller.
  html += bodyHtml;
  if (!footerHtml.empty()) {
    html += "<footer>";
    html += footerHtml;
    html += "</footer>\n";
  }
  html += "</body></html>\n";
  return html;
}

}  // namespace xuanshu
