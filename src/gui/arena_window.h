// ArenaWindow: the article, the rate selector, the two result panels and the race between them.
// It is the race engine's view: every box write, marking and status text of a race lands here.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QWidget>
#include <array>

#include "arena/race_view.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;

namespace xuanshu {

class ArenaWindow final : public QWidget, public RaceView {
  Q_OBJECT

 public:
  explicit ArenaWindow(QWidget* parent = nullptr);
  // Empties the article and runs a race over it, which resets every race result and closes the
  // statistics windows: nothing of this arena survives it.
  ~ArenaWindow() override;

  // Shows the window modally and returns when it is closed.
  void exec();

  // "鸣锣开赛": runs a race over the article box's text; returns when the race has ended. A click
  // while a race runs is ignored.
  void StartRaceFromArticle();
  // "复制赛果": both panels' figures to the clipboard.
  void CopyResults();
  // The menu "操作" that the article box pops up.
  QMenu* editMenu() const { return editMenu_; }
  // True while a race runs inside this window.
  bool racing() const { return racing_; }

  // RaceView.
  void SetBoxText(Side side, ResultBox box, std::string_view gbk) override;
  void AppendBoxText(Side side, ResultBox box, std::string_view gbk) override;
  void SetKeysTyped(Side side, std::size_t typed) override;
  void SetKeysDone(Side side, std::size_t typed, std::string_view ch) override;
  void SetMarked(MarkButton button, bool marked) override;
  void SetStatusText(std::string_view gbk) override;
  void SetPrecheckVisible(bool visible) override;
  void CloseStatsWindows() override;
  void Yield() override;
  void Wait(int ms) override;
  int RateIndex() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What a result box should show; written by the race, painted when the window yields.
  struct PendingBox {
    QWidget* widget = nullptr;
    GbkText text;
    GbkText appended;  // text added since the last repaint (typed-article box only)
    bool replaced = false;
    bool dirty = false;
    // The key box shows the first keysTyped bytes of the side's code and, once the character is
    // typed, a space and keysChar (built when painted).
    bool keysPending = false;
    std::size_t keysTyped = 0;
    GbkText keysChar;
  };

  void BuildInputArea();
  void BuildPanel(Side side, QGroupBox* panel);
  void ShowDetail(Side side, const GbkText& text);
  void LoadContestTables();
  // Paints every box whose text changed since the last repaint.
  void FlushBoxes();
  PendingBox& Box(Side side, ResultBox box);
  // What the key box shows once painted.
  void KeepKeys(Side side, std::size_t typed, std::string_view ch);

  QGroupBox* inputGroup_;
  QTextEdit* article_;
  QLabel* rateLabel_;
  QComboBox* rateSelector_;
  QPushButton* startButton_;
  QPushButton* clearButton_;
  QPushButton* copyButton_;
  QLabel* precheckLabel_;
  QStatusBar* statusBar_;
  QGroupBox* championPanel_;
  QGroupBox* challengerPanel_;
  QMenu* editMenu_;
  std::array<std::array<PendingBox, kResultBoxCount>, 2> boxes_{};
  std::array<QPushButton*, 4> markButtons_{};
  QEventLoop* loop_ = nullptr;
  bool racing_ = false;
  bool destroying_ = false;
  QElapsedTimer sinceFlush_;
};

}  // namespace xuanshu
