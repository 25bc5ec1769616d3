// The one program-wide record of variables: contestants, both tables, the article and every race
// result. Every window and every core procedure reaches the same instance through Session().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/code_list.h"
#include "session/text_list.h"
#include "text/gbk.h"

namespace xuanshu {

// The two contestants of a race.
enum class Side { kChampion, kChallenger };

// Fields in their declaration order. int is 32-bit signed, float single precision, text GBK bytes;
// the typed list and the code-length lists are CodeLists (their text is that of the rules).
struct SessionState {
  std::int32_t fontSize = 0;
  GbkText championName;
  GbkText challengerName;
  std::int32_t raceBusy = 0;
  GbkText challengerSelectText;
  std::int32_t raceStopRequest = 0;
  CodeList championTypedList;
  GbkText championSelectText;
  CodeList challengerTypedList;
  std::int32_t keysPerSecond = 0;
  GbkText championTable;
  GbkText challengerTable;
  GbkText raceText;
  std::int32_t championKeyCount = 0;
  GbkText articleText;
  TextList raceChars;
  std::int32_t championIndex = 0;
  TextList championMissingChars;
  GbkText championMissingText;
  TextList challengerMissingChars;
  GbkText challengerMissingText;
  // The code of the character a side is typing: a view into the side's code book (the book its
  // lists share), valid until the race state is reset.
  std::string_view championCode;
  std::string_view challengerCode;
  std::int32_t challengerIndex = 0;
  std::int32_t championKeysInChar = 0;
  std::int32_t challengerKeysInChar = 0;
  std::int32_t raceCharTotal = 0;
  std::int32_t championOneCodeCount = 0;
  std::int32_t championTwoCodeCount = 0;
  std::int32_t championThreeCodeCount = 0;
  std::int32_t championFourCodeCount = 0;
  std::int32_t championFiveCodeCount = 0;
  CodeList championOneCodeList;
  CodeList challengerOneCodeList;
  CodeList championTwoCodeList;
  CodeList challengerTwoCodeList;
  CodeList championThreeCodeList;
  CodeList challengerThreeCodeList;
  CodeList championFourCodeList;
  CodeList challengerFourCodeList;
  CodeList championFiveCodeList;
  CodeList challengerFiveCodeList;
  std::int32_t championSelectCount = 0;
  float championSelectRate = 0;
  std::int32_t championAsciiCount = 0;
  std::int32_t championCodeLength = 0;
  std::int32_t championSpeed = 0;
  std::int32_t challengerSelectCount = 0;
  float challengerSelectRate = 0;
  std::int32_t challengerOneCodeCount = 0;
  std::int32_t challengerTwoCodeCount = 0;
  std::int32_t challengerThreeCodeCount = 0;
  std::int32_t challengerFourCodeCount = 0;
  std::int32_t challengerFiveCodeCount = 0;
  std::int32_t challengerKeyCount = 0;
  std::int32_t challengerAsciiCount = 0;
  std::int32_t challengerCodeLength = 0;
  std::int32_t challengerSpeed = 0;
  TextList championSelectChars;
  TextList challengerSelectChars;
  GbkText challengerFingerTrace;
  GbkText championLastSpeedReport;
  GbkText challengerLastSpeedReport;
  GbkText championFingerTrace;
};

// The program's one instance.
SessionState& Session();

// Every int and float to 0, every text to empty, every text list to an empty list.
void InitSessionState(SessionState& state);

// Releases every text and text list (their memory too).
void ReleaseSessionState(SessionState& state);

}  // namespace xuanshu
