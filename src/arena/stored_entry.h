// A registered entry read from the contest folder as the tournament and analysis windows race it.
#pragma once

#include <optional>

#include "arena/solo_race.h"
#include "text/gbk.h"

namespace xuanshu {

struct StoredEntry {
  // Nothing when NAME.TXT cannot be read or is not an entry table.
  std::optional<RaceEntry> entry;
  // A word-aware run, and the entry has no usable word table: it types characters only.
  bool withoutWords = false;
  // A registration of the entry held its files past the wait (kEntryReadWaitMs): nothing read.
  bool busy = false;
};

// The entry `gbkName` of the contest folder, typed under the model stored beside it (a malformed
// file reads as spec), with its word table when `words` asks for it or the model reads the
// table's key sequences.
StoredEntry ReadStoredEntry(const GbkText& gbkName, bool words);

}  // namespace xuanshu
