// The left column the tournament and analysis windows share: a checkable roster of the
// registered entries, an article box with "打开文章…", a row with the rate, "开始" and "停止", a
// progress bar and a status line.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace xuanshu {

struct RunPanel {
  QVBoxLayout* layout = nullptr;
  QListWidget* entries = nullptr;
  QPushButton* openArticle = nullptr;
  QPlainTextEdit* article = nullptr;
  QComboBox* rate = nullptr;
  QPushButton* start = nullptr;
  QPushButton* stop = nullptr;
  QProgressBar* progress = nullptr;
  QLabel* status = nullptr;
};

// The captions and object names (UTF-8) that differ between the windows.
struct RunPanelNames {
  const char* rosterLabel;
  const char* rosterName;
  const char* articleLabel;
  const char* articleName;
};

// Builds the column's controls in `window`; `beforeStart` (when given) stands in the run row
// between the rate and "开始", in that place of the tab order too.
RunPanel BuildRunPanel(QWidget* window, const RunPanelNames& names, QWidget* beforeStart = nullptr);

// A push button whose object name is its caption (UTF-8).
QPushButton* CaptionButton(const char* caption, QWidget* parent);

// Fills `roster` with the registered entries, each checked when `checked` is empty or names it.
void FillRoster(QListWidget* roster, const QStringList& checked = {});

// Puts the file at `path`, read in any encoding as an article, into `article`; says so in a
// message box on `window` when it cannot be read.
bool LoadArticleFile(QWidget* window, QPlainTextEdit* article, const QString& path);

}  // namespace xuanshu
