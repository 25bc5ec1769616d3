// Key balance: how a contestant's codes fall under the fingers ("按键均衡").
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "session/roster.h"
#include "stats/stats_side.h"
#include "text/gbk.h"

namespace xuanshu {

enum class KeyHand { kLeft, kRight };

// The finger group of a key, 'a' to 'j': a q a z 1, b w s x 2, c e d c 3, d r f v 4, e t g b 5,
// f y h n 6, g u j m 7, h i k , 8, i o l . 9, and j every other byte (p ; / 0, capitals, marks
// not named, each byte of a two-byte character). Keys are compared exactly.
char FingerGroup(char key);

// Groups a to e are the left hand, f to j the right.
KeyHand HandOfGroup(char group);

enum class KeyPairClass { kAlternateHands, kSameHandOtherFinger, kSameFinger };

// The class of one code (a final "_" already dropped). The group letters of the keys examined are
// appended to `trace`; the scan ends at the first pair in one finger group.
KeyPairClass ClassifyCode(std::string_view code, GbkText& trace);

// The key-balance report of one side. Every entry of the typed list is classified; shares are
// taken of `raceCharTotal`. The side's finger trace holds the group letters of the entry being
// examined (emptied at the start of each). `yield` runs once per entry.
struct KeyBalanceCounts {
  std::int64_t alternateHands = 0;
  std::int64_t sameHandOtherFinger = 0;
  std::int64_t sameFinger = 0;
};

// Writes the report to `write` in pieces, in order, as it is made: the report lists every entry
// and so grows with the keystrokes, while what is held here is one class number per entry.
// Returns the three counts of the report.
KeyBalanceCounts WriteKeyBalanceReport(StatsSide& side, std::int32_t raceCharTotal,
                                       const YieldFn& yield,
                                       const std::function<void(std::string_view)>& write);

// The report as one text. When `counts` is given, it receives the three counts of the report.
GbkText BuildKeyBalanceReport(StatsSide& side, std::int32_t raceCharTotal, const YieldFn& yield,
                              KeyBalanceCounts* counts = nullptr);

}  // namespace xuanshu
