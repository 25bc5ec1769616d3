// xuanshu-cli model: shows or sets how an entry is typed (its typing model, NAME.MODEL beside the
// entry file).
#include <iostream>

#include "arena/typing_model.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/entry_arg.h"
#include "cli/race_args.h"
#include "platform/files.h"

namespace xuanshu::cli {

// With NAME alone, prints the entry's current model; with NAME MODEL, writes MODEL into the model
// file beside the entry and prints nothing.
int RunModel(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> folder = args.TakeOption("--folder");
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (positionals.empty() || positionals.size() > 2) return UsageError("model takes NAME [MODEL]");
  std::optional<TypingModel> model;
  // The model text is checked before the folder is set or any entry is read, so a bad model is
  // refused without touching files.
  if (positionals.size() == 2) {
    model = ParseTypingModel(positionals[1]);
    if (!model) return UsageError("unknown model \"" + positionals[1] + "\": " + kModelArgUsage);
  }
  // Set before LoadEntry, so the entry is looked up under the given folder.
  if (folder) SetRunDirectory(*folder);

  const std::optional<Entry> entry = LoadEntry(positionals[0]);
  if (!entry) return 1;
  if (!model) {
    if (!WriteOutput("-", TypingModelText(entry->model) + "\n"))
      return Fail("cannot write the output");
    return 0;
  }
  // The model file's path is derived from the entry's own file, not from the NAME as typed.
  const std::filesystem::path path = ModelFilePathFor(entry->file);
  if (!WriteModelFile(path, *model)) return Fail("cannot write " + path.string());
  return 0;
}

}  // namespace xuanshu::cli
