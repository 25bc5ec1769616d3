/*
 * Builds the fixed-size main window: a single-selection roster filled from the contest folder, a
 * context menu on that roster, and a group of six command buttons. Each command reads the roster's
 * selected item and either runs a modal dialog (challenger, registration, typing model, about) or
 * opens a modeless window. Modeless windows delete themselves on close and are held through
 * QPointer, so a closed one is rebuilt on the next request. A file-level pointer records the live
 * instance, so registration can refresh the roster after a successful submission.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <optional>

#include "gui/about_window.h"
#include "gui/analysis_window.h"
#include "gui/challenger_window.h"
#include "gui/head_to_head_window.h"
#include "gui/host.h"
#include "gui/registration_window.h"
#include "gui/text_convert.h"
#include "gui/tournament_window.h"
#include "gui/typing_model_window.h"
#include "platform/files.h"
#include "session/roster.h"
#include "session/session_state.h"

namespace xuanshu {
namespace {

// Set by the constructor and cleared by the destructor only while it still points to that
// instance, so destroying an older window never clears a newer one.
MainWindow* g_instance = nullptr;

// Every command button shares the left edge 11 and the size 80×24; only the top differs, in steps
// of 48 from 40 to 280.
QPushButton* MakeButton(QWidget* parent, const char* objectName, const char* caption, int top) {
  auto* button = new QPushButton(ui::Tr(caption), parent);
  button->setObjectName(ui::Tr(objectName));
  ui::Place(button, 11, top, 80, 24);
  return button;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  g_instance = this;
  setWindowTitle(ui::Tr("玄枢2.65版"));
  setFont(ui::FormFont());
  setFixedSize(346, 379);
  move(50, 50);

  intro_ = new QLabel(this);
  intro_->setObjectName(ui::Tr("标签1"));
  ui::SetTightText(intro_, ui::Tr("    "
                                  "参赛输入法列表。选择其中某个参赛输入法并按“接受挑战”钮即可将其设"
                                  "为擂主并进入比赛地点："));
  intro_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui::Place(intro_, 8, 8, 216, 40);

  roster_ = new QListWidget(this);
  roster_->setObjectName(ui::Tr("列表框1"));
  roster_->setSelectionMode(QAbstractItemView::SingleSelection);
  roster_->setSortingEnabled(false);
  ui::Place(roster_, 8, 56, 216, 288);
  // The tournament is reached from the list's context menu and by its shortcut; the layout's
  // controls stay as they are.
  auto* tournament = new QAction(ui::Tr("循环赛…"), roster_);
  tournament->setObjectName(QStringLiteral("tournamentAction"));
  tournament->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  tournament->setShortcutContext(Qt::WindowShortcut);
  roster_->addAction(tournament);
  // With ActionsContextMenu, a right-click shows exactly the actions added to the list, in the
  // order they were added.
  roster_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(tournament, &QAction::triggered, this, &MainWindow::OpenTournament);
  // How the selected entry is typed, from the same menu.
  auto* model = new QAction(ui::Tr("输入方式…"), roster_);
  model->setObjectName(QStringLiteral("modelAction"));
  roster_->addAction(model);
  connect(model, &QAction::triggered, this, &MainWindow::ChooseTypingModel);
  auto* analysis = new QAction(ui::Tr("方案分析…"), roster_);
  analysis->setObjectName(QStringLiteral("analysisAction"));
  roster_->addAction(analysis);
  connect(analysis, &QAction::triggered, this, &MainWindow::OpenAnalysis);
  // The list keeps its single selection (every command acts on the selected entry): the second
  // entry of a head-to-head is asked for.
  auto* headToHead = new QAction(ui::Tr("与…逐字对比"), roster_);
  headToHead->setObjectName(QStringLiteral("headToHeadAction"));
  roster_->addAction(headToHead);
  connect(headToHead, &QAction::triggered, this, &MainWindow::OpenHeadToHead);

  commands_ = new QGroupBox(ui::Tr("操作选项："), this);
  commands_->setObjectName(ui::Tr("分组框1"));
  ui::Place(commands_, 232, 8, 100, 336);
  registerButton_ = MakeButton(commands_, "按钮1", "报名参赛", 40);
  acceptButton_ = MakeButton(commands_, "按钮3", "接受挑战", 88);
  forumButton_ = MakeButton(commands_, "按钮4", "擂台论坛", 136);
  fontButton_ = MakeButton(commands_, "按钮6", "设置字体", 184);
  aboutButton_ = MakeButton(commands_, "按钮2", "关于系统", 232);
  exitButton_ = MakeButton(commands_, "按钮5", "退出赛场", 280);

  connect(registerButton_, &QPushButton::clicked, this, &MainWindow::OpenRegistration);
  connect(acceptButton_, &QPushButton::clicked, this, &MainWindow::AcceptChampion);
  connect(forumButton_, &QPushButton::clicked, this, &MainWindow::OpenForum);
  connect(fontButton_, &QPushButton::clicked, this, &MainWindow::PickFontSize);
  connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::OpenAbout);
  // Exit does not close the window: EndProcess releases the session and ends the process at once,
  // so app.exec never returns.
  connect(exitButton_, &QPushButton::clicked, this, [] { ui::EndProcess(0); });
  connect(roster_, &QListWidget::itemDoubleClicked, this, [this] { AcceptChampion(); });

  RefreshRoster();
}

MainWindow::~MainWindow() {
  if (g_instance == this) g_instance = nullptr;
}

MainWindow* MainWindow::Instance() {
  return g_instance;
}

void MainWindow::RefreshRoster() {
  roster_->clear();
  // ui::Yield keeps the window responsive while a large folder is scanned; a missing folder yields
  // an empty list and is then created by EnsureContestFolder.
  ScanEntryFolder(
      ContestFolderPath(), std::nullopt,
      [this](const GbkText& name) { roster_->addItem(ui::ToQString(name)); }, ui::Yield);
  EnsureContestFolder();
}

void MainWindow::AcceptChampion() {
  const QList<QListWidgetItem*> selected = roster_->selectedItems();
  if (selected.isEmpty()) return;
  // The champion is stored in the session, as GBK, before the modal challenger dialog opens.
  Session().championName = ui::ToGbk(selected.first()->text());
  ChallengerWindow challenger(this);
  challenger.exec();
}

void MainWindow::ChooseTypingModel() {
  const QList<QListWidgetItem*> selected = roster_->selectedItems();
  if (selected.isEmpty()) return;
  const GbkText name = ui::ToGbk(selected.first()->text());
  // The model file sits beside the entry file, and whatever it holds is offered as the dialog's
  // starting choice.
  const std::filesystem::path path = ModelFilePathFor(EntryFilePath(name));
  const std::optional<TypingModel> chosen =
      TypingModelDialog::Ask(this, ReadModelFile(path).model, selected.first()->text());
  if (!chosen) return;
  // A failed write is only reported; the choice is lost and the entry is raced by its code table.
  if (!WriteModelFile(path, *chosen))
    ui::ShowMessage(this, ui::Tr("输入方式未能写入，比赛时按码表计。"));
}

void MainWindow::OpenRegistration() {
  RegistrationWindow registration(this);
  registration.exec();
}

void MainWindow::OpenForum() {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(QStringLiteral(XUANSHU_FORUM_HOST));
  url.setPath(QStringLiteral("/list.asp"));
  url.setQuery(QStringLiteral("boardid=41"));
  ui::OpenUrl(url);
}

void MainWindow::PickFontSize() {
  const std::optional<int> points = ui::PickFontPointSize(this);
  if (!points) {
    // Cancelling stores 0, which the registration window reads as "no size chosen" and then keeps
    // the form font.
    Session().fontSize = 0;
    return;
  }
  Session().fontSize = *points;
  ui::ApplyPointSize(roster_, *points);
}

void MainWindow::OpenTournament() {
  // The QPointer turns null when WA_DeleteOnClose deletes a closed window, so the next call builds
  // a fresh one.
  if (tournament_ == nullptr) {
    tournament_ = new TournamentWindow(this);
    tournament_->setAttribute(Qt::WA_DeleteOnClose);
  }
  tournament_->show();
  tournament_->raise();
  tournament_->activateWindow();
}

void MainWindow::OpenAnalysis() {
  QStringList checked;
  // The current item can exist without being selected; only a selected one is passed on, so an
  // empty list is possible.
  if (const QListWidgetItem* item = roster_->currentItem(); item != nullptr && item->isSelected()) {
    checked << item->text();
  }
  if (analysis_ == nullptr) {
    analysis_ = new AnalysisWindow(this);
    analysis_->setAttribute(Qt::WA_DeleteOnClose);
  }
  // A running analysis keeps its entry set; the list is refreshed only while it is idle.
  if (!analysis_->running()) analysis_->RefreshEntries(checked);
  analysis_->show();
  analysis_->raise();
  analysis_->activateWindow();
}

void MainWindow::OpenHeadToHead() {
  const QList<QListWidgetItem*> selected = roster_->selectedItems();
  if (selected.isEmpty()) return;
  const QString champion = selected.first()->text();
  QStringList others;
  // Partners are every entry except the selected one, matched by text.
  for (int i = 0; i < roster_->count(); ++i) {
    if (roster_->item(i)->text() != champion) others << roster_->item(i)->text();
  }
  // With a single registered entry there is no partner to offer.
  if (others.isEmpty()) {
    ui::ShowMessage(this, ui::Tr("只有一个参赛输入法，没有可对比的另一方。"));
    return;
  }
  QInputDialog ask(this);
  ask.setObjectName(QStringLiteral("headToHeadPartner"));
  ask.setWindowTitle(ui::Tr("逐字对比"));
  ask.setLabelText(ui::Tr("“") + champion + ui::Tr("”（擂主 A）与哪个输入法（擂客 B）逐字对比？"));
  ask.setComboBoxItems(others);
  ask.setComboBoxEditable(false);
  if (ask.exec() != QDialog::Accepted) return;
  // Each call opens a new window, and earlier ones stay open; headToHead_ tracks only the latest
  // and turns null once that one is closed.
  auto* window = new HeadToHeadWindow(this, champion, ask.textValue());
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->raise();
  window->activateWindow();
  headToHead_ = window;
}

HeadToHeadWindow* MainWindow::headToHead() const {
  return headToHead_;
}

void MainWindow::OpenAbout() {
  AboutWindow about(this);
  about.exec();
}

}  // namespace xuanshu
