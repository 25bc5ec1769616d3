#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "platform/layout.h"

namespace xuanshu {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& RunDirectoryOverride() {
  static std::optional<fs::path> dir;
  return dir;
}

bool EndsWithTxtIgnoringCase(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  constexpr std::string_view kExt = ".txt";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExt[i]) return false;
  }
  return true;
}

}  // namespace

fs::path RunDirectory() {
  if (RunDirectoryOverride()) return *RunDirectoryOverride();
  return ProgramLayout().userFolder;
}

fs::path ProgramDirectory() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

void SetRunDirectory(const fs::path& dir) {
  RunDirectoryOverride() = dir;
}

fs::path ContestFolderPath() {
  return RunDirectory() / fs::path(u8"参赛输入法");
}

std::optional<fs::path> GbkNameToPath(std::string_view gbkName) {
  const std::string utf8 = GbkToUtf8(gbkName);
  const GbkConversion back = Utf8ToGbk(utf8);
  if (back.unconvertible != 0 || back.text != gbkName) return std::nullopt;
  return fs::path(utf8);
}

std::optional<GbkText> PathToGbkName(const fs::path& name) {
  const std::string utf8 = name.native();
  if (!IsValidUtf8(utf8)) return std::nullopt;
  GbkConversion gbk = Utf8ToGbk(utf8);
  if (gbk.unconvertible != 0 || GbkToUtf8(gbk.text) != utf8) return std::nullopt;
  return std::move(gbk.text);
}

FolderListing ListFolder(const fs::path& dir) {
  FolderListing listing;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return listing;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code statEc;
    const fs::path name = entry.path().filename();
    if (entry.is_directory(statEc) && !entry.is_symlink(statEc)) {
      std::optional<GbkText> gbk = PathToGbkName(name);
      if (!gbk) continue;
      listing.subFolders.push_back(entry.path());
      listing.subFolderNames.push_back(std::move(*gbk));
      continue;
    }
    if (entry.is_directory(statEc)) continue;  // a link to a folder: not followed
    if (!EndsWithTxtIgnoringCase(name.native())) continue;
    std::optional<GbkText> gbk = PathToGbkName(name);
    if (gbk) listing.textFiles.push_back(std::move(*gbk));
  }
  return listing;
}

std::optional<std::string> TryReadAll(int fd, ReadFailure* failure) {
  const auto fail = [failure](ReadFailure why) -> std::optional<std::string> {
    if (failure) *failure = why;
    return std::nullopt;
  };
  if (failure) *failure = ReadFailure::kNone;
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > kMaxReadBytes) return fail(ReadFailure::kTooLarge);
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ReadFailure::kUnreadable);
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxReadBytes) {
      return fail(ReadFailure::kTooLarge);
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return bytes;
}

std::optional<std::string> TryReadWholeFile(const fs::path& path, ReadFailure* failure) {
  if (failure) *failure = ReadFailure::kUnreadable;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes = TryReadAll(fd, failure);
  ::close(fd);
  return bytes;
}

std::string ReadWholeFile(const fs::path& path) {
  return TryReadWholeFile(path).value_or("");
}

bool PathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool CreateFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directory(path, ec);
  return !ec && fs::is_directory(path, ec);
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
  std::string name = path.filename().native();
  constexpr std::string_view kSuffix = ".XXXXXX";
  if (name.size() > kMaxFileNameBytes - kSuffix.size()) {
    name.resize(kMaxFileNameBytes - kSuffix.size());
  }
  std::string temp = (path.parent_path() / (name + std::string(kSuffix))).native();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (ok && ::fchmod(fd, 0644) != 0) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

namespace {

// The descriptor a path names when it is one of the process's own: /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N.
std::optional<int> OwnDescriptor(const fs::path& path) {
  const std::string& p = path.native();
  if (p == "/dev/stdout") return STDOUT_FILENO;
  if (p == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
        p.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
        p.size() - prefix.size() <= 6) {
      return std::stoi(p.substr(prefix.size()));
    }
  }
  return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteOutputFile(const fs::path& path, std::string_view bytes) {
  fs::path target = path;
  struct stat st {};
  for (int links = 0;; ++links) {
    // The process's own descriptors (their links point at whatever they are open on): written
    // as they stand, like "-".
    if (const std::optional<int> fd = OwnDescriptor(target)) return WriteAll(*fd, bytes);
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      return WriteFileAtomic(target, bytes);  // a new file (or a link to one)
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (links == 40) return false;
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return false;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (S_ISREG(st.st_mode)) return WriteFileAtomic(target, bytes);
  if (S_ISDIR(st.st_mode)) return false;
  // A FIFO, a terminal, /dev/null …: written as it stands, never replaced.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t written = 0; ok && written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace xuanshu
