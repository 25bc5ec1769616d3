/*
 * Tests the registration dialog: its fixed layout, the punctuation grid, the format sample, and
 * how a submission is checked, converted and written. A submission starts from the name box 编辑框1
 * and the table box 超级编辑框1, plus any punctuation boxes. It either leaves a recorded message and
 * everything untouched, or writes the converted entry (and a word file when there are words),
 * reports success, refreshes a parent MainWindow's roster and accepts the dialog. Expected file
 * bytes are built with the same BuildEntryTable and WordFileContent functions from GBK input with
 * CRLF line ends. Every slot starts with its own UiTestEnvironment, so the contest folder and the
 * session begin fresh.
 */
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "arena/word_table.h"
#include "gui/host.h"
#include "gui/main_window.h"
#include "gui/registration_window.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"
#include "text/gbk.h"
#include "ui_test_support.h"

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::Items;
using xuanshu::testing::OnNextModal;
using xuanshu::testing::UiTestEnvironment;

namespace {

// Only the converted bytes are kept; anything else Utf8ToGbk reports is dropped, so the inputs
// here must be text GBK can hold.
GbkText Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8).text;
}

// The files of the contest folder (and below), by path relative to it.
QStringList FilesUnder(const std::filesystem::path& folder) {
  QStringList files;
  // A missing folder yields an empty list, so "nothing written" holds whether or not the dialog
  // created the folder. Directories are skipped, so a pre-made folder such as X.TXT never appears
  // in the list.
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files << QString::fromStdString(std::filesystem::relative(entry.path(), folder).string());
  return files;
}

// Reads back the entry file for a name, with the name converted to a path the same way the test
// spells it.
std::string EntryBytes(const char* utf8Name) {
  return ReadWholeFile(ContestFolderPath() / (std::string(utf8Name) + ".TXT"));
}

void Fill(RegistrationWindow* w, const char* name, const QString& table) {
  Child<QLineEdit>(w, "编辑框1")->setText(ui::Tr(name));
  Child<QPlainTextEdit>(w, "超级编辑框1")->setPlainText(table);
}

void Submit(RegistrationWindow* w) {
  QTest::mouseClick(Child<QPushButton>(w, "按钮1"), Qt::LeftButton);
}

}  // namespace

class RegistrationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void hasItsLayout() {
    UiTestEnvironment env;
    RegistrationWindow w;
    QCOMPARE(w.windowTitle(), ui::Tr("报名参赛："));
    QCOMPARE(w.size(), QSize(579, 489));
    struct Placed {
      const char* name;
      const char* parent;
      QRect rect;
    };
    // Rectangles are relative to the listed parent. An empty parent name stands for the dialog
    // itself, whose object name is expected to be empty.
    const Placed placed[] = {
        {"分组框1", "", {8, 8, 208, 445}},
        {"标签1", "分组框1", {8, 24, 192, 24}},
        {"编辑框1", "分组框1", {8, 56, 192, 24}},
        {"标签2", "分组框1", {8, 88, 192, 24}},
        {"超级编辑框1", "分组框1", {8, 120, 192, 315}},
        {"分组框2", "", {224, 8, 340, 392}},
        {"超级编辑框2", "分组框2", {8, 24, 322, 80}},
        {"标签4", "分组框2", {8, 112, 322, 40}},
        {"分组框3", "", {224, 405, 340, 48}},
        {"按钮1", "分组框3", {72, 16, 80, 24}},
        {"按钮2", "分组框3", {192, 16, 80, 24}},
        {"标签3", "", {90, 167, 376, 66}},
    };
    for (const Placed& p : placed) {
      QWidget* widget = Child<QWidget>(&w, p.name);
      QVERIFY2(widget, p.name);
      QCOMPARE(widget->geometry(), p.rect);
      QCOMPARE(widget->parentWidget()->objectName(), ui::Tr(p.parent));
    }
    QCOMPARE(Child<QGroupBox>(&w, "分组框1")->title(), ui::Tr("参赛必填："));
    QCOMPARE(Child<QGroupBox>(&w, "分组框2")->title(), ui::Tr("码表格式示例："));
    QCOMPARE(Child<QGroupBox>(&w, "分组框3")->title(), QString());
    QCOMPARE(Child<QLabel>(&w, "标签1")->text(), ui::Tr("输入法名称："));
    QCOMPARE(Child<QLabel>(&w, "标签2")->text(), ui::Tr("参赛码表(会自动转为单字码表）："));
    auto* notice = Child<QLabel>(&w, "标签4");
    QVERIFY(notice->text().contains(ui::Tr("半形字符才能准确统计：")));
    QVERIFY2(notice->heightForWidth(322) <= 40, "the notice's three lines fit its box");
    QCOMPARE(Child<QPushButton>(&w, "按钮1")->text(), ui::Tr("报名"));
    QCOMPARE(Child<QPushButton>(&w, "按钮2")->text(), ui::Tr("取消"));
    QCOMPARE(Child<QLabel>(&w, "标签3")->text(), ui::Tr("正在处理你的报名资料，请稍候......"));
    w.show();
    // 标签3 is the processing notice: it exists with its text but stays hidden while no conversion
    // runs.
    QVERIFY(!Child<QLabel>(&w, "标签3")->isVisible());
    QVERIFY(Child<QLineEdit>(&w, "编辑框1")->text().isEmpty());
    QVERIFY(Child<QPlainTextEdit>(&w, "超级编辑框1")->toPlainText().isEmpty());
  }

  void punctuationGridHasItsMarksNamesAndPlaces() {
    UiTestEnvironment env;
    RegistrationWindow w;
    // Each cell holds the label's object name, the mark it shows, and the object name of its box,
    // in screen order of rows and columns.
    const char* grid[7][4][3] = {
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
    const int lefts[4] = {8, 90, 172, 254};
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 4; ++column) {
        // Each row is 32 pixels below the last, so row 6 starts at 160 + 192 = 352. Boxes sit 16
        // pixels right of their labels, so the last column's box starts at 254 + 16 = 270.
        const int top = 160 + 32 * row;
        auto* label = Child<QLabel>(&w, grid[row][column][0]);
        auto* box = Child<QLineEdit>(&w, grid[row][column][2]);
        QVERIFY2(label && box, grid[row][column][2]);
        QCOMPARE(label->text(), ui::Tr(grid[row][column][1]));
        QCOMPARE(label->geometry(), QRect(lefts[column], top, 16, 24));
        QCOMPARE(box->geometry(), QRect(lefts[column] + 16, top, 60, 24));
        QCOMPARE(box->parentWidget()->objectName(), ui::Tr("分组框2"));
        QVERIFY(box->text().isEmpty());
      }
    }
  }

  void sampleBoxHoldsTheFormatSampleOneItemPerLine() {
    UiTestEnvironment env;
    RegistrationWindow w;
    const QString sample = Child<QPlainTextEdit>(&w, "超级编辑框2")->toPlainText();
    const QStringList lines = sample.split(QChar('\n'));
    // Splitting on '\n' gives 161 non-empty lines, which also means the sample has no trailing
    // line break; none of its lines holds a space.
    QCOMPARE(lines.size(), 161);
    QCOMPARE(lines.first(), ui::Tr("为w"));
    QCOMPARE(lines[6], ui::Tr("内容liru"));
    QCOMPARE(lines[80], ui::Tr("式tege"));
    QCOMPARE(lines[99], ui::Tr("税the"));
    QCOMPARE(lines.last(), ui::Tr("良好luhl"));
    QVERIFY(!sample.contains(QChar(' ')));
    for (const QString& line : lines)
      QVERIFY2(!line.isEmpty(), qPrintable(sample));
  }

  void missingNameOrTableShowsItsMessageAndWritesNothing() {
    struct Case {
      const char* name;
      const char* table;
      const char* message;
    };
    // The name is checked before the table: an empty name is reported alone even when the table is
    // empty or only a space.
    const Case cases[] = {
        {"", "为w", "请填写输入法名称。"},
        {"A", "", "请填写参赛码表。"},
        {"", "", "请填写输入法名称。"},
        {"", " ", "请填写输入法名称。"},
    };
    for (const Case& c : cases) {
      UiTestEnvironment env;
      RegistrationWindow w;
      w.show();
      Fill(&w, c.name, ui::Tr(c.table));
      Submit(&w);
      QCOMPARE(env.messages, QStringList({ui::Tr(c.message)}));
      QVERIFY(w.isVisible());
      QVERIFY(!Child<QLabel>(&w, "标签3")->isVisible());
      // A refused submission leaves the dialog open, the notice hidden, no file written and both
      // boxes holding what was typed.
      QCOMPARE(FilesUnder(env.contestFolder()), QStringList());
      QCOMPARE(Child<QLineEdit>(&w, "编辑框1")->text(), ui::Tr(c.name));
      QCOMPARE(Child<QPlainTextEdit>(&w, "超级编辑框1")->toPlainText(), ui::Tr(c.table));
    }
  }

  void successWritesTheConvertedEntryRefreshesTheListAndCloses() {
    UiTestEnvironment env;
    env.WriteEntry("Old");
    MainWindow main;
    RegistrationWindow w(&main);
    w.show();
    // The table mixes a line with two items, repeated characters (要, 地) with different codes, and
    // a two-character word, and it ends with a line break.
    Fill(&w, "五笔", ui::Tr("为w 发f\n要yxn\n的d\n地d\n得d\n地dd\n要yx\n内容liru\n"));
    Child<QLineEdit>(&w, "逗号框")->setText(",");
    Child<QLineEdit>(&w, "顿号框")->setText("\\");
    Child<QLineEdit>(&w, "小点框")->setText("abcd");
    Submit(&w);

    QCOMPARE(env.messages, QStringList({ui::Tr("报名成功！你可以随时参加比赛。")}));
    // The expected table gets the same three punctuation codes in PunctuationCodes slots 0, 7 and
    // 25 that the test typed into 逗号框, 顿号框 and 小点框; all other slots stay empty.
    PunctuationCodes codes{};
    codes[0] = ",";
    codes[7] = "\\";
    codes[25] = "abcd";
    // The dialog is expected to turn the box's '\n' breaks into CRLF before building the table, so
    // the expected bytes are built from CRLF text.
    const GbkText expected = BuildEntryTable(
        Gbk("为w\r\n发f\r\n要yxn\r\n的d\r\n地d\r\n得d\r\n地dd\r\n要yx\r\n内容liru\r\n"), codes);
    QCOMPARE(EntryBytes("五笔"), expected);
    // The pinned prefix shows that "为w 发f" became two items, that 要 kept the code yx though yxn
    // came first, and that the comma entry carries the typed code.
    QVERIFY(expected.starts_with(Gbk("为w_ 发f_ 要yx_ 的d_ 地dd_ 得d3 ，,_ ")));
    QStringList listed = Items(Child<QListWidget>(&main, "列表框1"));
    listed.sort();
    // The roster is sorted before comparing because the order in which the existing entry and the
    // new one are listed is not under test.
    QCOMPARE(listed, QStringList({"Old", ui::Tr("五笔")}));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
  }

  void secondDashBoxChangesNothing() {
    UiTestEnvironment env;
    // The folder is made up front so that both registrations in the loop write into an existing
    // directory.
    std::filesystem::create_directories(env.contestFolder());
    for (const char* name : {"A", "B"}) {
      RegistrationWindow w;
      w.show();
      Fill(&w, name, ui::Tr("为w\n发f"));
      Child<QLineEdit>(&w, "破折号框")->setText("-");
      // Only B gets a value in 破折号框2, so equal files for A and B show that the second dash box has
      // no effect on the written table.
      if (name[0] == 'B') Child<QLineEdit>(&w, "破折号框2")->setText("zz");
      Submit(&w);
    }
    QCOMPARE(env.messages.size(), 2);
    QVERIFY(!EntryBytes("A").empty());
    QCOMPARE(EntryBytes("B"), EntryBytes("A"));
    QVERIFY(EntryBytes("A").find(Gbk("—-_ ")) != std::string::npos);
  }

  void registeringANameTwiceReplacesItsEntryAndListsItOnce() {
    UiTestEnvironment env;
    MainWindow main;
    for (const char* table : {"为w", "发f"}) {
      RegistrationWindow w(&main);
      w.show();
      Fill(&w, "A", ui::Tr(table));
      Submit(&w);
    }
    QCOMPARE(Items(Child<QListWidget>(&main, "列表框1")), QStringList({"A"}));
    // The second registration under the same name replaces the file with the table built from "发f"
    // alone, and the roster still lists A only once.
    QCOMPARE(EntryBytes("A"), BuildEntryTable(Gbk("发f"), PunctuationCodes{}));
  }

  void wordsStandBesideTheEntryUntilARegistrationWithoutWords() {
    UiTestEnvironment env;
    MainWindow main;
    const std::filesystem::path words = ContestFolderPath() / "A.WORDS";
    {
      RegistrationWindow w(&main);
      w.show();
      Fill(&w, "A", ui::Tr("的d\n的确d\n我们wm"));
      Submit(&w);
      QVERIFY(!w.isVisible());
    }
    // Multi-character lines (的确, 我们) produce A.WORDS, whose content is built from the word items
    // together with the bytes of the entry just written. The entry table itself is built from all
    // three lines.
    QCOMPARE(ReadWholeFile(words), WordFileContent(Gbk("的确d2 我们wm_ "), EntryBytes("A")));
    QCOMPARE(EntryBytes("A"), BuildEntryTable(Gbk("的d\r\n的确d\r\n我们wm"), {}));
    {
      RegistrationWindow w(&main);
      w.show();
      Fill(&w, "A", ui::Tr("为w"));
      Submit(&w);
      QVERIFY(!w.isVisible());
    }
    // A later registration under the same name without word lines removes the word file rather
    // than leaving the old one.
    QVERIFY(!std::filesystem::exists(words));
    QCOMPARE(Items(Child<QListWidget>(&main, "列表框1")), QStringList({"A"}));
    QCOMPARE(env.messages.size(), 2);
  }

  void aWordTableThatCannotBeWrittenIsToldAfterTheSuccess() {
    UiTestEnvironment env;
    // B.WORDS is a folder that holds a file: neither written nor removed.
    std::filesystem::create_directories(env.contestFolder() / "B.WORDS");
    std::ofstream(env.contestFolder() / "B.WORDS" / "x") << "x";
    RegistrationWindow w;
    w.show();
    Fill(&w, "B", ui::Tr("我w\n我们wm"));
    Submit(&w);
    // The failed word file turns into a second line of the success message; the registration
    // itself still succeeds.
    QCOMPARE(env.messages, QStringList({ui::Tr("报名成功！你可以随时参加比赛。\n"
                                               "词组表未能写入，按词组比赛时只按单字计。")}));
    // The entry holds only the table built from the single-character line.
    QCOMPARE(EntryBytes("B"), BuildEntryTable(Gbk("我w"), {}));
  }

  void refusedNameOrFailedWriteSaysWhichAndKeepsEverything() {
    struct Case {
      const char* name;
      const char* message;
    };
    // The first two names cannot be used as file names. X.TXT is created as a directory in every
    // case, but only the name "X" runs into it.
    const Case cases[] = {
        {"a/b", "输入法名称不能用作文件名，请换一个名称。"},
        {"..", "输入法名称不能用作文件名，请换一个名称。"},
        {"X", "写入参赛码表文件失败，报名未完成。"},  // X.TXT is a folder: the write fails
    };
    for (const Case& c : cases) {
      UiTestEnvironment env;
      std::filesystem::create_directories(env.contestFolder() / "X.TXT");
      RegistrationWindow w;
      w.show();
      Fill(&w, c.name, ui::Tr("为w"));
      Child<QLineEdit>(&w, "句号框")->setText(".");
      Submit(&w);
      QCOMPARE(env.messages, QStringList({ui::Tr(c.message)}));
      // In every case nothing is left under the contest folder; the pre-made X.TXT directory is
      // not counted, since only regular files are.
      QCOMPARE(FilesUnder(env.contestFolder()), QStringList());
      QVERIFY(w.isVisible());
      // After a refusal or a failed write the dialog is back in its editable state: no conversion
      // running, the title unchanged, the notice hidden, both buttons enabled and every box still
      // holding what was typed, including 句号框.
      QVERIFY(!w.converting());
      QCOMPARE(w.windowTitle(), ui::Tr("报名参赛："));
      QVERIFY(!Child<QLabel>(&w, "标签3")->isVisible());
      QVERIFY(Child<QPushButton>(&w, "按钮1")->isEnabled());
      QVERIFY(Child<QPushButton>(&w, "按钮2")->isEnabled());
      QCOMPARE(Child<QLineEdit>(&w, "编辑框1")->text(), ui::Tr(c.name));
      QCOMPARE(Child<QPlainTextEdit>(&w, "超级编辑框1")->toPlainText(), ui::Tr("为w"));
      QCOMPARE(Child<QLineEdit>(&w, "句号框")->text(), ui::Tr("."));
    }
  }

  void linesGbkCannotHoldAreSkippedAndCounted() {
    UiTestEnvironment env;
    std::filesystem::create_directories(env.contestFolder());
    RegistrationWindow w;
    w.show();
    // 𠀀 is kept as its four-byte form; the private-use U+E816 has no GB18030 code left.
    Fill(&w, "A", ui::Tr("为w\n𠀀x\n发f \uE816y\n要yx"));
    Submit(&w);
    QCOMPARE(env.messages, QStringList({ui::Tr("报名成功！你可以随时参加比赛。\n"
                                               "有1行含GBK无法表示的字符，已略过。")}));
    QCOMPARE(EntryBytes("A"), BuildEntryTable(Gbk("为w\r\n𠀀x\r\n要yx"), PunctuationCodes{}));
  }

  void cancelClosesAndWritesNothing() {
    UiTestEnvironment env;
    RegistrationWindow w;
    w.show();
    Fill(&w, "A", ui::Tr("为w"));
    QTest::mouseClick(Child<QPushButton>(&w, "按钮2"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // Cancel rejects the dialog; Fill only set the boxes, so nothing reaches the contest folder.
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(FilesUnder(env.contestFolder()), QStringList());
  }

  void aRunningConversionCannotBeClosedOrStartedTwice() {
    UiTestEnvironment env;
    MainWindow main;
    RegistrationWindow w(&main);
    w.show();
    // Long enough that the conversion yields to the event loop many times.
    QStringList lines;
    // 60000 iterations give 120000 lines to convert.
    for (int i = 0; i < 60000; ++i)
      lines << ui::Tr("为w") << ui::Tr("发f");
    Fill(&w, "A", lines.join(QChar('\n')));

    bool sawConverting = false;
    bool submitEnabled = true;
    bool cancelEnabled = true;
    bool visibleAfterClose = false;
    // The zero-delay timer fires only once control is back in the event loop, which here happens
    // inside the conversion that Submit starts. The lambda therefore sees the dialog
    // mid-conversion.
    QTimer::singleShot(0, &w, [&] {
      sawConverting = w.converting();
      submitEnabled = Child<QPushButton>(&w, "按钮1")->isEnabled();
      cancelEnabled = Child<QPushButton>(&w, "按钮2")->isEnabled();
      // reject, close and Escape are tried during the conversion; the dialog must stay visible
      // through all of them.
      w.reject();
      w.close();
      QTest::keyClick(&w, Qt::Key_Escape);
      w.SubmitRegistration();  // a second start is ignored
      visibleAfterClose = w.isVisible();
    });
    Submit(&w);
    QVERIFY(sawConverting);
    QVERIFY(!submitEnabled);
    QVERIFY(!cancelEnabled);
    QVERIFY(visibleAfterClose);
    // After the interrupted attempts the run still ends in one success message, the expected file,
    // an accepted result and the new roster entry.
    QCOMPARE(env.messages, QStringList({ui::Tr("报名成功！你可以随时参加比赛。")}));
    QCOMPARE(EntryBytes("A"), BuildEntryTable(Gbk("为w\r\n发f"), PunctuationCodes{}));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(Items(Child<QListWidget>(&main, "列表框1")), QStringList({"A"}));
  }

  void fontSizeReachesNameAndTableBoxesButNotTheSample() {
    UiTestEnvironment env;
    const int formSize = ui::FormFont().pointSize();
    {
      RegistrationWindow w;
      QCOMPARE(Child<QLineEdit>(&w, "编辑框1")->font().pointSize(), formSize);
      QCOMPARE(Child<QPlainTextEdit>(&w, "超级编辑框1")->font().pointSize(), formSize);
    }
    // The session's font size is read when the dialog is built, so it is set before constructing
    // the second window. The first window above shows the form size while the session value is
    // still at its default.
    Session().fontSize = 16;
    RegistrationWindow w;
    QCOMPARE(Child<QLineEdit>(&w, "编辑框1")->font().pointSize(), 16);
    QCOMPARE(Child<QPlainTextEdit>(&w, "超级编辑框1")->font().pointSize(), 16);
    // The sample box and the punctuation boxes keep the form font whatever size the session holds.
    QCOMPARE(Child<QPlainTextEdit>(&w, "超级编辑框2")->font().pointSize(), formSize);
    QCOMPARE(Child<QLineEdit>(&w, "逗号框")->font().pointSize(), formSize);
  }
};

QTEST_MAIN(RegistrationWindowTest)
#include "registration_window_test.moc"
