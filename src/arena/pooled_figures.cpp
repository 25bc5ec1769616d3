/*
 * Pools weighted race figures. Each Add multiplies every count in one race's figures by the weight
 * and adds it to a 64-bit total through AddWeighted. When a sum would overflow, AddWeighted
 * refuses and leaves that total as it was. A refused add sets the struct's overflow flag and does
 * not stop, so the other counts are still pooled. Keys per character and speed are rebuilt from
 * the pooled totals. PooledPair passes each side to its own PooledFigures and keeps a flag for its
 * two totals of its own; Overflowed gathers all five flags.
 */
#include "arena/pooled_figures.h"

#include <cstdint>

#include "text/number_format.h"

namespace xuanshu {
namespace {

// A 128-bit product, because keysPerSecond × 60 × chars can pass 64 bits once chars is large.
__extension__ typedef __int128 Wide;

// trunc(keysPerSecond × 60 × chars ÷ keys), 0 without keys.
std::int64_t SpeedOf(int keysPerSecond, std::int64_t chars, std::int64_t keys) {
  if (keys <= 0) return 0;
  // For example, 5 keys per second, 120 characters and 300 keys give 5 × 60 × 120 ÷ 300 = 120.
  // Integer division truncates any remainder.
  const Wide speed = static_cast<Wide>(keysPerSecond) * 60 * chars / keys;
  // When keys is much smaller than chars, the quotient can still pass 64 bits; it is capped at
  // INT64_MAX and not cut to its low bits.
  return speed > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(speed);
}

}  // namespace

bool AddWeighted(std::int64_t& total, std::int64_t value, std::int64_t weight) {
  std::int64_t product = 0;
  std::int64_t sum = 0;
  // Each builtin reports overflow as true. `total` is written only after both the product and the
  // sum have fitted.
  if (__builtin_mul_overflow(value, weight, &product) ||
      __builtin_add_overflow(total, product, &sum)) {
    return false;
  }
  total = sum;
  return true;
}

void PooledFigures::Add(const RaceFigures& f, std::int64_t weight) {
  const auto add = [&](std::int64_t& total, std::int64_t value) {
    if (!AddWeighted(total, value, weight)) overflow = true;
  };
  add(keyCount, f.keyCount);
  add(selectCount, f.selectCount);
  add(asciiCount, f.asciiCount);
  for (std::size_t c = 0; c < codeLengthCounts.size(); ++c)
    add(codeLengthCounts[c], f.codeLengthCounts[c]);
  add(missingCount, f.missingCount);
  add(typedCount, f.typedCount);
}

std::int64_t PooledFigures::KeysPerChar() const {
  return RoundedHundredths(keyCount, typedCount);
}

std::int64_t PooledFigures::Speed(int keysPerSecond) const {
  return SpeedOf(keysPerSecond, typedCount, keyCount);
}

void PooledWordFigures::Add(const WordRaceFigures& f, std::int64_t weight) {
  const auto add = [&](std::int64_t& total, std::int64_t value) {
    if (!AddWeighted(total, value, weight)) overflow = true;
  };
  // Once any pooled race used a word table, the pool reports a word table, whatever later races
  // used.
  wordTable = wordTable || f.wordTable;
  add(raceChars, f.raceChars);
  add(keyCount, f.keyCount);
  add(selectCount, f.selectCount);
  add(wordCount, f.wordCount);
  add(wordChars, f.wordChars);
  add(stepCount, f.stepCount);
}

std::int64_t PooledWordFigures::KeysPerChar() const {
  return RoundedHundredths(keyCount, raceChars);
}

std::int64_t PooledWordFigures::Speed(int keysPerSecond) const {
  return SpeedOf(keysPerSecond, raceChars, keyCount);
}

void PooledPair::Add(const PairFigures& figures, std::int64_t chars, std::int64_t weight) {
  if (!AddWeighted(raceChars, chars, weight)) overflow = true;
  if (!AddWeighted(raceCharTotal, figures.raceCharTotal, weight)) overflow = true;
  for (std::size_t k = 0; k < 2; ++k)
    sides[k].Add(figures.sides[k], weight);
}

void PooledPair::AddWords(const WordRaceResult& result, std::int64_t weight) {
  words = true;
  wordSides[0].Add(result.champion, weight);
  wordSides[1].Add(result.challenger, weight);
}

bool PooledPair::Overflowed() const {
  return overflow || sides[0].overflow || sides[1].overflow || wordSides[0].overflow ||
         wordSides[1].overflow;
}

}  // namespace xuanshu
