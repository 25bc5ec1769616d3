#include "analysis/bootstrap.h"

#include <algorithm>
#include <limits>
#include <map>

#include "text/number_format.h"

namespace xuanshu {
namespace {

// Products of two counts of a replicate (each below 2⁶³) compared exactly.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

// ⌈per_mille × replicates ÷ 1000⌉, a 1-based rank.
std::int64_t RankAt(std::int64_t perMille, std::int64_t replicates) {
  return (perMille * replicates + 999) / 1000;
}

// a mod d without a division, exact for every 64-bit a and d > 0 (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation", 2019): the fraction M ≈ 2¹²⁸ ÷ d times a, its low 128 bits
// times d, the top 64 bits of that.
class Remainder {
 public:
  explicit Remainder(std::uint64_t d) : d_(d), m_(~UnsignedWide{0} / d + 1) {}
  std::uint64_t operator()(std::uint64_t a) const {
    const UnsignedWide low = m_ * a;
    const UnsignedWide bottom = (low & ~std::uint64_t{0}) * d_ >> 64;
    const UnsignedWide top = (low >> 64) * d_;
    return static_cast<std::uint64_t>((bottom + top) >> 64);
  }

 private:
  std::uint64_t d_;
  UnsignedWide m_;
};

// Rows are laid out in chunks of this many numbers, so that adding one is a loop of a fixed length
// the compiler turns into vector additions.
constexpr std::size_t kChunk = 8;

// sum[0, n) += row[0, n) for n a multiple of kChunk.
template <typename Number>
void AddRow(Number* __restrict sum, const Number* __restrict row, std::size_t n) {
  for (std::size_t c = 0; c < n; c += kChunk) {
    for (std::size_t i = 0; i < kChunk; ++i)
      sum[c + i] += row[c + i];
  }
}

// Fills sums.keys and sums.lastDrawn from the draws of `random`, each series' block keys held as
// `Number`: every replicate sum must fit in it.
template <typename Number>
void SumReplicates(const std::vector<const BlockKeys*>& series, SplitMix64& random,
                   ReplicateSums& sums) {
  const std::size_t k = series.size();
  const auto blocks = static_cast<std::size_t>(sums.blocks);
  const Remainder remainder(blocks);
  // The keys of every series block by block, so that a draw adds one row of consecutive numbers
  // (padded with zeros to whole chunks).
  const std::size_t stride = (k + kChunk - 1) / kChunk * kChunk;
  std::vector<Number> rows(blocks * stride, 0);
  for (std::size_t s = 0; s < k; ++s) {
    for (std::size_t b = 0; b < blocks; ++b)
      rows[b * stride + s] = static_cast<Number>(series[s]->keys()[b]);
  }
  std::vector<Number> sum(stride);
  for (std::size_t r = 0; r < static_cast<std::size_t>(sums.replicates); ++r) {
    std::fill(sum.begin(), sum.end(), 0);
    std::int64_t lastDrawn = 0;
    for (std::size_t d = 0; d < blocks; ++d) {
      const std::size_t index = remainder(random.Next());
      lastDrawn += index + 1 == blocks ? 1 : 0;
      AddRow(sum.data(), rows.data() + index * stride, stride);
    }
    sums.lastDrawn[r] = lastDrawn;
    for (std::size_t s = 0; s < k; ++s)
      sums.keys[r * k + s] = sum[s];
  }
}

// A corpus row's numbers come in chunks of this many: the two series of a pair fill one.
constexpr std::size_t kPairChunk = 4;

// sum[0, n) += row[0, n) × times for n a multiple of kPairChunk.
template <typename Number>
void AddScaledRow(Number* __restrict sum, const Number* __restrict row, Number times,
                  std::size_t n) {
  for (std::size_t c = 0; c < n; c += kPairChunk) {
    for (std::size_t i = 0; i < kPairChunk; ++i)
      sum[c + i] += row[c + i] * times;
  }
}

// Fills sums.keys and sums.chars from the draws of `random` over the strata of `shape`, each block
// a row of `stride` numbers (two per series: its weighted keys, its weighted characters) held as
// `Number`. A replicate first counts how often each block is drawn, then adds every row times its
// count in one pass over the rows: the sums are those of adding the drawn blocks one by one, and
// the draws touch only the counts. Every replicate sum, and so every product, must fit in `Number`.
template <typename Number>
void SumCorpusReplicates(const std::vector<const CorpusKeys*>& series, const CorpusKeys& shape,
                         SplitMix64& random, ReplicateSums& sums) {
  const std::size_t k = series.size();
  const std::size_t stride = (2 * k + kPairChunk - 1) / kPairChunk * kPairChunk;
  const std::size_t blocks = shape.blockCount();
  std::vector<Number> rows(blocks * stride, 0);
  for (std::size_t t = 0; t < shape.strata().size(); ++t) {
    const CorpusKeys::Stratum& stratum = shape.strata()[t];
    for (std::size_t b = stratum.begin; b < stratum.end; ++b) {
      for (std::size_t s = 0; s < k; ++s) {
        const CorpusKeys::Stratum& own = series[s]->strata()[t];
        const std::size_t at = own.begin + (b - stratum.begin);
        const std::int64_t weight = series[s]->Weight(own, at);
        rows[b * stride + 2 * s] = static_cast<Number>(series[s]->Keys(at) * weight);
        rows[b * stride + 2 * s + 1] = static_cast<Number>(series[s]->Chars(own, at) * weight);
      }
    }
  }
  std::vector<Remainder> remainders;
  for (const CorpusKeys::Stratum& stratum : shape.strata())
    remainders.emplace_back(std::max<std::uint64_t>(stratum.end - stratum.begin, 1));
  std::vector<Number> drawn(blocks);
  std::vector<Number> sum(stride);
  for (std::size_t r = 0; r < static_cast<std::size_t>(sums.replicates); ++r) {
    std::fill(drawn.begin(), drawn.end(), 0);
    for (std::size_t t = 0; t < shape.strata().size(); ++t) {
      const CorpusKeys::Stratum& stratum = shape.strata()[t];
      for (std::size_t d = stratum.begin; d < stratum.end; ++d)
        ++drawn[stratum.begin + remainders[t](random.Next())];
    }
    std::fill(sum.begin(), sum.end(), 0);
    for (std::size_t b = 0; b < blocks; ++b)
      AddScaledRow(sum.data(), rows.data() + b * stride, drawn[b], stride);
    for (std::size_t s = 0; s < k; ++s) {
      sums.keys[r * k + s] = sum[2 * s];
      sums.chars[r * k + s] = sum[2 * s + 1];
    }
  }
}

// The largest sum a replicate of `series` can reach in any of its columns: per stratum, its
// number of blocks times its largest weighted value. Exact; past 64 bits it is only compared.
Wide LargestCorpusSum(const std::vector<const CorpusKeys*>& series) {
  Wide largest = 0;
  for (const CorpusKeys* keys : series) {
    Wide keySum = 0;
    Wide charSum = 0;
    for (const CorpusKeys::Stratum& stratum : keys->strata()) {
      Wide keyTop = 0;
      Wide charTop = 0;
      for (std::size_t b = stratum.begin; b < stratum.end; ++b) {
        const Wide weight = keys->Weight(stratum, b);
        const std::int64_t key = keys->Keys(b);
        keyTop = std::max(keyTop, (key < 0 ? -static_cast<Wide>(key) : key) * weight);
        charTop = std::max(charTop, static_cast<Wide>(keys->Chars(stratum, b)) * weight);
      }
      const Wide n = static_cast<Wide>(stratum.end - stratum.begin);
      keySum += n * keyTop;
      charSum += n * charTop;
    }
    largest = std::max({largest, keySum, charSum});
  }
  return largest;
}

}  // namespace

ReplicateSums ResampleBlocks(const std::vector<const BlockKeys*>& series,
                             const BootstrapSettings& settings) {
  ReplicateSums sums;
  sums.series = series.size();
  if (series.empty()) return sums;
  const std::int64_t block = series.front()->block();
  const std::size_t blocks = static_cast<std::size_t>(series.front()->blockCount());
  sums.blocks = static_cast<std::int64_t>(blocks);
  sums.block = block;
  if (blocks == 0) return sums;
  const std::size_t k = series.size();
  for (std::size_t s = 0; s < k; ++s) {
    sums.lastChars.push_back(series[s]->raceChars() -
                             block * static_cast<std::int64_t>(blocks - 1));
  }
  const std::size_t replicates =
      static_cast<std::size_t>(std::max<std::int64_t>(settings.replicates, 0));
  sums.replicates = static_cast<std::int64_t>(replicates);
  sums.lastDrawn.assign(replicates, 0);
  sums.keys.assign(replicates * k, 0);
  SplitMix64 random(settings.seed);
  // A replicate sum is at most the number of blocks times the largest block (in size): when that
  // fits in 32 bits, so does every sum, and the additions are twice as many at once.
  std::int64_t largest = 0;
  for (const BlockKeys* keys : series) {
    for (const std::int64_t key : keys->keys())
      largest = std::max(largest, key < 0 ? -key : key);
  }
  if (largest <= std::numeric_limits<std::int32_t>::max() / static_cast<std::int64_t>(blocks)) {
    SumReplicates<std::int32_t>(series, random, sums);
  } else {
    SumReplicates<std::int64_t>(series, random, sums);
  }
  return sums;
}

std::vector<ResampledSeries> ResampleAll(const std::vector<const BlockKeys*>& series,
                                         const BootstrapSettings& settings) {
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < series.size(); ++i)
    groups[{series[i]->blockCount(), series[i]->block()}].push_back(i);
  std::vector<ResampledSeries> out(series.size());
  for (const auto& [key, members] : groups) {
    std::vector<const BlockKeys*> group;
    group.reserve(members.size());
    for (const std::size_t i : members)
      group.push_back(series[i]);
    const auto sums = std::make_shared<const ReplicateSums>(ResampleBlocks(group, settings));
    for (std::size_t c = 0; c < members.size(); ++c)
      out[members[c]] = {sums, c};
  }
  return out;
}

