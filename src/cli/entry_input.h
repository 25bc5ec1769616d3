// Reading what a registration needs from files: the code table and the punctuation values. Shared
// by the convert and register verbs.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_common.h"
#include "registration/entry_table.h"

namespace xuanshu::cli {

// The options both verbs take: --punct-file FILE and --encoding gbk|utf-8|auto.
struct EntryInputOptions {
  std::optional<std::string> punctFile;
  std::optional<std::string> encoding;
};

// Takes the options above from `args`.
EntryInputOptions TakeEntryInputOptions(Args& args);

// Reads TABLE and the punctuation file and converts them into the entry table text. Lines of
// TABLE holding characters GBK cannot hold are skipped and counted in one warning line. On an
// error prints one line on standard error, sets `status` and returns nothing. When
// `codeTableText` is given it receives the code table as converted (GBK).
std::optional<GbkText> BuildEntryFromFiles(const std::string& tablePath,
                                           const EntryInputOptions& options, int& status,
                                           GbkText* codeTableText = nullptr);

// The lines of a punctuation file (already GBK) as the 27 values; nothing when it holds more
// than 27 lines. LF, CR LF and CR end a line; a line end after the last line adds no line.
std::optional<PunctuationCodes> ParsePunctuationLines(std::string_view gbk);

}  // namespace xuanshu::cli
