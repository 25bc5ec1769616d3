// AboutWindow: one read-only text box with the about text.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace xuanshu {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);

 private:
  QPlainTextEdit* text_;
};

}  // namespace xuanshu
