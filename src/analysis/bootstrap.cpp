#include "analysis/bootstrap.h"

#include <algorithm>
#include <future>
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

// The stratum `t` of the members of a group: each member's keys over the corpus and where its
// sums go.
struct StratumMember {
  const CorpusKeys* keys = nullptr;
  std::uint64_t* keySums = nullptr;  // per replicate
  std::uint64_t* charSums = nullptr;
};

// The numbers a stratum's draws add: per block a row of `stride` numbers, one per distinct column
// (a member's weighted keys or characters; the two sides of a pair count the same characters, a
// solo's sides the same keys), padded with zeros to whole chunks; and where each member's keys and
// characters are in a row.
template <typename Number>
struct StratumRows {
  std::size_t stride = 0;
  std::vector<Number> rows;
  std::vector<std::pair<std::size_t, std::size_t>> columns;  // per member: keys, characters
};

template <typename Number>
StratumRows<Number> RowsOf(const std::vector<StratumMember>& members, std::size_t t,
                           std::size_t n) {
  std::vector<std::vector<Number>> distinct;
  const auto column = [&](std::vector<Number> values) {
    for (std::size_t c = 0; c < distinct.size(); ++c) {
      if (distinct[c] == values) return c;
    }
    distinct.push_back(std::move(values));
    return distinct.size() - 1;
  };
  StratumRows<Number> out;
  for (const StratumMember& member : members) {
    const CorpusKeys& keys = *member.keys;
    const CorpusKeys::Stratum& own = keys.strata()[t];
    std::vector<Number> weightedKeys(n);
    std::vector<Number> weightedChars(n);
    for (std::size_t b = 0; b < n; ++b) {
      const std::size_t at = own.begin + b;
      const Wide weight = keys.Weight(own, at);
      weightedKeys[b] = static_cast<Number>(keys.Keys(at) * weight);
      weightedChars[b] = static_cast<Number>(keys.Chars(own, at) * weight);
    }
    const std::size_t k = column(std::move(weightedKeys));
    out.columns.emplace_back(k, column(std::move(weightedChars)));
  }
  out.stride = (distinct.size() + kPairChunk - 1) / kPairChunk * kPairChunk;
  out.rows.assign(n * out.stride, 0);
  for (std::size_t c = 0; c < distinct.size(); ++c) {
    for (std::size_t b = 0; b < n; ++b)
      out.rows[b * out.stride + c] = distinct[c][b];
  }
  return out;
}

// sum[0, stride) += Σ_b rows[b·stride …] × drawn[b] over the n rows, a chunk of columns at a time
// summed in place of one row at a time.
template <typename Number>
void AddCountedRows(Number* __restrict sum, const Number* __restrict rows,
                    const std::uint32_t* __restrict drawn, std::size_t n, std::size_t stride) {
  static_assert(kPairChunk == 4);
  for (std::size_t c = 0; c < stride; c += kPairChunk) {
    // Four running sums the compiler keeps in registers.
    Number a = 0;
    Number b = 0;
    Number d = 0;
    Number e = 0;
    const Number* row = rows + c;
    for (std::size_t block = 0; block < n; ++block, row += stride) {
      const auto times = static_cast<Number>(drawn[block]);
      a += row[0] * times;
      b += row[1] * times;
      d += row[2] * times;
      e += row[3] * times;
    }
    sum[c] += a;
    sum[c + 1] += b;
    sum[c + 2] += d;
    sum[c + 3] += e;
  }
}

// Adds to every member's sums the replicates [first, last) of one stratum of `n` blocks, `random`
// standing at replicate `first`'s first draw. A replicate first counts how often each block is
// drawn, then adds every row times its count in one pass over the rows: the sums are those of
// adding the drawn blocks one by one, and the draws touch only the counts. A signed `Number` must
// hold every replicate sum of the stratum; an unsigned one adds modulo its size.
template <typename Number>
void SumReplicateRange(const std::vector<StratumMember>& members, const StratumRows<Number>& rows,
                       std::size_t n, SplitMix64 random, std::size_t first, std::size_t last) {
  const Remainder remainder(n);
  std::vector<Number> sum(rows.stride);
  std::vector<std::uint32_t> drawn(n);
  for (std::size_t r = first; r < last; ++r) {
    std::fill(drawn.begin(), drawn.end(), 0);
    for (std::size_t d = 0; d < n; ++d)
      ++drawn[remainder(random.Next())];
    std::fill(sum.begin(), sum.end(), 0);
    AddCountedRows(sum.data(), rows.rows.data(), drawn.data(), n, rows.stride);
    for (std::size_t m = 0; m < members.size(); ++m) {
      members[m].keySums[r] += static_cast<std::uint64_t>(sum[rows.columns[m].first]);
      members[m].charSums[r] += static_cast<std::uint64_t>(sum[rows.columns[m].second]);
    }
  }
}

// Draws this many blocks or more (replicates × blocks) are shared out between two threads.
constexpr std::size_t kSharedDraws = std::size_t{1} << 22;

// Adds to every member's sums the draws of `replicates` replicates of one stratum of `n` blocks,
// `random` standing at the stratum's first draw. The replicates draw from consecutive stretches of
// the generator, so the second half can start where its draws stand and run beside the first.
template <typename Number>
void SumStratum(const std::vector<StratumMember>& members, std::size_t t, std::size_t n,
                SplitMix64 random, std::size_t replicates) {
  const StratumRows<Number> rows = RowsOf<Number>(members, t, n);
  if (replicates < 2 || replicates * n < kSharedDraws) {
    SumReplicateRange(members, rows, n, random, 0, replicates);
    return;
  }
  const std::size_t half = replicates / 2;
  SplitMix64 second = random;
  second.Skip(static_cast<std::uint64_t>(half) * n);
  std::future<void> other = std::async(
      std::launch::async, [&] { SumReplicateRange(members, rows, n, second, half, replicates); });
  SumReplicateRange(members, rows, n, random, 0, half);
  other.get();
}

