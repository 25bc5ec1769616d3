/*
 * Implements the registration dialog: a name box, a code-table box, a read-only format sample and
 * a grid of punctuation-code boxes. A table can be pasted, imported through the table box's
 * context menu, or dropped on it. An import runs on a QThread while a nested event loop keeps the
 * window alive, then replaces the box text and marks the table as imported. Submitting validates
 * the name and the punctuation codes, converts the table on the GUI thread with progress shown in
 * the title, and writes the entry, word table and model under a file lock. While converting_ is
 * set, the buttons, closing and editing are all blocked.
 */
#include "gui/registration_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QThread>
#include <memory>
#include <string>

#include "arena/word_table.h"
#include "formats/import_messages.h"
#include "gui/host.h"
#include "gui/main_window.h"
#include "gui/text_convert.h"
#include "gui/typing_model_window.h"
#include "platform/files.h"
#include "registration/entry_file.h"
#include "registration/entry_table.h"
#include "session/session_state.h"

namespace xuanshu {
namespace {

// Restored as the title after the conversion progress has written characters into it.
constexpr const char* kTitle = "报名参赛：";
constexpr const char* kImportItem = "导入码表文件…";

// What the import thread hands back to the window.
struct FileImport {
  // Set when the file bytes cannot be read; result is then left default and ignored.
  bool unreadable = false;
  formats::ImportResult result;
};

// The table's name box as GBK, or an empty text when GBK cannot hold it.
GbkText NameForModel(const QString& name) {
  // A single unconvertible character empties the whole name instead of passing a partial name on.
  const GbkConversion gbk = ui::ToGbkCounting(name);
  return gbk.unconvertible == 0 ? gbk.text : GbkText();
}

// The first local file of a drag, or an empty text.
QString DraggedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  // The first local URL wins and remote ones are skipped: a drag of a web link plus a local file
  // yields the file.
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

// The format sample, one item per line.
constexpr const char* kSampleItems =
    "为w 发f 要yx 要yxn 要yxno 个g 内容liru 行hcc 行hcce 民m "
    "部plk 部plko 他t 场dto 场dtoa 场sto 实zuu 实zuud 如果rlgi 本beia "
    "本peia 品p 品pkkk 重cae 重caei 重tae 重taei 能ls 能nsyb 能tsyb "
    "开始kesl 就j 特别tlbk 农lao 而e 而eeio 可k 二年eela 好hl 其q "
    "如何rlhr 省ssm 省xs 省xsm 可能kdls 不能bels 内li 内rioa 小x 度dg "
    "度dgny 还fbu 委wh 术zeia 规xfie 强jgkc 特tlt 特tntc 革gl 如rl "
    "例如lrrl 华hrb 华hrqs 调dua 姓名xlmx 方式fuse 南lsi 能力lslo 解xayn 车ceo "
    "物wl 把peo 府zgc 件jrl 件mrl 件mrn 施yfay 指南zels 格hmak 式seg "
    "式tege 式tyge 数sm 单cui 单sui 单suio 接jel 接jeln 接xel 接xeln "
    "给go 给xork 难lyr 难nyru 那looi 查zmr 查zmre 精qmey 传crz 税the "
    "才c 才zeoa 积zhkb 参ssd 能够lsga 己qoo 今年jrla 女loa 女roae 功能ggls "
    "率luou 率luy 年度ladg 港hds 款xse 案aulm 案ulm 较xcu 较xcuu 群qok "
    "群qyke 她tl 她tn 族cf 族cfs 族sfs 族zfas 去年qtla 约yoao 按aeu "
    "按aeun 按eul 示qex 始sl 始snsk 娱乐ylla 客quak 努力lllo 席glj 席xgl "
    "席xgnj 均yta 房phfu 游ldf 失yaee 儿raoo 便brg 你lr 你n 低rds "
    "如下rlxe 维yoru 乐yaoo 药lcoa 药lcos 药sco 药scos 每年mala 健jreo 健jro "
    "良好luhl";

// One label/box pair of the punctuation grid.
struct GridPair {
  const char* labelName;
  const char* mark;
  const char* boxName;
};

// Seven rows of four pairs, as laid out; 破折号框2 is shown but feeds nothing.
constexpr GridPair kGrid[7][4] = {
    {{"标签5", "，", "逗号框"},
     {"标签6", "。", "句号框"},
     {"标签10", "《", "左书框"},
     {"标签14", "》", "右书框"}},
    {{"标签7", "/", "斜号框"},
     {"标签8", "；", "分号框"},
     {"标签13", "？", "问号框"},
     {"标签15", "：", "冒号框"}},
    {{"标签9", "‘", "左单引框"},
     {"左中括签", "[", "左中括框"},
     {"标签16", "（", "左括框"},
     {"左中括签1", "{", "左小括框"}},
    {{"标签11", "]", "右中括框"},
     {"标签12", "、", "顿号框"},
     {"标签17", "}", "右小括框"},
     {"标签18", "|", "竖号框"}},
    {{"标签19", "“", "左引框"},
     {"标签20", "”", "右引框"},
     {"标签21", "）", "右括框"},
     {"标签22", "’", "右单引框"}},
    {{"标签23", "！", "叹号框"},
     {"标签24", "￥", "钱号框"},
     {"标签25", "·", "黑点框"},
     {"标签26", "…", "省略号框"}},
    {{"标签27", "—", "破折号框"},
     {"标签28", "`", "小点框"},
     {"标签29", "＇", "右全单引框"},
     {"标签30", "—", "破折号框2"}},
};
// Row r sits at top 160 + 32·r, so row 6 is at 352.
constexpr int kGridTop = 160;
constexpr int kGridRowStep = 32;
// Each pair is a 16-pixel label followed by a 60-pixel box at left + 16, so a column spans 76
// pixels and the next starts 82 pixels later.
constexpr int kGridLefts[4] = {8, 90, 172, 254};

// Shows the conversion's progress in the window title, at most every few dozen milliseconds, so
// a long table spends its time converting rather than repainting the title.
class TitleProgress final : public ConversionProgress {
 public:
  // The timer starts at construction, so the first character reaches the title only once 50 ms
  // have passed, or at Show().
  explicit TitleProgress(QWidget* window) : window_(window) { sinceShown_.start(); }

