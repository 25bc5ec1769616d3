/*
 * Turns a key-time table into a 65536-entry lookup of key-pair equivalents. A found flag is kept
 * per pair so an absent pair differs from a zero-cost one. On any table error it records a Chinese
 * problem text and leaves no pair found and available() false.
 */
#include "analysis/key_pair_costs.h"

#include <algorithm>

#include "stats/key_time_table.h"
#include "text/number_format.h"

namespace xuanshu {

KeyPairCosts::KeyPairCosts(const std::filesystem::path& keytimeFolder)
    : KeyPairCosts(OpenKeyTimeTable(keytimeFolder)) {}

KeyPairCosts::KeyPairCosts(const KeyTimeTable& table)
    : found_(1 << 16, false), values_(1 << 16, 0) {
  KeyTimeError error = table.error();
  if (error.status == KeyTimeStatus::kOk) {
    for (std::size_t pair = 0; pair < found_.size(); ++pair) {
      // Pair p is queried as bytes p>>8 then p&0xFF, matching Cost's index, which puts the next
      // key high.
      const char key[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
      const std::optional<std::int64_t> value = table.Equivalent(std::string_view(key, 2), &error);
      if (error.status != KeyTimeStatus::kOk) break;
      if (!value) continue;
      found_[pair] = true;
      values_[pair] = *value;
    }
  }
  switch (error.status) {
    case KeyTimeStatus::kOk:
      available_ = true;
      return;
    case KeyTimeStatus::kTableMissing:
      problem_ = "找不到按键时间当量表“按键时间当量表.tdb”";
      break;
    case KeyTimeStatus::kMalformedRecord:
      problem_ = "按键时间当量表第" + FormatInt(error.line) + "行不是“两个键、TAB、当量”形式的记录";
      break;
    case KeyTimeStatus::kNotANumber:
      problem_ =
          "按键时间当量表第" + FormatInt(error.line) + "行的当量“" + error.text + "”不是数字";
      break;
    case KeyTimeStatus::kSumTooLarge:
      problem_ = kEquivalentSumTooLarge;
      break;
    case KeyTimeStatus::kTableUnreadable:
    case KeyTimeStatus::kIndexUnwritable:
      problem_ = "按键时间当量表“按键时间当量表.tdb”无法读取";
      break;
  }
  // Reached only on an error; it clears flags filled before the failure so a partly read table
  // yields no costs.
  std::fill(found_.begin(), found_.end(), false);
}

}  // namespace xuanshu
