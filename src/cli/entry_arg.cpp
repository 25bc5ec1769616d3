/*
 * Resolves a command-line argument to an Entry: an argument naming a regular file is read as that
 * file, and anything else is checked as an entry name and mapped to its file in the contest
 * folder. Both paths take the entry's shared lock before reading the table. The typing model
 * beside the file is then read under that same lock, and the lock travels inside the returned
 * Entry. Every failure prints one line through Fail and yields nothing.
 */
#include "cli/entry_arg.h"

#include <filesystem>
#include <iostream>

#include "cli/cli_common.h"
#include "platform/files.h"
#include "registration/entry_file.h"
#include "session/roster.h"

namespace xuanshu::cli {

namespace fs = std::filesystem;

namespace {

// A problem with the model file is only printed. The model the read produced is returned either
// way, so loading an entry never fails because of it.
TypingModel ModelBeside(const fs::path& entryFile) {
  const fs::path path = ModelFilePathFor(entryFile);
  const ModelFile file = ReadModelFile(path);
  if (const std::string problem = ModelFileProblem(file, path); !problem.empty())
    std::cerr << "xuanshu-cli: " << PrintableText(problem) << "\n";
  return file.model;
}

// The shared lock of the entry file `file`; nothing (the refusal printed) while a registration of
// it holds the lock past the wait.
std::optional<std::shared_ptr<const FileLock>> LockForReading(const fs::path& file,
                                                              const std::string& arg) {
  auto lock = std::make_shared<FileLock>(LockEntryForReading(file));
  if (lock->outcome() == FileLock::Outcome::kBusy) {
    Fail("the entry " + arg + " is being registered; try again when that is done");
    return std::nullopt;
  }
  return lock;
}

}  // namespace

std::optional<Entry> LoadEntry(const std::string& arg) {
  std::error_code ec;
  const fs::path path(arg);
  if (fs::is_regular_file(path, ec)) {
    const std::string fileName = path.filename().string();
    std::optional<GbkText> name = PathToGbkName(path.filename());
    // When the file name cannot be turned into GBK either way, its raw bytes are kept as the name.
    if (!name) name = ArgToGbk(fileName).value_or(GbkText(fileName));
    // Drops the last four bytes of the GBK name: "foo.tab" (7 bytes) becomes "foo", and a name of
    // fewer than four bytes becomes empty.
    name->resize(name->size() >= 4 ? name->size() - 4 : 0);
    // The lock is taken before the table is read, so a registration cannot replace the file
    // between this read and the later reads beside it.
    std::optional<std::shared_ptr<const FileLock>> lock = LockForReading(path, arg);
    if (!lock) return std::nullopt;
    const std::optional<std::string> table = TryReadRegularFile(path);
    if (!table) {
      Fail("cannot read " + arg);
      return std::nullopt;
    }
    return Entry{*name, *table, path, ModelBeside(path), std::move(*lock)};
  }
  const std::optional<GbkText> name = ArgToGbk(arg);
  if (!name) {
    Fail("no entry " + arg + " (the name cannot be written in GBK)");
    return std::nullopt;
  }
  if (!IsUsableEntryName(*name)) {
    Fail("no entry file " + arg +
         ", and it cannot be an entry name (an entry name holds no \\ / : "
         "* ? \" < > | and no control character, and is not . or ..)");
    return std::nullopt;
  }
  const fs::path file = EntryFilePath(*name);
  std::optional<std::shared_ptr<const FileLock>> lock = LockForReading(file, arg);
  if (!lock) return std::nullopt;
  // Starts as kUnreadable, so a missing file, where no read is tried, never matches kNotRegular
  // and falls through to the "no entry" message.
  ReadFailure failure = ReadFailure::kUnreadable;
  const std::optional<std::string> table =
      PathExists(file) ? TryReadRegularFile(file, &failure) : std::nullopt;
  if (failure == ReadFailure::kNotRegular) {
    Fail("the entry file " + file.string() + " is not a regular file");
    return std::nullopt;
  }
  if (!table) {
    Fail("no entry file or entry named " + arg + " in " + ContestFolderPath().string());
    return std::nullopt;
  }
  return Entry{*name, *table, file, ModelBeside(file), std::move(*lock)};
}

}  // namespace xuanshu::cli
