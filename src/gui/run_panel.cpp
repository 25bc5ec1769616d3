#include "gui/run_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "gui/host.h"
#include "gui/text_convert.h"
#include "platform/files.h"
#include "session/roster.h"
#include "text/gbk.h"

namespace xuanshu {

QPushButton* CaptionButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(ui::Tr(caption), parent);
  button->setObjectName(ui::Tr(caption));
  return button;
}

RunPanel BuildRunPanel(QWidget* window, const RunPanelNames& names, QWidget* beforeStart) {
  RunPanel panel;
  panel.layout = new QVBoxLayout;
  panel.layout->addWidget(new QLabel(ui::Tr(names.rosterLabel), window));
  panel.entries = new QListWidget(window);
  panel.entries->setObjectName(ui::Tr(names.rosterName));
  panel.layout->addWidget(panel.entries, 2);
  auto* articleRow = new QHBoxLayout;
  articleRow->addWidget(new QLabel(ui::Tr(names.articleLabel), window));
  panel.openArticle = CaptionButton("打开文章…", window);
  articleRow->addWidget(panel.openArticle);
  panel.layout->addLayout(articleRow);
  panel.article = new QPlainTextEdit(window);
  panel.article->setObjectName(ui::Tr(names.articleName));
  panel.layout->addWidget(panel.article, 3);
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(new QLabel(ui::Tr("速度："), window));
  panel.rate = ui::RateSelector(window);
  runRow->addWidget(panel.rate);
  if (beforeStart != nullptr) runRow->addWidget(beforeStart);
  panel.start = CaptionButton("开始", window);
  panel.stop = CaptionButton("停止", window);
  runRow->addWidget(panel.start);
  runRow->addWidget(panel.stop);
  panel.layout->addLayout(runRow);
  if (beforeStart != nullptr) {
    QWidget::setTabOrder(panel.rate, beforeStart);
    QWidget::setTabOrder(beforeStart, panel.start);
  }
  panel.progress = new QProgressBar(window);
  panel.progress->setObjectName(ui::Tr("进度条"));
  panel.progress->setRange(0, 1);
  panel.progress->setValue(0);
  panel.layout->addWidget(panel.progress);
  panel.status = new QLabel(window);
  panel.status->setObjectName(ui::Tr("状态"));
  panel.status->setWordWrap(true);
  panel.layout->addWidget(panel.status);
  return panel;
}

void FillRoster(QListWidget* roster, const QStringList& checked) {
  roster->clear();
  for (const GbkText& name : ListEntries(std::nullopt, ui::Yield)) {
    auto* item = new QListWidgetItem(ui::ToQString(name), roster);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked.isEmpty() || checked.contains(item->text()) ? Qt::Checked
                                                                            : Qt::Unchecked);
  }
}

bool LoadArticleFile(QWidget* window, QPlainTextEdit* article, const QString& path) {
  const std::optional<std::string> bytes =
      TryReadWholeFile(std::filesystem::path(path.toStdString()));
  if (!bytes) {
    ui::ShowMessage(window, ui::Tr("无法读取文章文件。"));
    return false;
  }
  const GbkConversion gbk = DecodeToGbk(*bytes, SourceEncoding::kAuto, false);
  article->setPlainText(ui::ToQString(gbk.text));
  return true;
}

}  // namespace xuanshu
