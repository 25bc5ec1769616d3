// Helpers for the window tests: a temporary run directory, answered dialogs, controls by name.
#pragma once

#include <QApplication>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace xuanshu::testing {

// Sets a fresh temporary run directory, a fresh session, and hooks that record message boxes,
// answer the font dialog from `fontAnswer` and record browser and exit calls.
class UiTestEnvironment {
 public:
  UiTestEnvironment();
  ~UiTestEnvironment();

  std::filesystem::path runDirectory() const;
  std::filesystem::path contestFolder() const;
  // Writes an entry file into the contest folder (GBK bytes given as UTF-8 text, converted).
  void WriteEntry(const QString& name, std::string_view utf8Content = "", const QString& sub = {});

  QStringList messages;
  std::optional<int> fontAnswer;
  QStringList openedUrls;
  QList<int> exits;

 private:
  QTemporaryDir dir_;
};

// The child of `parent` whose objectName is `name`; fails the test (returns nullptr) otherwise.
template <typename T>
T* Child(QWidget* parent, const char* utf8Name) {
  return parent->findChild<T*>(QString::fromUtf8(utf8Name));
}

// The items of a list box.
QStringList Items(QListWidget* list);

// Clicks the push button of `window` named `button`.
void Click(QWidget* window, const char* button);

// `utf8` `times` times over.
QString Repeat(const char* utf8, int times);

// The bytes of the file at `path` (empty when it cannot be read).
std::string ReadFile(const QString& path);

// With XUANSHU_SCREENSHOT_DIR set (a run under Xvfb), saves the whole screen there as NAME.png,
// `window` raised.
void Screenshot(QWidget* window, const char* name);

// Runs `inspect` on the next modal window that opens (after `delayMs`), then closes that window
// unless `inspect` already did. Returns a flag that tells whether a modal window was seen.
std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> inspect, int delayMs = 0);

}  // namespace xuanshu::testing
