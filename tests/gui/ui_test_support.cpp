/*
 * Prepares the state each window test runs in and offers small helpers for finding controls,
 * clicking buttons, reading files and handling modal windows. UiTestEnvironment points the run
 * directory at its own temporary folder, resets the session, and routes the host hooks for message
 * boxes, font choice, opened URLs and exit into its public lists. Its destructor restores default
 * hooks and resets the session again. OnNextModal polls the event loop for a modal widget, runs an
 * inspector on it, and closes it if still open.
 */
#include "ui_test_support.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gui/host.h"
#include "platform/files.h"
#include "session/session_state.h"
#include "text/gbk.h"

namespace xuanshu::testing {

// The temporary folder member is built before this body runs, so its path already exists when it
// becomes the run directory. Each hook captures `this`, so windows that call them must not outlive
// the environment.
UiTestEnvironment::UiTestEnvironment() {
  SetRunDirectory(std::filesystem::path(dir_.path().toStdString()));
  InitSessionState(Session());
  ui::Hooks().message = [this](const QString& text) { messages << text; };
  ui::Hooks().pickFont = [this] { return fontAnswer; };
  ui::Hooks().openUrl = [this](const QUrl& url) { openedUrls << url.toString(); };
  ui::Hooks().exit = [this](int status) { exits << status; };
}

UiTestEnvironment::~UiTestEnvironment() {
  // Putting back default hooks drops every lambda that captured `this` before the object is gone.
  // The session is reset again so the next test starts clean.
  ui::Hooks() = ui::HostHooks{};
  InitSessionState(Session());
}

std::filesystem::path UiTestEnvironment::runDirectory() const {
  return std::filesystem::path(dir_.path().toStdString());
}

std::filesystem::path UiTestEnvironment::contestFolder() const {
  return ContestFolderPath();
}

// `sub` names a subfolder, created with any missing parents. The UTF-8 content is converted to GBK
// and written in binary, so the bytes land unchanged. For example, `WriteEntry("A", "我wo_ ")`
// writes A.TXT holding GBK bytes.
void UiTestEnvironment::WriteEntry(const QString& name, std::string_view utf8Content,
                                   const QString& sub) {
  std::filesystem::path folder = contestFolder();
  if (!sub.isEmpty()) folder /= sub.toStdString();
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / (name.toStdString() + ".TXT"), std::ios::binary);
  out << Utf8ToGbk(utf8Content).text;
}

QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items << list->item(i)->text();
  return items;
}

std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> inspect, int delayMs) {
  auto seen = std::make_shared<bool>(false);
  // The polling function holds no strong reference to itself. Whichever pending timer holds it
  // keeps it alive, so it is freed once a timer stops rescheduling.
  auto poll = std::make_shared<std::function<void(int)>>();
  // The timers hold the poll function; it refers to itself only weakly, so it is freed once done.
  std::weak_ptr<std::function<void(int)>> weakPoll = poll;
  *poll = [seen, inspect, weakPoll](int triesLeft) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
      // Retries every 10 ms with one try fewer each time. Started at 50, it gives up after about
      // half a second past `delayMs` without setting `seen`.
      if (auto again = weakPoll.lock(); again && triesLeft > 0) {
        QTimer::singleShot(10, [again, triesLeft] { (*again)(triesLeft - 1); });
      }
      return;
    }
    *seen = true;
    // `inspect` may close or delete the modal, so the guard is checked before it is touched again.
    QPointer<QWidget> guard(modal);
    inspect(modal);
    if (guard && guard->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
        // A dialog is rejected so that its `exec` returns; any other widget is simply closed.
        dialog->reject();
      } else {
        guard->close();
      }
    }
  };
  QTimer::singleShot(delayMs, [poll] { (*poll)(50); });
  return seen;
}

void Click(QWidget* window, const char* button) {
  QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
}

QString Repeat(const char* utf8, int times) {
  QString text;
  for (int i = 0; i < times; ++i)
    text += QString::fromUtf8(utf8);
  return text;
}

std::string ReadFile(const QString& path) {
  // Binary mode keeps the bytes as stored. For a file that cannot be opened, copying the empty
  // buffer leaves the string empty.
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Screenshot(QWidget* window, const char* name) {
  // Without the variable nothing is done. The 300 ms wait lets the raised window paint before
  // ImageMagick's `import` grabs the root window. QVERIFY fails the running test if the command
  // fails.
  const char* dir = std::getenv("XUANSHU_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  window->raise();
  QTest::qWait(300);
  const std::string command =
      std::string("import -window root '") + dir + "/" + name + ".png' 2>/dev/null";
  QVERIFY(std::system(command.c_str()) == 0);
}

}  // namespace xuanshu::testing
