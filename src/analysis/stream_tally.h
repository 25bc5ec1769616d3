// Reading the analysis's streams, item by item (one stream per article of a corpus). Each distinct
// item (by its text and code) is worked out at its first occurrence: its characters and keys, the
// equivalents of the transitions within its code, its tier and its item of the drill-down; later
// occurrences only count it. Per occurrence only the transition into the item is taken (counted by
// its two keys), with its equivalent and its window. The analysis counts its figures from this
// tally.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/window_figures.h"
#include "session/code_list.h"
#include "text/paged_slots.h"

namespace xuanshu {

// A stream given as a race list or as text, read item by item. A list of items is read item by
// item, never cut at its "│": a "│" typed from a table is a character of its item like any other.
class StreamItems {
 public:
  // `text` is used when `list` is null; `same` (when given) is a StreamItems over the same list,
  // whose text copy is shared.
  StreamItems(std::string_view text, const CodeList* list, const StreamItems* same = nullptr)
      : text_(text), list_(list) {
    if (same != nullptr && list != nullptr && same->origin_ == list) {
      text_ = same->text_;
      list_ = same->list_;
    } else if (list != nullptr && !list->HoldsItems()) {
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

// A two-byte character's slot in a table of 1 << 16.
inline std::size_t CharSlot(std::string_view twoBytes) {
  return std::size_t{static_cast<unsigned char>(twoBytes[0])} << 8 |
         static_cast<unsigned char>(twoBytes[1]);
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

// The same-finger key pairs of the drill-down, by their two keys (capitals as small letters), in
// the order they were first met.
class PairTallies {
 public:
  PairTally& At(unsigned char first, unsigned char next);
  // The pair, credited to the item (by its text and first code) in which it first occurs:
  // `number` is the transition's number in the stream, `row` its class.
  PairTally& Note(unsigned char first, unsigned char next, int row, const ItemTally& item,
                  std::int64_t number);
  const std::vector<PairTally>& rows() const { return pairs_; }

 private:
  std::vector<PairTally> pairs_;
  PagedSlots<std::int32_t, 1 << 16> indexOf_{-1};  // by keys
};

// What the readings of the streams give. Counts are weighted: an item of a stream fed with weight
// w counts w times.
struct StreamTally {
  std::vector<ItemKind> kinds;        // in order of first appearance
  std::vector<ItemTally> items;       // texts of two bytes or more, in order of first appearance
  std::vector<CrossPair> crossings;   // the transitions from item to item
  PairTallies pairs;                  // so far those within items, at their first occurrence
  std::vector<StreamWindow> windows;  // each stream's whole windows, or its only one; equal merged
  bool sumTooLarge = false;           // an equivalent sum passed what 64 bits hold
};

// Reads streams (one per article) into one StreamTally, one item at a time: KindOf finds (or works
// out) the item's kind, Take counts one occurrence of it. Each stream stands alone: no transition
// runs from the last key of one into the first of the next, and no window spans two. What is kept
// from stream to stream is one ItemKind per distinct item (with its text and code copied), the
// crossings by their two keys, the drill-down's items and pairs, and the windows (equal windows
// kept once with their weights summed).
class StreamTallier {
 public:
  explicit StreamTallier(const KeyPairCosts& costs) : costs_(costs) {}

  // Reads one stream, each of its items counted `weight` times.
  void Feed(const StreamItems& stream, std::int64_t weight);
  StreamTally& tally() { return t_; }

 private:
  struct WindowKey {
    std::int64_t keys = 0;
    std::int64_t chars = 0;
    std::int64_t equivalent = 0;
    bool operator==(const WindowKey&) const = default;
  };
  struct WindowHash {
    std::size_t operator()(const WindowKey& k) const {
      std::size_t h = std::hash<std::int64_t>{}(k.keys);
      h = h * 1000003u ^ std::hash<std::int64_t>{}(k.chars);
      return h * 1000003u ^ std::hash<std::int64_t>{}(k.equivalent);
    }
  };

  std::int32_t KindOf(std::string_view text, std::string_view code);
  std::int32_t& HeadOf(std::string_view text);
  void Take(std::int32_t k);
  ItemKind NewKind(std::string_view text, std::string_view code, std::int32_t head);
  void WorkOutWithin(ItemKind& kind);
  void CrossInto(const ItemKind& kind);
  CrossPair& CrossingOf(unsigned char first, unsigned char next);
  void AddToWindow(std::int64_t equivalent);
  void KeepWindow();

  const KeyPairCosts& costs_;
  StreamTally t_;
  // The first kind of each text: one- and two-byte texts in a table, longer ones (words) hashed.
  PagedSlots<std::int32_t, (1 << 16) + 256> heads_{-1};
  std::unordered_map<std::string_view, std::int32_t> others_;
  std::deque<std::string> texts_;                  // the kinds' texts and codes
  PagedSlots<std::int32_t, 1 << 16> crossOf_{-1};  // by the keys
  std::unordered_map<WindowKey, std::size_t, WindowHash> windowOf_;
  StreamWindow current_;
  std::int64_t weight_ = 1;
  std::int64_t windowsOfStream_ = 0;
  std::int64_t itemNumber_ = 0;
  std::int64_t transitionNumber_ = 0;
  int previous_ = -1;  // the previous key's byte; -1 before the first key
};

}  // namespace xuanshu
