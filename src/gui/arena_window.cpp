/*
 * Holds the arena: a pasted article, a keys-per-second selector, and two panels of result boxes,
 * one for the champion and one for the challenger. StartRaceFromArticle reads both entries' typing
 * models under entry locks and hands the article to StartRace. The race reports back through
 * SetBoxText, AppendBoxText, SetKeysTyped/SetKeysDone, SetMarked and SetStatusText, and calls
 * Yield and Wait. The box setters only record text in PendingBox entries. FlushBoxes writes the
 * changed ones into their widgets: at most every 30 ms from Yield, before every Wait, and after
 * the race. Shared figures and texts live in Session(). exec runs a local event loop that
 * closeEvent ends.
 */
#include "gui/arena_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

#include "arena/race.h"
#include "arena/result_report.h"
#include "gui/host.h"
#include "gui/stats_window.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "registration/entry_file.h"
#include "session/roster.h"
#include "session/session_state.h"

namespace xuanshu {
namespace {

// Index into boxes_: champion 0, challenger 1. FlushBoxes maps back the same way.
int SideIndex(Side side) {
  return side == Side::kChampion ? 0 : 1;
}

// Every literal in this file is UTF-8.
QString Name(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A figure box with its caption on the left and its unit on the right, as the panels lay them.
struct FigureRow {
  ResultBox box;
  int left, top, width, height;
  const char* caption;
  int captionLeft, captionWidth;
  const char* unit;
  int unitLeft;
};

// There are two columns of boxes. The general figures are at x 104 from y 208. The one- to
// five-code counts are at x 276 from y 240. Rows are 32 px apart.
constexpr FigureRow kFigureRows[] = {
    {ResultBox::kKeyCount, 104, 208, 100, 24, "总按键数：", 8, 96, "键", 204},
    {ResultBox::kKeysPerChar, 104, 240, 100, 24, "平均每字按键：", 8, 96, "键", 204},
    {ResultBox::kSpeed, 104, 272, 100, 24, "每分钟打字速度：", 8, 96, "字", 204},
    {ResultBox::kSelectCount, 104, 304, 100, 24, "选字数：", 8, 96, "个", 204},
    {ResultBox::kSelectRate, 104, 336, 100, 24, "选字率：", 8, 96, "%", 204},
    {ResultBox::kAscii, 104, 368, 100, 24, "英文数字符号：", 8, 96, "个", 204},
    {ResultBox::kOneCode, 276, 240, 84, 24, "一码字：", 228, 48, "个", 360},
    {ResultBox::kTwoCode, 276, 272, 84, 24, "二码字：", 228, 48, "个", 360},
    {ResultBox::kThreeCode, 276, 304, 84, 24, "三码字：", 228, 48, "个", 360},
    {ResultBox::kFourCode, 276, 336, 84, 24, "四码字：", 228, 48, "个", 360},
    {ResultBox::kFiveCode, 276, 368, 84, 24, "五码字：", 228, 48, "个", 360},
};

// The panel buttons: champion name, challenger name, caption, top.
struct PanelButton {
  const char* champion;
  const char* challenger;
  const char* caption;
  int top;
};

// The order matters: BuildPanel wires indices 0 to 4 to article, codes, selections, missing and
// stats. It keeps indices 2 and 3 as the mark buttons.
constexpr PanelButton kPanelButtons[] = {
    {"按钮4", "按钮11", "文章", 16},   {"按钮5", "按钮10", "编码", 54},
    {"按钮6", "按钮9", "选字", 92},    {"按钮7", "按钮8", "缺字", 130},
    {"按钮12", "按钮13", "其他", 168},
};

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width, int height) {
  auto* button = new QPushButton(Name(caption), parent);
  button->setObjectName(Name(name));
  // The default state is used as the mark (see SetMarked). With auto-default off, focus does not
  // give a button that border by itself.
  button->setAutoDefault(false);
  ui::Place(button, left, top, width, height);
  return button;
}

}  // namespace

// The build order matters. BuildInputArea creates rateSelector_ and article_, which are used
// below. BuildPanel sets the typed-article widgets that the font code sizes. The status bar exists
// before LoadContestTables appends its notes.
ArenaWindow::ArenaWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(Name("擂台窗口——万“马”奔腾，谁与争锋！"));
  setFont(ui::FormFont());
  setWindowModality(Qt::ApplicationModal);
  move(50, 50);
  resize(802, 597);

