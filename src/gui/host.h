// The host layer every window goes through for what lies outside it: yielding to the message loop,
// waiting, message boxes, the font dialog, the clipboard, the browser, fonts and ending the
// process. Tests replace the dialogs and the exit through HostHooks so they never block.
#pragma once

#include <QFont>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QWidget;

namespace xuanshu::ui {

struct HostHooks {
  // Replaces the message box: receives the text, counts as OK.
  std::function<void(const QString&)> message;
  // Replaces the font dialog: the chosen point size, or nothing for cancel.
  std::function<std::optional<int>()> pickFont;
  // Replaces the browser.
  std::function<void(const QUrl&)> openUrl;
  // Replaces ending the process.
  std::function<void(int)> exit;
};

// The hooks in force; all empty in the real program.
HostHooks& Hooks();

// Lets the message loop process pending events. Throttled: calling it a million times in a tight
// loop costs little, and events are still processed every few milliseconds.
void Yield();

// Waits `ms` milliseconds in a local event loop, so windows repaint and stay usable meanwhile.
void WaitMs(int ms);

// A plain message box with an OK button and no icon.
void ShowMessage(QWidget* parent, const QString& text);

// The font dialog; the point size of the chosen font, or nothing when cancelled.
std::optional<int> PickFontPointSize(QWidget* parent);

// Puts plain text on the clipboard, replacing its content.
void SetClipboardText(const QString& text);

// Opens an address in the default browser without waiting for it.
void OpenUrl(const QUrl& url);

// Ends the process at once with `status`, after releasing the session.
void EndProcess(int status);

// The font the layouts were drawn for: a 9-point CJK face.
QFont FormFont();

// The rate selector of the tournament and analysis windows ("速度框"): "1" … "13" and "快", with
// "快" chosen.
QComboBox* RateSelector(QWidget* parent);

// Gives `widget` the point size `points` (keeping its face).
void ApplyPointSize(QWidget* widget, int points);

// Sets a label's text wrapped with tight line spacing (one line per 13 pixels at the form font),
// so a label of the layouts holds as many lines as it was drawn for.
void SetTightText(QLabel* label, const QString& text);

// Places a widget at a layout rectangle (left, top, width, height).
inline void Place(QWidget* widget, int left, int top, int width, int height);

}  // namespace xuanshu::ui

#include <QWidget>

inline void xuanshu::ui::Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
}
