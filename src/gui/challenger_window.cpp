/*
 * Builds a fixed-size dialog that shows the Champion's name from the session state and a
 * single-select list filled by scanning the contest folder, with the Champion's name passed to the
 * scan. Double-clicking an item records its text as the session's challengerName and runs the
 * arena window modally over this dialog.
 */
#include "gui/challenger_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "gui/arena_window.h"
#include "gui/host.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "session/roster.h"
#include "session/session_state.h"

namespace xuanshu {

ChallengerWindow::ChallengerWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ui::Tr("请选择挑战者"));
  setFont(ui::FormFont());
  setFixedSize(271, 354);
  move(50, 50);

  championLabel_ = new QLabel(ui::Tr("擂主："), this);
  championLabel_->setObjectName(ui::Tr("标签1"));
  ui::Place(championLabel_, 8, 8, 80, 24);
  championName_ = new QLineEdit(this);
  championName_->setObjectName(ui::Tr("编辑框1"));
  ui::Place(championName_, 88, 8, 168, 24);
  hint_ = new QLabel(ui::Tr("双击下面的输入法列表项选择挑战者开赛："), this);
  hint_->setObjectName(ui::Tr("标签2"));
  ui::Place(hint_, 8, 40, 248, 24);
  entries_ = new QListWidget(this);
  entries_->setObjectName(ui::Tr("列表框1"));
  entries_->setSelectionMode(QAbstractItemView::SingleSelection);
  ui::Place(entries_, 8, 72, 248, 248);

  const SessionState& s = Session();
  // A font size of 0 keeps the form font; any other size is applied only to the name box and the
  // list.
  if (s.fontSize != 0) {
    ui::ApplyPointSize(championName_, s.fontSize);
    ui::ApplyPointSize(entries_, s.fontSize);
  }
  championName_->setText(ui::ToQString(s.championName));
  entries_->clear();
  ScanEntryFolder(
      ContestFolderPath(), s.championName,
      [this](const GbkText& name) { entries_->addItem(ui::ToQString(name)); }, ui::Yield);

  // The clicked item itself is ignored: ChooseChallenger reads the selection, which the
  // double-click has already set.
  connect(entries_, &QListWidget::itemDoubleClicked, this, [this] { ChooseChallenger(); });
}

void ChallengerWindow::ChooseChallenger() {
  const QList<QListWidgetItem*> selected = entries_->selectedItems();
  if (selected.isEmpty()) return;
  Session().challengerName = ui::ToGbk(selected.first()->text());
  // The arena lives on the stack, so it is destroyed as soon as exec returns and nothing of it
  // outlives this call.
  ArenaWindow arena(this);
  arena.exec();
}

}  // namespace xuanshu
