#include "gui/about_window.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "gui/host.h"
#include "gui/text_convert.h"
#include "platform/layout.h"
#include "session/about_text.h"

namespace xuanshu {

namespace {

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ui::Tr("关于窗口"));
  setFont(ui::FormFont());
  setFixedSize(407, 268);

  text_ = new QPlainTextEdit(this);
  text_->setObjectName(ui::Tr("编辑框1"));
  text_->setReadOnly(true);
  ui::Place(text_, 8, 8, 384, 224);
  // A Qt text box holds bare LF line breaks.
  QString text = ui::ToQString(AboutText());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text_->setPlainText(text);

  // Where the files of this run live, in the free strip below the text box; the whole of it in
  // the tooltip.
  const LayoutReport layout = CurrentLayoutReport();
  const bool installed = layout.kind == LayoutKind::kInstalled;
  layoutLabel_ = new QLabel(this);
  layoutLabel_->setObjectName(ui::Tr("文件位置"));
  ui::Place(layoutLabel_, 8, 240, 384, 20);
  const QString line =
      (installed ? ui::Tr("安装版，参赛输入法：") : ui::Tr("便携版，参赛输入法：")) +
      PathText(layout.contestFolder);
  layoutLabel_->setText(
      layoutLabel_->fontMetrics().elidedText(line, Qt::ElideMiddle, layoutLabel_->width()));
  layoutLabel_->setToolTip((installed
                                ? ui::Tr("安装版：程序的数据在 ") + PathText(layout.dataFolder)
                                : ui::Tr("便携版：文件都在程序旁 ") + PathText(layout.dataFolder)) +
                           ui::Tr("\n参赛输入法：") + PathText(layout.contestFolder) +
                           ui::Tr("\n按键时间当量表：") + PathText(layout.keyTimeTable));
}

}  // namespace xuanshu