  // Called once per line; Yield throttles itself, so this stays cheap for tables with very many
  // lines.
  void OnLine() override { ui::Yield(); }

  void OnCharacterAdded(std::string_view character, std::string_view code) override {
    last_.assign(character);
    last_ += "  ";
    last_ += code;
    pending_ = true;
    // A character not shown yet stays pending, to be shown by a later call or by Show().
    if (sinceShown_.elapsed() >= kIntervalMs) Show();
  }

  // Shows the last character added, if the title does not show it yet.
  void Show() {
    // The QPointer skips the title when the window has been deleted during a yield.
    if (pending_ && window_) window_->setWindowTitle(ui::ToQString(last_));
    pending_ = false;
    sinceShown_.restart();
  }

 private:
  static constexpr int kIntervalMs = 50;
  QPointer<QWidget> window_;
  GbkText last_;
  bool pending_ = false;
  QElapsedTimer sinceShown_;
};

QFont TableFont(int points) {
  const QString songti = ui::Tr("宋体");
  // Uses 宋体 when it is installed and otherwise the form font's family; the point size comes from
  // the session's chosen size.
  QFont font(QFontDatabase::hasFamily(songti) ? songti : ui::FormFont().family());
  font.setPointSize(points);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& text, int left, int top,
                  int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(ui::Tr(objectName));
  ui::Place(label, left, top, width, height);
  return label;
}

}  // namespace

RegistrationWindow::RegistrationWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ui::Tr(kTitle));
  setFont(ui::FormFont());
  setFixedSize(579, 489);

  requiredGroup_ = new QGroupBox(ui::Tr("参赛必填："), this);
  requiredGroup_->setObjectName(ui::Tr("分组框1"));
  ui::Place(requiredGroup_, 8, 8, 208, 445);
  nameLabel_ = MakeLabel(requiredGroup_, "标签1", ui::Tr("输入法名称："), 8, 24, 192, 24);
  name_ = new QLineEdit(requiredGroup_);
  name_->setObjectName(ui::Tr("编辑框1"));
  ui::Place(name_, 8, 56, 192, 24);
  tableLabel_ =
      MakeLabel(requiredGroup_, "标签2", ui::Tr("参赛码表(会自动转为单字码表）："), 8, 88, 192, 24);
  table_ = new QPlainTextEdit(requiredGroup_);
  table_->setObjectName(ui::Tr("超级编辑框1"));
  // A pasted table may run to a hundred thousand short lines: no wrapping, no undo history.
  table_->setLineWrapMode(QPlainTextEdit::NoWrap);
  table_->setUndoRedoEnabled(false);
  ui::Place(table_, 8, 120, 192, 315);

  sampleGroup_ = new QGroupBox(ui::Tr("码表格式示例："), this);
  sampleGroup_->setObjectName(ui::Tr("分组框2"));
  ui::Place(sampleGroup_, 224, 8, 340, 392);
  sample_ = new QPlainTextEdit(sampleGroup_);
  sample_->setObjectName(ui::Tr("超级编辑框2"));
  sample_->setLineWrapMode(QPlainTextEdit::NoWrap);
  sample_->setReadOnly(true);
  ui::Place(sample_, 8, 24, 322, 80);
  notice_ = MakeLabel(sampleGroup_, "标签4", QString(), 8, 112, 322, 40);
  notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui::SetTightText(notice_,
                   ui::Tr("如果参赛输入法已为中文标点符号另外编码，请在下面填写其编码，否则不用填。"
                          "编码宜为英文标点符号、数字或英文字母等字节长度为1的半形字符才能准确统"
                          "计："));
  // Builds all 28 label/box pairs from kGrid. Only the boxes named in PunctuationRows are
  // collected afterwards.
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 4; ++column) {
      const GridPair& pair = kGrid[row][column];
      const int left = kGridLefts[column];
      const int top = kGridTop + row * kGridRowStep;
      QLabel* label = MakeLabel(sampleGroup_, pair.labelName, ui::Tr(pair.mark), left, top, 16, 24);
      label->setAlignment(Qt::AlignCenter);
      auto* box = new QLineEdit(sampleGroup_);
      box->setObjectName(ui::Tr(pair.boxName));
      ui::Place(box, left + 16, top, 60, 24);
    }
  }
  const auto& rows = PunctuationRows();
  // Code boxes are found by object name, so every boxName in PunctuationRows must match a kGrid
  // boxName. punctuationBoxes_ follows the order of PunctuationRows, not the grid. The assert
  // checks this in debug builds only.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString boxName =
        QString::fromUtf8(rows[i].boxName.data(), static_cast<qsizetype>(rows[i].boxName.size()));
    punctuationBoxes_[i] = sampleGroup_->findChild<QLineEdit*>(boxName);
    Q_ASSERT(punctuationBoxes_[i] != nullptr);
  }

  buttonGroup_ = new QGroupBox(this);
  buttonGroup_->setObjectName(ui::Tr("分组框3"));
  ui::Place(buttonGroup_, 224, 405, 340, 48);
  submit_ = new QPushButton(ui::Tr("报名"), buttonGroup_);
  submit_->setObjectName(ui::Tr("按钮1"));
  ui::Place(submit_, 72, 16, 80, 24);
  cancel_ = new QPushButton(ui::Tr("取消"), buttonGroup_);
  cancel_->setObjectName(ui::Tr("按钮2"));
  ui::Place(cancel_, 192, 16, 80, 24);

  // Raised above the groups and kept hidden; it is shown during an import and during a submission.
  busy_ = MakeLabel(this, "标签3", ui::Tr("正在处理你的报名资料，请稍候......"), 90, 167, 376, 66);
  busy_->setAlignment(Qt::AlignCenter);
  busy_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  busy_->setLineWidth(2);
  busy_->setAutoFillBackground(true);
  busy_->raise();
  busy_->hide();

  const int fontSize = Session().fontSize;
  // 0 means no size was chosen (the main window stores 0 on cancel), and the boxes then keep the
  // form font.
  if (fontSize != 0) {
    table_->setFont(TableFont(fontSize));
    ui::ApplyPointSize(name_, fontSize);
  }
  // The space-separated sample items become one item per line.
  sample_->setPlainText(ui::Tr(kSampleItems).split(QChar(' ')).join(QChar('\n')));

  // Importing a table file: a context-menu item of the code-table box and files dropped on it.
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QPointer<QMenu> menu = CreateTableContextMenu();
    // The menu is built fresh for each request and deleted after exec; if it was already deleted,
    // the QPointer is null and the delete does nothing.
    menu->exec(table_->viewport()->mapToGlobal(at));
    delete menu;
  });
  // Drag events reach the scroll area's viewport, not the text edit itself, so the filter is
  // installed there.
  table_->viewport()->installEventFilter(this);
  // An imported table stays one until its whole text is replaced (or removed).
  connect(table_->document(), &QTextDocument::contentsChange, this,
          [this](int /*position*/, int removed, int added) {
            // characterCount includes the final paragraph separator. For "abc" it is 4; replacing
            // all of it with "xy" gives removed 3 and before 3 − 2 + 3 = 4, and 3 ≥ 3 clears the
            // flag. Deleting one character gives 1 ≥ 3, which keeps the flag.
            const int before = table_->document()->characterCount() - added + removed;
            if (removed >= before - 1) tableImported_ = false;
          });

  connect(submit_, &QPushButton::clicked, this, &RegistrationWindow::SubmitRegistration);
  connect(cancel_, &QPushButton::clicked, this, &RegistrationWindow::reject);
}