  BuildInputArea();
  championPanel_ = new QGroupBox(Name("擂主："), this);
  championPanel_->setObjectName(Name("分组框2"));
  ui::Place(championPanel_, 8, 120, 387, 402);
  challengerPanel_ = new QGroupBox(Name("擂客："), this);
  challengerPanel_->setObjectName(Name("分组框3"));
  ui::Place(challengerPanel_, 403, 120, 387, 402);
  BuildPanel(Side::kChampion, championPanel_);
  BuildPanel(Side::kChallenger, challengerPanel_);

  precheckLabel_ = new QLabel(Name("正在预检赛文，请稍候......"), this);
  precheckLabel_->setObjectName(Name("标签46"));
  precheckLabel_->setAlignment(Qt::AlignCenter);
  precheckLabel_->setAutoFillBackground(true);
  precheckLabel_->setFrameShape(QFrame::Box);
  ui::Place(precheckLabel_, 226, 130, 312, 40);
  precheckLabel_->hide();

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(Name("状态条1"));
  statusBar_->setSizeGripEnabled(false);

  // Creation, in order: maximise, rate "8", fonts, the status text, the tables.
  setWindowState(windowState() | Qt::WindowMaximized);
  // Items "1" to "13" sit at indices 0 to 12, so index 7 is "8". setCurrentIndex does not emit
  // activated, so the rate is also set directly.
  rateSelector_->setCurrentIndex(7);
  Session().keysPerSecond = 8;
  // A font size of 0 keeps the default fonts.
  if (const int size = Session().fontSize; size != 0) {
    QFont font(QStringList{Name("宋体"), Name("SimSun"), Name("Noto Serif CJK SC")}.first());
    font.setFamilies({Name("宋体"), Name("SimSun"), Name("Noto Serif CJK SC")});
    font.setPointSize(size);
    article_->setFont(font);
    // The current format also covers text typed or pasted later, not only what the box already
    // holds.
    QTextCharFormat format;
    format.setFontFamilies(font.families());
    format.setFontPointSize(size);
    article_->setCurrentCharFormat(format);
    ui::ApplyPointSize(Box(Side::kChampion, ResultBox::kTypedArticle).widget, size);
    ui::ApplyPointSize(Box(Side::kChallenger, ResultBox::kTypedArticle).widget, size);
  }
  statusBar_->showMessage(Name("选字钮有阴影边框表示有选字，缺字钮有阴影边框表示有缺字。"));
  LoadContestTables();
}

ArenaWindow::~ArenaWindow() {
  // With destroying_ set, Yield and Wait return at once, so the call below runs against an empty
  // article without pumping events in a half-destroyed window.
  destroying_ = true;
  article_->clear();
  StartRace(Session(), *this, "");
}

