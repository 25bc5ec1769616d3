// The text "复制赛果" puts on the clipboard: both panels' figures, one line per side.
#pragma once

#include <array>

#include "arena/race_view.h"
#include "text/gbk.h"

namespace xuanshu {

// The texts of the eleven figure boxes of one panel, in the order of kFigureBoxes.
using PanelFigures = std::array<GbkText, kFigureBoxes.size()>;

// "擂主：" name "——总按键：" figures … two blanks, CR LF CR LF, "擂客：" … two blanks. An empty box
// gives nothing between its label and the next one. All text GBK.
GbkText BuildResultReport(std::string_view championName, const PanelFigures& champion,
                          std::string_view challengerName, const PanelFigures& challenger);

}  // namespace xuanshu
