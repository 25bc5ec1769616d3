// The bounds of the block bootstrap's work and memory, checked before a run starts.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/bootstrap.h"

namespace xuanshu {

// The most block draws a run may make for one race: replicates × blocks. Every drawn block adds
// one sum per race resampled with it. At the default 2000 replicates of 100 characters this
// allows articles of 500 million characters, more than an article can hold.
inline constexpr std::int64_t kMaxBootstrapDraws = 10'000'000'000;

// The most replicate sums a run holds at once: replicates × the races resampled (a tournament
// resamples every entry and every pair), 8 bytes each (512 MiB).
inline constexpr std::int64_t kMaxReplicateSums = std::int64_t{1} << 26;

// The blocks an article of `articleChars` race characters is cut into at `block` characters each.
std::int64_t BlockCountOf(std::int64_t articleChars, std::int64_t block);

// Why a resampling of `races` races over `articleChars` race characters under `settings` is
// refused: one line (UTF-8) naming the bound it passes, or empty when it stays within both.
std::string BootstrapBoundsProblem(const BootstrapSettings& settings, std::int64_t articleChars,
                                   std::int64_t races);

}  // namespace xuanshu
