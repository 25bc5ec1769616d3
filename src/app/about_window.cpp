/*
 * Builds the about dialog: a fixed-size form holding one read-only plain-text box filled with
 * AboutText, its CRLF breaks turned into LF.
 */
#include "app/about_window.h"

#include <QPlainTextEdit>

#include "app/about_text.h"
#include "ui/host.h"
#include "ui/text_convert.h"

namespace xuanshu {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ui::Tr("关于窗口"));
  setFont(ui::FormFont());
  setFixedSize(407, 268);

  text_ = new QPlainTextEdit(this);
  text_->setObjectName(ui::Tr("编辑框1"));
  text_->setReadOnly(true);
  ui::Place(text_, 8, 8, 384, 224);
  // A Qt text box holds bare LF line breaks.
  QString text = ui::ToQString(AboutText());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // setPlainText shows the text as it is, with no rich-text markup read.
  text_->setPlainText(text);
}

}  // namespace xuanshu
