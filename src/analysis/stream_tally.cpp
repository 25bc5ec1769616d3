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

}  // namespace

// The kind of an item among those seen, by its text and code; a new one is worked out here.
std::int32_t StreamTallier::KindOf(std::string_view text, std::string_view code) {
  std::int32_t& head = HeadOf(text);
  std::int32_t k = head;
  while (k >= 0 && t_.kinds[static_cast<std::size_t>(k)].code != code)
    k = t_.kinds[static_cast<std::size_t>(k)].next;
  if (k >= 0) return k;
  k = static_cast<std::int32_t>(t_.kinds.size());
  // The kind outlives the stream it was met in: its text and code are kept here.
  const std::string_view kept = head >= 0 ? t_.kinds[static_cast<std::size_t>(head)].text
                                          : std::string_view(texts_.emplace_back(text));
  t_.kinds.push_back(NewKind(kept, texts_.emplace_back(code), head));
  head = k;
  return k;
}

std::int32_t& StreamTallier::HeadOf(std::string_view text) {
  if (text.size() == 2) return heads_.At(CharSlot(text));
  if (text.size() == 1) return heads_.At((1 << 16) + static_cast<unsigned char>(text[0]));
  if (const auto it = others_.find(text); it != others_.end()) return it->second;
  // A text met for the first time gets its first kind at once, whose text is this copy.
  return others_.try_emplace(texts_.emplace_back(text), -1).first->second;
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
  kind.count += weight_;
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
    KeepWindow();
    windowsOfStream_ += 1;
  }
}

// The current window, counted the stream's weight times: a window equal to one kept before (its
// keys, characters and equivalent) adds its weight to that one.
void StreamTallier::KeepWindow() {
  const auto [at, added] = windowOf_.try_emplace(
      WindowKey{current_.keys, current_.chars, current_.equivalent}, t_.windows.size());
  if (added) {
    current_.weight = weight_;
    t_.windows.push_back(current_);
  } else {
    t_.windows[at->second].weight += weight_;
  }
  current_ = StreamWindow{};
}

void StreamTallier::Feed(const StreamItems& stream, std::int64_t weight) {
  weight_ = weight;
  previous_ = -1;
  current_ = StreamWindow{};
  windowsOfStream_ = 0;
  stream.ForEach([&](std::string_view text, std::string_view code) { return KindOf(text, code); },
                 [&](std::int32_t k) { Take(k); });
  // The last window is dropped when it is not whole, unless it is the stream's only one.
  if (windowsOfStream_ == 0 && current_.chars > 0) KeepWindow();
  current_ = StreamWindow{};
  previous_ = -1;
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
  cross.count += weight_;
  if (kind.tally >= 0) {
    if (cross.tallied == 0) {
      cross.firstTallied = transitionNumber_;
      cross.tally = kind.tally;
    }
    cross.tallied += weight_;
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

}  // namespace xuanshu
