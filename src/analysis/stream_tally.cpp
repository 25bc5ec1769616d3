#include "analysis/stream_tally.h"

#include <optional>
#include <unordered_map>

#include "arena/code_classes.h"
#include "stats/frequency_rank.h"
#include "text/paged_slots.h"

namespace xuanshu {
namespace {

std::int64_t CountChars(std::string_view text) {
  std::int64_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += CharWidthAt(text, pos))
    ++count;
  return count;
}

// The first kind of each text: one- and two-byte texts in a table, longer ones (words) hashed.
class KindIndex {
 public:
  std::int32_t& HeadOf(std::string_view text) {
    if (text.size() == 2) return heads_.At(CharSlot(text));
    if (text.size() == 1) return heads_.At((1 << 16) + static_cast<unsigned char>(text[0]));
    return others_.try_emplace(text, -1).first->second;
  }

 private:
  PagedSlots<std::int32_t, (1 << 16) + 256> heads_{-1};
  std::unordered_map<std::string_view, std::int32_t> others_;
};

// Reads the stream into a StreamTally, one item at a time: KindOf finds (or works out) the item's
// kind, Take counts one occurrence of it.
class StreamTallier {
 public:
  explicit StreamTallier(const KeyPairCosts& costs) : costs_(costs) {}

  std::int32_t KindOf(std::string_view text, std::string_view code);
  void Take(std::int32_t k);
  // The tally, with the last window kept when it is the only one.
  StreamTally Finish();

 private:
  ItemKind NewKind(std::string_view text, std::string_view code, std::int32_t head);
  void WorkOutWithin(ItemKind& kind);
  void CrossInto(const ItemKind& kind);
  CrossPair& CrossingOf(unsigned char first, unsigned char next);
  void AddToWindow(std::int64_t equivalent);

  const KeyPairCosts& costs_;
  StreamTally t_;
  KindIndex kindIndex_;
  PagedSlots<std::int32_t, 1 << 16> crossOf_{-1};  // by the keys
  StreamWindow current_;
  std::int64_t itemNumber_ = 0;
  std::int64_t transitionNumber_ = 0;
  int previous_ = -1;  // the previous key's byte; -1 before the first key
};

// The kind of an item among those seen, by its text and code; a new one is worked out here.
std::int32_t StreamTallier::KindOf(std::string_view text, std::string_view code) {
  std::int32_t& head = kindIndex_.HeadOf(text);
  std::int32_t k = head;
  while (k >= 0 && t_.kinds[static_cast<std::size_t>(k)].code != code)
    k = t_.kinds[static_cast<std::size_t>(k)].next;
  if (k >= 0) return k;
  k = static_cast<std::int32_t>(t_.kinds.size());
  t_.kinds.push_back(NewKind(text, code, head));
  head = k;
  return k;
}

// A kind met for the first time: `head` is the first kind of the same text, if any (its item of
// the drill-down is shared: the item's code is its first occurrence's).
ItemKind StreamTallier::NewKind(std::string_view text, std::string_view code, std::int32_t head) {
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
      kind.tally = t_.kinds[static_cast<std::size_t>(head)].tally;
    } else {
      kind.tally = static_cast<std::int32_t>(t_.items.size());
      t_.items.push_back(ItemTally{text, code, itemNumber_});
    }
  }
  if (IsOneWideChar(text)) {
    const std::optional<int> rank = LookupRank(text);
    kind.tier = rank ? TierOfRank(*rank) : kUnrankedTier;
  }
  kind.next = head;
  return kind;
}

// One occurrence of the kind k: the transition into it, what its code gives within itself (worked
// out the first time), its window.
void StreamTallier::Take(std::int32_t k) {
  ItemKind& kind = t_.kinds[static_cast<std::size_t>(k)];
  const bool firstTime = kind.count == 0;
  kind.count += 1;
  ++itemNumber_;
  if (kind.keys > 0) {
    if (previous_ >= 0) CrossInto(kind);
    if (firstTime) WorkOutWithin(kind);
    AddToWindow(kind.withinCost);
    transitionNumber_ += kind.keys - 1;
    previous_ = kind.lastKey;
  }
  current_.keys += kind.keys;
  current_.chars += kind.chars;
  if (current_.chars >= kWindowChars) {
    t_.windows.push_back(current_);
    current_ = StreamWindow{};
  }
}

