// RegistrationWindow: the name, the pasted code table and the punctuation codes of a new entry;
// "报名" converts the table and writes the entry file.
#pragma once

#include <optional>

#include "arena/table_registration.h"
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
  // the summary and what registering it would do, or the error. Writes nothing. Does nothing
  // while a conversion or import runs. A table read by an importer is then registered as the
  // command line registers it (the cheapest reduction, its punctuation set aside) until the
  // box's whole text is replaced.
  void ImportTableFile(const QString& path);

  // The code-table box's context menu: the standard items, "导入码表文件…", "输入方式…", the
  // rule that reduces the table ("单字取码") and whether the table's own punctuation is kept.
  // Both show what "报名" will do; picking one overrides the default of the table's origin.
  // The caller owns it.
  QMenu* CreateTableContextMenu();

  // Whether the code-table box holds a table that an importer read.
  bool tableImported() const { return tableImported_; }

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
  // The rule and the punctuation handling picked in the context menu; unset: the defaults of
  // the table's origin.
  TableRules rules_;
  bool tableImported_ = false;
};

}  // namespace xuanshu
