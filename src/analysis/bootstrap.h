// Confidence figures by block bootstrap: is a race's result a property of the two input methods or
// of the article it ran over?
//
// A race charges each side's keys to the race characters in race order. The race characters are cut
// into consecutive blocks of `block` characters (the last block holds the rest); a replicate draws
// as many block indices as there are blocks, with replacement, from a SplitMix64 generator started
// at the seed, and sums per side the keys and the characters of the drawn blocks. Every figure is
// worked out exactly from those integer sums:
// - a pair: championBetter, the share of replicates in which the champion needs fewer keys (a tie
//   counting one half), rounded to four decimals, a half away from zero;
// - an entry: the 95 % interval of its keys per character, the replicates' keys ÷ characters in
//   ascending order at the ranks ⌈0.025·R⌉ and ⌈0.975·R⌉ (1-based), rounded to hundredths as keys
//   per character is.
//
// Each race (a pair, a solo race) starts its own generator at the seed, so the draws depend only on
// the seed and the number of blocks: races with as many blocks share them, and
// ResampleBlocks sums any number of such races in one pass.
//
// Over a corpus (arena/corpus_keys.h) each article, and each frequency list, is a stratum: a
// replicate draws, for each stratum, as many blocks as the stratum holds, with replacement, among
// that stratum's own blocks, so a block never spans two articles and an article's blocks are never
// drawn into another's place. A frequency list's blocks are its items. "Weights applied" means: a
// drawn block adds its keys and its characters each multiplied by its weight (an article's weight;
// an item's count). A weight multiplies what a block adds; it adds no draws. So the figures the
// replicates are drawn around, the pooled keys and characters, are exactly those of the article
// listed `weight` times; the spread is not: w listed copies would be drawn independently and
// narrow the interval as if they were w different texts, while a weight repeats one text's
// evidence and scales its spread with it.
// One generator started at the seed draws the whole corpus stratum after stratum in corpus order,
// each stratum's R replicates one after the other: for a stratum of n blocks with p blocks in the
// strata before it, draw d (0 … n−1) of replicate r (0 … R−1) is the generator's number at position
// R·p + r·n + d (0-based), modulo n. So a stratum's draws depend only on the seed, R, p and n, and
// the replicates' sums are built article by article as the corpus is read, keeping R sums per
// series. A corpus of one article of weight 1 draws exactly the blocks ResampleBlocks draws and
// gives the same figures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arena/block_keys.h"
#include "arena/corpus_keys.h"
#include "text/number_format.h"  // FormatTenThousandths

namespace xuanshu {

// The settings of the resampling, with their defaults.
struct BootstrapSettings {
  std::uint64_t seed = 1;
  std::int64_t replicates = 2000;  // 1 … kMaxReplicates
  std::int64_t block = 100;        // race characters per block, at least 1

  bool operator==(const BootstrapSettings&) const = default;
};

inline constexpr std::int64_t kMaxReplicates = 1'000'000;

// SplitMix64 (Steele, Lea and Flood): the generator of the draws.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  // The generator started at `seed` after `position` numbers (counted modulo 2⁶⁴).
  static SplitMix64 At(std::uint64_t seed, std::uint64_t position) {
    return SplitMix64(seed + position * kGamma);
  }
  // Passes over the next `count` numbers.
  void Skip(std::uint64_t count) { state_ += count * kGamma; }
  std::uint64_t Next() {
    state_ += kGamma;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

 private:
  static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;
  std::uint64_t state_;
};

// The sums of every replicate for several races of the same number of blocks and block length.
struct ReplicateSums {
  std::int64_t replicates = 0;
  std::int64_t blocks = 0;
  std::int64_t block = 0;
  std::size_t series = 0;
  std::vector<std::int64_t> keys;       // per replicate, `series` sums each: keys[r * series + k]
  std::vector<std::int64_t> lastDrawn;  // per replicate: how often the last block was drawn
  std::vector<std::int64_t> lastChars;  // per series: the characters of its last block
  // Over a corpus: per replicate, `series` sums of characters each (chars[r * series + k]); empty
  // when every block holds `block` characters but the last.
  std::vector<std::int64_t> chars;

  std::int64_t Keys(std::int64_t replicate, std::size_t k) const {
    return keys[static_cast<std::size_t>(replicate) * series + k];
  }
  // Every block holds `block` characters but the last (unless `chars` holds the sums).
  std::int64_t Chars(std::int64_t replicate, std::size_t k) const {
    if (!chars.empty()) return chars[static_cast<std::size_t>(replicate) * series + k];
    const std::int64_t last = lastDrawn[static_cast<std::size_t>(replicate)];
    return block * (blocks - last) + lastChars[k] * last;
  }
};

// Resamples the sides `series` (all with as many blocks of the same length) with one generator
// started at settings.seed: they draw the same blocks. With no race character no replicate is
// drawn.
ReplicateSums ResampleBlocks(const std::vector<const BlockKeys*>& series,
                             const BootstrapSettings& settings);

// ResampleBlocks over series of any lengths: those with as many blocks are resampled together
// (their draws are the same). For each series: its sums and its column in them.
struct ResampledSeries {
  std::shared_ptr<const ReplicateSums> sums;
  std::size_t column = 0;
};
std::vector<ResampledSeries> ResampleAll(const std::vector<const BlockKeys*>& series,
                                         const BootstrapSettings& settings);

// championBetter of the pair series `champion`, `challenger` in ten-thousandths (0 … 10000);
// nothing when there was no race character.
std::optional<std::int64_t> ChampionBetter(const ReplicateSums& sums, std::size_t champion,
                                           std::size_t challenger);

// The champion's keys less the challenger's, block by block: one series in place of two when only
// championBetter is wanted.
BlockKeys KeyDifference(const BlockKeys& champion, const BlockKeys& challenger);

// championBetter (first) and its counterpart for the challenger (second) from the series `k` of
// KeyDifference; nothing when there was no race character.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> BetterOfDifference(
    const ReplicateSums& sums, std::size_t k);

