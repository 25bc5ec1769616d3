// 玄枢: start-up and the end of the program.
#include <QApplication>
#include <cstdlib>

#include "app/main_window.h"
#include "app/session_state.h"
#include "ui/host.h"

namespace {

void ReleaseAtExit() {
  xuanshu::ReleaseSessionState(xuanshu::Session());
}

}  // namespace

int main(int argc, char** argv) {
  // The program takes no arguments; Qt's own are left to QApplication.
  QApplication app(argc, argv);
  app.setFont(xuanshu::ui::FormFont());

  xuanshu::InitSessionState(xuanshu::Session());
  std::atexit(ReleaseAtExit);

  int status = 0;
  {
    auto* mainWindow = new xuanshu::MainWindow;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    status = app.exec();
  }
  (void)status;
  return 0;
}
