/*
 * Sets up the race dialog: its title, the form font, an 802 by 597 frame at 50, 50, then shown
 * maximized.
 */
#include "arena/arena_window.h"

#include "ui/host.h"
#include "ui/text_convert.h"

namespace xuanshu {

ArenaWindow::ArenaWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ui::Tr("擂台窗口——万“马”奔腾，谁与争锋！"));
  setFont(ui::FormFont());
  resize(802, 597);
  move(50, 50);
  setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace xuanshu