// The 95 % interval of keys per character, in hundredths.
struct KeysPerCharInterval {
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool operator==(const KeysPerCharInterval&) const = default;
};

// The interval of series `k`; nothing when there was no race character.
std::optional<KeysPerCharInterval> IntervalOf(const ReplicateSums& sums, std::size_t k);

// A pair's confidence, as reports show it.
struct PairConfidence {
  std::optional<std::int64_t> championBetter;  // ten-thousandths; nothing without race characters
  // The same for the challenger (worked out as championBetter is, so not always 1 − championBetter
  // after rounding).
  std::optional<std::int64_t> challengerBetter;
  std::int64_t blocks = 0;
  bool operator==(const PairConfidence&) const = default;
};

// One side's confidence, as reports show it.
struct SideConfidence {
  std::optional<KeysPerCharInterval> keysPerChar;
  std::int64_t blocks = 0;
  bool operator==(const SideConfidence&) const = default;
};

// A pair race's figures: championBetter and both sides' intervals from the same replicates.
struct PairRaceConfidence {
  PairConfidence pair;
  SideConfidence champion;
  SideConfidence challenger;
};
PairRaceConfidence ConfidenceOfPair(const BlockKeys& champion, const BlockKeys& challenger,
                                    const BootstrapSettings& settings);

// A solo race's interval.
SideConfidence ConfidenceOfSolo(const BlockKeys& side, const BootstrapSettings& settings);

// Resamples the sides `series` over a corpus (see above), all with the same strata of the same
// numbers of blocks (the sides of one pair race, say): they draw the same blocks. `blocks` is the
// blocks of all strata. With no block, or when a replicate's sums could pass 64 bits, no
// replicate is drawn (every figure is then nothing).
ReplicateSums ResampleCorpus(const std::vector<const CorpusKeys*>& series,
                             const BootstrapSettings& settings);

// The replicate sums of several series over a corpus, built stratum by stratum as the corpus is
// read (see above): per series it keeps R sums of keys and of characters, the numbers of blocks of
// its strata and a bound on its sums, never the blocks themselves. Series whose strata so far hold
// as many blocks, and whose new stratum does, draw the same blocks: they are drawn once.
class CorpusResampler {
 public:
  CorpusResampler(std::size_t series, const BootstrapSettings& settings);
  // Adds the strata of strata[s] to series s, in order; every strata[s] holds as many strata.
  void Add(const std::vector<const CorpusKeys*>& strata);
  // The sums of the series `members` (column c of the sums holds members[c]), as ResampleCorpus
  // gives them: no block when their strata differ in numbers of blocks; no replicate when there is
  // no block or a replicate's sums could pass 64 bits.
  ReplicateSums Sums(const std::vector<std::size_t>& members) const;

 private:
  struct Series {
    std::vector<std::size_t> shape;  // the blocks of each stratum
    std::uint64_t blocks = 0;        // of all its strata
    bool overflow = false;           // a replicate's sums could pass 64 bits
    // The largest sum a replicate can reach in any column (saturated past 64 bits).
    std::uint64_t keyBound = 0;
    std::uint64_t charBound = 0;
    std::vector<std::uint64_t> keys;  // per replicate (added modulo 2⁶⁴: exact unless overflow)
    std::vector<std::uint64_t> chars;  // per replicate
  };
  BootstrapSettings settings_;
  std::size_t replicates_ = 0;
  std::vector<Series> series_;
};

// A pair's figures over a corpus, as ConfidenceOfPair gives them over one article.
PairRaceConfidence ConfidenceOfCorpusPair(const CorpusKeys& champion, const CorpusKeys& challenger,
                                          const BootstrapSettings& settings);

// The 95 % interval of the challenger's keys less the champion's, over the replicates' sums
// (ascending, at the ranks ⌈0.025·R⌉ and ⌈0.975·R⌉): how far the key difference of a race could
// move over other texts of the same kind.
struct KeyDifferenceInterval {
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool operator==(const KeyDifferenceInterval&) const = default;
};
std::optional<KeyDifferenceInterval> DifferenceInterval(const ReplicateSums& sums,
                                                        std::size_t champion,
                                                        std::size_t challenger);

// The interval as text: "[1.98, 2.10]", or "" when there is none.
std::string FormatInterval(const std::optional<KeysPerCharInterval>& interval);

// How the figures were resampled, for a report (UTF-8): "按 100 字一块分 55 块，重抽 2000 次，种子
// 1", with a note when there was one block only (the interval is then the point value and
// championBetter 1, 0 or 0.5) or no race character at all.
std::string ResamplingNote(std::int64_t blocks, const BootstrapSettings& settings);

// The same over a corpus of `strata` articles and lists, each resampled on its own: "按 100 字一块
// 分 55 块，3 篇各自重抽 2000 次，种子 1"; with a frequency list among them "按 100
// 字一块（字频表一项 一块）分 55 块，3 份语料各自重抽 2000 次，种子 1".
std::string CorpusResamplingNote(std::int64_t blocks, std::size_t strata, bool lists,
                                 const BootstrapSettings& settings);

}  // namespace xuanshu
