// RegistrationWindow: the name, the pasted code table and the punctuation codes of a new entry;
// "报名" converts the table and writes the entry file.
#pragma once

#include <QDialog>
#include <array>

#include "registration/punctuation_table.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace xuanshu {

class RegistrationWindow : public QDialog {
  Q_OBJECT

 public:
  explicit RegistrationWindow(QWidget* parent = nullptr);

  // Checks the name and the table, converts the table, writes the entry file, reports, refreshes
  // MainWindow's list and closes the window. Does nothing while a conversion is running.
  void SubmitRegistration();

  // True while a conversion runs; the window cannot be closed and "报名"/"取消" are disabled.
  bool converting() const { return converting_; }

  // Closing is refused while a conversion runs.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetConverting(bool on);
  void Fail(const QString& message);

  QGroupBox* requiredGroup_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QLabel* tableLabel_;
  QPlainTextEdit* table_;
  QGroupBox* sampleGroup_;
  QPlainTextEdit* sample_;
  QLabel* notice_;
  // The boxes that feed the punctuation codes, in the order of PunctuationRows().
  std::array<QLineEdit*, kPunctuationRowCount> punctuationBoxes_{};
  QGroupBox* buttonGroup_;
  QPushButton* submit_;
  QPushButton* cancel_;
  QLabel* busy_;
  bool converting_ = false;
};

}  // namespace xuanshu
