// The figures of races over several articles pooled: every figure that is a count is summed over
// the articles, each article's count multiplied by its weight; the figures that divide (keys per
// character, speed) are worked out again from the pooled counts, never averaged.
//
// Pooling an article of weight w gives exactly what pooling it w times gives. Each struct pools one
// kind of race figures through Add; a count added to those figures is pooled by one line there.
#pragma once

#include <array>
#include <cstdint>

#include "arena/pair_figures.h"
#include "arena/word_race.h"

namespace xuanshu {

// total += value × weight; false, and `total` unchanged, when the result would pass 64 bits.
bool AddWeighted(std::int64_t& total, std::int64_t value, std::int64_t weight);

// One side's race figures (RaceFigures) pooled.
struct PooledFigures {
  std::int64_t keyCount = 0;
  std::int64_t selectCount = 0;
  std::int64_t asciiCount = 0;
  std::array<std::int64_t, 5> codeLengthCounts{};  // one-code … five-code characters
  std::int64_t missingCount = 0;
  std::int64_t typedCount = 0;  // the characters typed: the divisor of keys per character
  bool overflow = false;        // a sum passed 64 bits: the figures are not to be used

  void Add(const RaceFigures& f, std::int64_t weight);

  // keyCount ÷ typedCount in hundredths (0 when nothing was typed).
  std::int64_t KeysPerChar() const;
  // trunc(keysPerSecond × 60 × typedCount ÷ keyCount) (0 when no key was pressed).
  std::int64_t Speed(int keysPerSecond) const;
  bool operator==(const PooledFigures&) const = default;
};

// One side's word-aware figures (WordRaceFigures) pooled.
struct PooledWordFigures {
  bool wordTable = false;  // the side raced with a word table
  std::int64_t raceChars = 0;
  std::int64_t keyCount = 0;
  std::int64_t selectCount = 0;
  std::int64_t wordCount = 0;
  std::int64_t wordChars = 0;
  std::int64_t stepCount = 0;
  bool overflow = false;

  void Add(const WordRaceFigures& f, std::int64_t weight);

  // keyCount ÷ raceChars in hundredths (0 without race characters).
  std::int64_t KeysPerChar() const;
  std::int64_t Speed(int keysPerSecond) const;
  bool operator==(const PooledWordFigures&) const = default;
};

// A pair's races pooled: both sides, champion first.
struct PooledPair {
  std::int64_t raceChars = 0;      // race characters (each side types them all)
  std::int64_t raceCharTotal = 0;  // the races' raceCharTotal: two-byte characters of a class
  std::array<PooledFigures, 2> sides;
  bool words = false;  // the word-aware races were pooled too
  std::array<PooledWordFigures, 2> wordSides;
  bool overflow = false;

  // A race over `raceChars` race characters whose figures are `figures`.
  void Add(const PairFigures& figures, std::int64_t raceChars, std::int64_t weight);
  // Its word-aware race.
  void AddWords(const WordRaceResult& result, std::int64_t weight);
  // Whether any sum passed 64 bits.
  bool Overflowed() const;
  bool operator==(const PooledPair&) const = default;
};

}  // namespace xuanshu
