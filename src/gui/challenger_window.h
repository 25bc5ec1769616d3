// ChallengerWindow: the Champion's name and every other entry; a double-click picks the
// Challenger and opens the arena.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace xuanshu {

class ChallengerWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ChallengerWindow(QWidget* parent = nullptr);

  // Sets challengerName from the selected item and opens ArenaWindow modally (nothing when no
  // item is selected).
  void ChooseChallenger();

 private:
  QLabel* championLabel_;
  QLineEdit* championName_;
  QLabel* hint_;
  QListWidget* entries_;
};

}  // namespace xuanshu
