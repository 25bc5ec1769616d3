#include "stats/combined_speed_report.h"

#include <optional>
#include <string>
#include <vector>

#include "stats/key_time_table.h"
#include "stats/list_entries.h"
#include "text/number_format.h"
#include "text/paged_slots.h"

namespace xuanshu {
namespace {

GbkText Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8).text;
}

// The report's fixed texts, converted to GBK once.
struct SpeedTexts {
  GbkText codeTitle = Gbk("总文本：");
  GbkText sumTitle = Gbk("组合总当量：");
  GbkText average = Gbk("：赛文中击键时间平均当量为");
  GbkText eqKeys = Gbk("，当量总按键为");
  GbkText codeLength = Gbk("当量键，字均当量码长为");
  GbkText ifRate = Gbk("当量键，若每秒按");
  GbkText speed = Gbk("个当量键，则当量打字速度为");
  GbkText perMinute = Gbk("字/分。");
  GbkText check = Gbk("*误差测试：原始码长：");
  GbkText rawKeys = Gbk("，原始按键：");
  GbkText colon = Gbk("：");
  GbkText tooFewKeys = Gbk("：赛文中的按键不足两个，没有可以计算当量的击键组合。");
  GbkText noCharacters = Gbk("当量键；赛文中没有汉字，无法计算字均当量码长和当量打字速度。");
  GbkText noSpeed = Gbk("当量键；当量总按键为0，无法计算当量打字速度。");
  GbkText tableMissing = Gbk("找不到按键时间当量表“按键时间当量表.tdb”，无法计算综合速度。");
  GbkText tableUnreadable = Gbk("按键时间当量表“按键时间当量表.tdb”无法读取，无法计算综合速度。");
  GbkText lineOpen = Gbk("按键时间当量表第");
  GbkText notARecord = Gbk("行不是“两个键、TAB、当量”形式的记录，无法计算综合速度。");
  GbkText valueOpen = Gbk("行的当量“");
  GbkText notANumber = Gbk("”不是数字，无法计算综合速度。");
  GbkText sumOpen = Gbk("按键时间当量表的当量过大：赛文的");
  GbkText sumTooLarge = Gbk("个击键组合的当量之和可能超出计数范围，无法计算综合速度。");
  GbkText capitals = Gbk("（编码中的大写字母在其小写字母的键上打出，按小写字母查当量。）");
};

const SpeedTexts& Texts() {
  static const SpeedTexts texts;
  return texts;
}

// The one sentence that stands in the report instead of figures when the table cannot be used.
GbkText TableErrorSentence(const KeyTimeError& error) {
  const SpeedTexts& t = Texts();
  switch (error.status) {
    case KeyTimeStatus::kTableMissing:
      return t.tableMissing;
    case KeyTimeStatus::kMalformedRecord:
      return t.lineOpen + FormatInt(error.line) + t.notARecord;
    case KeyTimeStatus::kNotANumber:
      return t.lineOpen + FormatInt(error.line) + t.valueOpen + Gbk(error.text) + t.notANumber;
    case KeyTimeStatus::kSumTooLarge:
      return t.sumOpen + Gbk(error.text) + t.sumTooLarge;
    case KeyTimeStatus::kOk:
    case KeyTimeStatus::kTableUnreadable:
    case KeyTimeStatus::kIndexUnwritable:
      break;
  }
  return t.tableUnreadable;
}

}  // namespace

GbkText BuildCombinedSpeedReport(StatsSide& side, std::int32_t raceCharTotal, int rate,
                                 const std::filesystem::path& runDirectory, SpeedProgress& progress,
                                 std::int64_t* speedHundredths, std::int64_t* missingTransitions,
                                 CombinedSpeedCover* cover) {
  // The table is opened for this calculation and closed after it; nothing is kept between them.
  KeyTimeTable table;
  const std::filesystem::path indexPath = KeyTimeIndexPath(runDirectory);
  table.Open(KeyTimeTablePath(runDirectory), indexPath);
  table.SelectIndex(indexPath);
  GbkText report = BuildCombinedSpeedReport(side, raceCharTotal, rate, table, progress,
                                            speedHundredths, missingTransitions, cover);
  table.Close();
  return report;
}

