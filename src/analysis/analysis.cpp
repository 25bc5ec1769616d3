#include "analysis/analysis.h"

#include <gmpxx.h>

#include <algorithm>
#include <unordered_map>

#include "arena/code_classes.h"
#include "arena/code_lookup.h"
#include "stats/frequency_rank.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

constexpr std::int64_t kWindowChars = 100;
constexpr const char* kSumTooLargeProblem = "击键组合的当量之和超出计数范围";
constexpr std::array<int, 4> kTierLastRank = {500, 1500, 3000, 6763};

std::int64_t CountChars(std::string_view text) {
  std::int64_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += CharWidthAt(text, pos))
    ++count;
  return count;
}

void FillShares(CountShare* rows, std::size_t n, std::int64_t total) {
  for (std::size_t i = 0; i < n; ++i)
    rows[i].share = RoundedHundredths(rows[i].count * 100, total);
}

// q rounded to four decimals, a half away from zero, in ten-thousandths.
std::int64_t TenThousandths(const mpq_class& q) {
  const mpz_class scaled = q.get_num() * 10000;
  const mpz_class& den = q.get_den();
  mpz_class magnitude = abs(scaled);
  magnitude = (2 * magnitude + den) / (2 * den);
  const std::int64_t value = magnitude.get_si();
  return sgn(scaled) < 0 ? -value : value;
}

// One window: its keys, characters and equivalent sum in millionths.
struct Window {
  std::int64_t keys = 0;
  std::int64_t chars = 0;
  std::int64_t equivalent = 0;
};

__extension__ using Wide = __int128;
__extension__ using WideUnsigned = unsigned __int128;

// A window's value: num ÷ den, den > 0.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;
};

bool Less(const Fraction& a, const Fraction& b) {
  return static_cast<Wide>(a.num) * b.den < static_cast<Wide>(b.num) * a.den;
}

mpz_class BigInteger(Wide v) {
  const bool negative = v < 0;
  const WideUnsigned magnitude =
      negative ? -static_cast<WideUnsigned>(v) : static_cast<WideUnsigned>(v);
  mpz_class out(static_cast<unsigned long>(magnitude >> 64));
  out <<= 64;
  out += mpz_class(static_cast<unsigned long>(magnitude & 0xFFFFFFFFFFFFFFFFu));
  return negative ? mpz_class(-out) : out;
}

mpq_class Exact(const Fraction& f) {
  mpq_class q(mpz_class(static_cast<long>(f.num)), mpz_class(static_cast<long>(f.den)));
  q.canonicalize();
  return q;
}

// The exact sum of values[first, last): the numerators summed per denominator (nearly every
// window has the same number of characters), then the few sums added as fractions.
mpq_class ExactSum(const std::vector<Fraction>& values, std::size_t first, std::size_t last) {
  std::vector<std::pair<std::int64_t, Wide>> byDen;
  for (std::size_t i = first; i < last; ++i) {
    auto it = std::find_if(byDen.begin(), byDen.end(),
                           [&](const auto& p) { return p.first == values[i].den; });
    if (it == byDen.end()) {
      byDen.emplace_back(values[i].den, 0);
      it = byDen.end() - 1;
    }
    it->second += values[i].num;
  }
  mpq_class sum = 0;
  for (const auto& [den, num] : byDen) {
    mpq_class part(BigInteger(num), mpz_class(static_cast<long>(den)));
    part.canonicalize();
    sum += part;
  }
  return sum;
}

WindowStats StatsOf(std::vector<Fraction> values) {
  WindowStats stats;
  const std::size_t n = values.size();
  if (n == 0) return stats;
  std::sort(values.begin(), values.end(), Less);
  stats.mean = TenThousandths(ExactSum(values, 0, n) / static_cast<long>(n));
  stats.median = n % 2 == 1 ? TenThousandths(Exact(values[n / 2]))
                            : TenThousandths((Exact(values[n / 2 - 1]) + Exact(values[n / 2])) / 2);
  stats.p90 = TenThousandths(Exact(values[(9 * n + 9) / 10 - 1]));
  const std::size_t worst = (n + 9) / 10;
  stats.worstTenth = TenThousandths(ExactSum(values, n - worst, n) / static_cast<long>(worst));
  stats.min = TenThousandths(Exact(values.front()));
  stats.max = TenThousandths(Exact(values.back()));
  return stats;
}

