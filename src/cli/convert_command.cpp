// xuanshu-cli convert: a code table file → the bytes of the entry file it gives.
#include "cli/commands.h"
#include "cli/entry_input.h"
#include "cli/race_args.h"

namespace xuanshu::cli {

int RunConvert(std::vector<std::string> argv) {
  Args args(std::move(argv));
  // Options are taken first and the positionals read afterwards. The parser's error is checked
  // once, covering all of them.
  const EntryInputOptions options = TakeEntryInputOptions(args);
  const std::optional<std::string> output = args.TakeOption("--output", "-o");
  const std::optional<std::string> modelArg = args.TakeOption("--model");
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (positionals.size() != 1) return UsageError("convert takes one TABLE file");
  // Without --model, the default TypingModel{} is passed below, which the usage calls spec. With
  // an unreadable --model, the model usage is printed instead.
  const std::optional<TypingModel> model = modelArg ? ParseTypingModel(*modelArg) : std::nullopt;
  if (modelArg && !model) return UsageError(kModelUsage);

  int status = 0;
  std::string summary;
  const std::optional<RegisteredTable> converted = BuildEntryFromFiles(
      positionals[0], options, model.value_or(TypingModel{}), false, status, summary);
  // On failure, BuildEntryFromFiles has already set status, which becomes the exit code.
  if (!converted) return status;
  // Without -o the target is "-", standard output. The summary is printed only after the entry
  // bytes are written, so a failed write exits without it.
  const std::string target = output.value_or("-");
  if (const int status = WriteOutputOrFail(target, converted->entry)) return status;
  PrintSummary(summary);
  return 0;
}

}  // namespace xuanshu::cli