void ArenaWindow::BuildInputArea() {
  inputGroup_ = new QGroupBox(
      Name("在下面的编辑框中贴上用于赛码的文章，选择好每秒按键数。然后按“鸣锣开赛”钮开始赛码："),
      this);
  inputGroup_->setObjectName(Name("分组框1"));
  ui::Place(inputGroup_, 8, 8, 782, 104);

  article_ = new QTextEdit(inputGroup_);
  article_->setObjectName(Name("超级编辑框1"));
  article_->setAcceptRichText(false);
  ui::Place(article_, 8, 20, 552, 75);

  rateLabel_ = new QLabel(Name("选择每秒按键数："), inputGroup_);
  rateLabel_->setObjectName(Name("标签2"));
  ui::Place(rateLabel_, 576, 36, 96, 24);

  rateSelector_ = new QComboBox(inputGroup_);
  rateSelector_->setObjectName(Name("组合框1"));
  rateSelector_->setEditable(true);
  rateSelector_->setInsertPolicy(QComboBox::NoInsert);
  for (int n = 1; n <= 13; ++n)
    rateSelector_->addItem(QString::number(n));
  rateSelector_->addItem(Name("快"));
  rateSelector_->setMaxVisibleItems(14);
  ui::Place(rateSelector_, 576, 68, 96, 24);

  startButton_ = MakeButton(inputGroup_, "按钮2", "鸣锣开赛", 688, 16, 72, 24);
  clearButton_ = MakeButton(inputGroup_, "按钮1", "清空输入", 688, 44, 72, 24);
  copyButton_ = MakeButton(inputGroup_, "按钮3", "复制赛果", 688, 72, 72, 24);

  connect(rateSelector_, &QComboBox::activated, this,
          [](int index) { Session().keysPerSecond = index + 1; });
  // Typing into the selector by hand sets the stop request.
  connect(rateSelector_->lineEdit(), &QLineEdit::textEdited, this,
          [] { Session().raceStopRequest = 1; });
  connect(startButton_, &QPushButton::clicked, this, &ArenaWindow::StartRaceFromArticle);
  connect(clearButton_, &QPushButton::clicked, article_, &QTextEdit::clear);
  connect(copyButton_, &QPushButton::clicked, this, &ArenaWindow::CopyResults);

  editMenu_ = new QMenu(Name("操作"), this);
  editMenu_->setObjectName(Name("操作"));
  editMenu_->addAction(Name("撤消"), article_, &QTextEdit::undo);
  editMenu_->addSeparator();
  editMenu_->addAction(Name("剪切"), article_, &QTextEdit::cut);
  editMenu_->addAction(Name("复制"), article_, &QTextEdit::copy);
  editMenu_->addAction(Name("粘贴"), article_, &QTextEdit::paste);
  // Removes only the selection, unlike cut, which also fills the clipboard.
  editMenu_->addAction(Name("删除"), this, [this] { article_->textCursor().removeSelectedText(); });
  editMenu_->addSeparator();
  editMenu_->addAction(Name("全选"), article_, &QTextEdit::selectAll);
  article_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(article_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { editMenu_->popup(article_->viewport()->mapToGlobal(pos)); });
}

// Every box widget is registered in boxes_ here; FlushBoxes skips any box whose widget is still
// null.
void ArenaWindow::BuildPanel(Side side, QGroupBox* panel) {
  const bool champion = side == Side::kChampion;
  auto* display = new QPlainTextEdit(panel);
  display->setObjectName(Name(ResultBoxName(ResultBox::kTypedArticle, side)));
  display->setReadOnly(true);
  ui::Place(display, 8, 16, 338, 185);
  Box(side, ResultBox::kTypedArticle).widget = display;

  auto* keys = new QLineEdit(panel);
  keys->setObjectName(Name(ResultBoxName(ResultBox::kKeys, side)));
  keys->setReadOnly(true);
  ui::Place(keys, 228, 208, 148, 20);
  Box(side, ResultBox::kKeys).widget = keys;

  for (const FigureRow& row : kFigureRows) {
    auto* box = new QLineEdit(panel);
    box->setObjectName(Name(ResultBoxName(row.box, side)));
    box->setReadOnly(true);
    ui::Place(box, row.left, row.top, row.width, row.height);
    Box(side, row.box).widget = box;
    auto* caption = new QLabel(Name(row.caption), panel);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::Place(caption, row.captionLeft, row.top, row.captionWidth, row.height);
    auto* unit = new QLabel(Name(row.unit), panel);
    unit->setAlignment(Qt::AlignCenter);
    ui::Place(unit, row.unitLeft, row.top, 16, row.height);
  }

  std::array<QPushButton*, 5> buttons{};
  for (std::size_t i = 0; i < std::size(kPanelButtons); ++i) {
    const PanelButton& b = kPanelButtons[i];
    buttons[i] =
        MakeButton(panel, champion ? b.champion : b.challenger, b.caption, 352, b.top, 28, 32);
  }
  markButtons_[static_cast<int>(champion ? MarkButton::kChampionSelect
                                         : MarkButton::kChallengerSelect)] = buttons[2];
  markButtons_[static_cast<int>(champion ? MarkButton::kChampionMissing
                                         : MarkButton::kChallengerMissing)] = buttons[3];

  // The lambdas hold the session by reference and read its texts when clicked, so they show the
  // latest race's texts.
  SessionState& s = Session();
  connect(buttons[0], &QPushButton::clicked, this,
          [this, side, &s] { ShowDetail(side, s.raceText); });
  connect(buttons[1], &QPushButton::clicked, this, [this, side, &s, champion] {
    ShowDetail(side, (champion ? s.championTypedList : s.challengerTypedList).Text());
  });
  connect(buttons[2], &QPushButton::clicked, this, [this, side, &s, champion] {
    ShowDetail(side, champion ? s.championSelectText : s.challengerSelectText);
  });
  connect(buttons[3], &QPushButton::clicked, this, [this, side, &s, champion] {
    ShowDetail(side, champion ? s.championMissingText : s.challengerMissingText);
  });
  connect(buttons[4], &QPushButton::clicked, this, [this, side] { StatsWindow::Open(side, this); });
}

