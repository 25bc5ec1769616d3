// The keys a race charges the race characters of one side, gathered per distinct character, and
// the figures over them by kind of character: over the hanzi, over the other characters
// (punctuation, letters, digits and marks) and over the hanzi every entry of a run types.
//
// A race character's keys are those the race charges it, as the confidence record charges them:
// in the single-character race the keys pressed while the side types it (a one-byte character
// after another starts with one key counted, an empty code costs one key); in the word-aware race
// a step's keys go to the race character the step starts with, the others of a word get none.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/gbk.h"
#include "text/paged_slots.h"

namespace xuanshu {

// Race characters of one kind and the keys charged to them.
struct ClassKeys {
  std::int64_t count = 0;      // race characters (every occurrence)
  std::int64_t keys = 0;       // the keys charged to them
  std::int64_t spaceKeys = 0;  // the "_" (the space bar) among those keys

  // keys ÷ count, and (keys − spaceKeys) ÷ count, in hundredths rounded a half away from zero;
  // 0 when there is no character.
  std::int64_t KeysPerChar() const;
  std::int64_t KeysPerCharWithoutSpace() const;

  ClassKeys& operator+=(const ClassKeys& other) {
    count += other.count;
    keys += other.keys;
    spaceKeys += other.spaceKeys;
    return *this;
  }
  bool operator==(const ClassKeys&) const = default;
};

// One number per character of core text (one, two or four bytes), distinct for distinct
// characters; CharOfValue gives the text back.
std::uint32_t CharValue(std::string_view ch);
GbkText CharOfValue(std::uint32_t value);

// The "_" keys among the bytes of a code.
std::int64_t SpaceKeysIn(std::string_view code);

// A set of characters: those every entry of a run types.
class CharSet {
 public:
  void Insert(std::string_view ch) { values_.insert(CharValue(ch)); }
  bool Contains(std::string_view ch) const { return values_.count(CharValue(ch)) != 0; }
  bool ContainsValue(std::uint32_t value) const { return values_.count(value) != 0; }
  std::size_t size() const { return values_.size(); }

 private:
  std::unordered_set<std::uint32_t> values_;
};

// The race characters of one side and their keys, per distinct character in the order they were
// first met.
class CharCharges {
 public:
  // `n` more race characters `ch` (their keys come with Charge).
  void Count(std::string_view ch, std::int64_t n = 1) { At(ch).count += n; }
  // `keys` keys charged to the race character `ch`, `spaceKeys` of them the space bar.
  void Charge(std::string_view ch, std::int64_t keys, std::int64_t spaceKeys) {
    ClassKeys& k = At(ch);
    k.keys += keys;
    k.spaceKeys += spaceKeys;
  }

  struct Entry {
    std::uint32_t value = 0;  // CharValue of the character
    ClassKeys keys;
    bool operator==(const Entry&) const = default;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // The character's race characters and keys; null when none was met.
  const ClassKeys* Find(std::string_view ch) const;
  bool empty() const { return entries_.empty(); }

  bool operator==(const CharCharges& other) const { return entries_ == other.entries_; }

 private:
  ClassKeys& At(std::string_view ch);

  std::vector<Entry> entries_;
  // Entry number + 1 by a one- or two-byte character's slot, and by the value of a longer one.
  PagedSlots<std::uint32_t, 256 + 65536> slots_;
  std::unordered_map<std::uint32_t, std::uint32_t> others_;
};

// The figures a view beyond the race's boxes shows beside keys per race character.
struct HanziFigures {
  ClassKeys hanzi;   // the race characters that are hanzi (IsHanzi)
  ClassKeys other;   // the other race characters
  ClassKeys common;  // the hanzi every entry of the run types
  bool operator==(const HanziFigures&) const = default;
};

// The figures of one side's charges. `common`: the characters every entry of the run types; null
// when every race character is one (a race of two sides, which sets aside what either lacks).
HanziFigures HanziFiguresOf(const CharCharges& charges, const CharSet* common);

}  // namespace xuanshu
