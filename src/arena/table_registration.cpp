/*
 * Turns a code table into the registered entry and word tables. Unset user choices take their
 * origin's default: an imported table gets the cheapest reduction with its punctuation set aside,
 * a pasted or native one the registration rule with punctuation kept. The cheapest reduction
 * prices each form through FormKeysOf; the registration rule builds the tables directly and
 * reports counts only when something differs from a plain paste.
 */
#include "arena/table_registration.h"

#include "arena/word_table.h"
#include "session/roster.h"

namespace xuanshu {

ReductionRule RuleFor(const TableRules& rules, bool imported) {
  return rules.rule.value_or(imported ? ReductionRule::kCheapest : ReductionRule::kFirst);
}

bool KeepsTablePunctuation(const TableRules& rules, bool imported) {
  return rules.keepTablePunctuation.value_or(!imported);
}

FormKeys FormKeysOf(const TypingModel& model) {
  // BaseTypedForm leaves a form as written under both of these bases, so no function bound to the
  // model is needed.
  if (model.base == ModelBase::kSpec || model.base == ModelBase::kUnique) return FormOwnKeys;
  // The model is captured by copy, so the returned function does not depend on the caller's model
  // staying alive.
  return [model](std::string_view item, std::string_view form, std::string& keys) {
    keys.clear();
    BaseTypedForm(model, item, form).AppendTo(keys);
  };
}

TypingModel ModelForRegistration(const std::optional<TypingModel>& chosen,
                                 std::string_view gbkName) {
  if (chosen) return *chosen;
  if (gbkName.empty()) return TypingModel{};
  return ReadModelFile(ModelFilePathFor(EntryFilePath(gbkName))).model;
}

RegisteredTable ConvertForRegistration(std::string_view codeTableText,
                                       const PunctuationCodes& punctuationCodes,
                                       const RegistrationRequest& request,
                                       ConversionProgress& progress) {
  RegisteredTable out;
  out.rule = RuleFor(request.rules, request.imported);
  const bool keep = KeepsTablePunctuation(request.rules, request.imported);

  if (out.rule == ReductionRule::kCheapest) {
    ReductionOptions options;
    options.words = request.words;
    options.explanation = request.explanation;
    options.setAsidePunctuation = !keep;
    ReducedTable reduced =
        ReduceToCheapest(codeTableText, FormKeysOf(request.model), options, progress);
    out.entry = std::move(reduced.characters);
    AppendEntryTableTail(out.entry, punctuationCodes);
    out.words = std::move(reduced.words);
    out.explanation = std::move(reduced.explanation);
    out.counts = reduced.counts;
    return out;
  }

  ReductionCounts counts;
  // Declared outside the branch because codeTableText views it afterwards; both builds and the
  // rule count below read that view.
  GbkText withoutPunctuation;
  if (!keep) {
    withoutPunctuation = SetAsideTablePunctuation(codeTableText, counts.punctuationSetAside);
    codeTableText = withoutPunctuation;
  }

  out.entry = BuildEntryTable(codeTableText, punctuationCodes, progress);
  if (request.words) out.words = BuildWordTable(codeTableText, progress);
  if (!keep || request.imported) {
    GbkText tail;
    AppendEntryTableTail(tail, punctuationCodes);
    // The built entry table ends with the punctuation tail; a freshly built tail gives its length,
    // so the rule choices are counted over the table's own rows only.
    const std::string_view first =
        std::string_view(out.entry).substr(0, out.entry.size() - tail.size());
    ReductionCounts ruleCounts = CountRegistrationRuleChoices(codeTableText, first);
    ruleCounts.punctuationSetAside = counts.punctuationSetAside;
    out.counts = ruleCounts;
  }
  return out;
}

}  // namespace xuanshu
