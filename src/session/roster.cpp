/*
 * Walks the contest folder tree to list entry names and to find the file an entry name stands for.
 * ScanEntryFolder and FindInFolder both visit a folder's own text files before its sub-folders,
 * depth first, and both skip sub-folders whose name begins with "."; so the fallback search of
 * EntryFilePath meets files in the order ListEntries lists them.
 */
#include "session/roster.h"

#include "platform/files.h"
#include "platform/layout.h"

namespace xuanshu {
namespace fs = std::filesystem;

namespace {

// Cuts off the final four bytes, the ".TXT" suffix of the listing's text files: "ABC.TXT" gives
// "ABC".
GbkText EntryNameOf(const GbkText& fileName) {
  return fileName.substr(0, fileName.size() - 4);
}

// Depth-first search for the first file whose entry name is `name`, in scan order.
std::optional<fs::path> FindInFolder(const fs::path& folder, std::string_view name) {
  const FolderListing listing = ListFolder(folder);
  for (const GbkText& file : listing.textFiles) {
    if (EntryNameOf(file) == name) {
      // A file whose GBK name cannot be turned into a path is passed over and the search goes on.
      if (std::optional<fs::path> p = GbkNameToPath(file)) return folder / *p;
    }
  }
  for (std::size_t i = 0; i < listing.subFolders.size(); ++i) {
    // The same "." rule as ScanEntryFolder, so only folders the roster lists are searched.
    if (!listing.subFolderNames[i].empty() && listing.subFolderNames[i][0] == '.') continue;
    if (std::optional<fs::path> found = FindInFolder(listing.subFolders[i], name)) return found;
  }
  return std::nullopt;
}

}  // namespace

void ScanEntryFolder(const fs::path& folder, const std::optional<GbkText>& excluded,
                     const std::function<void(const GbkText&)>& append, const YieldFn& yield) {
  // Runs before the listing, so pending events get their turn once per folder visited.
  if (yield) yield();
  const FolderListing listing = ListFolder(folder);
  for (const GbkText& file : listing.textFiles) {
    GbkText name = EntryNameOf(file);
    // Compared byte for byte after the suffix is cut, so "ABC" excludes "ABC.TXT" in every
    // sub-folder.
    if (excluded && name == *excluded) continue;
    append(name);
  }
  for (std::size_t i = 0; i < listing.subFolders.size(); ++i) {
    const GbkText& subName = listing.subFolderNames[i];
    if (!subName.empty() && subName[0] == '.') continue;
    ScanEntryFolder(listing.subFolders[i], excluded, append, yield);
  }
}

std::vector<GbkText> ListEntries(const std::optional<GbkText>& excluded, const YieldFn& yield) {
  std::vector<GbkText> names;
  ScanEntryFolder(
      ContestFolderPath(), excluded, [&](const GbkText& name) { names.push_back(name); }, yield);
  return names;
}

void EnsureContestFolder() {
  // An installed program's user folder (~/.local/share/xuanshu) may not exist yet.
  const FileLayout layout = ProgramLayout();
  // Only a run from the layout's user folder makes sure that folder exists before the contest
  // folder is created.
  if (RunDirectory() == layout.userFolder) EnsureUserFolder(layout);
  const fs::path folder = ContestFolderPath();
  if (!PathExists(folder)) CreateFolder(folder);
}

fs::path EntryFilePath(std::string_view gbkName) {
  const std::optional<fs::path> component = GbkNameToPath(GbkText(gbkName) + ".TXT");
  // A name that cannot form a path gives an empty path.
  if (!component) return {};
  const fs::path top = ContestFolderPath() / *component;
  // A top-level file wins over any sub-folder file of the same name.
  if (PathExists(top)) return top;
  return FindInFolder(ContestFolderPath(), gbkName).value_or(top);
}

}  // namespace xuanshu
