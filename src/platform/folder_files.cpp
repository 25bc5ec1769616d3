/*
 * Answers a corpus's questions of the file system through std::filesystem calls that take error
 * codes, so none of them throws: a folder that cannot be listed becomes nothing, and a path that
 * cannot be examined becomes a failing answer.
 */
#include "platform/folder_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace xuanshu {
namespace fs = std::filesystem;

namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  // Only ASCII A to Z are folded, so the GBK bytes of a name compare exactly; for example "A.TXT"
  // and "b.Txt" both match ".txt".
  const std::string_view tail = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    char e = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (e >= 'A' && e <= 'Z') e = static_cast<char>(e - 'A' + 'a');
    if (c != e) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<fs::path>> ListFolderFiles(const fs::path& dir,
                                                     std::string_view extension) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::vector<fs::path> files;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // A failure partway through drops the whole listing rather than returning the files found so
    // far.
    if (ec) return std::nullopt;
    const fs::path& path = it->path();
    if (!EndsWithIgnoringCase(path.filename().native(), extension)) continue;
    std::error_code kindError;
    // is_regular_file follows links, so a dangling link, or an entry whose kind cannot be read
    // (kindError is not looked at), is skipped.
    if (fs::is_regular_file(path, kindError)) files.push_back(path);
  }
  if (ec) return std::nullopt;
  // Sorting by the raw bytes of the names keeps the order the same whatever order the file system
  // lists in.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().native() < b.filename().native();
  });
  return files;
}

FileState CheckReadableFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return FileState::kUnreadable;
  if (!fs::is_regular_file(status)) return FileState::kNotAFile;
  // The open runs only after the regular-file test, so it cannot block on a FIFO; the descriptor
  // is closed at once, since it only tests read access.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileState::kUnreadable;
  ::close(fd);
  return FileState::kReadable;
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // equivalent reports a missing path through ec, so the test of ec makes a missing file read as
  // false.
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace xuanshu
