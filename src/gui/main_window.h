// MainWindow: the roster of registered entries and the six commands of "操作选项：".
#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;
class QGroupBox;
class QLabel;
class QPushButton;

namespace xuanshu {
class TournamentWindow;
class AnalysisWindow;
class HeadToHeadWindow;
}  // namespace xuanshu

namespace xuanshu {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The open MainWindow, or nullptr (registration refreshes its list).
  static MainWindow* Instance();

  // Rebuilds the list from the contest folder and creates the folder when it is missing.
  void RefreshRoster();

  // Accepts the selected entry as Champion and opens ChallengerWindow (nothing when none is
  // selected).
  void AcceptChampion();

  // The other commands of "操作选项：".
  void OpenRegistration();
  void OpenForum();
  // Font dialog: its point size becomes fontSize and the list's size at once; cancel sets
  // fontSize to 0 and leaves the list as it is.
  void PickFontSize();
  void OpenAbout();
  // "循环赛…" (context menu of the list, Ctrl+T): opens the tournament window, or raises it.
  void OpenTournament();
  // The list's "输入方式…": how the selected entry is typed, read from and written to NAME.MODEL.
  void ChooseTypingModel();

  // "方案分析…" (context menu of the list): opens the analysis window with the selected entry
  // checked (every entry when none is selected), or raises it.
  void OpenAnalysis();

  // "与…逐字对比" (context menu of the list): asks which other entry to set against the selected
  // one and opens their head-to-head, the selected entry as A (擂主) and the one chosen as B; its
  // article is opened there. Nothing when no entry is selected or the question is cancelled.
  void OpenHeadToHead();
  // The last head-to-head opened.
  HeadToHeadWindow* headToHead() const;

 private:
  QLabel* intro_;
  QListWidget* roster_;
  QGroupBox* commands_;
  QPushButton* registerButton_;
  QPushButton* acceptButton_;
  QPushButton* forumButton_;
  QPushButton* fontButton_;
  QPushButton* aboutButton_;
  QPushButton* exitButton_;
  QPointer<TournamentWindow> tournament_;
  QPointer<AnalysisWindow> analysis_;
  QPointer<HeadToHeadWindow> headToHead_;
};

}  // namespace xuanshu
