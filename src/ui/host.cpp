/*
 * Gives the UI its Qt-side services: message boxes, font choice, clipboard, opening links, ending
 * the process, pumping events and the form's font. Hooks() holds one process-wide HostHooks. When
 * a hook is set, ShowMessage, PickFontPointSize, OpenUrl and EndProcess call it in place of the Qt
 * dialog, service or exit.
 */
#include "ui/host.h"

#include <QApplication>
#include <QClipboard>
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

#include "app/session_state.h"

namespace xuanshu::ui {

HostHooks& Hooks() {
  static HostHooks hooks;
  return hooks;
}

void Yield() {
  static QElapsedTimer sinceLast;
  // Events are pumped at most once per 15 ms. The first call always pumps, since the timer is not
  // yet valid.
  if (sinceLast.isValid() && sinceLast.elapsed() < 15) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  sinceLast.start();
}

void WaitMs(int ms) {
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // A local loop keeps events handled while waiting. A zero or negative wait only pumps pending
  // events once.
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
  // Session state is released before the hook check, so both paths release it.
  ReleaseSessionState(Session());
  if (Hooks().exit) {
    Hooks().exit(status);
    return;
  }
  // std::_Exit skips stream flushing, so all C streams are flushed first.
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
  const QFontMetrics metrics(label->font());
  // One line per em plus a pixel: a 9-point CJK face (12 pixels) gives 13-pixel lines.
  const QFontInfo info(label->font());
  // Integer division truncates: pixelSize 12 and lineSpacing 16 give 100 × 13 ÷ 16 = 81 %.
  const int percent = 100 * (info.pixelSize() + 1) / metrics.lineSpacing();
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  // Spaces become &nbsp; so rich text neither collapses them nor wraps at them.
  label->setText(
      QStringLiteral("<p style=\"margin:0; line-height:%1%\">%2</p>")
          .arg(percent)
          .arg(text.toHtmlEscaped().replace(QStringLiteral(" "), QStringLiteral("&nbsp;"))));
}

}  // namespace xuanshu::ui
