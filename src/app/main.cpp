// 玄枢: start-up and the end of the program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/main_window.h"
#include "app/session_state.h"
#include "ui/host.h"

namespace {

void ReleaseAtExit() {
  xuanshu::ReleaseSessionState(xuanshu::Session());
}

// Running out of memory (an article or table far too large for the machine) ends the program
// with a message instead of an abort. Qt does not carry exceptions through its event loop, so
// they are caught where an event is delivered.
[[noreturn]] void OutOfMemory() {
  xuanshu::ReleaseSessionState(xuanshu::Session());  // gives the message box room
  std::fputs("xuanshu: out of memory; the program ends.\n", stderr);
  xuanshu::ui::ShowMessage(nullptr, QString::fromUtf8("内存不足，程序结束。"));
  std::_Exit(EXIT_FAILURE);
}

class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    }
  }
};

int Run(int argc, char** argv) {
  // The program takes no arguments; Qt's own are left to QApplication.
  Application app(argc, argv);
  app.setFont(xuanshu::ui::FormFont());

  xuanshu::InitSessionState(xuanshu::Session());
  std::atexit(ReleaseAtExit);

  auto* mainWindow = new xuanshu::MainWindow;
  mainWindow->setAttribute(Qt::WA_DeleteOnClose);
  mainWindow->show();
  app.exec();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("xuanshu: out of memory; the program ends.\n", stderr);
    return EXIT_FAILURE;
  }
}