// The transitions within the kind's code: their equivalents, summed once for the kind (they are
// counted per occurrence at the end), and the same-finger pairs met here first.
void StreamTallier::WorkOutWithin(ItemKind& kind) {
  const std::string_view code = kind.code;
  for (std::size_t i = 1; i < code.size(); ++i) {
    const auto first = static_cast<unsigned char>(code[i - 1]);
    const auto key = static_cast<unsigned char>(code[i]);
    if (const std::optional<std::int64_t> cost = costs_.Cost(first, key)) {
      if (__builtin_add_overflow(kind.withinCost, *cost, &kind.withinCost)) {
        kind.withinCostTooLarge = true;
      }
    } else {
      kind.withinMissing += 1;
    }
    const TransitionKind transition = ClassifyTransition(first, key);
    if (kind.tally >= 0 && IsSameFingerRow(transition.row)) {
      t_.pairs.Note(first, key, transition.row, t_.items[static_cast<std::size_t>(kind.tally)],
                    transitionNumber_ + static_cast<std::int64_t>(i) - 1);
    }
  }
}

// The transition from the previous item into this one: counted by its two keys (and classed when
// the figures are counted), its equivalent added to the window.
void StreamTallier::CrossInto(const ItemKind& kind) {
  CrossPair& cross = CrossingOf(static_cast<unsigned char>(previous_), kind.firstKey);
  cross.count += 1;
  if (kind.tally >= 0 && cross.tallied++ == 0) {
    cross.firstTallied = transitionNumber_;
    cross.tally = kind.tally;
  }
  if (cross.hasCost) AddToWindow(cross.cost);
  ++transitionNumber_;
}

CrossPair& StreamTallier::CrossingOf(unsigned char first, unsigned char next) {
  std::int32_t& index = crossOf_.At(std::size_t{first} << 8 | next);
  if (index < 0) {
    index = static_cast<std::int32_t>(t_.crossings.size());
    CrossPair& added = t_.crossings.emplace_back();
    added.first = first;
    added.next = next;
    if (const std::optional<std::int64_t> cost = costs_.Cost(first, next)) {
      added.hasCost = true;
      added.cost = *cost;
    }
  }
  return t_.crossings[static_cast<std::size_t>(index)];
}

// A sum past 64 bits (a table of huge equivalents over a long article) is refused, not wrapped.
void StreamTallier::AddToWindow(std::int64_t equivalent) {
  if (__builtin_add_overflow(current_.equivalent, equivalent, &current_.equivalent)) {
    t_.sumTooLarge = true;
  }
}

StreamTally StreamTallier::Finish() {
  if (t_.windows.empty() && current_.chars > 0) t_.windows.push_back(current_);
  return std::move(t_);
}

}  // namespace

PairTally& PairTallies::At(unsigned char first, unsigned char next) {
  const std::size_t keys = std::size_t{KeyByte(first)} << 8 | KeyByte(next);
  std::int32_t& index = indexOf_.At(keys);
  if (index < 0) {
    index = static_cast<std::int32_t>(pairs_.size());
    pairs_.emplace_back().keys = keys;
  }
  return pairs_[static_cast<std::size_t>(index)];
}

PairTally& PairTallies::Note(unsigned char first, unsigned char next, int row,
                             const ItemTally& item, std::int64_t number) {
  PairTally& pair = At(first, next);
  if (pair.first >= 0 && pair.first < number) return pair;
  pair.first = number;
  pair.row = row;
  pair.text = item.text;
  pair.code = item.code;
  return pair;
}

StreamTally TallyStream(const StreamItems& stream, const KeyPairCosts& costs) {
  StreamTallier tallier(costs);
  stream.ForEach(
      [&](std::string_view text, std::string_view code) { return tallier.KindOf(text, code); },
      [&](std::int32_t k) { tallier.Take(k); });
  return tallier.Finish();
}

}  // namespace xuanshu
