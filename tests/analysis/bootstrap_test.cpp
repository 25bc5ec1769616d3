/*
 * Checks the block bootstrap against a reference definition written separately in the test. Each
 * race character's keys are summed into consecutive blocks, and replicates redraw those blocks
 * from a seeded SplitMix64 generator. A pair race's figures must match the reference exactly: how
 * often each side is better, in ten-thousandths, and each side's keys-per-character interval, in
 * hundredths. Further cases cover empty and one-block races, many races resampled in one pass,
 * text formatting, the note, and the bounds that refuse runs too large to do.
 */
#include "analysis/bootstrap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/bootstrap_bounds.h"
#include "analysis/bootstrap_reference.h"

namespace xuanshu {
namespace {

using testing::ReferenceBootstrap;

// Adds one race character at a time, each with its key count, so full blocks fill in order and the
// last block holds whatever remains.
BlockKeys Blocks(const std::vector<std::int64_t>& keys, std::int64_t block) {
  BlockKeys out(block);
  for (const std::int64_t k : keys)
    out.Add(k);
  return out;
}

// Turns an optional interval into a comparable (low, high) pair so it can be checked against the
// reference's intervals; no interval gives nullopt.
std::optional<std::pair<std::int64_t, std::int64_t>> Pair(
    const std::optional<KeysPerCharInterval>& interval) {
  if (!interval) return std::nullopt;
  return std::pair{interval->low, interval->high};
}

// Steele, Lea and Flood's published outputs for the seed 1234567.
TEST(BootstrapTest, SplitMix64GivesThePublishedValues) {
  SplitMix64 random(1234567);
  EXPECT_EQ(random.Next(), 6457827717110365317ULL);
  EXPECT_EQ(random.Next(), 3203168211198807973ULL);
  EXPECT_EQ(random.Next(), 9817491932198370423ULL);
}

TEST(BootstrapTest, BlocksAreConsecutiveAndTheLastHoldsTheRest) {
  // Seven characters in blocks of 3: 1+2+3 = 6, 4+5+6 = 15, and 7 alone in a short last block.
  const BlockKeys keys = Blocks({1, 2, 3, 4, 5, 6, 7}, 3);
  EXPECT_EQ(keys.raceChars(), 7);
  EXPECT_EQ(keys.keys(), (std::vector<std::int64_t>{6, 15, 7}));
  EXPECT_EQ(keys.keyTotal(), 28);
  BlockKeys charged(3);
  charged.AddTo(0, 2);
  // Charging index 4 still counts the skipped characters as race characters, so there are 5
  // characters: block {0,1,2} holds 2 and block {3,4} holds 5 + 1 = 6.
  charged.AddTo(4, 5);  // characters 1 … 3 charged nothing
  charged.AddTo(4, 1);
  EXPECT_EQ(charged.raceChars(), 5);
  EXPECT_EQ(charged.keys(), (std::vector<std::int64_t>{2, 6}));
}

// Random races of every shape against the definition written again in the test: lengths below,
// at and past one block, blocks of one character, one replicate, odd replicate counts.
TEST(BootstrapTest, PairAndIntervalsEqualTheDefinitionOnRandomRaces) {
  // A fixed seed makes any failing round reproducible; the trace string names its length, block
  // size, replicates and seed.
  std::mt19937_64 rng(20261214);
  for (int round = 0; round < 200; ++round) {
    const std::int64_t n = std::uniform_int_distribution<std::int64_t>(0, 400)(rng);
    const std::int64_t block = std::vector<std::int64_t>{1, 2, 7, 100, 500}[round % 5];
    // The block size changes every round and the replicate count every five rounds, so all 25
    // combinations recur across the 200 rounds.
    const std::int64_t replicates = std::vector<std::int64_t>{1, 3, 40, 199, 1000}[round / 5 % 5];
    // Every fourth round uses seed 1; the others take a fresh seed from the test's generator.
    const std::uint64_t seed = round % 4 == 0 ? 1 : rng();
    std::vector<std::vector<std::int64_t>> sides(2);
    for (std::int64_t c = 0; c < n; ++c) {
      // Close sides, so that ties and near ties happen.
      const std::int64_t base = std::uniform_int_distribution<std::int64_t>(1, 4)(rng);
      sides[0].push_back(base);
      sides[1].push_back(base + std::uniform_int_distribution<std::int64_t>(-1, 1)(rng));
    }
    const BootstrapSettings settings{seed, replicates, block};
    const PairRaceConfidence got =
        ConfidenceOfPair(Blocks(sides[0], block), Blocks(sides[1], block), settings);
    const testing::ReferenceConfidence want = ReferenceBootstrap(sides, seed, replicates, block);
    const std::string where = "n " + std::to_string(n) + " L " + std::to_string(block) + " R " +
                              std::to_string(replicates) + " seed " + std::to_string(seed);
    EXPECT_EQ(got.pair.championBetter, want.championBetter) << where;
    // The challenger's figure is the reference run with the sides swapped: the swapped run's
    // champion is this run's challenger.
    EXPECT_EQ(got.pair.challengerBetter,
              ReferenceBootstrap({sides[1], sides[0]}, seed, replicates, block).championBetter)
        << where;
    EXPECT_EQ(got.pair.blocks, want.blocks) << where;
    // The same from the difference of the two sides alone.
    const BlockKeys difference = KeyDifference(Blocks(sides[0], block), Blocks(sides[1], block));
    // Resampling only the per-block difference must give the same verdicts, so the pair figures
    // depend on nothing but the difference of the two sides.
    const auto [champion, challenger] =
        BetterOfDifference(ResampleBlocks({&difference}, settings), 0);
    EXPECT_EQ(champion, got.pair.championBetter) << where;
    EXPECT_EQ(challenger, got.pair.challengerBetter) << where;
    EXPECT_EQ(Pair(got.champion.keysPerChar), want.intervals[0]) << where;
    EXPECT_EQ(Pair(got.challenger.keysPerChar), want.intervals[1]) << where;
    // A solo race draws as a pair does from its own generator.
    const SideConfidence solo = ConfidenceOfSolo(Blocks(sides[1], block), settings);
    EXPECT_EQ(Pair(solo.keysPerChar),
              ReferenceBootstrap({sides[1]}, seed, replicates, block).intervals[0])
        << where;
  }
}

// Blocks of hundreds of millions of keys: sums past 32 bits are kept whole.
TEST(BootstrapTest, LargeKeyCountsAreSummedExactly) {
  std::mt19937_64 rng(3);
  std::vector<std::vector<std::int64_t>> sides(2);
  for (int c = 0; c < 60; ++c) {
    // Up to 4e8 keys per character and 4 characters per block give block sums up to 1.6e9. With 15
    // blocks a replicate reaches about 2.4e10, well past 2^32.
    const std::int64_t base = std::uniform_int_distribution<std::int64_t>(1, 400'000'000)(rng);
    sides[0].push_back(base);
    sides[1].push_back(base + std::uniform_int_distribution<std::int64_t>(-9, 9)(rng));
  }
  const BootstrapSettings settings{8, 300, 4};
  const PairRaceConfidence got =
      ConfidenceOfPair(Blocks(sides[0], 4), Blocks(sides[1], 4), settings);
  const testing::ReferenceConfidence want = ReferenceBootstrap(sides, 8, 300, 4);
  EXPECT_EQ(got.pair.championBetter, want.championBetter);
  EXPECT_EQ(Pair(got.champion.keysPerChar), want.intervals[0]);
  EXPECT_EQ(Pair(got.challenger.keysPerChar), want.intervals[1]);
}

TEST(BootstrapTest, NoRaceCharacterGivesNoFigure) {
  // Empty sides under default settings have no blocks to draw, so no share and no interval is
  // produced.
  const PairRaceConfidence got = ConfidenceOfPair(BlockKeys(100), BlockKeys(100), {});
  EXPECT_FALSE(got.pair.championBetter);
  EXPECT_FALSE(got.champion.keysPerChar);
  EXPECT_FALSE(got.challenger.keysPerChar);
  EXPECT_EQ(got.pair.blocks, 0);
}

// One block: every replicate is the race itself.
TEST(BootstrapTest, OneBlockGivesThePointValueAndACertainPair) {
  struct Case {
    std::vector<std::int64_t> champion, challenger;
    std::int64_t better;
  };
  for (const Case& c :
       {Case{{2, 2, 1}, {3, 2, 2}, 10000}, Case{{4, 2}, {3, 2}, 0}, Case{{1, 3}, {2, 2}, 5000}}) {
    const PairRaceConfidence got =
        ConfidenceOfPair(Blocks(c.champion, 100), Blocks(c.challenger, 100), {7, 2000, 100});
    EXPECT_EQ(got.pair.championBetter, c.better);
    EXPECT_EQ(got.pair.blocks, 1);
    ASSERT_TRUE(got.champion.keysPerChar);
    const std::int64_t keys = Blocks(c.champion, 100).keyTotal();
    const auto chars = static_cast<std::int64_t>(c.champion.size());
    // keys ÷ chars in hundredths, a half away from zero: 5 ÷ 3 is 1.67, 6 ÷ 2 is 3.
    const std::int64_t point = (keys * 200 + chars) / (2 * chars);
    EXPECT_EQ(got.champion.keysPerChar->low, point);
    EXPECT_EQ(got.champion.keysPerChar->high, point);
  }
}

TEST(BootstrapTest, IdenticalSidesAreAnEvenBet) {
  std::mt19937_64 rng(5);
  std::vector<std::int64_t> keys;
  for (int c = 0; c < 1234; ++c)
    keys.push_back(std::uniform_int_distribution<std::int64_t>(1, 5)(rng));
  const PairRaceConfidence got = ConfidenceOfPair(Blocks(keys, 10), Blocks(keys, 10), {});
  // The sides are equal in every replicate, and each tie counts half, so the share is exactly
  // 5000. With 124 blocks of varied sums the interval still has width.
  EXPECT_EQ(got.pair.championBetter, 5000);
  EXPECT_EQ(got.champion.keysPerChar, got.challenger.keysPerChar);
  EXPECT_LT(got.champion.keysPerChar->low, got.champion.keysPerChar->high);
}

// Races of different lengths resampled together give what each gives alone.
TEST(BootstrapTest, ResamplingManyRacesAtOnceEqualsOneByOne) {
  std::mt19937_64 rng(9);
  std::vector<BlockKeys> races;
  // In blocks of 50, lengths 350 and 349 make seven blocks, 351 makes eight, 99 makes two, and 0
  // makes none. The empty race is included to check it gets a column too.
  for (const std::int64_t n : {350, 0, 351, 350, 99, 350, 349}) {
    std::vector<std::int64_t> keys;
    for (std::int64_t c = 0; c < n; ++c)
      keys.push_back(std::uniform_int_distribution<std::int64_t>(1, 6)(rng));
    races.push_back(Blocks(keys, 50));
  }
  const BootstrapSettings settings{42, 300, 50};
  std::vector<const BlockKeys*> series;
  for (const BlockKeys& race : races)
    series.push_back(&race);
  const std::vector<ResampledSeries> all = ResampleAll(series, settings);
  ASSERT_EQ(all.size(), races.size());
  for (std::size_t i = 0; i < races.size(); ++i) {
    const SideConfidence alone = ConfidenceOfSolo(races[i], settings);
    // IntervalOf reads the race's own column out of the possibly shared sums.
    EXPECT_EQ(IntervalOf(*all[i].sums, all[i].column), alone.keysPerChar) << i;
    EXPECT_EQ(all[i].sums->blocks, alone.blocks) << i;
  }
  // The races of seven blocks share one pass, each with its own last block.
  EXPECT_EQ(all[0].sums, all[3].sums);
  EXPECT_EQ(all[0].sums, all[5].sums);
  EXPECT_EQ(all[0].sums, all[6].sums);
  EXPECT_NE(all[0].sums, all[2].sums);
}

TEST(BootstrapTest, FormatsTenThousandthsInTheShortestForm) {
  // Ten-thousandths are written with trailing zeros dropped, and with no decimal point when the
  // value is whole.
  for (const auto& [value, text] :
       std::vector<std::pair<std::int64_t, std::string>>{{0, "0"},
                                                         {10000, "1"},
                                                         {5000, "0.5"},
                                                         {9735, "0.9735"},
                                                         {100, "0.01"},
                                                         {1, "0.0001"},
                                                         {4010, "0.401"}}) {
    EXPECT_EQ(FormatTenThousandths(value), text);
  }
  // Intervals are hundredths written with exactly two decimals, so 400 becomes 4.00.
  EXPECT_EQ(FormatInterval(KeysPerCharInterval{198, 210}), "[1.98, 2.10]");
  EXPECT_EQ(FormatInterval(KeysPerCharInterval{350, 400}), "[3.50, 4.00]");
  EXPECT_EQ(FormatInterval(std::nullopt), "");
}

TEST(BootstrapTest, TheNoteSaysWhenThereIsOneBlockOrNone) {
  const BootstrapSettings settings{3, 500, 100};
  // The note names the block size, block count, replicate count and seed. One block and zero
  // blocks each get a message of their own.
  EXPECT_EQ(ResamplingNote(12, settings), "按 100 字一块分 12 块，重抽 500 次，种子 3");
  EXPECT_NE(ResamplingNote(1, settings).find("只有一块"), std::string::npos);
  EXPECT_EQ(ResamplingNote(0, settings), "没有比赛字，没有置信区间");
}

}  // namespace
}  // namespace xuanshu

