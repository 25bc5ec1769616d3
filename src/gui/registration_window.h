// RegistrationWindow: the name, the pasted code table and the punctuation codes of a new entry;
// "报名" converts the table and writes the entry file.
#pragma once

#include <optional>

#include "arena/typing_model.h"

#include <QDialog>
#include <array>

#include "registration/punctuation_table.h"

class QCloseEvent;
class QGroupBox;
class QMenu;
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

  // "导入码表文件…": reads a code table file of any format off the UI thread (busy notice shown,
  // window responsive), fills the code-table box with its native lines and shows one message with
  // the summary, or the error. Writes nothing. Does nothing while a conversion or import runs.
  void ImportTableFile(const QString& path);

  // The code-table box's context menu: the standard items and "导入码表文件…". The caller owns it.
  QMenu* CreateTableContextMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Files dropped on the code-table box are imported.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetConverting(bool on);
  void ChooseTableFile();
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
  // The typing model chosen through "输入方式…", written with the entry; none chosen: an earlier
  // model file of the name stays.
  std::optional<TypingModel> model_;
};

}  // namespace xuanshu
