/*
 * Lays every block of a corpus side end to end in one key vector and groups them into strata. An
 * article stratum copies its BlockKeys and keeps one weight and block size. A list stratum is
 * opened by BeginList and grows with each AddItem, which also stores that block's own characters
 * and weight. Chars and Weight read any block back through its stratum.
 */
#include "arena/corpus_keys.h"

namespace xuanshu {

void CorpusKeys::AddArticle(const BlockKeys& keys, std::int64_t weight) {
  Stratum s;
  s.begin = keys_.size();
  keys_.insert(keys_.end(), keys.keys().begin(), keys.keys().end());
  s.end = keys_.size();
  s.weight = weight;
  s.block = keys.block();
  // The last block holds what the full blocks leave, e.g. 250 race characters cut into 3 blocks of
  // 100 leave 50.
  s.lastChars =
      keys.blockCount() == 0 ? 0 : keys.raceChars() - keys.block() * (keys.blockCount() - 1);
  strata_.push_back(s);
}

void CorpusKeys::BeginList() {
  Stratum s;
  s.begin = s.end = keys_.size();
  s.list = true;
  s.firstItem = itemChars_.size();
  strata_.push_back(s);
}

void CorpusKeys::AddItem(std::int64_t keys, std::int64_t raceChars, std::int64_t count) {
  // Skipping here keeps keys_ and the item vectors aligned, since neither gets an entry.
  if (raceChars == 0) return;
  keys_.push_back(keys);
  itemChars_.push_back(raceChars);
  itemWeights_.push_back(count);
  // Extends whichever stratum was pushed last, so BeginList must come first.
  strata_.back().end = keys_.size();
}

std::int64_t CorpusKeys::Chars(const Stratum& s, std::size_t b) const {
  // A list's blocks are contiguous in keys_ and were pushed in step with itemChars_, so the offset
  // from `begin` indexes both.
  if (s.list) return itemChars_[s.firstItem + (b - s.begin)];
  return b + 1 == s.end ? s.lastChars : s.block;
}

std::int64_t CorpusKeys::Weight(const Stratum& s, std::size_t b) const {
  if (s.list) return itemWeights_[s.firstItem + (b - s.begin)];
  return s.weight;
}

}  // namespace xuanshu