void ArenaWindow::LoadContestTables() {
  SessionState& s = Session();
  // An entry file that is no regular file (a FIFO put there after the list was made) is never
  // opened so that it could block: it reads as an empty table, and the status bar says so.
  QString notes;
  // The lock lives only while one table is read. A read that fails in any way gives an empty
  // table, but only a non-regular file adds a note.
  const auto read = [&](const GbkText& name) {
    const std::filesystem::path file = EntryFilePath(name);
    const FileLock lock = LockEntryForReading(file);  // not in the middle of a registration
    ReadFailure failure = ReadFailure::kNone;
    std::optional<std::string> table = TryReadRegularFile(file, &failure);
    if (failure == ReadFailure::kNotRegular)
      notes += Name("（%1的报名文件不是普通文件，没有读取。）").arg(ui::ToQString(name));
    return table.value_or(std::string());
  };
  s.championTable = read(s.championName);
  s.challengerTable = read(s.challengerName);
  if (!notes.isEmpty()) statusBar_->showMessage(statusBar_->currentMessage() + notes);
  // Names are appended to the "擂主：" and "擂客：" captions.
  championPanel_->setTitle(championPanel_->title() + ui::ToQString(s.championName));
  challengerPanel_->setTitle(challengerPanel_->title() + ui::ToQString(s.challengerName));
}

// This blocks in a nested loop until closeEvent quits it; loop_ is non-null only while the loop
// runs.
void ArenaWindow::exec() {
  show();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
}

void ArenaWindow::closeEvent(QCloseEvent* event) {
  // A close is refused while raceBusy is 1, and the window stays open.
  if (Session().raceBusy == 1) {
    ui::ShowMessage(this, Name("正在比赛中，不能关闭！"));
    event->ignore();
    return;
  }
  event->accept();
  // Both sides may have finished while the clock still runs the ticks of missing characters:
  // end those at once instead of running them behind a closed window.
  if (racing_) Session().raceStopRequest = 1;
  if (loop_ != nullptr) loop_->quit();
}

void ArenaWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A plain QWidget has no status-bar slot, so the bar is kept across the full bottom edge by
  // hand.
  const int height = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, this->height() - height, width(), height);
}

