// Registering a code table: the reduction its origin asks for (the registration rule for pasted
// text and native lines, the cheapest reduction for a table read by an importer), priced by the
// base of the entry's typing model, with the table's own punctuation entries set aside or kept.
// The registration window and the command line both convert through ConvertForRegistration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "arena/typing_model.h"
#include "registration/cheapest_reduction.h"

namespace xuanshu {

// What a user chose about a table; what is unset takes the default of the table's origin.
struct TableRules {
  // Default: kCheapest for an imported table, kFirst for pasted text and native lines.
  std::optional<ReductionRule> rule;
  // Default: an imported table's punctuation entries are set aside, a pasted text's are kept.
  std::optional<bool> keepTablePunctuation;
};

ReductionRule RuleFor(const TableRules& rules, bool imported);
bool KeepsTablePunctuation(const TableRules& rules, bool imported);

struct RegistrationRequest {
  // The table was read by an importer (any format but the native lines and a paste).
  bool imported = false;
  TableRules rules;
  // Its base prices the forms of the cheapest reduction (see FormKeysOf).
  TypingModel model;
  bool words = true;         // build the word table
  bool explanation = false;  // write the cheapest reduction's explanation
};

struct RegisteredTable {
  GbkText entry;
  GbkText words;  // when asked
  ReductionRule rule = ReductionRule::kFirst;
  // What was done to the table; nothing for a table converted by the registration rule with its
  // punctuation kept, as a paste always was.
  std::optional<ReductionCounts> counts;
  // The cheapest reduction's rows (UTF-8), when asked; empty under the registration rule.
  std::string explanation;
};

// Converts the code table text (GBK lines, as BuildEntryTable reads them) into the entry table
// and the word table. Under the registration rule with the punctuation kept, exactly
// BuildEntryTable and BuildWordTable.
RegisteredTable ConvertForRegistration(std::string_view codeTableText,
                                       const PunctuationCodes& punctuationCodes,
                                       const RegistrationRequest& request,
                                       ConversionProgress& progress);

// The keys of a form under the base of `model` (BaseTypedForm).
FormKeys FormKeysOf(const TypingModel& model);

// The model that prices a registration of `gbkName`: the one chosen, else the one stored beside
// the entry of that name (a malformed or unreadable file reads as spec), else spec.
TypingModel ModelForRegistration(const std::optional<TypingModel>& chosen,
                                 std::string_view gbkName);

}  // namespace xuanshu
