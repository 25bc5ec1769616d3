#include "analysis/bootstrap.h"

#include <algorithm>
#include <map>

#include "text/number_format.h"

namespace xuanshu {
namespace {

// Products of two counts of a replicate (each below 2⁶³) compared exactly.
__extension__ typedef __int128 Wide;

// ⌈per_mille × replicates ÷ 1000⌉, a 1-based rank.
std::int64_t RankAt(std::int64_t perMille, std::int64_t replicates) {
  return (perMille * replicates + 999) / 1000;
}

}  // namespace

void BlockKeys::AddTo(std::int64_t index, std::int64_t keys) {
  while (raceChars_ <= index)
    Add(0);
  keys_[static_cast<std::size_t>(index / block_)] += keys;
}

std::int64_t BlockKeys::keyTotal() const {
  std::int64_t total = 0;
  for (const std::int64_t k : keys_)
    total += k;
  return total;
}

ReplicateSums ResampleBlocks(const std::vector<const BlockKeys*>& series,
                             const BootstrapSettings& settings) {
  ReplicateSums sums;
  sums.series = series.size();
  if (series.empty()) return sums;
  const BlockKeys& first = *series.front();
  const std::int64_t raceChars = first.raceChars();
  const std::int64_t block = first.block();
  const std::size_t blocks = static_cast<std::size_t>(first.blockCount());
  sums.blocks = static_cast<std::int64_t>(blocks);
  if (blocks == 0) return sums;
  const std::size_t k = series.size();
  // The keys of every series block by block, so that a draw reads one row.
  std::vector<std::int64_t> rows(blocks * k);
  for (std::size_t s = 0; s < k; ++s) {
    for (std::size_t b = 0; b < blocks; ++b)
      rows[b * k + s] = series[s]->keys()[b];
  }
  const std::int64_t lastChars = raceChars - block * static_cast<std::int64_t>(blocks - 1);
  const std::size_t replicates =
      static_cast<std::size_t>(std::max<std::int64_t>(settings.replicates, 0));
  sums.replicates = static_cast<std::int64_t>(replicates);
  sums.chars.assign(replicates, 0);
  sums.keys.assign(replicates * k, 0);
  SplitMix64 random(settings.seed);
  const std::uint64_t b64 = blocks;
  for (std::size_t r = 0; r < replicates; ++r) {
    std::int64_t* out = sums.keys.data() + r * k;
    std::int64_t lastDrawn = 0;
    for (std::size_t d = 0; d < blocks; ++d) {
      const std::size_t index = static_cast<std::size_t>(random.Next() % b64);
      if (index + 1 == blocks) ++lastDrawn;
      const std::int64_t* row = rows.data() + index * k;
      for (std::size_t s = 0; s < k; ++s)
        out[s] += row[s];
    }
    // Every block holds `block` characters but the last.
    sums.chars[r] = block * (static_cast<std::int64_t>(blocks) - lastDrawn) + lastChars * lastDrawn;
  }
  return sums;
}

std::vector<ResampledSeries> ResampleAll(const std::vector<const BlockKeys*>& series,
                                         const BootstrapSettings& settings) {
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < series.size(); ++i)
    groups[{series[i]->raceChars(), series[i]->block()}].push_back(i);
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

std::optional<KeysPerCharInterval> IntervalOf(const ReplicateSums& sums, std::size_t k) {
  if (sums.blocks == 0 || sums.replicates == 0) return std::nullopt;
  struct Ratio {
    std::int64_t keys;
    std::int64_t chars;
  };
  std::vector<Ratio> ratios(static_cast<std::size_t>(sums.replicates));
  for (std::int64_t r = 0; r < sums.replicates; ++r)
    ratios[static_cast<std::size_t>(r)] = {sums.Keys(r, k),
                                           sums.chars[static_cast<std::size_t>(r)]};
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

std::string FormatInterval(const std::optional<KeysPerCharInterval>& interval) {
  if (!interval) return {};
  return "[" + FormatHundredths(interval->low) + ", " + FormatHundredths(interval->high) + "]";
}

std::string ResamplingNote(std::int64_t blocks, const BootstrapSettings& settings) {
  if (blocks == 0) return "没有比赛字，没有置信区间";
  std::string out = "按 " + std::to_string(settings.block) + " 字一块分 " + std::to_string(blocks) +
                    " 块，重抽 " + std::to_string(settings.replicates) + " 次，种子 " +
                    std::to_string(settings.seed);
  if (blocks == 1) out += "；只有一块：区间即原值，擂主更优的概率只能是 1、0 或 0.5";
  return out;
}

}  // namespace xuanshu
