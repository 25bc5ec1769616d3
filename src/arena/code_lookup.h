// Code lookups in an entry table text.
//
// A table text is a run of tokens, each a character followed by its code and one space. A search
// for a character finds its first occurrence, with ASCII letters compared without regard to case.
// A match starts and ends only at character boundaries of the table text (the table is walked
// character by character from its first byte), and a two- or four-byte character is compared
// exactly: the bytes inside it are never case-folded. The code then runs from two bytes after the
// match (four after a four-byte character) up to the next space, or to the end of the text when
// no space follows.
//
// CodeIndex answers these questions in constant time after one walk over the table; the
// Linear* functions answer them by walking the table text for every question and serve as the
// reference the index is checked and measured against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/gbk.h"
#include "text/paged_slots.h"

namespace xuanshu {

class CodeIndex {
 public:
  // Builds the index for `table` (up to 4 GiB); the index keeps its own copy of the text.
  explicit CodeIndex(GbkText table);

  const GbkText& table() const { return table_; }

  // Whether the one character `ch` (one, two or four bytes) occurs in the table.
  bool ContainsChar(std::string_view ch) const;
  // The code stored for the one character `ch`; empty when it does not occur.
  std::string_view CodeOf(std::string_view ch) const;

  // Whether the table holds the tokens " // ", " [[ " and " ]] " (case-sensitive).
  bool hasSlashToken() const { return hasSlashToken_; }
  bool hasOpenBracketToken() const { return hasOpenBracketToken_; }
  bool hasCloseBracketToken() const { return hasCloseBracketToken_; }

 private:
  struct Slot {
    std::uint32_t codeStart = 0;
    std::uint32_t codeLength = 0;
    bool found = false;
  };
  // Slots 0..255 hold one-byte characters (ASCII letters folded to lower case), 256.. the
  // two-byte characters by their 16-bit value; four-byte characters have a map of their own.
  static std::size_t SlotOf(std::string_view ch);
  const Slot* Find(std::string_view ch) const;

  GbkText table_;
  PagedSlots<Slot, 256 + 65536> slots_;
  std::unordered_map<std::uint32_t, Slot> fourByteSlots_;
  bool hasSlashToken_ = false;
  bool hasOpenBracketToken_ = false;
  bool hasCloseBracketToken_ = false;
};

// Whether `probe` occurs in the table (see the matching rules above). Probes of one character
// are answered by the index; longer probes by a walk over the table text.
bool TableContains(const CodeIndex& table, std::string_view probe);

// The code stored for the character `ch`: empty when the table does not hold it.
GbkText LookupCode(const CodeIndex& table, std::string_view ch);

// The code a contestant types for the race character `ch`: the looked-up code, replaced by `ch`
// itself for a single-byte character, and "/----", "[----" or "]----" for "/", "[" and "]" when
// the table lacks the token " // ", " [[ " or " ]] ".
GbkText RaceCode(const CodeIndex& table, std::string_view ch);

// The second half of RaceCode, for a caller that looked the code up itself.
GbkText ApplyRaceCodeRules(const CodeIndex& table, std::string_view ch, GbkText lookedUp);

// The reference versions: the same answers found by walking the table text every time.
// LinearFind returns the 0-based byte position of the first match, or npos.
std::size_t LinearFind(std::string_view table, std::string_view probe);
bool LinearTableContains(std::string_view table, std::string_view probe);
GbkText LinearLookupCode(std::string_view table, std::string_view ch);
GbkText LinearRaceCode(std::string_view table, std::string_view ch);

}  // namespace xuanshu
