// Reading what a registration needs from files: the code table and the punctuation values. Shared
// by the convert and register verbs.
#pragma once

#include <optional>
#include <string>

#include "arena/table_registration.h"
#include "cli/cli_common.h"
#include "formats/table_import.h"
#include "registration/entry_table.h"

namespace xuanshu::cli {

// The options both verbs take: --punct-file FILE, --encoding gbk|utf-8|auto, --format F,
// --reduce cheapest|first, --table-punctuation keep|aside and --explain FILE.
struct EntryInputOptions {
  std::optional<std::string> punctFile;
  std::optional<std::string> encoding;
  std::optional<std::string> format;
  std::optional<std::string> reduce;
  std::optional<std::string> tablePunctuation;
  std::optional<std::string> explain;
};

// Takes the options above from `args`.
EntryInputOptions TakeEntryInputOptions(Args& args);

// Reads TABLE in any table format and the punctuation file and converts them into the entry table
// and, when `words` asks, the word table, reduced as --reduce and --table-punctuation say (the
// defaults of the table's origin otherwise), the forms priced by `model`; --explain FILE gets the
// cheapest reduction's rows. `summaryLine` receives the import's summary line for standard error
// (lines of TABLE holding characters GBK cannot hold are skipped and counted there), which the
// verb prints once it has succeeded. On an error prints one line on standard error, sets
// `status` and returns nothing.
std::optional<RegisteredTable> BuildEntryFromFiles(const std::string& tablePath,
                                                   const EntryInputOptions& options,
                                                   const TypingModel& model, bool words,
                                                   int& status, std::string& summaryLine);

// Prints a summary line on standard error.
void PrintSummary(const std::string& summaryLine);

// The import options of --format and --encoding; on a bad value prints the usage error, sets
// `status` and returns nothing.
std::optional<formats::ImportOptions> ParseImportOptions(const EntryInputOptions& options,
                                                         const std::string& tablePath, int& status);

// The lines of a punctuation file (already GBK) as the 27 values; nothing when it holds more
// than 27 lines. LF, CR LF and CR end a line; a line end after the last line adds no line.
std::optional<PunctuationCodes> ParsePunctuationLines(std::string_view gbk);

}  // namespace xuanshu::cli
