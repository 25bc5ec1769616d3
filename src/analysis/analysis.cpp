#include "analysis/analysis.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "analysis/stream_tally.h"
#include "analysis/window_figures.h"
#include "arena/code_classes.h"
#include "arena/code_lookup.h"
#include "stats/frequency_rank.h"
#include "text/number_format.h"
#include "text/paged_slots.h"

namespace xuanshu {
namespace {

constexpr std::array<int, 4> kTierLastRank = {500, 1500, 3000, 6763};

// Adds n × value to sum; false (the sum spoilt) when either passes what 64 bits hold.
bool AddProduct(std::int64_t& sum, std::int64_t value, std::int64_t n) {
  std::int64_t product = 0;
  return !__builtin_mul_overflow(value, n, &product) && !__builtin_add_overflow(sum, product, &sum);
}

// n presses of a key in the load (of its key, finger, hand and row).
void AddKey(LoadFigures& load, unsigned char key, std::int64_t n) {
  const KeyPlace place = PlaceOfKey(key);
  load.keys[static_cast<std::size_t>(place.slot)].count += n;
  load.fingers[static_cast<std::size_t>(place.finger)].count += n;
  load.hands[static_cast<std::size_t>(place.hand)].count += n;
  load.rows[static_cast<std::size_t>(place.row)].count += n;
}

// n transitions of one kind: their class, their marks and the total.
void AddTransition(TransitionFigures& figures, const TransitionKind& transition, std::int64_t n) {
  figures.rows[transition.row].count += n;
  if (transition.littleFingerInterference) figures.rows[kLittleFingerInterference].count += n;
  if (transition.awkward) figures.rows[kAwkward].count += n;
  figures.total += n;
}

// What each item gives per occurrence, counted at once: the characters and keys of the stream,
// and the drill-down's items.
void CountOccurrences(StreamTally& tally, EntryAnalysis& a) {
  for (const ItemKind& kind : tally.kinds) {
    const std::int64_t n = kind.count;
    a.characters += n * kind.chars;
    a.keys += n * kind.keys;
    bool first = true;
    ForEachGbkChar(kind.text, [&](std::string_view ch) {
      a.charges.Count(ch, n);
      if (first) a.charges.Charge(ch, n * kind.keys, n * SpaceKeysIn(kind.code));
      first = false;
    });
    if (kind.tally < 0) continue;
    ItemTally& item = tally.items[static_cast<std::size_t>(kind.tally)];
    item.count += n;
    item.keys += n * kind.keys;
    if (kind.selection) item.selections += n;
  }
}

// Every item's keys and the transitions within it, once per occurrence: the load, the classes
// (within and all), the drill-down's same-finger pairs and the equivalents within items.
void CountWithinItems(StreamTally& tally, EntryAnalysis& a) {
  EquivalentFigures& eq = a.equivalents;
  for (const ItemKind& kind : tally.kinds) {
    const std::int64_t n = kind.count;
    const std::string_view code = kind.code;
    for (std::size_t i = 0; i < code.size(); ++i) {
      AddKey(a.load, static_cast<unsigned char>(code[i]), n);
      if (i == 0) continue;
      const auto first = static_cast<unsigned char>(code[i - 1]);
      const auto key = static_cast<unsigned char>(code[i]);
      const TransitionKind transition = ClassifyTransition(first, key);
      AddTransition(a.all, transition, n);
      AddTransition(a.within, transition, n);
      if (kind.tally >= 0 && IsSameFingerRow(transition.row)) tally.pairs.At(first, key).count += n;
    }
    if (kind.withinCostTooLarge || !AddProduct(eq.sumMillionths, kind.withinCost, n)) {
      tally.sumTooLarge = true;
    }
    eq.missing += kind.withinMissing * n;
  }
}

// The transitions from item to item, by their two keys: their classes, their equivalents and the
// drill-down's same-finger pairs.
void CountCrossings(StreamTally& tally, EntryAnalysis& a) {
  EquivalentFigures& eq = a.equivalents;
  for (const CrossPair& cross : tally.crossings) {
    const TransitionKind transition = ClassifyTransition(cross.first, cross.next);
    AddTransition(a.all, transition, cross.count);
    if (!cross.hasCost) {
      eq.missing += cross.count;
    } else if (!AddProduct(eq.sumMillionths, cross.cost, cross.count)) {
      tally.sumTooLarge = true;
    }
    if (cross.tallied > 0 && IsSameFingerRow(transition.row)) {
      tally.pairs
          .Note(cross.first, cross.next, transition.row,
                tally.items[static_cast<std::size_t>(cross.tally)], cross.firstTallied)
          .count += cross.tallied;
    }
  }
}

void FillShares(CountShare* rows, std::size_t n, std::int64_t total) {
  for (std::size_t i = 0; i < n; ++i)
    rows[i].share = RoundedHundredths(rows[i].count * 100, total);
}

// Keys per character and the shares of the load and of the transition classes.
void FillShares(EntryAnalysis& a) {
  a.keysPerChar = RoundedHundredths(a.keys, a.characters);
  a.load.total = a.keys;
  FillShares(a.load.keys.data(), a.load.keys.size(), a.keys);
  FillShares(a.load.fingers.data(), a.load.fingers.size(), a.keys);
  FillShares(a.load.hands.data(), a.load.hands.size(), a.keys);
  FillShares(a.load.rows.data(), a.load.rows.size(), a.keys);
  FillShares(a.all.rows.data(), a.all.rows.size(), a.all.total);
  FillShares(a.within.rows.data(), a.within.rows.size(), a.within.total);
}

// The equivalents' figures from their exact sum; none when the key-time table could not be read
// or a sum passed what 64 bits hold.
void FinishEquivalents(EntryAnalysis& a, bool sumTooLarge) {
  EquivalentFigures& eq = a.equivalents;
  if (eq.available && sumTooLarge) {
    eq.available = false;
    eq.problem = kEquivalentSumTooLarge;
  }
  if (!eq.available) {
    eq.sumMillionths = 0;
    eq.missing = 0;
    return;
  }
  eq.transitions = a.all.total;
  eq.sum = DivRoundHalfAway(eq.sumMillionths, 100);
  eq.mean = eq.transitions > 0 ? DivRoundHalfAway(eq.sumMillionths, eq.transitions * 100) : 0;
  eq.perChar = a.characters > 0 ? DivRoundHalfAway(eq.sumMillionths, a.characters * 100) : 0;
  const std::int64_t covered = eq.transitions - eq.missing;
  eq.coveredMean = covered > 0 ? DivRoundHalfAway(eq.sumMillionths, covered * 100) : 0;
  eq.coverage = eq.transitions > 0 ? DivRoundHalfAway(covered * 1000, eq.transitions) : 1000;
}

using Tiers = std::array<TierFigures, kTierCount>;

int TierOf(std::string_view character) {
  const std::optional<int> rank = LookupRank(character);
  return rank ? TierOfRank(*rank) : kUnrankedTier;
}

// The static tiers: every ranked character with the race's code for it against the table.
void CountStaticTiers(const CodeIndex& table, Tiers& tiers) {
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

// The article's tiers from the stream's kinds, when the stream is the single-character list.
void CountTiersOfKinds(const std::vector<ItemKind>& kinds, Tiers& tiers) {
  for (const ItemKind& kind : kinds) {
    if (!IsOneWideChar(kind.text)) continue;
    DynamicTier& tier = tiers[static_cast<std::size_t>(kind.tier)].dynamic;
    tier.occurrences += kind.count;
    tier.keys += kind.count * kind.keys;
    if (kind.selection) tier.selections += kind.count;
  }
}

// The article's tiers from the single-character list, read item by item, each counted `weight`
// times.
void CountTiersOfList(const StreamItems& charItems, std::int64_t weight, Tiers& tiers) {
  PagedSlots<std::int8_t, 1 << 16> tierOf(-1);  // by the character's two bytes
  charItems.ForEach([&](std::string_view text, std::string_view code) {
    if (!IsOneWideChar(text)) return;
    // Four-byte characters lie outside GB2312: unranked.
    std::int8_t fourByteTier = kUnrankedTier;
    std::int8_t& known = text.size() == 4 ? fourByteTier : tierOf.At(CharSlot(text));
    if (known < 0) known = static_cast<std::int8_t>(TierOf(text));
    DynamicTier& tier = tiers[static_cast<std::size_t>(known)].dynamic;
    tier.occurrences += weight;
    tier.keys += weight * static_cast<std::int64_t>(code.size());
    if (EndsInSelectionDigit(code)) tier.selections += weight;
  });
}

// The tiers' keys per occurrence and shares of the race characters.
void FinishTiers(std::int64_t raceCharTotal, Tiers& tiers) {
  for (TierFigures& tier : tiers) {
    DynamicTier& d = tier.dynamic;
    d.keysPerChar = RoundedHundredths(d.keys, d.occurrences);
    d.share = RoundedHundredths(d.occurrences * 100, raceCharTotal);
  }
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

// The rows with key(row) > 0, the greatest first, ties by first appearance; at most kDrillRows.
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

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// The characters the table lacks with their (weighted) occurrences, in order of first occurrence.
class MissingTallies {
 public:
  void Add(const TextList& missing, std::int64_t weight) {
    for (const TextListItem item : missing) {
      const std::string_view ch = item;
      auto it = indexOf_.find(ch);
      if (it == indexOf_.end()) {
        it = indexOf_.try_emplace(std::string(ch), tallies_.size()).first;
        tallies_.push_back(ItemTally{it->first, {}, order_});
      }
      tallies_[it->second].count += weight;
      ++order_;
    }
  }
  const std::vector<ItemTally>& tallies() const { return tallies_; }

 private:
  std::vector<ItemTally> tallies_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> indexOf_;
  std::int64_t order_ = 0;
};

// The drill-down: the top rows of the stream's items (by selections and by keys), of the
// same-finger pairs and of the characters the table lacks.
DrillDown DrillDownOf(const StreamTally& tally, const MissingTallies& missing) {
  DrillDown drill;
  for (const ItemTally* t : TopRows(tally.items, [](const ItemTally& t) { return t.selections; }))
    drill.selections.push_back(Row(t->text, t->code, t->selections));
  for (const ItemTally* t : TopRows(tally.items, [](const ItemTally& t) { return t.keys; }))
    drill.costliest.push_back(Row(t->text, t->code, t->count, t->keys));
  for (const PairTally* pair :
       TopRows(tally.pairs.rows(), [](const PairTally& p) { return p.count; })) {
    DrillRow row = Row(pair->text, pair->code, pair->count);
    row.pair = {static_cast<char>(pair->keys >> 8), static_cast<char>(pair->keys & 0xFF)};
    row.transitionRow = pair->row;
    drill.sameFinger.push_back(std::move(row));
  }
  for (const ItemTally* t : TopRows(missing.tallies(), [](const ItemTally& t) { return t.count; }))
    drill.missing.push_back(Row(t->text, {}, t->count));
  return drill;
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

struct StreamAnalyzer::State {
  State(const GbkText& name, const KeyPairCosts& costs, const CodeIndex* table)
      : name(name), costs(costs), table(table), tallier(costs) {}
  GbkText name;
  const KeyPairCosts& costs;
  const CodeIndex* table;
  StreamTallier tallier;
  Tiers tiers{};
  MissingTallies missing;
  std::int64_t raceCharTotal = 0;
  // Whether the streams are the single-character typed lists: their kinds then give the tiers.
  std::optional<bool> kindsGiveTiers;
};

StreamAnalyzer::StreamAnalyzer(const GbkText& name, const KeyPairCosts& costs,
                               const CodeIndex* table)
    : state_(std::make_unique<State>(name, costs, table)) {}

StreamAnalyzer::~StreamAnalyzer() = default;
StreamAnalyzer::StreamAnalyzer(StreamAnalyzer&&) noexcept = default;
StreamAnalyzer& StreamAnalyzer::operator=(StreamAnalyzer&&) noexcept = default;

void StreamAnalyzer::Feed(const AnalysisSource& source, std::int64_t weight) {
  State& st = *state_;
  const StreamItems stream(source.stream, source.streamList);
  const StreamItems charItems(source.charTypedList, source.charList, &stream);
  st.tallier.Feed(stream, weight);
  st.raceCharTotal += weight * source.raceCharTotal;
  // Without words the stream is the single-character typed list: its kinds give the tiers.
  const bool same = stream.SameAs(charItems);
  if (!st.kindsGiveTiers) st.kindsGiveTiers = same;
  if (!same) CountTiersOfList(charItems, weight, st.tiers);
  if (source.missing != nullptr) {
    for (const TextListItem ch : *source.missing)
      st.tiers[static_cast<std::size_t>(TierOf(ch))].dynamic.missing += weight;
    st.missing.Add(*source.missing, weight);
  }
}

EntryAnalysis StreamAnalyzer::Finish() {
  State& st = *state_;
  StreamTally& tally = st.tallier.tally();
  EntryAnalysis a;
  a.name = st.name;
  a.raceCharTotal = st.raceCharTotal;
  a.equivalents.available = st.costs.available();
  a.equivalents.problem = st.costs.problem();

  CountOccurrences(tally, a);
  a.hanzi = HanziFiguresOf(a.charges, nullptr);
  CountWithinItems(tally, a);
  CountCrossings(tally, a);
  FillShares(a);
  FinishEquivalents(a, tally.sumTooLarge);
  a.windows = WindowFiguresOf(tally.windows, a.equivalents.available);
  a.tiers = st.tiers;
  if (st.table != nullptr) CountStaticTiers(*st.table, a.tiers);
  if (st.kindsGiveTiers.value_or(false)) CountTiersOfKinds(tally.kinds, a.tiers);
  FinishTiers(a.raceCharTotal, a.tiers);
  a.drill = DrillDownOf(tally, st.missing);
  return a;
}

EntryAnalysis AnalyzeStream(const GbkText& name, const AnalysisSource& source,
                            const KeyPairCosts& costs) {
  StreamAnalyzer analyzer(name, costs, source.table);
  analyzer.Feed(source, 1);
  return analyzer.Finish();
}

}  // namespace xuanshu
