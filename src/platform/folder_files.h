// What a corpus asks of the file system: the text files of a folder, and whether a path names a
// file that can be read.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace xuanshu {

// The regular files directly in `dir` (and symbolic links to them) whose names end in
// `extension` (ASCII letters compared without regard to case), sorted by the bytes of their
// names; sub-folders are not followed. Nothing when `dir` cannot be listed.
std::optional<std::vector<std::filesystem::path>> ListFolderFiles(const std::filesystem::path& dir,
                                                                  std::string_view extension);

enum class FileState { kReadable, kUnreadable, kNotAFile };

// Whether `path` names a regular file (following links) that the process can open for reading.
FileState CheckReadableFile(const std::filesystem::path& path);

// Whether `path` names a folder (following links).
bool IsFolder(const std::filesystem::path& path);

// Whether the two paths name the same file (false when either does not exist).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace xuanshu