std::optional<std::int64_t> ChampionBetter(const ReplicateSums& sums, std::size_t champion,
                                           std::size_t challenger) {
  if (sums.blocks == 0 || sums.replicates == 0) return std::nullopt;
  // In halves: two per replicate the champion wins, one per tie.
  std::int64_t halves = 0;
  for (std::int64_t r = 0; r < sums.replicates; ++r) {
    const std::int64_t a = sums.Keys(r, champion);
    const std::int64_t b = sums.Keys(r, challenger);
    halves += a < b ? 2 : a == b ? 1 : 0;
  }
  return DivRoundHalfAway(halves * 10000, 2 * sums.replicates);
}

BlockKeys KeyDifference(const BlockKeys& champion, const BlockKeys& challenger) {
  std::vector<std::int64_t> keys = champion.keys();
  for (std::size_t b = 0; b < keys.size() && b < challenger.keys().size(); ++b)
    keys[b] -= challenger.keys()[b];
  return BlockKeys(champion.block(), champion.raceChars(), std::move(keys));
}

std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> BetterOfDifference(
    const ReplicateSums& sums, std::size_t k) {
  if (sums.blocks == 0 || sums.replicates == 0) return {};
  // In halves: two per replicate a side wins, one to each per tie.
  std::int64_t champion = 0;
  std::int64_t challenger = 0;
  for (std::int64_t r = 0; r < sums.replicates; ++r) {
    const std::int64_t d = sums.Keys(r, k);
    champion += d < 0 ? 2 : d == 0 ? 1 : 0;
    challenger += d > 0 ? 2 : d == 0 ? 1 : 0;
  }
  return {DivRoundHalfAway(champion * 10000, 2 * sums.replicates),
          DivRoundHalfAway(challenger * 10000, 2 * sums.replicates)};
}

