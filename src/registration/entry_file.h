// Entry files in the contest folder: writing one, and whether a text can be one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/files.h"
#include "text/gbk.h"

namespace xuanshu {

enum class EntryWriteResult {
  kWritten,
  kRefusedName,  // the name cannot be a file name; nothing was written
  kWriteFailed,  // the file system refused; any earlier file of that name is unchanged
};

// The files an entry keeps in the contest folder: its name followed by one of these.
inline constexpr std::string_view kEntryExtension = ".TXT";
inline constexpr std::string_view kWordExtension = ".WORDS";
inline constexpr std::string_view kModelExtension = ".MODEL";
// The lock file of a registration (see LockEntryForWriting).
inline constexpr std::string_view kLockExtension = ".LOCK";

// The longest of them: a usable name leaves room for it.
inline constexpr std::size_t kLongestEntryExtensionBytes = std::max(
    {kEntryExtension.size(), kWordExtension.size(), kModelExtension.size(), kLockExtension.size()});

// True when `gbkName` can name an entry file: it holds no "\", "/", ":", "*", "?", '"', "<",
// ">", "|" and no control byte (below 0x20, or 0x7F), is not "." or "..", and converts to a file
// name that fits in 255 bytes (UTF-8) with the longest extension of an entry's files
// (kLongestEntryExtensionBytes). These bytes are tested as characters, so the second byte of a GBK
// character never counts.
bool IsUsableEntryName(std::string_view gbkName);

// Writes `entryText` as the whole content of the contest folder's name + ".TXT", replacing an
// existing file atomically. `error` (when given) gets the system's error number of a failed
// write.
EntryWriteResult WriteEntryFileChecked(std::string_view gbkName, std::string_view entryText,
                                       int* error = nullptr);

// As WriteEntryFileChecked; true when the file was written.
bool WriteEntryFile(std::string_view gbkName, std::string_view entryText);

// An entry's files (NAME.TXT, NAME.WORDS, NAME.MODEL) are written by a registration as one set and
// read by a race as one set. A registration holds the lock file NAME.LOCK beside them exclusively
// from before it reads the entry's model to after its last write; a reader holds it shared while
// it reads them, so that it never reads the entry file of one registration with the word file of
// another. The registration removes the lock file as it lets go; a reader leaves the one it made.
// Where no lock file can be made (a folder the user may not write, where no registration can
// write either) nothing is locked.

// NAME.LOCK beside the entry file NAME.TXT.
std::filesystem::path EntryLockPathFor(const std::filesystem::path& entryFile);

// How long a reader waits for a registration of its entry to finish before it gives up.
inline constexpr int kEntryReadWaitMs = 10000;

// The lock of a registration of `gbkName` (of the contest folder's top level), waiting `waitMs`
// milliseconds (-1: as long as it takes) for readers and other registrations to let go.
FileLock LockEntryForWriting(std::string_view gbkName, int waitMs);

// The lock of a reader of the entry file `entryFile` and the files beside it.
FileLock LockEntryForReading(const std::filesystem::path& entryFile, int waitMs = kEntryReadWaitMs);

// Whether `table` can be an entry table: GBK text (no control byte but TAB, CR and LF, every
// two-byte character well formed, four-byte sequences allowed) holding at least one character of
// two or more bytes. A binary file or a
// text in another encoding is not.
bool LooksLikeEntryTable(std::string_view table);

}  // namespace xuanshu
