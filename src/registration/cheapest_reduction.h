// The cheapest reduction of a code table: every character takes, of all the ways the table lets
// it be typed, the one of fewest keys.
//
// A table lists several codes per character (full codes, short codes, error-tolerant codes) and
// several characters per code. For every code C (codes compared as the registration rule compares
// them: the code with "_" appended when shorter than four bytes, ASCII letters without regard to
// case), the candidates of C are the distinct characters that have C among their codes, in the
// order of the table's lines; a character's position under C is its place among them (1 = first).
// Under C at position p a character is typed as the form AppendCandidateForm writes, and costs
// the keys that form is typed with (FormKeys). Each character takes the form of least cost; ties
// go to the code the table gives first for that character. Words are reduced the same way, each
// among its own codes; a word's candidates under C are the distinct texts, characters and words
// alike, that have C, as an input method shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "registration/entry_table.h"

namespace xuanshu {

// How a table is reduced to one code per character.
enum class ReductionRule {
  kFirst,     // the registration rule: the first code a character shows, in narrow cases a later
  kCheapest,  // the form of fewest keys among all the forms the table gives the character
};

// The keys pressed to type `form` for `item` (a character or a word, GBK), written to `keys`
// (cleared first). Their number is the form's cost.
using FormKeys =
    std::function<void(std::string_view item, std::string_view form, std::string& keys)>;

// The form's own keys: every byte of the form is one key.
void FormOwnKeys(std::string_view item, std::string_view form, std::string& keys);

// What a reduction did, for the summary.
struct ReductionCounts {
  std::size_t laterCode = 0;            // characters typed by a code other than their first
  std::size_t selection = 0;            // characters typed with a selection (position 2 on)
  std::size_t punctuationSetAside = 0;  // marks whose table entries were set aside
};

struct ReducedTable {
  // The characters as entry tokens (character, form, one space), in the order of their first
  // line: the first section of the entry table.
  GbkText characters;
  // The words as word-table tokens, in the order of their first line; empty unless asked.
  GbkText words;
  ReductionCounts counts;
  // One UTF-8 row per character, when asked: the character, its form and the form's keys, then
  // for every other form it had its code, position, form and keys; fields separated by TAB, rows
  // ended by LF.
  std::string explanation;
};

struct ReductionOptions {
  bool words = false;        // reduce the words too
  bool explanation = false;  // write the explanation
  // Leave out the lines whose text is a mark of the punctuation table (IsPunctuationMark), as
  // SetAsideTablePunctuation does, and count the marks.
  bool setAsidePunctuation = false;
};

// Reduces the code table text (GBK lines, read as the conversion reads them) to the cheapest
// form of each character, and of each word when asked. Progress gets OnLine once before the text
// is cut and once per line, and OnCharacterAdded for every character with its form. Time and
// memory are linear in the table (one hash per line and code; some forty bytes a line).
ReducedTable ReduceToCheapest(std::string_view codeTableText, const FormKeys& keysOf,
                              ReductionOptions options, ConversionProgress& progress);

// What the registration rule did to the characters of the same table, counted as for the
// cheapest reduction: `firstSection` is the entry table's first section that BuildEntryTable
// wrote for `codeTableText`. A character's stored code is taken as a form of the first of its
// codes it can be a form of (the first-candidate form, or a later candidate's form at any
// position); the character counts as typed by a later code when that is not its first code, and
// as a selection when the form is a later candidate's (punctuationSetAside is left 0).
ReductionCounts CountRegistrationRuleChoices(std::string_view codeTableText,
                                             std::string_view firstSection);

}  // namespace xuanshu
