// The stream cut into windows of 100 characters, and the exact statistics over the windows' keys
// per character and equivalent per character.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis.h"

namespace xuanshu {

// A window ends with the item that brings its characters to this many or more.
inline constexpr std::int64_t kWindowChars = 100;

// One window: its keys, characters and equivalent sum in millionths, and how many times it counts
// (the weight of its article: a window of an article listed w times counts w times).
struct StreamWindow {
  std::int64_t keys = 0;
  std::int64_t chars = 0;
  std::int64_t equivalent = 0;
  std::int64_t weight = 1;
};

// The windows' count (their weights summed) and the statistics of their keys per character and
// (with `equivalents`) their equivalent per character, each window counted its weight times.
WindowFigures WindowFiguresOf(const std::vector<StreamWindow>& windows, bool equivalents);

}  // namespace xuanshu
