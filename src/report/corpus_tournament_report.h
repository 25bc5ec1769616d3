// The tournament over a corpus as text and as one HTML page: the pooled standings (every article
// counted its weight times), the pooled races, and a table of each article's (or frequency
// list's) own standings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/corpus_report.h"
#include "report/result_stamp.h"
#include "text/gbk.h"
#include "tournament/corpus_tournament.h"

namespace xuanshu {

// The text (GBK, lines ended by LF): the pooled standings 名次, 输入法, 积分, 胜, 平, 负, and each
// entry's solo 按键, 所打字数 (what keys per character divides by), 平均每字 and 打字速度 (with
// confidence figures the 95 % interval of its keys per character; word-aware the 按词组 keys, keys
// per character and speed, by which the tournament ranks, the interval then of those), the
// resampling note, then each article's standings: 文章, 权重, 字数, 输入法, 名次 and the same
// figures without the interval.
GbkText CorpusStandingsText(const CorpusTournamentResult& result,
                            const std::vector<CorpusSourceLabel>& labels);

// The same figures for a window: the heading, the pooled standings and each article's standings
// as rows of UTF-8 cells (the first row the heads), and the resampling note (empty without
// confidence figures).
std::string CorpusTournamentHeading(const CorpusTournamentResult& result);
std::vector<std::vector<std::string>> CorpusPooledStandingRows(
    const CorpusTournamentResult& result);
std::vector<std::vector<std::string>> CorpusSourceStandingRows(
    const CorpusTournamentResult& result, const std::vector<CorpusSourceLabel>& labels);
std::string CorpusConfidenceNote(const CorpusTournamentResult& result,
                                 const std::vector<CorpusSourceLabel>& labels);

// The page (UTF-8): the pooled standings, the pooled key difference of every race as bars, the
// pooled races with their confidence, and each article's standings.
std::string CorpusTournamentHtml(const CorpusTournamentResult& result,
                                 const std::vector<CorpusSourceLabel>& labels,
                                 const ResultStamp* stamp = nullptr);

}  // namespace xuanshu
