// The keys a race charges a side, summed per block of race characters: the record the confidence
// figures resample (analysis/bootstrap.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace xuanshu {

// The keys one side of one race was charged, summed per block of race characters. Built as the
// race goes, one race character at a time (Add), so a long race keeps one number per block.
class BlockKeys {
 public:
  BlockKeys() = default;
  explicit BlockKeys(std::int64_t block) : block_(block < 1 ? 1 : block) {}
  BlockKeys(std::int64_t block, std::int64_t raceChars, std::vector<std::int64_t> keys)
      : block_(block), raceChars_(raceChars), keys_(std::move(keys)) {}

  // The keys charged to the next race character.
  void Add(std::int64_t keys) {
    if (raceChars_ % block_ == 0) keys_.push_back(0);
    keys_.back() += keys;
    ++raceChars_;
  }
  // Keys charged to the race character `index` (0-based; every earlier one added already).
  void AddTo(std::int64_t index, std::int64_t keys);
  // Race characters up to `raceChars` in all, those not added yet with no key.
  void PadTo(std::int64_t raceChars);

  std::int64_t block() const { return block_; }
  std::int64_t raceChars() const { return raceChars_; }
  std::int64_t blockCount() const { return static_cast<std::int64_t>(keys_.size()); }
  const std::vector<std::int64_t>& keys() const { return keys_; }
  std::int64_t keyTotal() const;

 private:
  std::int64_t block_ = 100;
  std::int64_t raceChars_ = 0;
  std::vector<std::int64_t> keys_;
};

}  // namespace xuanshu
