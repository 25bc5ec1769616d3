// AboutWindow: one read-only text box with the about text, and below it a line that says where
// this run's files live.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace xuanshu {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);

 private:
  QPlainTextEdit* text_;
  QLabel* layoutLabel_;
};

}  // namespace xuanshu