std::optional<KeysPerCharInterval> IntervalOf(const ReplicateSums& sums, std::size_t k) {
  if (sums.blocks == 0 || sums.replicates == 0) return std::nullopt;
  struct Ratio {
    std::int64_t keys;
    std::int64_t chars;
  };
  std::vector<Ratio> ratios(static_cast<std::size_t>(sums.replicates));
  for (std::int64_t r = 0; r < sums.replicates; ++r)
    ratios[static_cast<std::size_t>(r)] = {sums.Keys(r, k), sums.Chars(r, k)};
  // keys ÷ chars compared exactly (chars > 0: every block holds a character).
  const auto less = [](const Ratio& x, const Ratio& y) {
    return static_cast<Wide>(x.keys) * y.chars < static_cast<Wide>(y.keys) * x.chars;
  };
  const auto at = [&](std::int64_t rank) {
    const auto nth = ratios.begin() + (rank - 1);
    std::nth_element(ratios.begin(), nth, ratios.end(), less);
    return RoundedHundredths(nth->keys, nth->chars);
  };
  KeysPerCharInterval interval;
  interval.low = at(RankAt(25, sums.replicates));
  interval.high = at(RankAt(975, sums.replicates));
  return interval;
}

PairRaceConfidence ConfidenceOfPair(const BlockKeys& champion, const BlockKeys& challenger,
                                    const BootstrapSettings& settings) {
  const ReplicateSums sums = ResampleBlocks({&champion, &challenger}, settings);
  PairRaceConfidence out;
  out.pair = {ChampionBetter(sums, 0, 1), ChampionBetter(sums, 1, 0), sums.blocks};
  out.champion = {IntervalOf(sums, 0), sums.blocks};
  out.challenger = {IntervalOf(sums, 1), sums.blocks};
  return out;
}

SideConfidence ConfidenceOfSolo(const BlockKeys& side, const BootstrapSettings& settings) {
  const ReplicateSums sums = ResampleBlocks({&side}, settings);
  return {IntervalOf(sums, 0), sums.blocks};
}

