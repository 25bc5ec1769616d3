// The windows' event dispatch: an exception that escapes a handler is shown in one message box
// and the program goes on delivering events.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "gui/application.h"
#include "ui_test_support.h"

using xuanshu::testing::UiTestEnvironment;

namespace {

// Throws from its handler on the first event it gets, then counts the events.
class Thrower : public QObject {
 public:
  int delivered = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    if (delivered++ == 0) throw std::overflow_error("number out of the 64-bit range");
    return true;
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void anExceptionFromAHandlerIsShownOnceAndTheProgramGoesOn() {
    UiTestEnvironment env;
    Thrower thrower;
    QEvent first(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&thrower, &first));
    QCOMPARE(env.messages.size(), 1);
    QVERIFY(env.messages[0].contains(QStringLiteral("number out of the 64-bit range")));
    // Queued events too, and the loop still runs afterwards.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(thrower.delivered, 2);
    QCOMPARE(env.messages.size(), 1);
    QVERIFY(env.exits.isEmpty());
  }
};

int main(int argc, char** argv) {
  xuanshu::ui::Application app(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
