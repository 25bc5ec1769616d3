#include "analysis/analysis.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/stream_tally.h"
#include "analysis/window_figures.h"
#include "arena/code_classes.h"
#include "arena/code_lookup.h"
#include "stats/frequency_rank.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

constexpr std::array<int, 4> kTierLastRank = {500, 1500, 3000, 6763};

void FillShares(CountShare* rows, std::size_t n, std::int64_t total) {
  for (std::size_t i = 0; i < n; ++i)
    rows[i].share = RoundedHundredths(rows[i].count * 100, total);
}

DrillRow Row(std::string_view text, std::string_view code, std::int64_t count,
             std::int64_t keys = 0) {
  DrillRow row;
  row.text = GbkText(text);
  row.code = GbkText(code);
  row.count = count;
  row.keys = keys;
  return row;
}

template <typename T, typename Key>
std::vector<const T*> TopRows(const std::vector<T>& rows, Key key) {
  std::vector<const T*> order;
  for (const T& row : rows) {
    if (key(row) > 0) order.push_back(&row);
  }
  std::stable_sort(order.begin(), order.end(), [&](const T* a, const T* b) {
    if (key(*a) != key(*b)) return key(*a) > key(*b);
    return a->first < b->first;
  });
  if (order.size() > kDrillRows) order.resize(kDrillRows);
  return order;
}

void StaticTiers(const CodeIndex& table, std::array<TierFigures, kTierCount>& tiers) {
  const std::string_view ranking = FrequencyRankTable();
  int rank = 0;
  for (std::size_t pos = 0; pos + 1 < ranking.size();) {
    const std::string_view ch = ranking.substr(pos, 2);
    ++rank;
    StaticTier& tier = tiers[static_cast<std::size_t>(TierOfRank(rank))].fixed;
    tier.characters += 1;
    const GbkText code = RaceCode(table, ch);
    if (!code.empty()) {
      tier.held += 1;
      tier.keys += static_cast<std::int64_t>(code.size());
      if (EndsInSelectionDigit(code)) tier.selections += 1;
      tier.codeLengthCounts[static_cast<std::size_t>(CodeLengthClass(code))] += 1;
    }
    const std::size_t next = ranking.find('\n', pos);
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  for (int t = 0; t < kUnrankedTier; ++t) {
    StaticTier& tier = tiers[static_cast<std::size_t>(t)].fixed;
    tier.missing = tier.characters - tier.held;
    tier.keysPerChar = RoundedHundredths(tier.keys, tier.held);
  }
}

}  // namespace

std::string_view TierName(int tier) {
  static constexpr std::array<std::string_view, kTierCount> kNames = {"T1", "T2", "T3", "T4",
                                                                      "unranked"};
  return kNames[static_cast<std::size_t>(tier)];
}

int TierOfRank(int rank) {
  for (int t = 0; t < 4; ++t) {
    if (rank <= kTierLastRank[static_cast<std::size_t>(t)]) return t;
  }
  return kUnrankedTier;
}

