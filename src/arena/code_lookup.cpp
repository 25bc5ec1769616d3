/*
 * Answers code lookups in a table text in two ways. CodeIndex walks the text once when built and
 * records where the code of each character's first occurrence starts and how long it is: in paged
 * slots for one- and two-byte characters, and in a map for four-byte ones. The Linear functions
 * walk the text again for each question, through LinearFind and MatchesAt. TableContains and
 * LookupCode send one-character probes to the index and longer ones to the walk. RaceCode and
 * LinearRaceCode both type a single-byte character as itself, except that "/", "[" and "]" become
 * five-byte codes when the table lacks the matching token.
 */
#include "arena/code_lookup.h"

#include <cstring>

namespace xuanshu {
namespace {

// Gives the byte as 0..255, so bytes from 0x80 up compare and index as high values rather than
// negative ones.
unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

// Only A–Z change, so digits, punctuation and the bytes of GBK characters pass through unchanged.
unsigned char FoldAscii(unsigned char b) {
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// IsOneWideChar by the probe's size, without walking it.
bool IsOneCharacter(std::string_view ch) {
  // Judges by the size and the lead byte alone, so any other size, the empty probe included, is
  // not one character here.
  switch (ch.size()) {
    case 1:
      return true;
    case 2:
      return IsHighByte(ch[0]);
    case 4:
      return IsFourByteCharAt(ch, 0);
    default:
      return false;
  }
}

// Whether the characters of `table` from the boundary `pos` on spell `probe`, ending at a
// character boundary.
bool MatchesAt(std::string_view table, std::size_t pos, std::string_view probe) {
  std::size_t i = 0;
  while (i < probe.size()) {
    if (pos >= table.size()) return false;
    const std::size_t width = CharWidthAt(table, pos);
    if (width == 1) {
      // A one-byte table character is compared with letter case folded on both sides.
      if (FoldAscii(Byte(table[pos])) != FoldAscii(Byte(probe[i]))) return false;
    } else {
      // A probe that ends inside this table character cannot match, which keeps the end of every
      // match on a character boundary.
      if (i + width > probe.size() || pos + width > table.size()) return false;
      for (std::size_t k = 0; k < width; ++k) {
        if (table[pos + k] != probe[i + k]) return false;
      }
    }
    pos += width;
    i += width;
  }
  return true;
}

// Where the code of a match at `pos` starts: two bytes on, or four after a four-byte character.
std::size_t CodeStart(std::string_view table, std::size_t pos) {
  // A position at or past the end still steps two bytes, which CodeAfter then reads as no code:
  // for an empty table, CodeOf("") gives empty.
  return pos + (pos < table.size() && CharWidthAt(table, pos) == 4 ? 4 : 2);
}

// The code that follows a match at `pos`.
std::string_view CodeAfter(std::string_view table, std::size_t pos) {
  const std::size_t start = CodeStart(table, pos);
  if (start >= table.size()) return {};
  const std::size_t space = table.find(' ', start);
  // For a two-byte character at 0 followed by "ab cd", start is 2 and the space at 4 gives "ab";
  // with no later space the code runs to the end of the text.
  return table.substr(start, (space == std::string_view::npos ? table.size() : space) - start);
}

}  // namespace

// Example: the two-byte character 0xB0 0xA1 goes to slot 256 + 176*256 + 161 = 45473. The largest
// slot is 256 + 65535, which lies inside the 256 + 65536 slots.
std::size_t CodeIndex::SlotOf(std::string_view ch) {
  if (ch.size() == 1) {
    const unsigned char b = Byte(ch[0]);
    return b < 0x80 ? FoldAscii(b) : b;
  }
  return 256 + (static_cast<std::size_t>(Byte(ch[0])) << 8) + Byte(ch[1]);
}

CodeIndex::CodeIndex(GbkText table) : table_(std::move(table)) {
  const std::string_view text = table_;
  // First occurrences come in increasing position, so the search for the space that ends each
  // code only moves forward: one pass over the text in all.
  std::size_t space = 0;
  bool spaceValid = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t width = CharWidthAt(text, pos);
    Slot& slot = width == 4 ? fourByteSlots_[FourByteKey(text.substr(pos, 4))]
                            : slots_.At(SlotOf(text.substr(pos, width)));
    // Only the first occurrence of a character sets its slot; later ones are passed over, as
    // LinearFind would stop at the first.
    if (!slot.found) {
      slot.found = true;
      const std::size_t start = pos + (width == 4 ? 4 : 2);
      // A character at the very end is marked found but keeps a zero-length code, so CodeOf gives
      // it an empty code.
      if (start < text.size()) {
        // The space found last still serves while it lies at or after start; npos stays right for
        // every later start, because no space follows.
        if (!spaceValid || (space != std::string_view::npos && space < start)) {
          space = text.find(' ', start);
          spaceValid = true;
        }
        const std::size_t end = space == std::string_view::npos ? text.size() : space;
        slot.codeStart = static_cast<std::uint32_t>(start);
        slot.codeLength = static_cast<std::uint32_t>(end - start);
      }
    }
    pos += width;
  }
  // Found with LinearFind, so the flags answer exactly as LinearTableContains does in
  // LinearRaceCode.
  hasSlashToken_ = LinearFind(text, " // ") != std::string_view::npos;
  hasOpenBracketToken_ = LinearFind(text, " [[ ") != std::string_view::npos;
  hasCloseBracketToken_ = LinearFind(text, " ]] ") != std::string_view::npos;
}

const CodeIndex::Slot* CodeIndex::Find(std::string_view ch) const {
  if (ch.size() == 4) {
    const auto it = fourByteSlots_.find(FourByteKey(ch));
    return it == fourByteSlots_.end() ? nullptr : &it->second;
  }
  const Slot& slot = slots_[SlotOf(ch)];
  return slot.found ? &slot : nullptr;
}

bool CodeIndex::ContainsChar(std::string_view ch) const {
  // Matches LinearFind, which finds an empty probe at position 0.
  if (ch.empty()) return true;
  return Find(ch) != nullptr;
}

std::string_view CodeIndex::CodeOf(std::string_view ch) const {
  // An empty character gives the code after position 0, as LinearLookupCode does through
  // LinearFind's 0.
  if (ch.empty()) return CodeAfter(table_, 0);
  const Slot* slot = Find(ch);
  if (slot == nullptr) return {};
  return std::string_view(table_).substr(slot->codeStart, slot->codeLength);
}

bool TableContains(const CodeIndex& table, std::string_view probe) {
  if (IsOneCharacter(probe)) return table.ContainsChar(probe);
  return LinearTableContains(table.table(), probe);
}

GbkText LookupCode(const CodeIndex& table, std::string_view ch) {
  if (IsOneCharacter(ch) || ch.empty()) return GbkText(table.CodeOf(ch));
  return LinearLookupCode(table.table(), ch);
}

GbkText ApplyRaceCodeRules(const CodeIndex& table, std::string_view ch, GbkText lookedUp) {
  // For a one-byte character `lookedUp` is ignored: the result is `ch` or its five-byte code.
  if (ch.size() != 1) return lookedUp;
  if (ch == "/" && !table.hasSlashToken()) return "/----";
  if (ch == "[" && !table.hasOpenBracketToken()) return "[----";
  if (ch == "]" && !table.hasCloseBracketToken()) return "]----";
  return GbkText(ch);
}

GbkText RaceCode(const CodeIndex& table, std::string_view ch) {
  // A single-byte character is typed as itself, whatever the table says.
  if (ch.size() == 1) return ApplyRaceCodeRules(table, ch, GbkText());
  return LookupCode(table, ch);
}

// Steps by character width, so every candidate match starts on a boundary.
std::size_t LinearFind(std::string_view table, std::string_view probe) {
  if (probe.empty()) return 0;
  for (std::size_t pos = 0; pos < table.size(); pos += CharWidthAt(table, pos)) {
    if (MatchesAt(table, pos, probe)) return pos;
  }
  return std::string_view::npos;
}

bool LinearTableContains(std::string_view table, std::string_view probe) {
  return LinearFind(table, probe) != std::string_view::npos;
}

GbkText LinearLookupCode(std::string_view table, std::string_view ch) {
  const std::size_t pos = LinearFind(table, ch);
  if (pos == std::string_view::npos) return {};
  return GbkText(CodeAfter(table, pos));
}

GbkText LinearRaceCode(std::string_view table, std::string_view ch) {
  // Looks up first and then overwrites the result for a one-byte character, which gives the same
  // answer as RaceCode.
  GbkText code = LinearLookupCode(table, ch);
  if (ch.size() == 1) {
    code = GbkText(ch);
    if (ch == "/" && !LinearTableContains(table, " // ")) code = "/----";
    if (ch == "[" && !LinearTableContains(table, " [[ ")) code = "[----";
    if (ch == "]" && !LinearTableContains(table, " ]] ")) code = "]----";
  }
  return code;
}

}  // namespace xuanshu
