// xuanshu-cli import: a code table in any format → the native "字code" lines (UTF-8) that a
// registration would convert, so a user can see what will be registered.
#include "cli/commands.h"
#include "cli/entry_input.h"
#include "formats/table_import.h"

namespace xuanshu::cli {

int RunImport(std::vector<std::string> argv) {
  Args args(std::move(argv));
  EntryInputOptions options;
  options.encoding = args.TakeOption("--encoding");
  options.format = args.TakeOption("--format");
  const std::optional<std::string> output = args.TakeOption("--output", "-o");
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (positionals.size() != 1) return UsageError("import takes one TABLE file");

  int status = 0;
  const std::optional<formats::ImportOptions> import =
      ParseImportOptions(options, positionals[0], status);
  if (!import) return status;
  const auto bytes = ReadInputFile(positionals[0]);
  if (!bytes) return Fail("cannot read code table " + positionals[0]);
  const formats::ImportResult result = formats::ImportTable(*bytes, *import);
  if (!result.ok()) {
    return Fail(positionals[0] + ": " +
                formats::ImportErrorMessage(result.error, result.errorDetail));
  }
  const std::string target = output.value_or("-");
  if (const int status = WriteOutputOrFail(target, result.nativeText)) return status;
  PrintSummary(formats::SummaryLine(result.summary));
  return 0;
}

}  // namespace xuanshu::cli
