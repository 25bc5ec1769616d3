// The block bootstrap of the confidence figures written a second time, straight from its
// definition and apart from the program's code, for the tests to compare against:
// - blocks: the race characters in consecutive blocks of L, the last one holding the rest;
// - SplitMix64 from the seed, one generator per race; a block index is a draw modulo the number of
//   blocks B; a replicate draws B indices and sums each side's keys and characters;
// - championBetter: (replicates with the champion's keys below the challenger's + half the
//   replicates with equal keys) ÷ R, rounded to four decimals, a half away from zero;
// - an interval: the replicates' keys ÷ characters in ascending order, the values at the ranks
//   ⌈0.025·R⌉ and ⌈0.975·R⌉ (1-based), rounded to two decimals, a half away from zero.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace xuanshu::testing {

__extension__ typedef __int128 ReferenceWide;

struct ReferenceConfidence {
  std::optional<std::int64_t> championBetter;  // ten-thousandths
  // Low and high bound in hundredths, per side.
  std::vector<std::optional<std::pair<std::int64_t, std::int64_t>>> intervals;
  std::int64_t blocks = 0;
};

inline std::uint64_t ReferenceSplitMix(std::uint64_t& s) {
  s += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = s;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// n ÷ d rounded to a whole number, a half away from zero (n, d ≥ 0, d > 0).
inline std::int64_t ReferenceRound(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return 2 * (n % d) >= d ? q + 1 : q;
}

// `sides`: the keys of each race character, in race order, per side (all of one length). With two
// sides the first is the champion.
inline ReferenceConfidence ReferenceBootstrap(const std::vector<std::vector<std::int64_t>>& sides,
                                              std::uint64_t seed, std::int64_t replicates,
                                              std::int64_t blockLength) {
  ReferenceConfidence out;
  out.intervals.resize(sides.size());
  const std::int64_t n = static_cast<std::int64_t>(sides.front().size());
  if (n == 0) return out;
  // Block b covers race characters [b·L, min((b+1)·L, n)).
  std::vector<std::int64_t> starts;
  for (std::int64_t start = 0; start < n; start += blockLength)
    starts.push_back(start);
  const std::int64_t blocks = static_cast<std::int64_t>(starts.size());
  out.blocks = blocks;
  std::uint64_t state = seed;
  std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> perSide(sides.size());
  std::int64_t below = 0;
  std::int64_t equal = 0;
  for (std::int64_t r = 0; r < replicates; ++r) {
    std::vector<std::int64_t> keys(sides.size(), 0);
    std::int64_t chars = 0;
    for (std::int64_t d = 0; d < blocks; ++d) {
      const std::int64_t b =
          static_cast<std::int64_t>(ReferenceSplitMix(state) % static_cast<std::uint64_t>(blocks));
      const std::int64_t end = std::min(starts[b] + blockLength, n);
      chars += end - starts[b];
      for (std::size_t s = 0; s < sides.size(); ++s) {
        for (std::int64_t c = starts[b]; c < end; ++c)
          keys[s] += sides[s][c];
      }
    }
    for (std::size_t s = 0; s < sides.size(); ++s)
      perSide[s].push_back({keys[s], chars});
    if (sides.size() == 2) {
      if (keys[0] < keys[1]) ++below;
      if (keys[0] == keys[1]) ++equal;
    }
  }
  if (sides.size() == 2)
    out.championBetter = ReferenceRound((2 * below + equal) * 10000, 2 * replicates);
  const std::int64_t lowRank = (25 * replicates + 999) / 1000;
  const std::int64_t highRank = (975 * replicates + 999) / 1000;
  for (std::size_t s = 0; s < sides.size(); ++s) {
    auto& v = perSide[s];
    std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
      return static_cast<ReferenceWide>(x.first) * y.second <
             static_cast<ReferenceWide>(y.first) * x.second;
    });
    const auto& low = v[lowRank - 1];
    const auto& high = v[highRank - 1];
    out.intervals[s] = std::pair{ReferenceRound(low.first * 100, low.second),
                                 ReferenceRound(high.first * 100, high.second)};
  }
  return out;
}

}  // namespace xuanshu::testing
