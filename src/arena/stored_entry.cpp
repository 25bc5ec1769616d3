/*
 * Reads one registered entry under a read lock: its table, its stored typing model, and its word
 * table when the caller asks for it or the model needs key sequences. A busy lock sets only busy;
 * an unreadable or non-table file gives no entry.
 */
#include "arena/stored_entry.h"

#include "arena/typing_model.h"
#include "arena/word_table.h"
#include "platform/files.h"
#include "registration/entry_file.h"
#include "session/roster.h"

namespace xuanshu {

StoredEntry ReadStoredEntry(const GbkText& gbkName, bool words) {
  StoredEntry out;
  const std::filesystem::path file = EntryFilePath(gbkName);
  // The entry's files as one set, never those of two registrations (see LockEntryForReading).
  const FileLock lock = LockEntryForReading(file);
  if (lock.outcome() == FileLock::Outcome::kBusy) {
    out.busy = true;
    return out;
  }
  std::optional<std::string> table = TryReadRegularFile(file);
  if (!table || !LooksLikeEntryTable(*table)) return out;
  RaceEntry& entry = out.entry.emplace(gbkName, std::move(*table));
  entry.model = ReadModelFile(ModelFilePathFor(file)).model;
  if (words || entry.model.NeedsKeySet()) {
    WordFile wordFile = ReadWordFile(WordFilePathFor(file), entry.table);
    if (wordFile.state == WordFileState::kUsable) {
      entry.words = std::move(wordFile.text);
    } else {
      // Set only when the caller asked for words; a word table sought just for the model's key set
      // leaves it false.
      out.withoutWords = words;
    }
  }
  return out;
}

}  // namespace xuanshu
