// The keys a side was charged over a corpus, kept for the confidence figures
// (analysis/bootstrap.h): each article's blocks of race characters, and each frequency list's
// items, one block an item. An article or a list is a stratum: its blocks are resampled among
// themselves, never together with another's, so a block never spans two articles.
//
// A block has keys, characters and a weight: an article's blocks weigh the article's weight and
// hold `block` race characters (the last one the rest), as BlockKeys cuts them; an item's block
// weighs the item's count and holds the item's race characters.
#pragma once

#include <cstdint>
#include <vector>

#include "arena/block_keys.h"

namespace xuanshu {

class CorpusKeys {
 public:
  // An article's keys, counted `weight` times. An article without a race character adds an empty
  // stratum (nothing to draw).
  void AddArticle(const BlockKeys& keys, std::int64_t weight);
  // Starts the stratum of a frequency list; its items follow.
  void BeginList();
  // One item of the list begun last: its keys, race characters and count. An item without a race
  // character is no block.
  void AddItem(std::int64_t keys, std::int64_t raceChars, std::int64_t count);

  struct Stratum {
    std::size_t begin = 0;  // its blocks are [begin, end) of the blocks below
    std::size_t end = 0;
    // An article's blocks: all of `weight`, of `block` characters but the last, which holds
    // `lastChars`. A list's blocks (list = true) have their own characters and weights.
    bool list = false;
    std::int64_t weight = 1;
    std::int64_t block = 0;
    std::int64_t lastChars = 0;
    std::size_t firstItem = 0;  // a list's: where its blocks' characters and weights start
  };

  const std::vector<Stratum>& strata() const { return strata_; }
  std::size_t blockCount() const { return keys_.size(); }
  std::int64_t Keys(std::size_t b) const { return keys_[b]; }
  // The characters and the weight of block `b` of stratum `s`.
  std::int64_t Chars(const Stratum& s, std::size_t b) const;
  std::int64_t Weight(const Stratum& s, std::size_t b) const;

 private:
  std::vector<Stratum> strata_;
  std::vector<std::int64_t> keys_;  // per block
  // The characters and weights of the lists' blocks, in the order of their blocks.
  std::vector<std::int64_t> itemChars_;
  std::vector<std::int64_t> itemWeights_;
};

}  // namespace xuanshu
