// The application object of the windows: it delivers every event, and an exception that escapes
// a window's handler ends there with one clear message instead of ending the program.
#pragma once

#include <QApplication>

namespace xuanshu::ui {

class Application : public QApplication {
 public:
  using QApplication::QApplication;

  // Delivers the event. Running out of memory ends the program with a message (the session is
  // released first to give the message room); any other std::exception is reported in a message
  // box, the event counts as not handled, and the program goes on.
  bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the message box for an exception that escaped an event handler.
QString ExceptionMessage(const char* what);

}  // namespace xuanshu::ui
