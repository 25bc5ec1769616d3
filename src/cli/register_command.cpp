// xuanshu-cli register: converts a code table and writes it as an entry of the contest folder.
#include <iostream>
#include <system_error>

#include "arena/table_registration.h"
#include "arena/typing_model.h"
#include "arena/word_table.h"
#include "cli/commands.h"
#include "cli/entry_input.h"
#include "cli/race_args.h"
#include "platform/files.h"
#include "registration/entry_file.h"
#include "session/roster.h"

namespace xuanshu::cli {

int RunRegister(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const EntryInputOptions options = TakeEntryInputOptions(args);
  const std::optional<std::string> folder = args.TakeOption("--folder");
  const std::optional<std::string> modelArg = args.TakeOption("--model");
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (positionals.size() != 2) return UsageError("register takes NAME and TABLE");
  const std::optional<TypingModel> model = modelArg ? ParseTypingModel(*modelArg) : std::nullopt;
  if (modelArg && !model) return UsageError(kModelUsage);

  const std::string& nameArg = positionals[0];
  if (nameArg.empty()) return Fail("refused name: the input-method name is empty");
  const std::optional<GbkText> name = ArgToGbk(nameArg);
  if (!name || !IsUsableEntryName(*name)) {
    return Fail("refused name \"" + nameArg + "\": it cannot be an entry file name");
  }

  if (folder) SetRunDirectory(*folder);
  // The entry's files are written as one set: another registration of the name, or a race
  // reading them, is waited for (see LockEntryForWriting).
  EnsureContestFolder();
  FileLock lock = LockEntryForWriting(*name, 0);
  if (lock.outcome() == FileLock::Outcome::kBusy) {
    std::cerr << "xuanshu-cli: the entry " << PrintableText(nameArg)
              << " is in use (being registered or raced); waiting\n";
    lock = LockEntryForWriting(*name, -1);
  }

  // Without --model the forms are priced by the model the entry already has.
  int status = 0;
  std::string summary;
  const std::optional<RegisteredTable> converted = BuildEntryFromFiles(
      positionals[1], options, ModelForRegistration(model, *name), true, status, summary);
  if (!converted) return status;
  const GbkText& entry = converted->entry;

  int error = 0;
  switch (WriteEntryFileChecked(*name, entry, &error)) {
    case EntryWriteResult::kWritten:
      PrintSummary(summary);
      if (!StoreWordTable(*name, converted->words, entry)) {
        return Fail("wrote the entry " + nameArg + " but not its word table into " +
                    ContestFolderPath().string());
      }
      // Without --model an earlier model file stays; --model spec removes it.
      if (!model || StoreModel(*name, *model)) return 0;
      return Fail("wrote the entry " + nameArg + " but not its model into " +
                  ContestFolderPath().string());
    case EntryWriteResult::kRefusedName:
      return Fail("refused name \"" + nameArg + "\": it cannot be an entry file name");
    case EntryWriteResult::kWriteFailed:
      break;
  }
  return Fail("failed to write the entry " + nameArg + " into " + ContestFolderPath().string() +
              ": " + std::generic_category().message(error));
}

}  // namespace xuanshu::cli
