// The registration window's Chinese texts for a table import: the summary of what was read and
// the message for each import error. UTF-8; the window turns them into its own strings.
#pragma once

#include <string>

#include "formats/table_import.h"

namespace xuanshu {

// One message that states the summary's facts: format, encoding, entries, single characters,
// words, lines skipped by reason and lines the conversion will skip for GBK; and, when the
// summary holds them, what the registration's reduction does: characters typed by a code other
// than their first, characters typed with a selection, punctuation marks set aside.
std::string ImportSummaryMessage(const formats::ImportSummary& summary);

// One line that states what the registration's reduction did: characters typed by a code other
// than their first, characters typed with a selection, punctuation marks set aside.
std::string ReductionCountsMessage(const ReductionCounts& counts);

// The message for an import that failed.
std::string ImportErrorText(formats::ImportError error, const std::string& detail);

}  // namespace xuanshu
