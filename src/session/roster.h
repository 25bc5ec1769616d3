// The roster: the entry files of the contest folder and the names they are listed under.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

// Lets the message loop process pending events; empty for headless callers.
using YieldFn = std::function<void()>;

// Appends to `append` the entry names of all entry files under `folder`, recursively: the folder's
// own "*.TXT" files (letter case ignored) in listing order, then each sub-folder whose name does
// not begin with "." depth first. An entry whose name equals `excluded` byte for byte is left
// out. `yield` runs once per folder visited. A missing or unreadable folder contributes nothing.
void ScanEntryFolder(const std::filesystem::path& folder, const std::optional<GbkText>& excluded,
                     const std::function<void(const GbkText&)>& append, const YieldFn& yield);

// The entry names of the whole contest folder, in scan order.
std::vector<GbkText> ListEntries(const std::optional<GbkText>& excluded, const YieldFn& yield);

// Creates the contest folder when it is missing. Failure is not reported.
void EnsureContestFolder();

// The file an entry name stands for: the contest folder's top-level name + ".TXT" when that file
// exists, otherwise the first file of that name that the roster scan finds in a sub-folder, and
// otherwise the top-level path (which then reads as an empty table).
std::filesystem::path EntryFilePath(std::string_view gbkName);

}  // namespace xuanshu
