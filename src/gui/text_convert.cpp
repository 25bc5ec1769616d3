/*
 * Converts text between the core's GBK bytes and Qt's Unicode strings by way of UTF-8, in both
 * directions. For a text box's content, the Unicode line and paragraph separators become LF before
 * the GBK conversion, and every LF becomes CR LF after it, so the core gets its own line breaks.
 * BoxPlainText does the same separator mapping on a document's raw text.
 */
#include "gui/text_convert.h"

#include <QByteArray>

namespace xuanshu::ui {

QString ToQString(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

GbkConversion ToGbkCounting(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

GbkText ToGbk(const QString& text) {
  return ToGbkCounting(text).text;
}

namespace {

// The box's paragraph and line separators as LF, in UTF-8.
QByteArray BoxTextToUtf8(const QString& text) {
  QString plain = text;
  // Both separators become LF so that LfToCrLf later has only one kind of break to expand.
  plain.replace(QChar(0x2029), QChar('\n'));
  plain.replace(QChar(0x2028), QChar('\n'));
  return plain.toUtf8();
}

}  // namespace

QString BoxPlainText(const QTextDocument& document) {
  QString text = document.toRawText();
  // toRawText keeps the document's special characters, no-break spaces among them; only the four
  // separators below are rewritten, in place.
  for (QChar& c : text) {
    switch (c.unicode()) {
      case 0xFDD0:  // the beginning and end of a frame
      case 0xFDD1:
      case QChar::ParagraphSeparator:
      case QChar::LineSeparator:
        c = QChar('\n');
        break;
      default:
        break;
    }
  }
  return text;
}

GbkConversion BoxTextToGbk(const QString& text) {
  const QByteArray utf8 = BoxTextToUtf8(text);
  GbkConversion converted =
      Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  // The CR LF expansion runs on the GBK result, after the conversion has dropped or counted
  // characters: for example "a\nb" becomes "a\r\nb".
  converted.text = LfToCrLf(converted.text);
  return converted;
}

GbkConversion BoxTextToGbkSkippingLines(const QString& text) {
  const QByteArray utf8 = BoxTextToUtf8(text);
  GbkConversion converted = Utf8ToGbkSkippingLines(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  converted.text = LfToCrLf(converted.text);
  return converted;
}

}  // namespace xuanshu::ui