// An item of the drill-down, by its text, with its first occurrence's code.
struct ItemTally {
  std::string_view text;
  std::string_view code;
  std::int64_t first = 0;
  std::int64_t count = 0;
  std::int64_t selections = 0;
  std::int64_t keys = 0;
};

// One distinct item of the stream, by its text and code: how often it occurs and what its code
// gives within itself (worked out at its first occurrence).
struct ItemKind {
  // What every occurrence reads first (kept together, and apart from the book's text).
  std::int64_t count = 0;
  std::int64_t chars = 0;
  std::int64_t withinCost = 0;  // the equivalents of the transitions within it, millionths
  std::int32_t keys = 0;        // the code's length
  std::int32_t tally = -1;      // its ItemTally (texts of two bytes or more)
  unsigned char firstKey = 0;
  unsigned char lastKey = 0;
  bool withinCostTooLarge = false;
  bool selection = false;
  int tier = kUnrankedTier;        // texts of one character of two or more bytes
  std::int32_t next = -1;          // the next kind of the same text
  std::int64_t withinMissing = 0;  // transitions within it without an equivalent
  std::string_view text;
  std::string_view code;
};

// The first kind of each text: one- and two-byte texts in a table, longer ones (words) hashed.
class KindIndex {
 public:
  static std::size_t CharSlot(std::string_view twoBytes) {
    return std::size_t{static_cast<unsigned char>(twoBytes[0])} << 8 |
           static_cast<unsigned char>(twoBytes[1]);
  }
  std::int32_t& HeadOf(std::string_view text) {
    if (text.size() == 2) return heads_[CharSlot(text)];
    if (text.size() == 1) return heads_[(1 << 16) + static_cast<unsigned char>(text[0])];
    return others_.try_emplace(text, -1).first->second;
  }

 private:
  std::vector<std::int32_t> heads_ = std::vector<std::int32_t>((1 << 16) + 256, -1);
  std::unordered_map<std::string_view, std::int32_t> others_;
};

// The transitions from one item into the next by their two keys (as typed): how many, how many
// of them into an item of the drill-down and the first of those, and the pair's equivalent.
struct CrossPair {
  unsigned char first = 0;
  unsigned char next = 0;
  bool hasCost = false;
  std::int64_t cost = 0;
  std::int64_t count = 0;
  std::int64_t tallied = 0;
  std::int64_t firstTallied = 0;  // the transition's number
  std::int32_t tally = -1;        // the item it went into, the first time
};

// A same-finger key pair of the drill-down.
struct PairTally {
  std::size_t keys = 0;  // KeyByte(first) << 8 | KeyByte(next)
  std::int64_t count = 0;
  std::int64_t first = -1;
  int row = 0;
  std::string_view text;
  std::string_view code;
};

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

