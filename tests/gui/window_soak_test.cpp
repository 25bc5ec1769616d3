// A soak of the arena and statistics windows: many races back to back, some stopped midway,
// buttons pressed while they run, the statistics windows and the arena opened and closed. The
// live heap must stay flat from race to race (and LeakSanitizer, in the asan-gui build, finds
// nothing at the end).
//
// XUANSHU_SOAK_RACES sets the number of races (scripts/test runs a short soak; the long one is
// XUANSHU_SOAK_RACES=50 under the asan-gui preset).
#include <malloc.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "gui/arena_window.h"
#include "gui/stats_window.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "session/session_state.h"
#include "ui_test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XUANSHU_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define XUANSHU_ASAN 1
#endif
#ifdef XUANSHU_ASAN
#include <sanitizer/allocator_interface.h>
#endif

using namespace xuanshu;
using xuanshu::testing::Child;
using xuanshu::testing::UiTestEnvironment;

namespace {

std::size_t HeapInUse() {
#ifdef XUANSHU_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Tables over the characters of the test article: the champion types two keys, the challenger
// three with selections; some characters are missing from the challenger.
void WriteTables(UiTestEnvironment& env, const QString& article) {
  QString champion;
  QString challenger;
  int n = 0;
  QSet<QChar> seen;
  for (const QChar ch : article) {
    if (ch.unicode() < 0x4E00 || seen.contains(ch)) continue;
    seen.insert(ch);
    const QChar a('a' + n % 26);
    const QChar b('a' + n / 26 % 26);
    champion += ch + QString(a) + b + "_ ";
    if (n % 9 != 0) challenger += ch + QString(b) + a + QString::number(n % 3 + 1) + " ";
    ++n;
  }
  env.WriteEntry("A", champion.toUtf8().toStdString());
  env.WriteEntry("B", challenger.toUtf8().toStdString());
}

int Races() {
  const int races = qEnvironmentVariableIntValue("XUANSHU_SOAK_RACES");
  return races > 0 ? races : 6;
}

}  // namespace

class WindowSoakTest : public QObject {
  Q_OBJECT

 private slots:
  void racesBackToBackKeepTheHeapFlat() {
    UiTestEnvironment env;
    QString article = QString::fromUtf8(
        ReadWholeFile(std::filesystem::path(XUANSHU_TEST_DATA_DIR) / "race_article.txt"));
    QVERIFY(!article.isEmpty());
    WriteTables(env, article);
    article = article.repeated(8);
    Session().championName = "A";
    Session().challengerName = "B";

    std::unique_ptr<ArenaWindow> window;
    const auto click = [&](const char* name) {
      if (auto* button = Child<QPushButton>(window.get(), name)) {
        QTest::mouseClick(button, Qt::LeftButton);
      }
    };
    const int races = Races();
    std::size_t warm = 0;
    std::size_t peak = 0;
    int stopped = 0;
    for (int race = 0; race < races; ++race) {
      if (race % 10 == 0) {  // close the arena and open a new one
        window.reset();
        window = std::make_unique<ArenaWindow>();
        window->show();
      }
      Child<QTextEdit>(window.get(), "超级编辑框1")->setPlainText(article);
      auto* selector = Child<QComboBox>(window.get(), "组合框1");
      selector->setCurrentIndex(13);  // "快"
      // Buttons pressed while the race runs; every third race is stopped midway.
      QTimer::singleShot(5, window.get(), [&] {
        for (const char* name : {"按钮5", "按钮6", "按钮7", "按钮3", "按钮12", "按钮2"})
          click(name);
        window->close();  // refused while racing
      });
      if (race % 3 == 1) {
        QTimer::singleShot(20, window.get(), [&] {
          if (Session().raceBusy == 1) {
            QTest::keyClicks(selector->lineEdit(), "x");
            ++stopped;
          }
        });
      }
      click("按钮2");
      QCOMPARE(Session().raceBusy, 0);
      QTest::qWait(30);  // the pending clicks of a race that ended first

      // The statistics windows, opened, used and closed.
      selector->setCurrentIndex(13);
      click("按钮12");
      click("按钮13");
      for (const Side side : {Side::kChampion, Side::kChallenger}) {
        StatsWindow* stats = StatsWindow::Find(side);
        QVERIFY(stats);
        for (const char* name : {"按钮1", "按钮6", "异手连击钮", "综合速度钮", "上次计算钮"}) {
          QTest::mouseClick(Child<QPushButton>(stats, name), Qt::LeftButton);
        }
      }
      StatsWindow::Find(Side::kChampion)->close();
      if (race % 2 == 0) StatsWindow::Find(Side::kChallenger)->close();
      click("按钮7");
      click("按钮3");
      QCoreApplication::processEvents();

      const std::size_t heap = HeapInUse();
      if (race == 2) warm = heap;
      if (race >= 2) peak = std::max(peak, heap);
    }
    window.reset();
    QCoreApplication::processEvents();
    const std::size_t end = HeapInUse();
    qInfo(
        "soak: %d races (%d stopped midway); live heap after race 3: %zu KiB, highest after: "
        "%zu KiB, after the arena closed: %zu KiB",
        races, stopped, warm / 1024, peak / 1024, end / 1024);
    // One race holds a few hundred KiB of results: a leak of them per race fails this.
    QVERIFY2(races < 5 || peak - warm < 4u << 20, "the live heap grew from race to race");
  }
};

QTEST_MAIN(WindowSoakTest)
#include "window_soak_test.moc"
