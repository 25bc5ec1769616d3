// Takes the screenshots of the user's guide (docs/images/*.png): opens each window over a contest
// folder that scripts/screenshots prepared, does what a user would do, and saves what the window
// shows. Run under Xvfb by scripts/screenshots:
//   xuanshu_screenshots CONTEST_RUN_DIR ARTICLE TABLE_SAMPLE OUT_DIR
// CONTEST_RUN_DIR holds 参赛输入法 with the entries 五笔 and 郑码; TABLE_SAMPLE is a few lines of
// a code table to show pasted in the registration window.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "gui/about_window.h"
#include "gui/analysis_window.h"
#include "gui/arena_window.h"
#include "gui/challenger_window.h"
#include "gui/host.h"
#include "gui/main_window.h"
#include "gui/registration_window.h"
#include "gui/stats_window.h"
#include "gui/text_convert.h"
#include "gui/tournament_window.h"
#include "platform/files.h"
#include "session/session_state.h"

namespace {

using namespace xuanshu;

// Set once in main from the fourth argument; Save joins it with each image name.
QString outDir;
// Counts missing controls, unwritable images, a statistics window that did not open and runs that
// did not end; the program goes on after each so the other images are still taken, and main turns
// any count above zero into exit status 1.
int failures = 0;

// Spins the event loop for the whole interval whatever happens, so layout and painting finish
// before a grab; each processEvents call waits at most 50 ms, so the clock is checked often.
void Settle(int ms = 300) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// Like findChild, but a missing name is reported on stderr and counted; callers test the pointer
// and skip the step.
template <typename T>
T* Find(QWidget* parent, const char* utf8Name) {
  T* child = parent->findChild<T*>(QString::fromUtf8(utf8Name));
  if (child == nullptr) {
    std::fprintf(stderr, "screenshots: no control %s\n", utf8Name);
    ++failures;
  }
  return child;
}

void Click(QWidget* parent, const char* utf8Name) {
  if (auto* button = Find<QPushButton>(parent, utf8Name)) button->click();
}

// Settles first, then writes OUT_DIR/name; on success the path goes to stdout, so stdout lists
// exactly the images written.
void Save(QWidget* window, const char* name) {
  Settle();
  const QString path = outDir + QStringLiteral("/") + QString::fromUtf8(name);
  if (!window->grab().save(path)) {
    std::fprintf(stderr, "screenshots: cannot write %s\n", path.toLocal8Bit().constData());
    ++failures;
    return;
  }
  std::printf("%s\n", path.toLocal8Bit().constData());
}

// Waits until `done` holds, at most `ms` milliseconds.
template <typename F>
bool WaitFor(F done, int ms) {
  // done is tested before the clock, so a condition already true returns true even with ms 0;
  // false comes only once more than ms has passed.
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The application is built before the count check because QApplication takes Qt's own options
  // (such as -platform) out of argc and argv.
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: xuanshu_screenshots RUN_DIR ARTICLE TABLE_SAMPLE OUT_DIR\n");
    return 2;
  }
  SetRunDirectory(std::filesystem::path(argv[1]));
  const QString article = QString::fromStdString(ReadWholeFile(argv[2]));
  const QString sample = QString::fromStdString(ReadWholeFile(argv[3]));
  outDir = QString::fromLocal8Bit(argv[4]);
  QDir().mkpath(outDir);
  // No dialog may block the run: a message is printed instead.
  ui::Hooks().message = [](const QString& text) {
    std::fprintf(stderr, "screenshots: message: %s\n", text.toUtf8().constData());
  };
  ui::Hooks().openUrl = [](const QUrl&) {};

  MainWindow main;
  main.show();
  // Selects the first entry so the picture shows a selection; an empty list is left as it is.
  if (auto* list = Find<QListWidget>(&main, "列表框1"); list && list->count() > 0) {
    list->setCurrentRow(0);
  }
  Save(&main, "main-window.png");

  {
    // Each window lives in its own block and is destroyed when the block ends, before the next
    // window is built.
    RegistrationWindow registration(&main);
    if (auto* name = Find<QLineEdit>(&registration, "编辑框1")) name->setText(ui::Tr("五笔"));
    if (auto* table = Find<QPlainTextEdit>(&registration, "超级编辑框1"))
      table->setPlainText(sample);
    registration.show();
    Save(&registration, "registration.png");
  }
  {
    AboutWindow about(&main);
    about.show();
    Save(&about, "about.png");
  }

  // Session names are GBK bytes, hence ToGbk; the champion is set before the challenger window
  // opens, the challenger only before the arena.
  Session().championName = ui::ToGbk(ui::Tr("五笔"));
  {
    ChallengerWindow challenger(&main);
    challenger.show();
    Save(&challenger, "challenger.png");
  }
  Session().challengerName = ui::ToGbk(ui::Tr("郑码"));
  {
    ArenaWindow arena;
    arena.resize(1280, 860);
    arena.show();
    if (auto* box = Find<QTextEdit>(&arena, "超级编辑框1")) box->setPlainText(article);
    if (auto* rate = Find<QComboBox>(&arena, "组合框1")) rate->setCurrentIndex(13);
    Click(&arena, "按钮2");
    // Waits up to 120 s for the race to finish; the result is not checked, so the arena is saved
    // either way.
    WaitFor([] { return Session().raceBusy == 0; }, 120000);
    Save(&arena, "arena.png");

    Click(&arena, "按钮12");
    // Without a champion statistics window the three statistics images are skipped and one failure
    // is counted.
    if (StatsWindow* stats = StatsWindow::Find(Side::kChampion)) {
      Click(stats, "异手连击钮");
      Save(stats, "stats-key-balance.png");
      Click(stats, "综合速度钮");
      Save(stats, "stats-combined-speed.png");
      Click(stats, "按钮6");
      Save(stats, "stats-coverage.png");
    } else {
      std::fprintf(stderr, "screenshots: the statistics window did not open\n");
      ++failures;
    }
  }

  {
    TournamentWindow tournament;
    tournament.resize(1200, 820);
    tournament.show();
    if (auto* box = Find<QPlainTextEdit>(&tournament, "赛文框")) box->setPlainText(article);
    if (auto* rate = Find<QComboBox>(&tournament, "速度框"))
      rate->setCurrentIndex(rate->count() - 1);
    bool ended = false;
    // Connected before the click, so a run that ends while the click is still being handled sets
    // the flag too.
    QObject::connect(&tournament, &TournamentWindow::runEnded, [&ended] { ended = true; });
    Click(&tournament, "开始");
    if (!WaitFor([&ended] { return ended; }, 300000)) {
      std::fprintf(stderr, "screenshots: the tournament did not end\n");
      ++failures;
    }
    Save(&tournament, "tournament.png");
  }

  {
    AnalysisWindow analysis;
    analysis.resize(1200, 820);
    analysis.show();
    if (auto* box = Find<QPlainTextEdit>(&analysis, "文章框")) box->setPlainText(article);
    bool ended = false;
    QObject::connect(&analysis, &AnalysisWindow::runEnded, [&ended] { ended = true; });
    Click(&analysis, "开始");
    if (!WaitFor([&ended] { return ended; }, 300000)) {
      std::fprintf(stderr, "screenshots: the analysis did not end\n");
      ++failures;
    }
    Save(&analysis, "analysis.png");
  }
  // 0 only when every step and every image succeeded.
  return failures == 0 ? 0 : 1;
}
