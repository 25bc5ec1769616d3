// Small pieces the result windows build alike: a push button named by its caption, and a chart
// (an SVG picture) added to a scrolling pane, scaled down to the pane's width.
#pragma once

#include <string>

class QPushButton;
class QSvgWidget;
class QVBoxLayout;
class QWidget;

namespace xuanshu::ui {

// A push button whose object name is its caption (UTF-8).
QPushButton* CaptionButton(const char* caption, QWidget* parent);

// Adds the picture `svg` (a whole <svg> element, UTF-8) to `layout` of `pane` as the widget named
// "chart-ID", scaled down to the width of the pane's viewport, keeping its proportions.
QSvgWidget* AddChart(QWidget* pane, QVBoxLayout* layout, const std::string& id,
                     const std::string& svg);

}  // namespace xuanshu::ui