// The largest weighted keys (in size) and characters of a block of stratum `t` of `keys`.
std::pair<Wide, Wide> LargestBlock(const CorpusKeys& keys, std::size_t t) {
  const CorpusKeys::Stratum& stratum = keys.strata()[t];
  Wide keyTop = 0;
  Wide charTop = 0;
  for (std::size_t b = stratum.begin; b < stratum.end; ++b) {
    const Wide weight = keys.Weight(stratum, b);
    const std::int64_t key = keys.Keys(b);
    keyTop = std::max(keyTop, (key < 0 ? -static_cast<Wide>(key) : key) * weight);
    charTop = std::max(charTop, static_cast<Wide>(keys.Chars(stratum, b)) * weight);
  }
  return {keyTop, charTop};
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

CorpusResampler::CorpusResampler(std::size_t series, const BootstrapSettings& settings)
    : settings_(settings),
      replicates_(static_cast<std::size_t>(std::max<std::int64_t>(settings.replicates, 0))),
      series_(series) {
  for (Series& s : series_) {
    s.keys.assign(replicates_, 0);
    s.chars.assign(replicates_, 0);
  }
}

void CorpusResampler::Add(const std::vector<const CorpusKeys*>& strata) {
  if (strata.empty()) return;
  constexpr Wide kLargest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t t = 0; t < strata.front()->strata().size(); ++t) {
    // The series by the blocks before this stratum and in it: each group draws the same blocks.
    std::map<std::pair<std::uint64_t, std::size_t>, std::vector<std::size_t>> groups;
    std::vector<Wide> largest(series_.size(), 0);
    for (std::size_t s = 0; s < series_.size(); ++s) {
      const CorpusKeys::Stratum& stratum = strata[s]->strata()[t];
      const std::size_t n = stratum.end - stratum.begin;
      Series& series = series_[s];
      const auto [keyTop, charTop] = LargestBlock(*strata[s], t);
      largest[s] = std::max(keyTop, charTop) * static_cast<Wide>(n);
      const Wide keyBound = series.keyBound + keyTop * static_cast<Wide>(n);
      const Wide charBound = series.charBound + charTop * static_cast<Wide>(n);
      if (keyBound > kLargest || charBound > kLargest) series.overflow = true;
      series.keyBound = static_cast<std::uint64_t>(std::min(keyBound, kLargest));
      series.charBound = static_cast<std::uint64_t>(std::min(charBound, kLargest));
      series.shape.push_back(n);
      if (n > 0) groups[{series.blocks, n}].push_back(s);
    }
    for (const auto& [at, group] : groups) {
      const auto [before, n] = at;
      std::vector<StratumMember> members;
      Wide groupLargest = 0;
      for (const std::size_t s : group) {
        members.push_back({strata[s], series_[s].keys.data(), series_[s].chars.data()});
        groupLargest = std::max(groupLargest, largest[s]);
      }
      const SplitMix64 random =
          SplitMix64::At(settings_.seed, static_cast<std::uint64_t>(replicates_) * before);
      if (groupLargest <= std::numeric_limits<std::int32_t>::max()) {
        SumStratum<std::int32_t>(members, t, n, random, replicates_);
      } else {
        SumStratum<std::uint64_t>(members, t, n, random, replicates_);
      }
    }
    for (std::size_t s = 0; s < series_.size(); ++s)
      series_[s].blocks += series_[s].shape.back();
  }
}

ReplicateSums CorpusResampler::Sums(const std::vector<std::size_t>& members) const {
  ReplicateSums sums;
  sums.series = members.size();
  sums.block = settings_.block;
  if (members.empty()) return sums;
  const Series& first = series_[members.front()];
  bool overflow = false;
  for (const std::size_t m : members) {
    if (series_[m].shape != first.shape) return sums;
    overflow = overflow || series_[m].overflow;
  }
  sums.blocks = static_cast<std::int64_t>(first.blocks);
  // Sums past 64 bits would be wrong: no replicate then.
  if (sums.blocks == 0 || overflow) return sums;
  const std::size_t k = members.size();
  sums.replicates = static_cast<std::int64_t>(replicates_);
  sums.lastDrawn.assign(replicates_, 0);
  sums.keys.resize(replicates_ * k);
  sums.chars.resize(replicates_ * k);
  for (std::size_t c = 0; c < k; ++c) {
    const Series& s = series_[members[c]];
    for (std::size_t r = 0; r < replicates_; ++r) {
      sums.keys[r * k + c] = static_cast<std::int64_t>(s.keys[r]);
      sums.chars[r * k + c] = static_cast<std::int64_t>(s.chars[r]);
    }
  }
  return sums;
}

ReplicateSums ResampleCorpus(const std::vector<const CorpusKeys*>& series,
                             const BootstrapSettings& settings) {
  ReplicateSums sums;
  sums.series = series.size();
  sums.block = settings.block;
  if (series.empty()) return sums;
  for (const CorpusKeys* keys : series) {
    if (keys->strata().size() != series.front()->strata().size()) return sums;
  }
  CorpusResampler resampler(series.size(), settings);
  resampler.Add(series);
  std::vector<std::size_t> members(series.size());
  for (std::size_t s = 0; s < members.size(); ++s)
    members[s] = s;
  return resampler.Sums(members);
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
