/*
 * Implements the host layer. Each outward action first checks the matching HostHooks entry and,
 * when one is set, hands the work to it instead of the real dialog, browser or exit; otherwise it
 * calls Qt directly. Hooks() is a function-local static, so every caller shares one set, built on
 * first use. Yield and WaitMs both run the event loop re-entrantly, so slots elsewhere may run
 * inside them. The font helpers fix the 9-point face that the layouts and the tight label spacing
 * are sized for.
 */
#include "gui/host.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "arena/race_view.h"
#include "gui/text_convert.h"
#include "session/session_state.h"

namespace xuanshu::ui {

HostHooks& Hooks() {
  static HostHooks hooks;
  return hooks;
}

void Yield() {
  static QElapsedTimer sinceLast;
  // The timer is invalid before the first call, so the first call always processes events; later
  // calls within 15 ms return at once. For example, calls at 0, 5 and 20 ms process events at 0
  // and 20 only.
  if (sinceLast.isValid() && sinceLast.elapsed() < 15) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  sinceLast.start();
}

void WaitMs(int ms) {
  // A zero or negative wait processes pending events once instead of starting a timer.
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // Nested loop: other slots and windows keep running during the wait, so callers must expect
  // their own state to change before it returns.
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void ShowMessage(QWidget* parent, const QString& text) {
  if (Hooks().message) {
    Hooks().message(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, parent ? parent->windowTitle() : QString(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

std::optional<int> PickFontPointSize(QWidget* parent) {
  if (Hooks().pickFont) return Hooks().pickFont();
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FormFont(), parent);
  if (!ok) return std::nullopt;
  return font.pointSize();
}

void SetClipboardText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

void OpenUrl(const QUrl& url) {
  if (Hooks().openUrl) {
    Hooks().openUrl(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

void EndProcess(int status) {
  // The session is released before the hook runs, so tests that replace the exit see the same
  // release.
  ReleaseSessionState(Session());
  if (Hooks().exit) {
    Hooks().exit(status);
    return;
  }
  // std::_Exit neither flushes stdio buffers nor runs atexit handlers, so pending output is
  // flushed here by hand.
  std::fflush(nullptr);
  std::_Exit(status);
}

QFont FormFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPointSize(9);
  return font;
}

void ApplyPointSize(QWidget* widget, int points) {
  QFont font = widget->font();
  font.setPointSize(points);
  widget->setFont(font);
}

void SetTightText(QLabel* label, const QString& text) {
  // One line per em plus a pixel: a 9-point CJK face (12 pixels) gives 13-pixel lines. The
  // height is fixed rather than a share of the face's line spacing: a share still leaves the
  // first line its full ascent, which pushed the third line of a 40-pixel label out of its box.
  const QFontInfo info(label->font());
  // Rich text is needed for the paragraph style to apply. Spaces become non-breaking so that runs
  // of them, such as a four-space indent, are not collapsed by HTML.
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setText(
      QStringLiteral("<p style=\"margin:0; line-height:%1px; -qt-line-height-type:fixed\">%2</p>")
          .arg(info.pixelSize() + 1)
          .arg(text.toHtmlEscaped().replace(QStringLiteral(" "), QStringLiteral("&nbsp;"))));
}

QComboBox* RateSelector(QWidget* parent) {
  auto* rate = new QComboBox(parent);
  rate->setObjectName(Tr("速度框"));
  for (int i = 1; i <= 13; ++i)
    rate->addItem(QString::number(i));
  rate->addItem(Tr("快"));
  rate->setCurrentIndex(kFastRateIndex);
  return rate;
}

}  // namespace xuanshu::ui
