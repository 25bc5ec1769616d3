// The analysis of an entry over an article: single-character, or word-aware for an input of odd
// size. Input (at most 2 KB): entry table, NUL, word table, NUL, article (UTF-8 or GBK).
// Properties: the classes of the transitions add up to their total, and the marks never exceed
// the 同手异指 class; every share adds up to 100 % within the rounding of its parts; the load of
// the keys, the fingers, the hands and the rows each add up to the keys; a window's statistics
// lie between its lowest and its highest window; the tiers' occurrences add up to the two-byte
// characters of the single-character typed list. The article's bytes are also analysed as a typed
// list of their own, and every count is checked against a plain walk over its keys.
#include <algorithm>
#include <map>

#include "analysis/analysis_run.h"
#include "arena/race.h"
#include "arena/word_table.h"
#include "fuzz_support.h"
#include "tournament/tournament.h"

namespace {

using namespace xuanshu;

template <typename Rows>
void CheckShares(const Rows& rows, std::size_t parts, std::int64_t total) {
  std::int64_t count = 0;
  std::int64_t share = 0;
  for (std::size_t i = 0; i < parts; ++i) {
    FUZZ_CHECK(rows[i].count >= 0 && rows[i].share >= 0 && rows[i].share <= 10000);
    count += rows[i].count;
    share += rows[i].share;
  }
  FUZZ_CHECK(count == total);
  // Each share is off by half a hundredth at most.
  if (total > 0)
    FUZZ_CHECK(share * 2 >= 20000 - static_cast<std::int64_t>(parts) &&
               share * 2 <= 20000 + static_cast<std::int64_t>(parts));
}

void CheckStats(const WindowStats& s, std::int64_t count) {
  if (count == 0) return;
  for (const std::int64_t v : {s.mean, s.median, s.p90, s.worstTenth})
    FUZZ_CHECK(v >= s.min && v <= s.max);
  FUZZ_CHECK(s.worstTenth >= s.p90 || count < 10);
}

void Check(const EntryAnalysis& a) {
  for (const TransitionFigures* t : {&a.all, &a.within}) {
    CheckShares(t->rows, kTransitionClassCount, t->total);
    FUZZ_CHECK(t->rows[kLittleFingerInterference].count <= t->rows[kSameHand].count);
    FUZZ_CHECK(t->rows[kAwkward].count <= t->rows[kSameHand].count);
  }
  FUZZ_CHECK(a.within.total <= a.all.total);
  FUZZ_CHECK(a.all.total == (a.keys > 0 ? a.keys - 1 : 0));
  CheckShares(a.load.keys, a.load.keys.size(), a.keys);
  CheckShares(a.load.fingers, a.load.fingers.size(), a.keys);
  CheckShares(a.load.hands, a.load.hands.size(), a.keys);
  CheckShares(a.load.rows, a.load.rows.size(), a.keys);
  CheckStats(a.windows.keysPerChar, a.windows.count);
  CheckStats(a.windows.equivalentPerChar, a.windows.count);
  FUZZ_CHECK(a.windows.count <= a.characters / 100 + 1);
  std::int64_t occurrences = 0;
  for (const TierFigures& tier : a.tiers)
    occurrences += tier.dynamic.occurrences;
  FUZZ_CHECK(occurrences <= a.raceCharTotal);
  for (int t = 0; t < kUnrankedTier; ++t) {
    const StaticTier& s = a.tiers[static_cast<std::size_t>(t)].fixed;
    std::int64_t classes = 0;
    for (const std::int64_t c : s.codeLengthCounts)
      classes += c;
    FUZZ_CHECK(classes == s.held && s.held + s.missing == s.characters);
  }
  if (a.equivalents.available) {
    FUZZ_CHECK(a.equivalents.transitions == a.all.total);
    FUZZ_CHECK(a.equivalents.missing <= a.all.total);
  }
  for (const auto* rows :
       {&a.drill.selections, &a.drill.costliest, &a.drill.sameFinger, &a.drill.missing}) {
    FUZZ_CHECK(rows->size() <= kDrillRows);
    for (std::size_t i = 1; i < rows->size(); ++i) {
      const DrillRow& x = (*rows)[i - 1];
      const DrillRow& y = (*rows)[i];
      FUZZ_CHECK(rows == &a.drill.costliest ? x.keys >= y.keys : x.count >= y.count);
    }
  }
}

// Inputs are kept to a few KB: the analysis of one runs in milliseconds under the sanitizers.
constexpr std::size_t kMaxInput = 2048;

// The counts of a stream recounted key by key, as the rules state them.
void CheckAgainstPlainWalk(std::string_view stream, const KeyPairCosts& costs) {
  AnalysisSource source;
  source.stream = stream;
  source.charTypedList = stream;
  const EntryAnalysis a = AnalyzeStream("e", source, costs);
  TransitionFigures all;
  TransitionFigures within;
  LoadFigures load;
  std::int64_t keys = 0;
  std::int64_t sum = 0;
  std::int64_t missing = 0;
  bool sumTooLarge = false;
  struct Item {
    std::string_view code;
    std::int64_t count = 0;
    std::int64_t keys = 0;
  };
  std::map<std::string_view, Item> items;
  struct Pair {
    std::int64_t count = 0;
    std::int64_t first = 0;
    int row = 0;
    std::string_view text;
  };
  std::map<std::string, Pair> pairs;
  std::int64_t number = 0;
  int previous = -1;
  ForEachTypedItem(stream, [&](std::string_view text, std::string_view code) {
    keys += static_cast<std::int64_t>(code.size());
    if (text.size() >= 2) {
      Item& item = items.try_emplace(text, Item{code}).first->second;
      item.count += 1;
      item.keys += static_cast<std::int64_t>(code.size());
    }
    for (std::size_t i = 0; i < code.size(); ++i) {
      const auto key = static_cast<unsigned char>(code[i]);
      load.keys[static_cast<std::size_t>(PlaceOfKey(key).slot)].count += 1;
      if (previous >= 0) {
        const auto first = static_cast<unsigned char>(previous);
        const TransitionKind kind = ClassifyTransition(first, key);
        for (TransitionFigures* t : {&all, &within}) {
          if (t == &within && i == 0) continue;
          t->rows[kind.row].count += 1;
          if (kind.littleFingerInterference) t->rows[kLittleFingerInterference].count += 1;
          if (kind.awkward) t->rows[kAwkward].count += 1;
        }
        if (const std::optional<std::int64_t> cost = costs.Cost(first, key)) {
          sumTooLarge = sumTooLarge || __builtin_add_overflow(sum, *cost, &sum);
        } else {
          missing += 1;
        }
        if (text.size() >= 2 && IsSameFingerRow(kind.row)) {
          Pair& pair = pairs[std::string{static_cast<char>(KeyByte(first)),
                                         static_cast<char>(KeyByte(key))}];
          if (pair.count++ == 0) {
            pair.first = number;
            pair.row = kind.row;
            pair.text = text;
          }
        }
        ++number;
      }
      previous = key;
    }
  });
  FUZZ_CHECK(a.keys == keys);
  for (std::size_t r = 0; r < all.rows.size(); ++r) {
    FUZZ_CHECK(a.all.rows[r].count == all.rows[r].count);
    FUZZ_CHECK(a.within.rows[r].count == within.rows[r].count);
  }
  for (std::size_t k = 0; k < load.keys.size(); ++k)
    FUZZ_CHECK(a.load.keys[k].count == load.keys[k].count);
  if (a.equivalents.available) {
    FUZZ_CHECK(!sumTooLarge && a.equivalents.sumMillionths == sum &&
               a.equivalents.missing == missing);
  }
  for (const DrillRow& row : a.drill.costliest) {
    const Item& item = items.at(row.text);
    FUZZ_CHECK(row.code == item.code && row.count == item.count && row.keys == item.keys);
  }
  // The same-finger pairs: most first, then the first to occur; each under the item (by its text
  // and first code) where it first occurred.
  std::vector<std::pair<std::string, Pair>> order(pairs.begin(), pairs.end());
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
    return x.second.count != y.second.count ? x.second.count > y.second.count
                                            : x.second.first < y.second.first;
  });
  if (order.size() > kDrillRows) order.resize(kDrillRows);
  FUZZ_CHECK(a.drill.sameFinger.size() == order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const DrillRow& row = a.drill.sameFinger[i];
    const Pair& want = order[i].second;
    FUZZ_CHECK(row.pair == order[i].first && row.count == want.count &&
               row.transitionRow == want.row && row.text == want.text &&
               row.code == items.at(want.text).code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A small input, one analysis of it: single characters or, for an input of odd size,
  // word-aware. The key-time table is read once for the fuzz run.
  if (size > kMaxInput) return 0;
  static const KeyPairCosts costs(XUANSHU_DATA_DIR);
  const std::vector<std::string_view> parts = fuzz::SplitInput(data, size, 3);
  const GbkText article = PrepareArticle(parts[2], SourceEncoding::kAuto).text;
  std::vector<RaceEntry> entries = {{"e", GbkText(parts[0])}};
  if (CheckWordTable(parts[1]) == WordFileState::kUsable) entries[0].words = GbkText(parts[1]);
  AnalysisOptions options;
  options.rateIndex = 13;
  options.words = size % 2 == 1;
  options.costs = &costs;
  const AnalysisResult r = RunAnalysis(entries, article, options);
  if (r.refusal.empty()) {
    FUZZ_CHECK(r.entries.size() == 1);
    Check(r.entries[0]);
  }
  CheckAgainstPlainWalk(parts[2], costs);
  return 0;
}
