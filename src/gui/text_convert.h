// Text at the window boundary: core text is GBK bytes, Qt text is Unicode.
#pragma once

#include <QString>
#include <QTextDocument>
#include <string_view>

#include "text/gbk.h"

namespace xuanshu::ui {

// GBK → QString. Bytes that are not GBK show as U+FFFD.
QString ToQString(std::string_view gbk);

// QString → GBK; characters GBK cannot hold are dropped (the count tells how many).
GbkConversion ToGbkCounting(const QString& text);
GbkText ToGbk(const QString& text);

// A text box's content as the core reads it: GBK with CR LF line breaks. A text box in Qt holds
// bare LF (and U+2029 as paragraph separator in rich text boxes).
GbkConversion BoxTextToGbk(const QString& text);

// Like BoxTextToGbk, but a line holding a character GBK cannot hold is left out whole;
// `unconvertible` then counts the lines left out.
GbkConversion BoxTextToGbkSkippingLines(const QString& text);

// A text box's content as plain text, its paragraph and line separators as LF, like
// QTextDocument::toPlainText, but with every no-break space kept: the core decides what an
// article's no-break space is (PrepareArticle), for a text box and a file alike.
QString BoxPlainText(const QTextDocument& document);

// A UTF-8 source literal as QString (for the system's own texts).
inline QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace xuanshu::ui
