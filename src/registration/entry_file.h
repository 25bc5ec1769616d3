// Entry files in the contest folder: writing one, and whether a text can be one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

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

// The longest of them: a usable name leaves room for it.
inline constexpr std::size_t kLongestEntryExtensionBytes =
    std::max({kEntryExtension.size(), kWordExtension.size(), kModelExtension.size()});

// True when `gbkName` can name an entry file: it holds no "\", "/", ":", "*", "?", '"', "<",
// ">", "|" and no control byte (below 0x20, or 0x7F), is not "." or "..", and converts to a file
// name that fits in 255 bytes (UTF-8) with the longest extension of an entry's files
// (kLongestEntryExtensionBytes). These bytes are tested as characters, so the second byte of a GBK
// character never counts.
bool IsUsableEntryName(std::string_view gbkName);

// Writes `entryText` as the whole content of the contest folder's name + ".TXT", replacing an
// existing file atomically.
EntryWriteResult WriteEntryFileChecked(std::string_view gbkName, std::string_view entryText);

// As WriteEntryFileChecked; true when the file was written.
bool WriteEntryFile(std::string_view gbkName, std::string_view entryText);

// Whether `table` can be an entry table: GBK text (no control byte but TAB, CR and LF, every
// two-byte character well formed, four-byte sequences allowed) holding at least one character of
// two or more bytes. A binary file or a
// text in another encoding is not.
bool LooksLikeEntryTable(std::string_view table);

}  // namespace xuanshu
