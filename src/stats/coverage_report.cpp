/*
 * Builds one side's simple-code coverage report in GBK. A visitor walks the entries of the
 * code-length lists chosen by `level`. For each entry it looks up the character's rank and adds
 * ranked characters to a count, a rank sum and a rank list. The fixed texts come from one lazily
 * built static. The figures are formatted between them, and the rank list is appended last.
 */
#include "stats/coverage_report.h"

#include <string_view>

#include "stats/frequency_rank.h"
#include "stats/list_entries.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

// The report's fixed texts, converted to GBK once.
struct CoverageTexts {
  GbkText oneTwoHeading =
      Utf8ToGbk("一二级简码字频覆盖率统计结果：一二级简码（含标点符号）字数为").text;
  GbkText oneTwoShare = Utf8ToGbk("；一二级简码出现次数占赛文（含标点符号）总字数的").text;
  GbkText threeHeading = Utf8ToGbk("三级简码字频覆盖率统计结果：三级简码（含标点符号）字数为").text;
  GbkText threeShare = Utf8ToGbk("；三级简码出现次数占赛文（含标点符号）总字数的").text;
  GbkText rankSum = Utf8ToGbk("个；其中的国标字总字频为").text;
  GbkText average = Utf8ToGbk("，平均频数为").text;
  GbkText end = Utf8ToGbk("%。\r\n\r\n").text;
};

// Function-local static, so the UTF-8 to GBK conversions run on the first call only and every
// later report reuses them.
const CoverageTexts& Texts() {
  static const CoverageTexts texts;
  return texts;
}

}  // namespace

GbkText BuildCoverageReport(const StatsSide& side, CoverageLevel level, std::int32_t raceCharTotal,
                            const YieldFn& yield) {
  const CoverageTexts& texts = Texts();

  // Each list is trimmed on its own before the lists are joined, so an entry never spans two of
  // them unless a list lacks its final "│".
  std::int64_t count = 0;
  std::int64_t rankSum = 0;
  GbkText rankList;
  // Every entry triggers `yield`, but an entry without a rank (a mark, a non-GB2312 hanzi) adds
  // nothing to the count, the sum or the list.
  const auto visit = [&](const ListEntry& entry) {
    if (yield) yield();
    const std::string_view character = entry.character;
    const std::optional<int> rank = LookupRank(character);
    if (!rank) return;
    rankSum += *rank;
    ++count;
    rankList.append(character);
    rankList.push_back(' ');
    rankList.append(FormatInt(*rank));
    rankList.append(kBar);
  };
  // Level one-two walks lists 0 and 1 as one sequence; level three walks list 2 alone.
  if (level == CoverageLevel::kOneTwo) {
    ForEachListEntry({side.codeLengthLists[0], side.codeLengthLists[1]}, visit);
  } else {
    ForEachListEntry({side.codeLengthLists[2]}, visit);
  }

  // Without the zero guard an empty or rankless list would divide by zero. Example: ranks 1, 3 and
  // 8 give sum 12, count 3, average 4.
  const std::int64_t averageRank = count == 0 ? 0 : DivTruncate(rankSum, count);
  const std::int64_t share = WholePercent(count, raceCharTotal);
  const bool oneTwo = level == CoverageLevel::kOneTwo;

  GbkText report = "\r\n    ";
  report.append(side.name);
  report.append(oneTwo ? texts.oneTwoHeading : texts.threeHeading);
  report.append(FormatInt(count));
  report.append(texts.rankSum);
  report.append(FormatInt(rankSum));
  report.append(texts.average);
  report.append(FormatInt(averageRank));
  report.append(oneTwo ? texts.oneTwoShare : texts.threeShare);
  report.append(FormatInt(share));
  report.append(texts.end);
  report.append(rankList);
  return report;
}

}  // namespace xuanshu
