/*
 * Builds two widgets the result windows share: a push button named by its own caption, and an SVG
 * chart sized to fit the parent of its pane.
 */
#include "gui/chart_pane.h"

#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/text_convert.h"

namespace xuanshu::ui {

QPushButton* CaptionButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(Tr(caption), parent);
  button->setObjectName(Tr(caption));
  return button;
}

QSvgWidget* AddChart(QWidget* pane, QVBoxLayout* layout, const std::string& id,
                     const std::string& svg) {
  auto* chart = new QSvgWidget(pane);
  chart->setObjectName(QString::fromStdString("chart-" + id));
  chart->load(QByteArray::fromStdString(svg));
  const QSize drawn = chart->sizeHint();
  const int room = pane->parentWidget()->width() - 30;
  // When the room is 100 pixels or less, the natural width is kept; otherwise a picture 800×400
  // with room 500 gets width 500 and height 400*500/800 = 250. The max with 1 keeps an empty
  // picture from dividing by zero.
  const int width = room > 100 ? std::min(drawn.width(), room) : drawn.width();
  chart->setFixedSize(width, drawn.height() * width / std::max(drawn.width(), 1));
  layout->addWidget(chart);
  return chart;
}

}  // namespace xuanshu::ui
