// The head-to-head of two entries (analysis/head_to_head.h) as text and as an HTML page: at the
// top the pair's 胜负把握, the key difference with its interval, both sums of the characters' Δs
// said to agree with the races' differences; then every character that differs, by |Δ按键|, and
// on the page the largest gains and losses as bars.
#pragma once

#include <string>
#include <vector>

#include "analysis/head_to_head.h"
#include "report/result_stamp.h"
#include "text/gbk.h"

namespace xuanshu {

// The lines at the top (UTF-8, without line ends).
std::vector<std::string> HeadToHeadSummary(const HeadToHead& h);

// The table's heads and a character's cells (UTF-8), as the text, the page and the window show
// them.
const std::vector<std::string>& HeadToHeadHeads();
std::vector<std::string> HeadToHeadCells(const HeadToHead& h, const CharacterDelta& c);

// The charts of the `bars` largest gains (the challenger's fewer keys) and of the `bars` largest
// losses, each a whole <svg> element (UTF-8); none for a side without a character.
struct HeadToHeadChart {
  std::string id;  // "gains" or "losses"
  std::string svg;
};
std::vector<HeadToHeadChart> HeadToHeadCharts(const HeadToHead& h, std::size_t bars = 20);

// The summary, then a table of every character listed (GBK, lines ended by LF).
GbkText HeadToHeadText(const HeadToHead& h);

// The page (UTF-8): the summary, bars of the `bars` largest gains and of the `bars` largest
// losses of keys, and the table; the stamp in its footer when given.
std::string HeadToHeadHtml(const HeadToHead& h, const ResultStamp* stamp, std::size_t bars = 20);

}  // namespace xuanshu
