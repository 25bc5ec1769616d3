#include "gui/application.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "gui/host.h"
#include "session/session_state.h"

namespace xuanshu::ui {
namespace {

// Running out of memory (an article or table far too large for the machine) ends the program
// with a message instead of an abort.
[[noreturn]] void OutOfMemory() {
  ReleaseSessionState(Session());  // gives the message box room
  std::fputs("xuanshu: out of memory; the program ends.\n", stderr);
  ShowMessage(nullptr, QString::fromUtf8("内存不足，程序结束。"));
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

QString ExceptionMessage(const char* what) {
  return QString::fromUtf8("操作未能完成：") + QString::fromUtf8(what);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Qt does not carry exceptions through its event loop, so they are caught where an event is
  // delivered.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xuanshu: %s\n", e.what());
    ShowMessage(nullptr, ExceptionMessage(e.what()));
    return false;
  }
}

}  // namespace xuanshu::ui
