// An entry given on the command line: a path to an entry file, or an entry name of the contest
// folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "arena/typing_model.h"
#include "platform/files.h"
#include "text/gbk.h"

namespace xuanshu::cli {

struct Entry {
  GbkText name;
  GbkText table;
  // The file the table was read from (files beside it, such as its word table, are found there).
  std::filesystem::path file;
  // The typing model of NAME.MODEL beside the file (spec when there is none or it is malformed).
  TypingModel model;
  // The entry's lock, held shared for the whole run (see LockEntryForReading): a registration of
  // the entry waits for the run to end, so the files beside it (its word table) read later belong
  // to the same registration as the table.
  std::shared_ptr<const FileLock> lock;
};

// A path to a regular file is read as that file (its name without the last four characters names
// it). Anything else is an entry name: it follows the rules of `register` (no "/", "\", ":", no
// "." or "..", …), so it never reaches outside the contest folder, and names the file the roster
// finds for it. Prints the error itself and returns nothing on failure. A malformed model file is
// reported on standard error and read as spec. An entry being registered meanwhile is waited for
// a few seconds (kEntryReadWaitMs) and then refused with one line.
std::optional<Entry> LoadEntry(const std::string& arg);

}  // namespace xuanshu::cli