EntryAnalysis AnalyzeStream(const GbkText& name, const AnalysisSource& source,
                            const KeyPairCosts& costs) {
  const StreamItems stream(source.stream, source.streamList);
  const StreamItems charItems(source.charTypedList, source.charList, &stream);
  EntryAnalysis a;
  a.name = name;
  a.raceCharTotal = source.raceCharTotal;
  EquivalentFigures& eq = a.equivalents;
  eq.available = costs.available();
  eq.problem = costs.problem();

  StreamTally tally = TallyStream(stream, costs);
  std::vector<ItemTally>& items = tally.items;
  bool& sumTooLarge = tally.sumTooLarge;
  // Without words the stream is the single-character typed list: its tiers are counted here too.
  const bool tiersHere = stream.SameAs(charItems);

  // What each item gives per occurrence, counted at once: characters, keys, the drill-down's
  // items and the article's tiers.
  for (const ItemKind& kind : tally.kinds) {
    const std::int64_t n = kind.count;
    a.characters += n * kind.chars;
    a.keys += n * kind.keys;
    if (kind.tally >= 0) {
      ItemTally& item = items[static_cast<std::size_t>(kind.tally)];
      item.count += n;
      item.keys += n * kind.keys;
      if (kind.selection) item.selections += n;
    }
    if (tiersHere && kind.text.size() == 2) {
      DynamicTier& tier = a.tiers[static_cast<std::size_t>(kind.tier)].dynamic;
      tier.occurrences += n;
      tier.keys += n * kind.keys;
      if (kind.selection) tier.selections += n;
    }
  }

  // Every item's keys and the transitions within it, once per occurrence.
  for (const ItemKind& kind : tally.kinds) {
    const std::int64_t n = kind.count;
    const std::string_view code = kind.code;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const KeyPlace place = PlaceOfKey(static_cast<unsigned char>(code[i]));
      a.load.keys[static_cast<std::size_t>(place.slot)].count += n;
      a.load.fingers[static_cast<std::size_t>(place.finger)].count += n;
      a.load.hands[static_cast<std::size_t>(place.hand)].count += n;
      a.load.rows[static_cast<std::size_t>(place.row)].count += n;
      if (i == 0) continue;
      const auto first = static_cast<unsigned char>(code[i - 1]);
      const auto key = static_cast<unsigned char>(code[i]);
      const TransitionKind transition = ClassifyTransition(first, key);
      for (TransitionFigures* figures : {&a.all, &a.within}) {
        figures->rows[transition.row].count += n;
        if (transition.littleFingerInterference) {
          figures->rows[kLittleFingerInterference].count += n;
        }
        if (transition.awkward) figures->rows[kAwkward].count += n;
        figures->total += n;
      }
      if (kind.tally >= 0 && IsSameFingerRow(transition.row)) {
        tally.pairs.At(first, key).count += n;
      }
    }
    std::int64_t withinSum = 0;
    if (kind.withinCostTooLarge || __builtin_mul_overflow(kind.withinCost, n, &withinSum) ||
        __builtin_add_overflow(eq.sumMillionths, withinSum, &eq.sumMillionths)) {
      sumTooLarge = true;
    }
    eq.missing += kind.withinMissing * n;
  }
  // The transitions from item to item.
  for (const CrossPair& cross : tally.crossings) {
    const TransitionKind transition = ClassifyTransition(cross.first, cross.next);
    a.all.rows[transition.row].count += cross.count;
    if (transition.littleFingerInterference) {
      a.all.rows[kLittleFingerInterference].count += cross.count;
    }
    if (transition.awkward) a.all.rows[kAwkward].count += cross.count;
    a.all.total += cross.count;
    std::int64_t sum = 0;
    if (!cross.hasCost) {
      eq.missing += cross.count;
    } else if (__builtin_mul_overflow(cross.cost, cross.count, &sum) ||
               __builtin_add_overflow(eq.sumMillionths, sum, &eq.sumMillionths)) {
      sumTooLarge = true;
    }
    if (cross.tallied > 0 && IsSameFingerRow(transition.row)) {
      tally.pairs
          .Note(cross.first, cross.next, transition.row,
                items[static_cast<std::size_t>(cross.tally)], cross.firstTallied)
          .count += cross.tallied;
    }
  }

  a.keysPerChar = RoundedHundredths(a.keys, a.characters);
  a.load.total = a.keys;
  FillShares(a.load.keys.data(), a.load.keys.size(), a.keys);
  FillShares(a.load.fingers.data(), a.load.fingers.size(), a.keys);
  FillShares(a.load.hands.data(), a.load.hands.size(), a.keys);
  FillShares(a.load.rows.data(), a.load.rows.size(), a.keys);
  FillShares(a.all.rows.data(), a.all.rows.size(), a.all.total);
  FillShares(a.within.rows.data(), a.within.rows.size(), a.within.total);

  if (eq.available && sumTooLarge) {
    eq.available = false;
    eq.problem = kEquivalentSumTooLarge;
  }
  if (eq.available) {
    eq.transitions = a.all.total;
    eq.sum = DivRoundHalfAway(eq.sumMillionths, 100);
    eq.mean = eq.transitions > 0 ? DivRoundHalfAway(eq.sumMillionths, eq.transitions * 100) : 0;
    eq.perChar = a.characters > 0 ? DivRoundHalfAway(eq.sumMillionths, a.characters * 100) : 0;
  } else {
    eq.sumMillionths = 0;
    eq.missing = 0;
  }

  a.windows = WindowFiguresOf(tally.windows, eq.available);

  // Tiers: static over the table, dynamic over the single-character typed list and missing list.
  if (source.table != nullptr) StaticTiers(*source.table, a.tiers);
  if (!tiersHere) {
    std::vector<std::int8_t> tierOf(1 << 16, -1);  // by the character's two bytes
    charItems.ForEach([&](std::string_view text, std::string_view code) {
      if (text.size() != 2) return;
      std::int8_t& known = tierOf[CharSlot(text)];
      if (known < 0) {
        const std::optional<int> rank = LookupRank(text);
        known = static_cast<std::int8_t>(rank ? TierOfRank(*rank) : kUnrankedTier);
      }
      DynamicTier& tier = a.tiers[static_cast<std::size_t>(known)].dynamic;
      tier.occurrences += 1;
      tier.keys += static_cast<std::int64_t>(code.size());
      if (EndsInSelectionDigit(code)) tier.selections += 1;
    });
  }
  std::vector<ItemTally> missing;
  std::unordered_map<std::string_view, std::size_t> missingOf;
  if (source.missing != nullptr) {
    std::int64_t order = 0;
    for (const TextListItem ch : *source.missing) {
      const std::optional<int> rank = LookupRank(ch);
      a.tiers[static_cast<std::size_t>(rank ? TierOfRank(*rank) : kUnrankedTier)].dynamic.missing +=
          1;
      const auto [it, added] = missingOf.try_emplace(ch, missing.size());
      if (added) missing.push_back(ItemTally{ch, {}, order});
      missing[it->second].count += 1;
      ++order;
    }
  }
  for (TierFigures& tier : a.tiers) {
    DynamicTier& d = tier.dynamic;
    d.keysPerChar = RoundedHundredths(d.keys, d.occurrences);
    d.share = RoundedHundredths(d.occurrences * 100, source.raceCharTotal);
  }

  // The drill-down.
  for (const ItemTally* t : TopRows(items, [](const ItemTally& t) { return t.selections; }))
    a.drill.selections.push_back(Row(t->text, t->code, t->selections));
  for (const ItemTally* t : TopRows(items, [](const ItemTally& t) { return t.keys; })) {
    a.drill.costliest.push_back(Row(t->text, t->code, t->count, t->keys));
  }
  for (const ItemTally* t : TopRows(missing, [](const ItemTally& t) { return t.count; }))
    a.drill.missing.push_back(Row(t->text, {}, t->count));
  for (const PairTally* pair :
       TopRows(tally.pairs.rows(), [](const PairTally& p) { return p.count; })) {
    DrillRow row = Row(pair->text, pair->code, pair->count);
    row.pair = {static_cast<char>(pair->keys >> 8), static_cast<char>(pair->keys & 0xFF)};
    row.transitionRow = pair->row;
    a.drill.sameFinger.push_back(std::move(row));
  }
  return a;
}

}  // namespace xuanshu