void ArenaWindow::StartRaceFromArticle() {
  // The race pumps events through Yield, so a second click can arrive mid-race; racing_ makes it
  // return.
  if (racing_) return;  // the running race yields, so the button stays clickable
  racing_ = true;
  const QByteArray utf8 = article_->toPlainText().toUtf8();
  // The article is GBK text from here on; characters with no GBK form are only counted, for the
  // note at the end.
  const GbkConversion article =
      PrepareArticle(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  // Each side is typed under the model stored beside its entry file.
  SessionState& s = Session();
  QString modelNotes;
  const auto modelOf = [&](const GbkText& name, const std::filesystem::path& entryFile) {
    const ModelFile file = ReadModelFile(ModelFilePathFor(entryFile));
    // These three states add a note, and file.model is returned whatever the state.
    if (file.state == ModelFileState::kMalformed || file.state == ModelFileState::kUnreadable ||
        file.state == ModelFileState::kNotRegular)
      modelNotes += Name("（%1的输入方式文件无法读取，按码表计。）").arg(ui::ToQString(name));
    return file.model;
  };
  const std::filesystem::path championFile = EntryFilePath(s.championName);
  const std::filesystem::path challengerFile = EntryFilePath(s.challengerName);
  PairTyping sides;
  {
    // Each entry's model and words as one set.
    const FileLock championLock = LockEntryForReading(championFile);
    const FileLock challengerLock = LockEntryForReading(challengerFile);
    const TypingModel championModel = modelOf(s.championName, championFile);
    const TypingModel challengerModel = modelOf(s.challengerName, challengerFile);
    sides = MakePairTyping(championModel, s.championTable, championFile, challengerModel,
                           s.challengerTable, challengerFile);
  }
  StartRace(s, *this, article.text, nullptr,
            RaceTyping{sides.champion.typing, sides.challenger.typing});
  // A final flush, so the boxes show the race's last texts even if the 30 ms throttle skipped
  // them.
  FlushBoxes();
  racing_ = false;
  // Each side's typing model: in its panel's tooltip, and on the status line when one is not
  // the table's own.
  const QString championModel =
      QString::fromStdString(TypingModelText(sides.champion.typing.model));
  const QString challengerModel =
      QString::fromStdString(TypingModelText(sides.challenger.typing.model));
  championPanel_->setToolTip(Name("输入方式：") + championModel);
  challengerPanel_->setToolTip(Name("输入方式：") + challengerModel);
  // The note appears when either side's typing is not the table's own (IsSpec is false).
  if (!sides.champion.typing.IsSpec() || !sides.challenger.typing.IsSpec()) {
    modelNotes += Name("（输入方式：擂主%1，擂客%2。）").arg(championModel, challengerModel);
  }
  if (!modelNotes.isEmpty()) statusBar_->showMessage(statusBar_->currentMessage() + modelNotes);
  if (article.unconvertible > 0) {
    statusBar_->showMessage(
        statusBar_->currentMessage() +
        Name("（赛文中有%1个字符无法用GBK表示，未参赛。）").arg(article.unconvertible));
  }
}

void ArenaWindow::ShowDetail(Side side, const GbkText& text) {
  // Clicks during a race are ignored; otherwise the typed-article box is replaced.
  if (Session().raceBusy == 1) return;
  SetBoxText(side, ResultBox::kTypedArticle, text);
  FlushBoxes();
}

void ArenaWindow::CopyResults() {
  // Flushing first makes the widgets hold every pending figure before they are read back. Each box
  // in kFigureBoxes is read as a QLineEdit.
  FlushBoxes();
  const auto figures = [this](Side side) {
    PanelFigures texts;
    for (std::size_t i = 0; i < kFigureBoxes.size(); ++i) {
      texts[i] = ui::ToGbk(static_cast<QLineEdit*>(Box(side, kFigureBoxes[i]).widget)->text());
    }
    return texts;
  };
  const SessionState& s = Session();
  ui::SetClipboardText(ui::ToQString(BuildResultReport(
      s.championName, figures(Side::kChampion), s.challengerName, figures(Side::kChallenger))));
}

ArenaWindow::PendingBox& ArenaWindow::Box(Side side, ResultBox box) {
  return boxes_[SideIndex(side)][static_cast<int>(box)];
}

// The full text is replaced. Clearing keysPending stops an earlier keys update from overwriting it
// at flush, and `replaced` makes the flush set the whole text instead of appending.
void ArenaWindow::SetBoxText(Side side, ResultBox box, std::string_view gbk) {
  PendingBox& b = Box(side, box);
  b.text.assign(gbk);
  b.keysPending = false;
  b.appended.clear();
  b.replaced = true;
  b.dirty = true;
}

void ArenaWindow::SetKeysTyped(Side side, std::size_t typed) {
  KeepKeys(side, typed, {});
}

void ArenaWindow::SetKeysDone(Side side, std::size_t typed, std::string_view ch) {
  KeepKeys(side, typed, ch);
}

// Only the count and character are kept; KeysText formats them at flush time. Many keystrokes
// between flushes therefore cost one formatting.
void ArenaWindow::KeepKeys(Side side, std::size_t typed, std::string_view ch) {
  PendingBox& b = Box(side, ResultBox::kKeys);
  b.keysPending = true;
  b.keysTyped = typed;
  b.keysChar.assign(ch);
  b.appended.clear();
  b.replaced = true;
  b.dirty = true;
}

// `text` always holds the full content. `appended` collects only what came since the last flush,
// and only when no full replacement is pending. Appending "ab" then "c" after a flush inserts
// "abc" at the end; a SetBoxText in between sets the whole text instead.
void ArenaWindow::AppendBoxText(Side side, ResultBox box, std::string_view gbk) {
  PendingBox& b = Box(side, box);
  b.text.append(gbk);
  if (!b.replaced) b.appended.append(gbk);
  b.dirty = true;
}

void ArenaWindow::FlushBoxes() {
  for (auto& side : boxes_) {
    for (PendingBox& b : side) {
      if (!b.dirty || b.widget == nullptr) continue;
      if (b.keysPending) {
        // The side is found by comparing the row's address with the champion row.
        b.text = KeysText(&side == &boxes_[0] ? Side::kChampion : Side::kChallenger, b.keysTyped,
                          b.keysChar);
        b.keysPending = false;
      }
      if (auto* plain = qobject_cast<QPlainTextEdit*>(b.widget)) {
        if (b.replaced) {
          plain->setPlainText(ui::ToQString(b.text));
        } else {
          QTextCursor cursor(plain->document());
          cursor.movePosition(QTextCursor::End);
          cursor.insertText(ui::ToQString(b.appended));
        }
      } else if (auto* line = qobject_cast<QLineEdit*>(b.widget)) {
        // A line edit always receives its full text.
        line->setText(ui::ToQString(b.text));
      }
      b.appended.clear();
      b.replaced = false;
      b.dirty = false;
    }
  }
  // The throttle in Yield counts from this last flush.
  sinceFlush_.start();
}

void ArenaWindow::SetMarked(MarkButton button, bool marked) {
  // A default button draws the shadowed border that the status text explains as the mark.
  markButtons_[static_cast<int>(button)]->setDefault(marked);
}

void ArenaWindow::SetStatusText(std::string_view gbk) {
  statusBar_->showMessage(ui::ToQString(gbk));
}

void ArenaWindow::SetPrecheckVisible(bool visible) {
  precheckLabel_->setVisible(visible);
  // raise puts the label above the panels it overlaps.
  if (visible) precheckLabel_->raise();
}

void ArenaWindow::CloseStatsWindows() {
  StatsWindow::CloseAll();
}

void ArenaWindow::Yield() {
  if (destroying_) return;
  // Repaint the boxes a few dozen times a second, not once per keystroke.
  if (!sinceFlush_.isValid() || sinceFlush_.elapsed() >= 30) FlushBoxes();
  ui::Yield();
}

void ArenaWindow::Wait(int ms) {
  if (destroying_) return;
  // Waiting always shows the latest texts first.
  FlushBoxes();
  ui::WaitMs(ms);
}

int ArenaWindow::RateIndex() {
  return rateSelector_->currentIndex();
}

}  // namespace xuanshu