void RegistrationWindow::reject() {
  // Escape and the Cancel path are ignored while converting, so the dialog stays in place for the
  // import loop or the conversion that is still using it.
  if (converting_) return;
  QDialog::reject();
}

void RegistrationWindow::closeEvent(QCloseEvent* event) {
  if (converting_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

QMenu* RegistrationWindow::CreateTableContextMenu() {
  QMenu* menu = table_->createStandardContextMenu();
  menu->addSeparator();
  QAction* import = menu->addAction(ui::Tr(kImportItem));
  import->setEnabled(!converting_);
  connect(import, &QAction::triggered, this, &RegistrationWindow::ChooseTableFile);
  QAction* model = menu->addAction(ui::Tr("输入方式…"));
  model->setObjectName(QStringLiteral("modelAction"));
  model->setEnabled(!converting_);
  connect(model, &QAction::triggered, this, [this] {
    // The dialog starts from the current choice or a default model; cancelling leaves model_ as it
    // was.
    if (const std::optional<TypingModel> chosen =
            TypingModelDialog::Ask(this, model_.value_or(TypingModel{}), name_->text().trimmed()))
      model_ = chosen;
  });

  QMenu* rule = menu->addMenu(ui::Tr("单字取码"));
  rule->setObjectName(QStringLiteral("reductionMenu"));
  rule->setEnabled(!converting_);
  // The group makes the two rules mutually exclusive; it belongs to the submenu, so it is freed
  // with the menu.
  auto* rules = new QActionGroup(rule);
  // The check mark shows the rule that would apply now, given the explicit setting and whether the
  // table was imported. Choosing an item stores it explicitly in rules_.rule.
  const ReductionRule current = RuleFor(rules_, tableImported_);
  const auto addRule = [&](const char* text, const char* objectName, ReductionRule value) {
    QAction* action = rule->addAction(ui::Tr(text));
    action->setObjectName(QString::fromLatin1(objectName));
    action->setCheckable(true);
    action->setChecked(current == value);
    action->setActionGroup(rules);
    connect(action, &QAction::triggered, this, [this, value] { rules_.rule = value; });
  };
  addRule("最省键：每字取按键最少的编码（导入码表的默认）", "reduceCheapestAction",
          ReductionRule::kCheapest);
  addRule("先到先得：每字取最先出现的编码（贴入码表的默认）", "reduceFirstAction",
          ReductionRule::kFirst);
  QAction* keep = menu->addAction(ui::Tr("保留码表自带的标点"));
  keep->setObjectName(QStringLiteral("keepTablePunctuationAction"));
  keep->setCheckable(true);
  // Checked state likewise comes from KeepsTablePunctuation with the current rules and imported
  // flag; toggling stores an explicit value.
  keep->setChecked(KeepsTablePunctuation(rules_, tableImported_));
  keep->setEnabled(!converting_);
  connect(keep, &QAction::triggered, this,
          [this](bool checked) { rules_.keepTablePunctuation = checked; });
  return menu;
}

void RegistrationWindow::ChooseTableFile() {
  const QString path = QFileDialog::getOpenFileName(this, ui::Tr("导入码表文件"));
  // A cancelled file dialog returns an empty path, and nothing is imported.
  if (!path.isEmpty()) ImportTableFile(path);
}

bool RegistrationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!DraggedFile(drag->mimeData()).isEmpty()) {
        // A drag carrying a local file is accepted only while idle; returning true stops the
        // viewport from treating it as text to insert.
        drag->setAccepted(!converting_);
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString file = DraggedFile(drop->mimeData());
      if (!file.isEmpty()) {
        drop->acceptProposedAction();
        // Imported once the drop has finished, so the drag source is not kept waiting.
        QMetaObject::invokeMethod(
            this, [this, file] { ImportTableFile(file); }, Qt::QueuedConnection);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RegistrationWindow::ImportTableFile(const QString& path) {
  // Guards against re-entry, such as a second drop arriving while the nested loop below is
  // running.
  if (converting_) return;
  busy_->show();
  SetConverting(true);
  // Forces the busy notice and the disabled buttons to paint before the worker starts.
  repaint();

  // The file is read and its table rendered on a worker thread; the window keeps processing
  // events meanwhile and cannot be closed (converting_).
  auto outcome = std::make_shared<FileImport>();
  const std::filesystem::path file = path.toStdString();
  RegistrationRequest request;
  request.rules = rules_;
  // The request is copied into the worker, so later changes to rules_ or model_ do not affect this
  // import.
  request.model = ModelForRegistration(model_, NameForModel(name_->text()));
  request.words = false;
  // The worker writes only into the shared outcome, which both threads own until the window reads
  // it.
  QThread* worker = QThread::create([outcome, file, request]() mutable {
    const std::optional<std::string> bytes = TryReadWholeFile(file);
    if (!bytes) {
      outcome->unreadable = true;
      return;
    }
    formats::ImportOptions options;
    options.sourcePath = file;
    GbkText lines;
    formats::ImportResult& result = outcome->result;
    result = formats::ImportTable(*bytes, options, lines);
    if (!result.ok()) return;
    // What registering it would do.
    request.imported = result.summary.format != formats::TableFormat::kNative;
    ConversionProgress none;
    // A trial conversion with no punctuation codes and a silent progress object, made only to
    // count what reduction would do for the summary; the converted table is discarded.
    result.summary.reduction = ConvertForRegistration(lines, {}, request, none).counts;
  });
  QEventLoop loop;
  // Connected before start, so the finished signal cannot be missed.
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  // The loop ends on finished; wait makes sure the thread has fully stopped before it is deleted.
  worker->wait();
  delete worker;

  const formats::ImportResult& result = outcome->result;
  // The box is replaced only on success; a failure keeps the previous text and imported flag.
  if (!outcome->unreadable && result.ok()) {
    table_->setPlainText(QString::fromUtf8(result.nativeText.data(),
                                           static_cast<qsizetype>(result.nativeText.size())));
    // Set after setPlainText, whose contentsChange handler has just cleared the flag for the
    // whole-text replacement.
    tableImported_ = result.summary.format != formats::TableFormat::kNative;
  }
  // Editing is enabled again before the message box, which reports the unreadable file, the import
  // error, or the summary.
  SetConverting(false);
  busy_->hide();
  if (outcome->unreadable) {
    ui::ShowMessage(this, ui::Tr("无法读取码表文件：%1").arg(path));
  } else if (!result.ok()) {
    ui::ShowMessage(this,
                    QString::fromStdString(ImportErrorText(result.error, result.errorDetail)));
  } else {
    ui::ShowMessage(this, QString::fromStdString(ImportSummaryMessage(result.summary)));
  }
}

void RegistrationWindow::SetConverting(bool on) {
  converting_ = on;
  submit_->setEnabled(!on);
  cancel_->setEnabled(!on);
  // What is typed was read when the conversion started; the boxes wait until it ends.
  name_->setReadOnly(on);
  table_->setReadOnly(on);
  // All punctuation boxes follow the same read-only state.
  for (QLineEdit* box : punctuationBoxes_)
    box->setReadOnly(on);
}

void RegistrationWindow::Fail(const QString& message) {
  // Fail only hides the notice; callers that set converting_ clear it themselves before calling.
  busy_->hide();
  ui::ShowMessage(this, message);
}

void RegistrationWindow::SubmitRegistration() {
  if (converting_) return;
  // Shown before validation; each early Fail hides it again.
  busy_->show();

  const QString nameText = name_->text();
  if (nameText.isEmpty()) return Fail(ui::Tr("请填写输入法名称。"));
  const QString tableText = table_->toPlainText();
  if (tableText.isEmpty()) return Fail(ui::Tr("请填写参赛码表。"));

  // A name with a character GBK cannot hold would lose it on the way to the file name.
  const GbkConversion name = ui::ToGbkCounting(nameText);
  // Rejected both when GBK loses a character and when the GBK name is not usable as an entry name.
  if (name.unconvertible != 0 || !IsUsableEntryName(name.text))
    return Fail(ui::Tr("输入法名称不能用作文件名，请换一个名称。"));

  PunctuationCodes codes;
  // Codes are gathered in PunctuationRows order; one unconvertible box stops everything before any
  // conversion starts.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const GbkConversion code = ui::ToGbkCounting(punctuationBoxes_[i]->text());
    if (code.unconvertible != 0)
      return Fail(ui::Tr("标点符号的编码含有GBK无法表示的字符，请修改。"));
    codes[i] = code.text;
  }

  SetConverting(true);
  repaint();  // the notice and the disabled buttons show before the text is read and converted
  // Lines that GBK cannot hold are skipped and counted; the count goes into the success message.
  const GbkConversion table = ui::BoxTextToGbkSkippingLines(tableText);
  // The conversion yields to the event loop, so the window may be deleted during it; self is
  // checked after the conversion and again after the final message.
  QPointer<RegistrationWindow> self(this);
  TitleProgress progress(this);
  RegistrationRequest request;
  request.imported = tableImported_;
  request.rules = rules_;
  request.model = ModelForRegistration(model_, name.text);
  // Runs on the GUI thread and yields once per line through the progress object.
  const RegisteredTable converted = ConvertForRegistration(table.text, codes, request, progress);
  if (!self) return;  // the window went away meanwhile; nothing is written
  const GbkText& entry = converted.entry;
  const GbkText& words = converted.words;
  // Puts the last added character into the title, if it is not already shown.
  progress.Show();
  // The entry's files are written as one set: a race reading them, or a registration of the
  // same name by the command line, is waited for a few seconds.
  FileLock lock = LockEntryForWriting(name.text, kEntryReadWaitMs);
  if (lock.outcome() == FileLock::Outcome::kBusy) {
    SetConverting(false);
    setWindowTitle(ui::Tr(kTitle));
    return Fail(ui::Tr("这个输入法正在比赛或报名中，请稍后再报名。"));
  }
  const EntryWriteResult written = WriteEntryFileChecked(name.text, entry);
  // The word table and model are written only when the entry was written. No chosen model counts
  // as stored.
  const bool wordsStored =
      written != EntryWriteResult::kWritten || StoreWordTable(name.text, words, entry);
  const bool modelStored =
      written != EntryWriteResult::kWritten || !model_ || StoreModel(name.text, *model_);
  // Assigning an empty lock releases the entry before any message box can block.
  lock = FileLock();  // let go before the messages
  SetConverting(false);
  setWindowTitle(ui::Tr(kTitle));

  // Both failure cases leave the dialog open and editable, with its title restored.
  switch (written) {
    case EntryWriteResult::kRefusedName:
      return Fail(ui::Tr("输入法名称不能用作文件名，请换一个名称。"));
    case EntryWriteResult::kWriteFailed:
      return Fail(ui::Tr("写入参赛码表文件失败，报名未完成。"));
    case EntryWriteResult::kWritten:
      break;
  }
  busy_->hide();
  QString message = ui::Tr("报名成功！你可以随时参加比赛。");
  if (table.unconvertible != 0) {
    message += QChar('\n');
    message += ui::Tr("有%1行含GBK无法表示的字符，已略过。").arg(table.unconvertible);
  }
  // Reduction counts appear only when the conversion reports them.
  if (converted.counts) {
    message += QChar('\n');
    message += QString::fromStdString(ReductionCountsMessage(*converted.counts));
  }
  if (!wordsStored) message += QChar('\n') + ui::Tr("词组表未能写入，按词组比赛时只按单字计。");
  if (!modelStored) message += QChar('\n') + ui::Tr("输入方式未能写入，比赛时按码表计。");
  ui::ShowMessage(this, message);
  // The message box is modal, so the window may be gone once it returns.
  if (!self) return;
  // The roster is refreshed before the dialog closes, so the main window lists the new entry.
  if (MainWindow* main = MainWindow::Instance()) main->RefreshRoster();
  accept();
}

}  // namespace xuanshu