namespace xuanshu {
namespace {

// The resampling's work (replicates × blocks) and memory (replicates × races) are bounded: a run
// past either is refused with a line that names the bound; the defaults pass over any article a
// file can hold (512 MiB of two-byte characters) and any tournament of a few hundred entries.
TEST(BootstrapBounds, WorkAndMemoryPastTheirBoundsAreRefusedAndTheDefaultsPass) {
  const BootstrapSettings defaults;
  struct Case {
    std::int64_t replicates;
    std::int64_t block;
    std::int64_t chars;
    std::int64_t races;
    const char* named;  // nullptr: within the bounds
  };
  for (const Case& c : {
           // 512 << 19 characters is 512 MiB of two-byte characters. The next case is 250 entries
           // plus every pair of them.
           Case{defaults.replicates, defaults.block, std::int64_t{512} << 19, 2, nullptr},
           Case{defaults.replicates, defaults.block, 1'000'000, 250 + 250 * 249 / 2, nullptr},
           Case{1'000'000, 1, 500'000, 2, "10000000000"},
           Case{1'000'000, 100, 1'000'000, 2, nullptr}, Case{1'000'000, 1, 10'000, 2, nullptr},
           Case{1'000'000, 1, 10'001, 2, "10000000000"},
           Case{1'000'000, 100, 100'000, 40 + 40 * 39 / 2, "67108864"},
           Case{1'000'000, 100, 100'000, 67, nullptr},
           Case{1'000'000, 100, 0, 820, nullptr},  // nothing to resample
       }) {
    BootstrapSettings settings = defaults;
    settings.replicates = c.replicates;
    settings.block = c.block;
    const std::string problem = BootstrapBoundsProblem(settings, c.chars, c.races);
    SCOPED_TRACE(std::to_string(c.replicates) + " " + std::to_string(c.block) + " " +
                 std::to_string(c.chars) + " " + std::to_string(c.races));
    if (c.named == nullptr) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
      // A refusal must fit on one line.
      EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
  }
  // The block count rounds up: 201 characters in blocks of 100 make 3 blocks, 200 make 2.
  EXPECT_EQ(BlockCountOf(201, 100), 3);
  EXPECT_EQ(BlockCountOf(200, 100), 2);
}

}  // namespace
}  // namespace xuanshu
