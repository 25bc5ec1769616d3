// Which contestant a statistics window and its analyses work on, and the fields of that side.
#pragma once

#include <array>
#include <cstdint>

#include "session/session_state.h"

namespace xuanshu {

// The fields one side's analyses read and write. Built from the session for a side; the
// references stay valid as long as the session does.
struct StatsSide {
  Side side;
  const GbkText& name;
  // One-code … five-code lists.
  std::array<const CodeList*, 5> codeLengthLists;
  const CodeList& typedList;
  std::int32_t keyCount;
  GbkText& lastSpeedReport;
  GbkText& fingerTrace;
};

inline StatsSide StatsSideOf(SessionState& s, Side side) {
  if (side == Side::kChampion) {
    return StatsSide{side,
                     s.championName,
                     {&s.championOneCodeList, &s.championTwoCodeList, &s.championThreeCodeList,
                      &s.championFourCodeList, &s.championFiveCodeList},
                     s.championTypedList,
                     s.championKeyCount,
                     s.championLastSpeedReport,
                     s.championFingerTrace};
  }
  return StatsSide{side,
                   s.challengerName,
                   {&s.challengerOneCodeList, &s.challengerTwoCodeList, &s.challengerThreeCodeList,
                    &s.challengerFourCodeList, &s.challengerFiveCodeList},
                   s.challengerTypedList,
                   s.challengerKeyCount,
                   s.challengerLastSpeedReport,
                   s.challengerFingerTrace};
}

}  // namespace xuanshu
