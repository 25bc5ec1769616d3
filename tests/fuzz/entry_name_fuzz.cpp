// Entry names: a name is refused or written as exactly one file directly in the contest folder,
// which the roster lists under that name; nothing lands anywhere else.
// Input: the name (GBK bytes).
#include "fuzz_support.h"
#include "platform/files.h"
#include "registration/entry_file.h"
#include "session/roster.h"

namespace {

using namespace xuanshu;
namespace fs = std::filesystem;

std::vector<fs::path> EverythingUnder(const fs::path& root) {
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    found.push_back(it->path());
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = fuzz::ScratchFolder();
  SetRunDirectory(root / "run");
  static const bool made = [] {
    CreateFolder(RunDirectory());
    EnsureContestFolder();
    return true;
  }();
  (void)made;
  const fs::path folder = ContestFolderPath();

  const std::string name(reinterpret_cast<const char*>(data), size);
  const bool usable = IsUsableEntryName(name);
  const EntryWriteResult result = WriteEntryFileChecked(name, "x");
  if (!usable) FUZZ_CHECK(result == EntryWriteResult::kRefusedName);
  // A name the check lets through is one the file system takes.
  if (usable) FUZZ_CHECK(result == EntryWriteResult::kWritten);

  const std::vector<fs::path> everything = EverythingUnder(root);
  if (result == EntryWriteResult::kWritten) {
    FUZZ_CHECK(everything.size() == 3);  // run, the contest folder, the entry
    const fs::path file = EntryFilePath(name);
    FUZZ_CHECK(file.parent_path() == folder);
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(file)));
    FUZZ_CHECK(ReadWholeFile(file) == "x");
    const std::vector<GbkText> listed = ListEntries(std::nullopt, {});
    FUZZ_CHECK(listed.size() == 1 && listed[0] == name);
    fs::remove(file);
  } else {
    FUZZ_CHECK(everything.size() == 2);
  }
  return 0;
}
