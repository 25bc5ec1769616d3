// The block bootstrap over a corpus against its definition written again here: strata resampled
// apart in corpus order from one generator, blocks weighted.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/bootstrap.h"
#include "analysis/bootstrap_reference.h"

namespace xuanshu {
namespace {

using testing::ReferenceSplitMix;

BlockKeys Blocks(const std::vector<std::int64_t>& keys, std::int64_t block) {
  BlockKeys out(block);
  for (const std::int64_t k : keys)
    out.Add(k);
  return out;
}

// A block as the definition sees it.
struct RefBlock {
  std::int64_t keys;
  std::int64_t chars;
  std::int64_t weight;
};
using RefStratum = std::vector<RefBlock>;

// Replicate r's (keys, chars) sums for one side: one generator from the seed draws stratum after
// stratum, each stratum's replicates in turn, each replicate as many of the stratum's blocks as it
// holds, one draw a generator number modulo its block count.
std::vector<std::pair<std::int64_t, std::int64_t>> ReferenceCorpusSums(
    const std::vector<RefStratum>& strata, std::uint64_t seed, std::int64_t replicates) {
  std::uint64_t state = seed;
  std::vector<std::pair<std::int64_t, std::int64_t>> out(static_cast<std::size_t>(replicates));
  for (const RefStratum& stratum : strata) {
    for (std::int64_t r = 0; r < replicates; ++r) {
      for (std::size_t d = 0; d < stratum.size(); ++d) {
        const RefBlock& b = stratum[ReferenceSplitMix(state) % stratum.size()];
        out[static_cast<std::size_t>(r)].first += b.keys * b.weight;
        out[static_cast<std::size_t>(r)].second += b.chars * b.weight;
      }
    }
  }
  return out;
}

// An article of `keys` per race character, in blocks of `block`, as the definition sees it.
RefStratum RefArticle(const std::vector<std::int64_t>& keys, std::int64_t block,
                      std::int64_t weight) {
  RefStratum out;
  for (std::size_t start = 0; start < keys.size(); start += static_cast<std::size_t>(block)) {
    RefBlock b{0, 0, weight};
    for (std::size_t c = start; c < keys.size() && c < start + static_cast<std::size_t>(block);
         ++c) {
      b.keys += keys[c];
      ++b.chars;
    }
    out.push_back(b);
  }
  return out;
}

// A corpus of one article of weight 1 draws the blocks the single race draws: the same figures.
TEST(CorpusBootstrapTest, OneArticleOfWeightOneGivesTodaysFigures) {
  std::mt19937_64 rng(77);
  for (int round = 0; round < 60; ++round) {
    const std::int64_t n = std::uniform_int_distribution<std::int64_t>(0, 300)(rng);
    const std::int64_t block = std::vector<std::int64_t>{1, 7, 100}[round % 3];
    std::vector<std::int64_t> a;
    std::vector<std::int64_t> b;
    for (std::int64_t c = 0; c < n; ++c) {
      a.push_back(std::uniform_int_distribution<std::int64_t>(1, 4)(rng));
      b.push_back(a.back() + std::uniform_int_distribution<std::int64_t>(-1, 1)(rng));
    }
    const BootstrapSettings settings{round % 2 == 0 ? 1 : rng(), 199, block};
    CorpusKeys ca;
    CorpusKeys cb;
    ca.AddArticle(Blocks(a, block), 1);
    cb.AddArticle(Blocks(b, block), 1);
    const PairRaceConfidence single =
        ConfidenceOfPair(Blocks(a, block), Blocks(b, block), settings);
    const PairRaceConfidence corpus = ConfidenceOfCorpusPair(ca, cb, settings);
    EXPECT_EQ(corpus.pair, single.pair) << round;
    EXPECT_EQ(corpus.champion, single.champion) << round;
    EXPECT_EQ(corpus.challenger, single.challenger) << round;
  }
}

// Random corpora of articles and lists, weighted, against the definition.
TEST(CorpusBootstrapTest, StrataAreResampledApartWithTheirWeights) {
  std::mt19937_64 rng(2026);
  for (int round = 0; round < 40; ++round) {
    const std::int64_t block = std::vector<std::int64_t>{1, 3, 10}[round % 3];
    CorpusKeys keys;
    std::vector<RefStratum> strata;
    const int count = std::uniform_int_distribution<int>(1, 5)(rng);
    for (int s = 0; s < count; ++s) {
      if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
        keys.BeginList();
        RefStratum items;
        for (int i = std::uniform_int_distribution<int>(0, 6)(rng); i > 0; --i) {
          const std::int64_t chars = std::uniform_int_distribution<std::int64_t>(0, 3)(rng);
          const std::int64_t k = chars * 2 + std::uniform_int_distribution<std::int64_t>(0, 1)(rng);
          const std::int64_t w = std::uniform_int_distribution<std::int64_t>(1, 50)(rng);
          keys.AddItem(k, chars, w);
          if (chars > 0) items.push_back({k, chars, w});
        }
        strata.push_back(items);
        continue;
      }
      std::vector<std::int64_t> perChar;
      for (int c = std::uniform_int_distribution<int>(0, 40)(rng); c > 0; --c)
        perChar.push_back(std::uniform_int_distribution<std::int64_t>(1, 5)(rng));
      const std::int64_t weight = std::uniform_int_distribution<std::int64_t>(1, 4)(rng);
      keys.AddArticle(Blocks(perChar, block), weight);
      strata.push_back(RefArticle(perChar, block, weight));
    }
    const BootstrapSettings settings{rng(), 57, block};
    const ReplicateSums sums = ResampleCorpus({&keys}, settings);
    std::int64_t blocks = 0;
    for (const RefStratum& s : strata)
      blocks += static_cast<std::int64_t>(s.size());
    ASSERT_EQ(sums.blocks, blocks) << round;
    if (blocks == 0) {
      EXPECT_EQ(sums.replicates, 0);
      continue;
    }
    const auto want = ReferenceCorpusSums(strata, settings.seed, 57);
    ASSERT_EQ(sums.replicates, 57);
    for (std::int64_t r = 0; r < 57; ++r) {
      EXPECT_EQ(sums.Keys(r, 0), want[static_cast<std::size_t>(r)].first) << round << " " << r;
      EXPECT_EQ(sums.Chars(r, 0), want[static_cast<std::size_t>(r)].second) << round << " " << r;
    }
  }
}

// The two sums hold the same blocks and replicates and the same sums in every replicate.
void ExpectSameSums(const ReplicateSums& got, const ReplicateSums& want) {
  ASSERT_EQ(got.blocks, want.blocks);
  ASSERT_EQ(got.replicates, want.replicates);
  ASSERT_EQ(got.series, want.series);
  for (std::int64_t r = 0; r < want.replicates; ++r) {
    for (std::size_t k = 0; k < want.series; ++k) {
      ASSERT_EQ(got.Keys(r, k), want.Keys(r, k)) << r << " " << k;
      ASSERT_EQ(got.Chars(r, k), want.Chars(r, k)) << r << " " << k;
    }
  }
}

// Fed one stratum at a time, beside series of other shapes, the resampler gives every series, and
// every pair of one shape, the sums ResampleCorpus gives over the whole corpus: a stratum's draws
// depend only on the blocks before it and in it. Weights past 32 bits and past 64-bit sums too.
TEST(CorpusBootstrapTest, ResamplingStratumByStratumGivesTheWholeCorpusSums) {
  std::mt19937_64 rng(404);
  const std::vector<std::int64_t> weights = {1, 3, 1'000'000'000, std::int64_t{1} << 61};
  for (int round = 0; round < 30; ++round) {
    const std::int64_t block = std::vector<std::int64_t>{1, 4, 10}[round % 3];
    const int strata = std::uniform_int_distribution<int>(1, 4)(rng);
    const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 5)(rng);
    std::vector<std::vector<CorpusKeys>> parts(strata, std::vector<CorpusKeys>(count));
    for (int t = 0; t < strata; ++t) {
      const bool list = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
      const int shared = std::uniform_int_distribution<int>(0, 30)(rng);
      const std::int64_t weight =
          weights[std::uniform_int_distribution<std::size_t>(0, round % 2 == 0 ? 1 : 3)(rng)];
      for (std::size_t s = 0; s < count; ++s) {
        // Most series share the stratum's length; some have their own.
        const int length = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                               ? std::uniform_int_distribution<int>(0, 30)(rng)
                               : shared;
        CorpusKeys& keys = parts[t][s];
        if (list) {
          keys.BeginList();
          for (int i = 0; i < length; ++i) {
            const std::int64_t chars = std::uniform_int_distribution<std::int64_t>(1, 3)(rng);
            keys.AddItem(chars * 2 + i % 2, chars, weight + i);
          }
        } else {
          std::vector<std::int64_t> perChar;
          for (int c = 0; c < length; ++c)
            perChar.push_back(std::uniform_int_distribution<std::int64_t>(1, 5)(rng));
          keys.AddArticle(Blocks(perChar, block), weight);
        }
      }
    }
    const BootstrapSettings settings{rng(), 41, block};
    CorpusResampler resampler(count, settings);
    for (int t = 0; t < strata; ++t) {
      std::vector<const CorpusKeys*> stratum;
      for (const CorpusKeys& keys : parts[t])
        stratum.push_back(&keys);
      resampler.Add(stratum);
    }
    // The same strata as one corpus.
    std::vector<CorpusKeys> joined(count);
    for (std::size_t s = 0; s < count; ++s) {
      for (int t = 0; t < strata; ++t) {
        const CorpusKeys& part = parts[t][s];
        const CorpusKeys::Stratum& st = part.strata()[0];
        if (st.list) {
          joined[s].BeginList();
          for (std::size_t b = st.begin; b < st.end; ++b)
            joined[s].AddItem(part.Keys(b), part.Chars(st, b), part.Weight(st, b));
        } else {
          std::vector<std::int64_t> blockKeys;
          std::int64_t chars = 0;
          for (std::size_t b = st.begin; b < st.end; ++b) {
            blockKeys.push_back(part.Keys(b));
            chars += part.Chars(st, b);
          }
          joined[s].AddArticle(BlockKeys(block, chars, blockKeys), st.weight);
        }
      }
    }
    for (std::size_t a = 0; a < count; ++a) {
      SCOPED_TRACE(::testing::Message() << round << " series " << a);
      ExpectSameSums(resampler.Sums({a}), ResampleCorpus({&joined[a]}, settings));
      for (std::size_t b = a + 1; b < count; ++b) {
        SCOPED_TRACE(b);
        ExpectSameSums(resampler.Sums({a, b}), ResampleCorpus({&joined[a], &joined[b]}, settings));
      }
    }
  }
}

// Strata long enough that their replicates are shared out between two threads (an odd number of
// replicates, sums of 32 and of 64 bits) draw as the definition does, after a short stratum.
TEST(CorpusBootstrapTest, LongStrataSharedOutDrawAsTheDefinitionDoes) {
  std::mt19937_64 rng(8);
  for (const std::int64_t largest : {std::int64_t{3}, std::int64_t{1} << 40}) {
    SCOPED_TRACE(largest);
    CorpusKeys keys;
    std::vector<RefStratum> strata(2);
    keys.AddArticle(Blocks({1, 2, 3, 4, 5}, 2), 1);
    strata[0] = RefArticle({1, 2, 3, 4, 5}, 2, 1);
    keys.BeginList();
    for (int i = 0; i < 4099; ++i) {
      const std::int64_t chars = std::uniform_int_distribution<std::int64_t>(1, 4)(rng);
      const std::int64_t k = chars + std::uniform_int_distribution<std::int64_t>(0, 3)(rng);
      const std::int64_t w = std::uniform_int_distribution<std::int64_t>(1, largest)(rng);
      keys.AddItem(k, chars, w);
      strata[1].push_back({k, chars, w});
    }
    const BootstrapSettings settings{12345, 1025, 2};
    const ReplicateSums sums = ResampleCorpus({&keys}, settings);
    const auto want = ReferenceCorpusSums(strata, settings.seed, settings.replicates);
    ASSERT_EQ(sums.replicates, settings.replicates);
    for (std::int64_t r = 0; r < settings.replicates; ++r) {
      ASSERT_EQ(sums.Keys(r, 0), want[static_cast<std::size_t>(r)].first) << r;
      ASSERT_EQ(sums.Chars(r, 0), want[static_cast<std::size_t>(r)].second) << r;
    }
  }
}

// Two articles, of 150 and 30 characters, in blocks of 100: the first is cut into 100 and 50, the
// second is one block of 30, never a block of 100 running from the first into the second. Every
// replicate draws two blocks of the first and the one of the second.
TEST(CorpusBootstrapTest, BlocksNeverCrossAnArticle) {
  CorpusKeys keys;
  keys.AddArticle(Blocks(std::vector<std::int64_t>(150, 2), 100), 1);
  keys.AddArticle(Blocks(std::vector<std::int64_t>(30, 5), 100), 1);
  const ReplicateSums sums = ResampleCorpus({&keys}, BootstrapSettings{4, 500, 100});
  ASSERT_EQ(sums.blocks, 3);
  std::array<int, 3> seen{};
  for (std::int64_t r = 0; r < sums.replicates; ++r) {
    const std::int64_t first = sums.Chars(r, 0) - 30;
    ASSERT_TRUE(first == 200 || first == 150 || first == 100) << sums.Chars(r, 0);
    EXPECT_EQ(sums.Keys(r, 0), first * 2 + 150);
    ++seen[static_cast<std::size_t>((first - 100) / 50)];
  }
  for (const int n : seen)
    EXPECT_GT(n, 0);
}

// A weight multiplies what a block adds and draws nothing more: the replicates of an article of
// weight 3 are three times those of weight 1, so its interval is that of weight 1, and against a
// second article it tips the pooled figures as the article listed three times does.
TEST(CorpusBootstrapTest, AWeightMultipliesTheBlocksItDrawsNothingMore) {
  const std::vector<std::int64_t> a = {1, 2, 3, 1, 2, 2, 4, 1, 1, 3, 2, 2};
  CorpusKeys once;
  CorpusKeys thrice;
  once.AddArticle(Blocks(a, 2), 1);
  thrice.AddArticle(Blocks(a, 2), 3);
  const BootstrapSettings settings{9, 300, 2};
  const ReplicateSums one = ResampleCorpus({&once}, settings);
  const ReplicateSums three = ResampleCorpus({&thrice}, settings);
  for (std::int64_t r = 0; r < 300; ++r) {
    EXPECT_EQ(three.Keys(r, 0), 3 * one.Keys(r, 0));
    EXPECT_EQ(three.Chars(r, 0), 3 * one.Chars(r, 0));
  }
  EXPECT_EQ(IntervalOf(three, 0), IntervalOf(one, 0));
  EXPECT_EQ(one.blocks, three.blocks);
}

TEST(CorpusBootstrapTest, TheDifferenceIntervalIsTakenFromTheReplicates) {
  const std::vector<std::int64_t> a = {2, 2, 3, 1, 2, 2, 4, 1, 1, 3, 2, 2, 3, 3};
  std::vector<std::int64_t> b = a;
  b[0] += 3;
  b[9] += 1;
  CorpusKeys ka;
  CorpusKeys kb;
  ka.AddArticle(Blocks(a, 1), 2);
  kb.AddArticle(Blocks(b, 1), 2);
  const ReplicateSums sums = ResampleCorpus({&ka, &kb}, BootstrapSettings{1, 1000, 1});
  std::vector<std::int64_t> differences;
  for (std::int64_t r = 0; r < sums.replicates; ++r)
    differences.push_back(sums.Keys(r, 1) - sums.Keys(r, 0));
  std::sort(differences.begin(), differences.end());
  const std::optional<KeyDifferenceInterval> interval = DifferenceInterval(sums, 0, 1);
  ASSERT_TRUE(interval);
  EXPECT_EQ(interval->low, differences[24]);    // rank ⌈0.025 · 1000⌉ = 25
  EXPECT_EQ(interval->high, differences[974]);  // rank 975
  // Every replicate's difference is a whole number of the weighted changes: 0, 2, 6 or 8, …
  for (const std::int64_t d : differences)
    EXPECT_EQ(d % 2, 0);
  EXPECT_FALSE(DifferenceInterval(ResampleCorpus({}, {}), 0, 1));
}

}  // namespace
}  // namespace xuanshu
