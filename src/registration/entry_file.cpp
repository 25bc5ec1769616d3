/*
 * Decides whether a GBK name can name an entry file, writes entry files atomically into the
 * contest folder, and takes the lock files that keep one registration's writes apart from a
 * reader's reads. Every entry path is made by converting the GBK name plus an extension with
 * GbkNameToPath, after the name passes IsUsableEntryName. Writers lock by entry name and drop the
 * lock file on release; readers lock by the entry file's path and create the lock file only inside
 * the contest folder. LooksLikeEntryTable is a separate byte scan that needs no file access.
 */
#include "registration/entry_file.h"

#include "platform/files.h"

namespace xuanshu {
namespace {

constexpr std::string_view kForbiddenInName = "\\/:*?\"<>|";

bool IsForbiddenByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || kForbiddenInName.find(c) != std::string_view::npos;
}

}  // namespace

bool IsUsableEntryName(std::string_view gbkName) {
  if (gbkName == "." || gbkName == "..") return false;
  bool usable = true;
  ForEachGbkChar(gbkName, [&](std::string_view ch) {
    // Only one-byte characters are tested, so a GBK second byte such as 0x5C inside a two-byte
    // character never refuses the name.
    if (ch.size() == 1 && IsForbiddenByte(ch[0])) usable = false;
  });
  if (!usable) return false;
  const auto path = GbkNameToPath(gbkName);
  // The converted name must still be one plain component of the contest folder, and every file
  // of the entry one the file system takes.
  return path && path->native().find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
         path->native().size() + kLongestEntryExtensionBytes <= kMaxFileNameBytes;
}

EntryWriteResult WriteEntryFileChecked(std::string_view gbkName, std::string_view entryText,
                                       int* error) {
  if (!IsUsableEntryName(gbkName)) return EntryWriteResult::kRefusedName;
  const auto fileName = GbkNameToPath(GbkText(gbkName) + GbkText(kEntryExtension));
  // The name alone may convert while the name with the extension does not; that also counts as a
  // refused name.
  if (!fileName) return EntryWriteResult::kRefusedName;
  return WriteFileAtomic(ContestFolderPath() / *fileName, entryText, error)
             ? EntryWriteResult::kWritten
             : EntryWriteResult::kWriteFailed;
}

std::filesystem::path EntryLockPathFor(const std::filesystem::path& entryFile) {
  std::filesystem::path path = entryFile;
  path.replace_extension(std::string(kLockExtension));
  return path;
}

FileLock LockEntryForWriting(std::string_view gbkName, int waitMs) {
  const auto fileName = GbkNameToPath(GbkText(gbkName) + GbkText(kLockExtension));
  if (!fileName || !IsUsableEntryName(gbkName)) return FileLock();
  FileLock lock = FileLock::Take(ContestFolderPath() / *fileName, true, waitMs);
  lock.RemoveOnRelease();
  return lock;
}

FileLock LockEntryForReading(const std::filesystem::path& entryFile, int waitMs) {
  if (entryFile.empty()) return FileLock();
  // The lock file is made only in the contest folder, where registrations write; beside a file
  // given by its path elsewhere a reader takes the lock only when one is already there.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(ContestFolderPath(), ec);
  const std::filesystem::path at = std::filesystem::weakly_canonical(entryFile.parent_path(), ec);
  const std::filesystem::path relative = at.lexically_relative(folder);
  // A file directly in the contest folder gives the relative path ".", which is neither empty nor
  // "..", so it counts as inside.
  const bool inContestFolder = !ec && !relative.empty() && *relative.begin() != "..";
  return FileLock::Take(EntryLockPathFor(entryFile), false, waitMs, inContestFolder);
}

bool WriteEntryFile(std::string_view gbkName, std::string_view entryText) {
  return WriteEntryFileChecked(gbkName, entryText) == EntryWriteResult::kWritten;
}

bool LooksLikeEntryTable(std::string_view table) {
  bool twoByte = false;
  for (std::size_t pos = 0; pos < table.size();) {
    const auto b = static_cast<unsigned char>(table[pos]);
    if (b >= 0x80) {
      // Tried before the two-byte check, because a four-byte sequence's second byte would fail the
      // trail test below.
      if (IsFourByteCharAt(table, pos)) {
        twoByte = true;
        pos += 4;
        continue;
      }
      // 0x80 and 0xFF begin no two-byte character, and a lead byte at the very end has no trail.
      if (b == 0x80 || b == 0xFF || pos + 1 >= table.size()) return false;
      const auto trail = static_cast<unsigned char>(table[pos + 1]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
      twoByte = true;
      pos += 2;
      continue;
    }
    if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) return false;
    ++pos;
  }
  // Pure ASCII such as "ab\r\n" gives false; adding one character such as D6 D0 gives true.
  return twoByte;
}

}  // namespace xuanshu