ReplicateSums ResampleCorpus(const std::vector<const CorpusKeys*>& series,
                             const BootstrapSettings& settings) {
  ReplicateSums sums;
  sums.series = series.size();
  sums.block = settings.block;
  if (series.empty()) return sums;
  const CorpusKeys& shape = *series.front();
  for (const CorpusKeys* keys : series) {
    if (keys->strata().size() != shape.strata().size()) return sums;
    for (std::size_t t = 0; t < shape.strata().size(); ++t) {
      const CorpusKeys::Stratum& a = keys->strata()[t];
      const CorpusKeys::Stratum& b = shape.strata()[t];
      if (a.end - a.begin != b.end - b.begin) return sums;
    }
  }
  sums.blocks = static_cast<std::int64_t>(shape.blockCount());
  if (sums.blocks == 0) return sums;
  // Sums past 64 bits would be wrong: no replicate then.
  const Wide largest = LargestCorpusSum(series);
  if (largest > std::numeric_limits<std::int64_t>::max()) return sums;
  const std::size_t replicates =
      static_cast<std::size_t>(std::max<std::int64_t>(settings.replicates, 0));
  sums.replicates = static_cast<std::int64_t>(replicates);
  sums.lastDrawn.assign(replicates, 0);
  sums.keys.assign(replicates * series.size(), 0);
  sums.chars.assign(replicates * series.size(), 0);
  SplitMix64 random(settings.seed);
  if (largest <= std::numeric_limits<std::int32_t>::max()) {
    SumCorpusReplicates<std::int32_t>(series, shape, random, sums);
  } else {
    SumCorpusReplicates<std::int64_t>(series, shape, random, sums);
  }
  return sums;
}

PairRaceConfidence ConfidenceOfCorpusPair(const CorpusKeys& champion, const CorpusKeys& challenger,
                                          const BootstrapSettings& settings) {
  const ReplicateSums sums = ResampleCorpus({&champion, &challenger}, settings);
  PairRaceConfidence out;
  out.pair = {ChampionBetter(sums, 0, 1), ChampionBetter(sums, 1, 0), sums.blocks};
  out.champion = {IntervalOf(sums, 0), sums.blocks};
  out.challenger = {IntervalOf(sums, 1), sums.blocks};
  return out;
}

std::optional<KeyDifferenceInterval> DifferenceInterval(const ReplicateSums& sums,
                                                        std::size_t champion,
                                                        std::size_t challenger) {
  if (sums.blocks == 0 || sums.replicates == 0) return std::nullopt;
  std::vector<std::int64_t> differences(static_cast<std::size_t>(sums.replicates));
  for (std::int64_t r = 0; r < sums.replicates; ++r)
    differences[static_cast<std::size_t>(r)] = sums.Keys(r, challenger) - sums.Keys(r, champion);
  const auto at = [&](std::int64_t rank) {
    const auto nth = differences.begin() + (rank - 1);
    std::nth_element(differences.begin(), nth, differences.end());
    return *nth;
  };
  KeyDifferenceInterval interval;
  interval.low = at(RankAt(25, sums.replicates));
  interval.high = at(RankAt(975, sums.replicates));
  return interval;
}

std::string FormatInterval(const std::optional<KeysPerCharInterval>& interval) {
  if (!interval) return {};
  return "[" + FormatFixed(interval->low, 2) + ", " + FormatFixed(interval->high, 2) + "]";
}

std::string ResamplingNote(std::int64_t blocks, const BootstrapSettings& settings) {
  if (blocks == 0) return "没有比赛字，没有置信区间";
  std::string out = "按 " + std::to_string(settings.block) + " 字一块分 " + std::to_string(blocks) +
                    " 块，重抽 " + std::to_string(settings.replicates) + " 次，种子 " +
                    std::to_string(settings.seed);
  if (blocks == 1) out += "；只有一块：区间即原值，擂主更优的概率只能是 1、0 或 0.5";
  return out;
}

std::string CorpusResamplingNote(std::int64_t blocks, std::size_t strata, bool lists,
                                 const BootstrapSettings& settings) {
  if (blocks == 0) return "没有比赛字，没有置信区间";
  std::string out = "按 " + std::to_string(settings.block) + " 字一块";
  if (lists) out += "（字频表一项一块）";
  out += "分 " + std::to_string(blocks) + " 块，" + std::to_string(strata) +
         (lists ? " 份语料各自重抽 " : " 篇各自重抽 ") + std::to_string(settings.replicates) +
         " 次，种子 " + std::to_string(settings.seed);
  return out;
}

}  // namespace xuanshu