KeyPairCosts::KeyPairCosts(const std::filesystem::path& keytimeFolder)
    : found_(1 << 16, false), values_(1 << 16, 0) {
  KeyTimeTable table;
  const std::filesystem::path indexPath = KeyTimeIndexPath(keytimeFolder);
  table.Open(KeyTimeTablePath(keytimeFolder), indexPath);
  table.SelectIndex(indexPath);
  if (table.error().status == KeyTimeStatus::kOk) {
    for (std::size_t pair = 0; pair < found_.size(); ++pair) {
      const char key[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
      table.ResetRecordPosition();
      if (!table.Find(std::string_view(key, 2))) continue;
      const std::optional<std::int64_t> value = table.ReadField(2);
      if (!value) break;
      found_[pair] = true;
      values_[pair] = *value;
    }
  }
  const KeyTimeError error = table.error();
  table.Close();
  switch (error.status) {
    case KeyTimeStatus::kOk:
      available_ = true;
      return;
    case KeyTimeStatus::kTableMissing:
      problem_ = "找不到按键时间当量表“按键时间当量表.tdb”";
      break;
    case KeyTimeStatus::kMalformedRecord:
      problem_ = "按键时间当量表第" + FormatInt(error.line) + "行不是“两个键、TAB、当量”形式的记录";
      break;
    case KeyTimeStatus::kNotANumber:
      problem_ =
          "按键时间当量表第" + FormatInt(error.line) + "行的当量“" + error.text + "”不是数字";
      break;
    case KeyTimeStatus::kSumTooLarge:
      problem_ = kSumTooLargeProblem;
      break;
    case KeyTimeStatus::kTableUnreadable:
    case KeyTimeStatus::kIndexUnwritable:
      problem_ = "按键时间当量表“按键时间当量表.tdb”无法读取";
      break;
  }
  std::fill(found_.begin(), found_.end(), false);
}

// A stream given as a race list or as text, read item by item.
class StreamItems {
 public:
  // `text` is used when `list` is null; `same` (when given) is a StreamItems over the same list,
  // whose text copy is shared.
  StreamItems(std::string_view text, const CodeList* list, const StreamItems* same = nullptr)
      : text_(text), list_(list) {
    if (same != nullptr && list != nullptr && same->origin_ == list) {
      text_ = same->text_;
      list_ = same->list_;
    } else if (list != nullptr && !list->ReadsBackAsItems()) {
      copy_ = list->Text();
      text_ = copy_;
      list_ = nullptr;
    }
    origin_ = list;
  }
  template <typename F>
  void ForEach(F&& f) const {
    if (list_ != nullptr) {
      list_->ForEachItem([&](const CodeListItem& item) { f(item.ch, item.code); });
    } else {
      ForEachTypedItem(text_, f);
    }
  }
  // Calls f(kindOf(text, code)) for every item; of a list, kindOf is asked once per pair and form
  // of its book.
  template <typename KindOf, typename F>
  void ForEach(KindOf&& kindOf, F&& f) const {
    if (list_ == nullptr) {
      ForEachTypedItem(
          text_, [&](std::string_view text, std::string_view code) { f(kindOf(text, code)); });
      return;
    }
    const CodeBook& book = *list_->book();
    std::vector<std::int32_t> known(book.size() * 3, -1);
    list_->ForEachItemId([&](std::uint32_t id, CodeForm form) {
      std::int32_t& k = known[std::size_t{id} * 3 + static_cast<std::size_t>(form)];
      if (k < 0) k = kindOf(book.Character(id), book.Code(id, form));
      f(k);
    });
  }
  bool SameAs(const StreamItems& other) const {
    return list_ != nullptr ? list_ == other.list_
                            : other.list_ == nullptr && text_.data() == other.text_.data() &&
                                  text_.size() == other.text_.size();
  }

 private:
  std::string_view text_;
  const CodeList* list_ = nullptr;
  const CodeList* origin_ = nullptr;
  GbkText copy_;
};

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

  std::vector<Window> windows;
  Window current;
  std::vector<ItemTally> items;
  std::vector<ItemKind> kinds;
  KindIndex kindIndex;
  std::vector<PairTally> pairs;
  std::vector<std::int32_t> pairOf(1 << 16, -1);  // by PairTally::keys
  const auto pairAt = [&](unsigned char first, unsigned char next) -> PairTally& {
    const std::size_t keys = std::size_t{KeyByte(first)} << 8 | KeyByte(next);
    std::int32_t& index = pairOf[keys];
    if (index < 0) {
      index = static_cast<std::int32_t>(pairs.size());
      pairs.emplace_back().keys = keys;
    }
    return pairs[static_cast<std::size_t>(index)];
  };
  std::int64_t itemNumber = 0;
  std::int64_t transitionNumber = 0;
  int previous = -1;  // the previous key's byte; -1 before the first key
  bool sumTooLarge = false;
  // Without words the stream is the single-character typed list: its tiers are counted here too.
  const bool tiersHere = stream.SameAs(charItems);
  // A same-finger pair of the drill-down is credited to the item (by its text and first code)
  // in which it first occurs.
  const auto notePair = [&](unsigned char first, unsigned char next, int row,
                            const ItemTally& tally, std::int64_t number) {
    PairTally& pair = pairAt(first, next);
    if (pair.first >= 0 && pair.first < number) return &pair;
    pair.first = number;
    pair.row = row;
    pair.text = tally.text;
    pair.code = tally.code;
    return &pair;
  };
  std::vector<CrossPair> crossPairs;
  std::vector<std::int32_t> crossOf(1 << 16, -1);  // by the two keys' bytes

  // Each item is looked up among the items seen (by text and code); what its code gives within
  // itself is worked out at its first occurrence and counted once per occurrence at the end. Only
  // the transition into the item, its equivalent and its window are taken per occurrence.
  const auto kindOf = [&](std::string_view text, std::string_view code) {
    std::int32_t& head = kindIndex.HeadOf(text);
    std::int32_t k = head;
    while (k >= 0 && kinds[static_cast<std::size_t>(k)].code != code)
      k = kinds[static_cast<std::size_t>(k)].next;
    if (k < 0) {
      ItemKind kind;
      kind.text = text;
      kind.code = code;
      kind.chars = CountChars(text);
      kind.keys = static_cast<std::int32_t>(code.size());
      if (!code.empty()) {
        kind.firstKey = static_cast<unsigned char>(code.front());
        kind.lastKey = static_cast<unsigned char>(code.back());
      }
      kind.selection = EndsInSelectionDigit(code);
      if (text.size() >= 2) {
        if (head >= 0) {
          kind.tally = kinds[static_cast<std::size_t>(head)].tally;
        } else {
          kind.tally = static_cast<std::int32_t>(items.size());
          items.push_back(ItemTally{text, code, itemNumber});
        }
      }
      if (IsOneWideChar(text)) {
        const std::optional<int> rank = LookupRank(text);
        kind.tier = rank ? TierOfRank(*rank) : kUnrankedTier;
      }
      kind.next = head;
      k = static_cast<std::int32_t>(kinds.size());
      head = k;
      kinds.push_back(kind);
    }
    return k;
  };
  stream.ForEach(kindOf, [&](std::int32_t k) {
    ItemKind& kind = kinds[static_cast<std::size_t>(k)];
    const bool added = kind.count == 0;
    kind.count += 1;
    ++itemNumber;
    if (kind.keys > 0) {
      // The transition into the item: counted by its two keys, classed at the end.
      if (previous >= 0) {
        const std::size_t keys = static_cast<std::size_t>(previous) << 8 | kind.firstKey;
        std::int32_t& index = crossOf[keys];
        if (index < 0) {
          index = static_cast<std::int32_t>(crossPairs.size());
          CrossPair& added = crossPairs.emplace_back();
          added.first = static_cast<unsigned char>(previous);
          added.next = kind.firstKey;
          if (const std::optional<std::int64_t> cost = costs.Cost(added.first, added.next)) {
            added.hasCost = true;
            added.cost = *cost;
          }
        }
        CrossPair& cross = crossPairs[static_cast<std::size_t>(index)];
        cross.count += 1;
        if (kind.tally >= 0 && cross.tallied++ == 0) {
          cross.firstTallied = transitionNumber;
          cross.tally = kind.tally;
        }
        // A sum past 64 bits (a table of huge equivalents over a long article) is refused, not
        // wrapped.
        if (cross.hasCost &&
            __builtin_add_overflow(current.equivalent, cross.cost, &current.equivalent)) {
          sumTooLarge = true;
        }
        ++transitionNumber;
      }
      // The transitions within it: the pairs' first occurrences now, the counts at the end.
      if (added) {
        const std::string_view code = kind.code;
        for (std::size_t i = 1; i < code.size(); ++i) {
          const auto first = static_cast<unsigned char>(code[i - 1]);
          const auto key = static_cast<unsigned char>(code[i]);
          if (const std::optional<std::int64_t> cost = costs.Cost(first, key)) {
            if (__builtin_add_overflow(kind.withinCost, *cost, &kind.withinCost)) {
              kind.withinCostTooLarge = true;
            }
          } else {
            kind.withinMissing += 1;
          }
          const TransitionKind transition = ClassifyTransition(first, key);
          if (kind.tally >= 0 && IsSameFingerRow(transition.row)) {
            notePair(first, key, transition.row, items[static_cast<std::size_t>(kind.tally)],
                     transitionNumber + static_cast<std::int64_t>(i) - 1);
          }
        }
      }
      if (__builtin_add_overflow(current.equivalent, kind.withinCost, &current.equivalent)) {
        sumTooLarge = true;
      }
      transitionNumber += kind.keys - 1;
      previous = kind.lastKey;
    }
    current.keys += kind.keys;
    current.chars += kind.chars;
    if (current.chars >= kWindowChars) {
      windows.push_back(current);
      current = Window{};
    }
  });

  // What each item gives per occurrence, counted at once: characters, keys, the drill-down's
  // items and the article's tiers.
  for (const ItemKind& kind : kinds) {
    const std::int64_t n = kind.count;
    a.characters += n * kind.chars;
    a.keys += n * kind.keys;
    if (kind.tally >= 0) {
      ItemTally& tally = items[static_cast<std::size_t>(kind.tally)];
      tally.count += n;
      tally.keys += n * kind.keys;
      if (kind.selection) tally.selections += n;
    }
    if (tiersHere && IsOneWideChar(kind.text)) {
      DynamicTier& tier = a.tiers[static_cast<std::size_t>(kind.tier)].dynamic;
      tier.occurrences += n;
      tier.keys += n * kind.keys;
      if (kind.selection) tier.selections += n;
    }
  }

  // Every item's keys and the transitions within it, once per occurrence.
  for (const ItemKind& kind : kinds) {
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
        pairAt(first, key).count += n;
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
  for (const CrossPair& cross : crossPairs) {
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
      notePair(cross.first, cross.next, transition.row,
               items[static_cast<std::size_t>(cross.tally)], cross.firstTallied)
          ->count += cross.tallied;
    }
  }
  if (windows.empty() && current.chars > 0) windows.push_back(current);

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
    eq.problem = kSumTooLargeProblem;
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

  a.windows.count = static_cast<std::int64_t>(windows.size());
  std::vector<Fraction> keysPerChar;
  std::vector<Fraction> equivalentPerChar;
  keysPerChar.reserve(windows.size());
  equivalentPerChar.reserve(windows.size());
  for (const Window& w : windows) {
    keysPerChar.push_back(Fraction{w.keys, w.chars});
    equivalentPerChar.push_back(Fraction{w.equivalent, w.chars * 1000000});
  }
  a.windows.keysPerChar = StatsOf(std::move(keysPerChar));
  if (eq.available) a.windows.equivalentPerChar = StatsOf(std::move(equivalentPerChar));

  // Tiers: static over the table, dynamic over the single-character typed list and missing list.
  if (source.table != nullptr) StaticTiers(*source.table, a.tiers);
  if (!tiersHere) {
    std::vector<std::int8_t> tierOf(1 << 16, -1);  // by the character's two bytes
    charItems.ForEach([&](std::string_view text, std::string_view code) {
      if (!IsOneWideChar(text)) return;
      // Four-byte characters lie outside GB2312: unranked.
      std::int8_t fourByteTier = kUnrankedTier;
      std::int8_t& known = text.size() == 4 ? fourByteTier : tierOf[KindIndex::CharSlot(text)];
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
  std::vector<std::size_t> pairOrder;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (pairs[p].count > 0) pairOrder.push_back(p);
  }
  std::stable_sort(pairOrder.begin(), pairOrder.end(), [&](std::size_t x, std::size_t y) {
    if (pairs[x].count != pairs[y].count) return pairs[x].count > pairs[y].count;
    return pairs[x].first < pairs[y].first;
  });
  if (pairOrder.size() > kDrillRows) pairOrder.resize(kDrillRows);
  for (const std::size_t p : pairOrder) {
    const PairTally& pair = pairs[p];
    DrillRow row = Row(pair.text, pair.code, pair.count);
    row.pair = {static_cast<char>(pair.keys >> 8), static_cast<char>(pair.keys & 0xFF)};
    row.transitionRow = pair.row;
    a.drill.sameFinger.push_back(std::move(row));
  }
  return a;
}

}  // namespace xuanshu
