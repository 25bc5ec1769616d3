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

// Runs `inspect` on the next modal window that opens (after `delayMs`), then closes that window
// unless `inspect` already did. Returns a flag that tells whether a modal window was seen.
std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> inspect, int delayMs = 0);

}  // namespace xuanshu::testing
