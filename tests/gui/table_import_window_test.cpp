// RegistrationWindow's table import: the context-menu item and file drops on the code-table box,
// the box filled with the native lines, one message with the summary, nothing written.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "arena/table_registration.h"
#include "formats/table_import.h"
#include "gui/registration_window.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"
#include "text/gbk.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::UiTestEnvironment;
namespace fs = std::filesystem;

namespace {

// Sample dictionary used by the large import test, which is skipped when the file is absent.
const fs::path kWubi86 = fs::path(XUANSHU_SAMPLES_DIR) / "usr/share/rime-data/wubi86.dict.yaml";

// The temporary ofstream is flushed and closed at the end of the statement, so the file is
// complete when its path is returned.
fs::path WriteTable(const UiTestEnvironment& env, const char* name, std::string_view bytes) {
  const fs::path path = env.runDirectory() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The narrow path string is read as UTF-8 by QString::fromStdString.
QString Q(const fs::path& path) {
  return QString::fromStdString(path.string());
}

QPlainTextEdit* Box(RegistrationWindow& w) {
  return Child<QPlainTextEdit>(&w, "超级编辑框1");
}

// Everything under the contest folder.
int FilesInContestFolder() {
  // Returns 0 for a missing folder, because recursive_directory_iterator throws on a path that
  // does not exist; only regular files at any depth are counted.
  if (!fs::exists(ContestFolderPath())) return 0;
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(ContestFolderPath()))
    n += e.is_regular_file() ? 1 : 0;
  return n;
}

constexpr std::string_view kRime =
    "---\nname: t\nsort: by_weight\n...\n工\ta\t1\n式\ta\t9\n#子\tb\n工人\taw\n";

// Three characters on "ab" and again on "abc", and a comma coded for symbol input.
constexpr std::string_view kJiaYiBing =
    "---\nname: t\nsort: original\n...\n甲\tab\n乙\tab\n丙\tab\n甲\tabc\n乙\tabc\n"
    "丙\tabc\n，\tzzbd3\n";

// The object name of the checked item of the "单字取码" menu.
QString RuleChecked(RegistrationWindow& w) {
  // A fresh menu is built each call and freed on return, so the checked item it shows comes from
  // the window's own settings; an empty QString means no rule item is checked.
  std::unique_ptr<QMenu> menu(w.CreateTableContextMenu());
  for (QAction* a : menu->findChildren<QAction*>())
    if (a->objectName().startsWith("reduce") && a->isChecked()) return a->objectName();
  return {};
}

bool KeepChecked(RegistrationWindow& w) {
  std::unique_ptr<QMenu> menu(w.CreateTableContextMenu());
  return menu->findChild<QAction*>("keepTablePunctuationAction")->isChecked();
}

void Pick(RegistrationWindow& w, const char* objectName) {
  // Triggering an item of a menu that is destroyed right after shows that its effect stays in the
  // window.
  std::unique_ptr<QMenu> menu(w.CreateTableContextMenu());
  QAction* action = menu->findChild<QAction*>(objectName);
  // QVERIFY returns from Pick only; the trigger is skipped when the item is missing.
  QVERIFY(action != nullptr);
  action->trigger();
}

}  // namespace

class TableImportWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void contextMenuOffersTheImportAndTheLayoutStays() {
    UiTestEnvironment env;
    RegistrationWindow w;
    // Geometry is checked before and after building the menu, so building it must not move or
    // resize the box.
    QCOMPARE(Box(w)->geometry(), QRect(8, 120, 192, 315));
    QCOMPARE(Box(w)->contextMenuPolicy(), Qt::CustomContextMenu);
    std::unique_ptr<QMenu> menu(w.CreateTableContextMenu());
    QAction* import = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == ui::Tr("导入码表文件…")) import = a;
    QVERIFY(import != nullptr);
    QVERIFY(import->isEnabled());
    // The standard editing items are still there.
    QVERIFY(menu->actions().size() > 3);
    QCOMPARE(Box(w)->geometry(), QRect(8, 120, 192, 315));
  }

  void importFillsTheBoxAndReportsTheSummaryWritingNothing() {
    UiTestEnvironment env;
    RegistrationWindow w;
    w.show();
    // Preset text shows that an import replaces the box rather than appending to it.
    Box(w)->setPlainText(ui::Tr("为w"));
    w.ImportTableFile(Q(WriteTable(env, "t.dict.yaml", kRime)));
    // With sort: by_weight, 式 (weight 9) comes before 工 (weight 1) on "a"; the "#子" line is a
    // comment, leaving 3 entries: 2 single characters and 1 word, with 0 lines skipped.
    QCOMPARE(Box(w)->toPlainText(), ui::Tr("式a\n工a\n工人aw\n"));
    QCOMPARE(env.messages.size(), 1);
    const QString& m = env.messages[0];
    for (const char* fact : {"格式：rime", "编码：UTF-8", "词条3条", "单字2个", "词组1个",
                             "略过0行", "含GBK无法表示的字符的行0行"})
      QVERIFY2(m.contains(ui::Tr(fact)), qPrintable(m));
    // After the import the busy state is off and the busy notice "标签3" is hidden again.
    QVERIFY(!w.converting());
    QVERIFY(!Child<QLabel>(&w, "标签3")->isVisible());
    QCOMPARE(FilesInContestFolder(), 0);
  }

  void aDroppedFileIsImported() {
    UiTestEnvironment env;
    RegistrationWindow w;
    w.show();
    const fs::path file = WriteTable(env, "t.cin", "%chardef begin\na 工\n%chardef end\n");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(file))});
    // Drag and drop events go to the editor's viewport, so they are sent there.
    QWidget* viewport = Box(w)->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    // The enter event must be accepted for a drop to follow.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // QTRY_COMPARE spins the event loop, since the drop's import may finish after sendEvent
    // returns.
    QTRY_COMPARE(env.messages.size(), 1);
    // The single cin line "a 工" comes out as "工a" in the native form.
    QCOMPARE(Box(w)->toPlainText(), ui::Tr("工a\n"));
    QVERIFY(env.messages[0].contains(ui::Tr("格式：cin")));
  }

  void badFilesShowOneMessageAndKeepTheBox() {
    UiTestEnvironment env;
    RegistrationWindow w;
    w.show();
    Box(w)->setPlainText(ui::Tr("为w"));
    struct Case {
      fs::path file;
      const char* says;
    };
    // Each case pairs a bad input (an empty file, a YAML header with no "..." end, a compiled
    // table file, four raw bytes, a dictionary importing another file, a directory) with text its
    // message must contain.
    const Case cases[] = {
        {WriteTable(env, "empty.txt", ""), "码表文件是空的。"},
        {WriteTable(env, "cut.dict.yaml", "---\nname: t\n工\ta\n"), "“...”"},
        {WriteTable(env, "x.table.bin", "Rime::Table/4.0"), ".dict.yaml"},
        {WriteTable(env, "main.dict", std::string("\x00\x0F\xCA\xBE", 4)), "libime_tabledict"},
        {WriteTable(env, "m.dict.yaml", "---\nname: m\nimport_tables: [../x]\n...\n工\ta\n"),
         "../x"},
        {env.runDirectory(), "无法读取码表文件"},
    };
    for (const Case& c : cases) {
      // Messages are cleared per case so each case is held to exactly one message.
      env.messages.clear();
      w.ImportTableFile(Q(c.file));
      QCOMPARE(env.messages.size(), 1);
      QVERIFY2(env.messages[0].contains(ui::Tr(c.says)), qPrintable(env.messages[0]));
      // A failed import keeps the preset box text.
      QCOMPARE(Box(w)->toPlainText(), ui::Tr("为w"));
      QVERIFY(!w.converting());
    }
    QCOMPARE(FilesInContestFolder(), 0);
  }

  void importsWubi86StayingResponsiveAndRegistersIt() {
    if (!fs::exists(kWubi86)) QSKIP("wubi86.dict.yaml is missing: run scripts/samples.sh");
    UiTestEnvironment env;
    RegistrationWindow w;
    w.show();
    // The event loop keeps running while the table is read: a timer ticks and sees the busy
    // notice and the disabled buttons.
    int ticks = 0;
    bool busySeen = false;
    QTimer timer;
    // A zero-interval timer ticks only while events are processed, so any tick during
    // ImportTableFile shows the event loop kept running while the table was read.
    connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      // Busy is counted only when the converting flag, the visible notice and the disabled
      // register button are all seen on the same tick.
      busySeen = busySeen || (w.converting() && Child<QLabel>(&w, "标签3")->isVisible() &&
                              !Child<QPushButton>(&w, "按钮1")->isEnabled());
    });
    timer.start(0);
    w.ImportTableFile(Q(kWubi86));
    timer.stop();
    QVERIFY(ticks > 0);
    QVERIFY(busySeen);
    QCOMPARE(env.messages.size(), 1);
    QVERIFY2(env.messages[0].contains(ui::Tr("格式：rime")), qPrintable(env.messages[0]));

    // What the box holds is what the core renders from the file.
    const std::string bytes = ReadWholeFile(kWubi86);
    formats::ImportOptions options;
    options.sourcePath = kWubi86;
    // The core reads the same bytes with the same source path; its GBK table is what registration
    // is compared against below.
    const formats::TableForConversion table = formats::ReadTableForConversion(bytes, options);
    QVERIFY(table.ok());
    const QString lines = Box(w)->toPlainText();
    QVERIFY(lines.startsWith(ui::Tr("工a\n了b\n")));

    // The contest folder must exist for registration to write the entry.
    fs::create_directories(env.contestFolder());
    Child<QLineEdit>(&w, "编辑框1")->setText(ui::Tr("五笔86"));
    QTest::mouseClick(Child<QPushButton>(&w, "按钮1"), Qt::LeftButton);
    // Registering the whole dictionary can take long, hence the 60-second wait for the second
    // message.
    QTRY_VERIFY_WITH_TIMEOUT(env.messages.size() == 2, 60000);
    QVERIFY2(env.messages[1].startsWith(ui::Tr("报名成功！你可以随时参加比赛。")),
             qPrintable(env.messages[1]));
    // Registered as the command line registers an imported table: the cheapest reduction.
    const std::string entry = ReadWholeFile(ContestFolderPath() / fs::path(u8"五笔86.TXT"));
    RegistrationRequest request;
    request.imported = true;
    ConversionProgress none;
    // imported = true with default punctuation codes is the request the window must reproduce.
    QVERIFY(entry == ConvertForRegistration(table.gbk, PunctuationCodes{}, request, none).entry);
    QVERIFY(entry.starts_with(Utf8ToGbk("工a_ 了b_ ").text));
    QVERIFY2(env.messages[1].contains(ui::Tr("码表自带的标点17个已剔除")),
             qPrintable(env.messages[1]));
  }

  void anImportedTableTakesTheCheapestFormsAndLeavesItsPunctuation() {
    UiTestEnvironment env;
    fs::create_directories(env.contestFolder());
    RegistrationWindow w;
    w.show();
    QVERIFY(!w.tableImported());
    // Before any import the first-code rule is checked and the table's punctuation is kept.
    QCOMPARE(RuleChecked(w), QString("reduceFirstAction"));
    QVERIFY(KeepChecked(w));

    w.ImportTableFile(Q(WriteTable(env, "t.dict.yaml", kJiaYiBing)));
    QVERIFY(w.tableImported());
    QCOMPARE(env.messages.size(), 1);
    QVERIFY2(env.messages[0].contains(ui::Tr("报名时单字中有0个不用它的第一个编码、2个需选字；"
                                             "码表自带的标点1个已剔除，改按标点编码输入。")),
             qPrintable(env.messages[0]));
    // The import switches the rule to the cheapest form and stops keeping the table's punctuation.
    QCOMPARE(RuleChecked(w), QString("reduceCheapestAction"));
    QVERIFY(!KeepChecked(w));

    // The comma typed in the comma box replaces the table's comma code.
    Child<QLineEdit>(&w, "逗号框")->setText(",");
    Child<QLineEdit>(&w, "编辑框1")->setText(ui::Tr("甲乙"));
    QTest::mouseClick(Child<QPushButton>(&w, "按钮1"), Qt::LeftButton);
    QCOMPARE(env.messages.size(), 2);
    QCOMPARE(env.messages[1],
             ui::Tr("报名成功！你可以随时参加比赛。\n单字中有0个不用它的第一个编码、"
                    "2个需选字；码表自带的标点1个已剔除，改按标点编码输入。"));
    const std::string entry = ReadWholeFile(ContestFolderPath() / fs::path(u8"甲乙.TXT"));
    // All three characters share "ab": 甲 takes ab_, 乙 and 丙 need choices 2 and 3, and the comma
    // becomes ",_".
    QVERIFY(entry.starts_with(Utf8ToGbk("甲ab_ 乙ab2 丙ab3 ，,_ ").text));
  }

  void theContextMenuPicksTheRuleAndKeepsThePunctuation() {
    UiTestEnvironment env;
    fs::create_directories(env.contestFolder());
    RegistrationWindow w;
    w.show();
    w.ImportTableFile(Q(WriteTable(env, "t.dict.yaml", kJiaYiBing)));
    const QString lines = Box(w)->toPlainText();
    Pick(w, "reduceFirstAction");
    Pick(w, "keepTablePunctuationAction");
    QCOMPARE(RuleChecked(w), QString("reduceFirstAction"));
    QVERIFY(KeepChecked(w));
    Child<QLineEdit>(&w, "编辑框1")->setText(ui::Tr("甲乙"));
    QTest::mouseClick(Child<QPushButton>(&w, "按钮1"), Qt::LeftButton);
    QCOMPARE(env.messages.size(), 2);
    // The registration rule on the imported lines, the comma kept; what it did is still told.
    const std::string entry = ReadWholeFile(ContestFolderPath() / fs::path(u8"甲乙.TXT"));
    QVERIFY(entry == BuildEntryTable(Utf8ToGbk(lines.toStdString()).text, PunctuationCodes{}));
    // Under the first-code rule 甲 keeps "ab" while 乙 and 丙 move to "abc", and the comma keeps the
    // table's code.
    QVERIFY(entry.starts_with(Utf8ToGbk("甲ab_ 乙abc_ 丙abc_ ，zzbd3 ").text));
    QVERIFY2(env.messages[1].contains(ui::Tr("单字中有2个不用它的第一个编码、0个需选字；"
                                             "码表自带的标点0个已剔除")),
             qPrintable(env.messages[1]));
  }

  void anImportedTableStaysOneUntilItsWholeTextIsReplaced() {
    UiTestEnvironment env;
    RegistrationWindow w;
    w.show();
    w.ImportTableFile(Q(WriteTable(env, "t.dict.yaml", kJiaYiBing)));
    QVERIFY(w.tableImported());
    QTextCursor cursor(Box(w)->document());
    cursor.movePosition(QTextCursor::End);
    // Appending a line and deleting one character are edits, not a replacement, so the table stays
    // imported.
    cursor.insertText(ui::Tr("丁d\n"));
    cursor.movePosition(QTextCursor::Start);
    cursor.deleteChar();
    QVERIFY(w.tableImported());
    Box(w)->selectAll();
    // Replacing the whole selected text ends the imported state and returns the rule to the first
    // code.
    Box(w)->insertPlainText(ui::Tr("甲ab\n"));
    QVERIFY(!w.tableImported());
    QCOMPARE(RuleChecked(w), QString("reduceFirstAction"));
    // A native text is no imported table.
    w.ImportTableFile(Q(WriteTable(env, "n.txt", "甲ab\n乙ab\n")));
    QVERIFY(!w.tableImported());
  }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TableImportWindowTest)
#include "table_import_window_test.moc"