GbkText BuildCombinedSpeedReport(StatsSide& side, std::int32_t raceCharTotal, int rate,
                                 const KeyTimeTable& table, SpeedProgress& progress,
                                 std::int64_t* speedHundredths, std::int64_t* missingTransitions,
                                 CombinedSpeedCover* cover) {
  const SpeedTexts& t = Texts();
  if (cover != nullptr) *cover = CombinedSpeedCover{};
  if (speedHundredths != nullptr) *speedHundredths = -1;
  if (missingTransitions != nullptr) *missingTransitions = 0;

  // The key text is every code of the typed list in order. It is walked where the list holds
  // it, never built: a long code typed many times would make it as long as the keystrokes.
  const bool titles = progress.ShowsTitles();
  std::int64_t rawLength = 0;
  bool capitals = false;  // the report says how they were looked up
  ForEachListEntry({&side.typedList}, [&](const ListEntry& entry) {
    progress.Yield();
    const std::optional<std::string_view> code = entry.code;
    if (!code) return;
    rawLength += static_cast<std::int64_t>(code->size());
    if (!capitals) {
      for (const char c : *code)
        capitals =
            capitals || KeyTimeKey(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c);
    }
    if (titles) progress.SetTitle(t.codeTitle + std::string(*code));
  });

  KeyTimeError tableError = table.error();
  if (tableError.status == KeyTimeStatus::kOk &&
      !EquivalentSumFits(rawLength - 1, table.maxMagnitude())) {
    tableError = {KeyTimeStatus::kSumTooLarge, 0, std::to_string(rawLength - 1)};
  }
  std::int64_t sum = 0;  // millionths
  std::int64_t missing = 0;
  if (tableError.status == KeyTimeStatus::kOk) {
    // The table's answer for a key pair, kept once read: answered 0 not read yet, 1 a value,
    // 2 none.
    struct Answer {
      std::uint8_t answered = 0;
      std::int64_t value = 0;
    };
    PagedSlots<Answer, 1 << 16> answers;
    int previous = -1;  // the key typed before, as the table knows it
    ForEachListEntry({&side.typedList}, [&](const ListEntry& entry) {
      if (tableError.status != KeyTimeStatus::kOk || !entry.code) return;
      for (const char c : *entry.code) {
        progress.Yield();
        const unsigned char key = KeyTimeKey(static_cast<unsigned char>(c));
        if (previous < 0) {
          previous = key;
          continue;
        }
        // The transition from the earlier key to this one, under "this key, earlier key".
        const char pairKey[2] = {static_cast<char>(key), static_cast<char>(previous)};
        const std::size_t pair = std::size_t{key} << 8 | static_cast<unsigned char>(previous);
        previous = key;
        Answer& answer = answers.At(pair);
        if (answer.answered == 0) {
          KeyTimeError notANumber;
          const std::optional<std::int64_t> value =
              table.Equivalent(std::string_view(pairKey, 2), &notANumber);
          if (notANumber.status != KeyTimeStatus::kOk) {
            tableError = notANumber;  // an error of the table
            return;
          }
          answer.answered = value ? 1 : 2;
          answer.value = value.value_or(0);
        }
        if (answer.answered == 2) {
          ++missing;
          continue;
        }
        sum += answer.value;
        if (titles) progress.SetTitle(t.sumTitle + FormatMillionths(sum));
      }
    });
  }

  if (missingTransitions != nullptr) *missingTransitions = missing;
  if (cover != nullptr && tableError.status == KeyTimeStatus::kOk && rawLength >= 2) {
    // The report's steps (an average in hundredths, the equivalent keys, the speed), over the
    // transitions that have an equivalent.
    cover->transitions = rawLength - 1;
    cover->missing = missing;
    cover->coverageTenths =
        DivRoundHalfAway((cover->transitions - missing) * 1000, cover->transitions);
    const std::int64_t covered = cover->transitions - missing;
    if (covered > 0 && raceCharTotal > 0) {
      const std::int64_t eqKeys =
          std::int64_t{side.keyCount} * RoundedHundredths(sum, covered * 1000000);
      if (eqKeys > 0) {
        cover->coveredSpeedHundredths =
            RoundedHundredths(std::int64_t{rate} * 60 * raceCharTotal * 100, eqKeys);
      }
    }
  }

  GbkText report(kCrLf);
  report += side.name;
  if (tableError.status != KeyTimeStatus::kOk) {
    report += t.colon + TableErrorSentence(tableError);
  } else if (rawLength < 2) {
    report += t.tooFewKeys;
  } else {
    // Each figure in hundredths, rounded from the exact values before it.
    const std::int64_t average = RoundedHundredths(sum, (rawLength - 1) * 1000000);
    const std::int64_t eqKeys = std::int64_t{side.keyCount} * average;
    report += t.average + FormatHundredths(average) + t.eqKeys + FormatHundredths(eqKeys);
    if (raceCharTotal == 0) {
      report += t.noCharacters;
    } else {
      const std::int64_t codeLength = RoundedHundredths(eqKeys, std::int64_t{raceCharTotal} * 100);
      report += t.codeLength + FormatHundredths(codeLength);
      if (eqKeys == 0) {
        report += t.noSpeed;
      } else {
        const std::int64_t speed =
            RoundedHundredths(std::int64_t{rate} * 60 * raceCharTotal * 100, eqKeys);
        report += t.ifRate + FormatInt(rate) + t.speed + FormatHundredths(speed) + t.perMinute;
        if (speedHundredths != nullptr) *speedHundredths = speed;
      }
    }
    if (capitals) report += t.capitals;
  }
  for (int i = 0; i < 8; ++i)
    report += kCrLf;
  report += t.check + FormatInt(rawLength) + t.rawKeys + FormatInt(side.keyCount);
  return report;
}

void StoreLastSpeedReport(StatsSide& side, const GbkText& shownText) {
  side.lastSpeedReport = shownText;
}

}  // namespace xuanshu
