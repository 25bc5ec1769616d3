// 玄枢: start-up and the end of the program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "gui/application.h"
#include "gui/host.h"
#include "gui/main_window.h"
#include "session/session_state.h"

namespace {

void ReleaseAtExit() {
  xuanshu::ReleaseSessionState(xuanshu::Session());
}

int Run(int argc, char** argv) {
  // The program takes no arguments; Qt's own are left to QApplication.
  xuanshu::ui::Application app(argc, argv);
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xuanshu: %s; the program ends.\n", e.what());
    return EXIT_FAILURE;
  }
}
