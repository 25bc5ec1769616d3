#include "platform/files.h"

#include "platform/file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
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
    // A FIFO, a device or a socket is no entry file: reading it could wait for ever.
    const fs::file_status status = entry.status(statEc);
    if (!statEc && status.type() != fs::file_type::regular) continue;
    std::optional<GbkText> gbk = PathToGbkName(name);
    if (gbk) listing.textFiles.push_back(std::move(*gbk));
  }
  return listing;
}

std::optional<std::string> TryReadAll(int fd, ReadFailure* failure, std::size_t maxBytes) {
  const auto fail = [failure](ReadFailure why) -> std::optional<std::string> {
    if (failure) *failure = why;
    return std::nullopt;
  };
  if (failure) *failure = ReadFailure::kNone;
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail(ReadFailure::kTooLarge);
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ReadFailure::kUnreadable);
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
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

int OpenRegularFile(const fs::path& path, ReadFailure* failure) {
  if (failure) *failure = ReadFailure::kUnreadable;
  // O_NONBLOCK: opening a FIFO without a writer, or a device, must not wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    if (failure && known) *failure = ReadFailure::kNotRegular;
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  if (failure) *failure = ReadFailure::kNone;
  return fd;
}

std::optional<std::string> TryReadRegularFile(const fs::path& path, ReadFailure* failure,
                                              std::size_t maxBytes) {
  const int fd = OpenRegularFile(path, failure);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes = TryReadAll(fd, failure, maxBytes);
  ::close(fd);
  return bytes;
}

bool IsSpecialFile(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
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

FileCalls SystemFileCalls() {
  FileCalls calls{};
  calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  calls.write = ::write;
  calls.fsync = ::fsync;
  calls.close = ::close;
  calls.rename = std::rename;
  return calls;
}

FileCalls& ActiveFileCalls() {
  static FileCalls calls = SystemFileCalls();
  return calls;
}

namespace {

constexpr std::size_t kTempTagLength = 6;  // the letters after the target's name and "."

bool IsTempTagChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The target's name as its temporary files begin: cut so that "." and the tag still fit.
std::string TempStem(const fs::path& path) {
  std::string name = path.filename().native();
  if (name.size() > kMaxFileNameBytes - 1 - kTempTagLength) {
    name.resize(kMaxFileNameBytes - 1 - kTempTagLength);
  }
  return name + ".";
}

// Whether `fd` is open on the file that `path` names now.
bool IsFileAt(int fd, const fs::path& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes the regular files beside `path` named exactly as its temporary files are and left there
// by a write that was killed before it could rename or remove them. A write holds a lock on its
// temporary file until it is done, so the temporary file of a write still running (in this process
// or another) is locked and stays.
void RemoveLeftTemporaries(const fs::path& path) {
  const std::string stem = TempStem(path);
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().native();
    if (name.size() != stem.size() + kTempTagLength || name.compare(0, stem.size(), stem) != 0 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     IsTempTagChar)) {
      continue;
    }
    const int fd =
        ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;  // a link, or not ours to read
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        IsFileAt(fd, it->path())) {
      ::unlink(it->path().c_str());  // still holding the lock: no write can take it meanwhile
    }
    ::close(fd);
  }
}

// Creates a new temporary file beside `path` with the mode 0666 less the umask, and locks it for
// the rest of the write (see RemoveLeftTemporaries); its name in `temp`.
int CreateTemporary(const fs::path& path, std::string& temp) {
  static constexpr char kTagChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kTagChars - 2);
  const std::string stem = (path.parent_path() / TempStem(path)).native();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem;
    for (std::size_t i = 0; i < kTempTagLength; ++i)
      temp += kTagChars[pick(random)];
    const int fd = ActiveFileCalls().open(
        temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fd;
    }
    // Another write's clean-up may have taken the file between its creation and the lock.
    if (::flock(fd, LOCK_EX) == 0 && IsFileAt(fd, temp)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool WriteAllThrough(const FileCalls& calls, int fd, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool Failed(int* error, int number) {
  if (error) *error = number;
  return false;
}

// Whether the effective user may write the existing `path`.
bool MayWrite(const fs::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, int* error) {
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && !MayWrite(path)) return Failed(error, errno);
  RemoveLeftTemporaries(path);
  const FileCalls calls = ActiveFileCalls();
  std::string temp;
  const int fd = CreateTemporary(path, temp);
  if (fd < 0) return Failed(error, errno);
  // A second descriptor keeps the lock on the temporary file until it is renamed or removed.
  const int lock = ::dup(fd);
  int failure = lock < 0 ? errno : 0;
  const auto step = [&failure](bool ok) {
    if (!ok && failure == 0) failure = errno != 0 ? errno : EIO;
    return ok;
  };
  if (replacing) {
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int chowned = ::fchown(fd, old.st_uid, old.st_gid);
    }
    step(::fchmod(fd, old.st_mode & 07777) == 0);
  }
  if (failure == 0) step(WriteAllThrough(calls, fd, bytes));
  if (failure == 0) step(calls.fsync(fd) == 0);
  if (calls.close(fd) != 0) step(false);
  if (failure == 0) step(calls.rename(temp.c_str(), path.c_str()) == 0);
  if (failure != 0) ::unlink(temp.c_str());
  if (lock >= 0) ::close(lock);
  return failure == 0 || Failed(error, failure);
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

// Where an output path leads.
struct OutputTarget {
  enum class Kind {
    kOwnDescriptor,  // `fd`
    kNewFile,        // nothing stands at `path` yet
    kRegularFile,    // replaced atomically
    kStream,         // a FIFO, a device or a socket: written as it stands
    kRefused,        // `error` says why
  };
  Kind kind = Kind::kRefused;
  fs::path path;
  int fd = -1;
  int error = 0;
};

OutputTarget ResolveOutputTarget(const fs::path& path) {
  OutputTarget out;
  out.path = path;
  struct stat st {};
  for (int links = 0;; ++links) {
    // The process's own descriptors (their links point at whatever they are open on): written
    // as they stand, like "-".
    if (const std::optional<int> fd = OwnDescriptor(out.path)) {
      out.kind = OutputTarget::Kind::kOwnDescriptor;
      out.fd = *fd;
      return out;
    }
    if (::lstat(out.path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        out.error = errno;
        return out;
      }
      out.kind = OutputTarget::Kind::kNewFile;  // a new file (or the target of a dangling link)
      return out;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (links == 40) {
      out.error = ELOOP;
      return out;
    }
    std::error_code ec;
    const fs::path next = fs::read_symlink(out.path, ec);
    if (ec) {
      out.error = ec.value();
      return out;
    }
    out.path = next.is_absolute() ? next : out.path.parent_path() / next;
  }
  if (S_ISDIR(st.st_mode)) {
    out.error = EISDIR;
  } else {
    out.kind = S_ISREG(st.st_mode) ? OutputTarget::Kind::kRegularFile : OutputTarget::Kind::kStream;
  }
  return out;
}

}  // namespace

bool WriteOutputFile(const fs::path& path, std::string_view bytes, int* error) {
  const OutputTarget target = ResolveOutputTarget(path);
  const FileCalls calls = ActiveFileCalls();
  switch (target.kind) {
    case OutputTarget::Kind::kRefused:
      return Failed(error, target.error);
    case OutputTarget::Kind::kOwnDescriptor:
      return WriteAllThrough(calls, target.fd, bytes) || Failed(error, errno);
    case OutputTarget::Kind::kNewFile:
    case OutputTarget::Kind::kRegularFile:
      return WriteFileAtomic(target.path, bytes, error);
    case OutputTarget::Kind::kStream:
      break;
  }
  // A FIFO, a terminal, /dev/null …: written as it stands, never replaced.
  const int fd = calls.open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return Failed(error, errno);
  int failure = WriteAllThrough(calls, fd, bytes) ? 0 : errno;
  if (calls.close(fd) != 0 && failure == 0) failure = errno;
  return failure == 0 || Failed(error, failure);
}

bool CanWriteOutputFile(const fs::path& path, int* error) {
  const OutputTarget target = ResolveOutputTarget(path);
  fs::path folder = target.path.parent_path();
  if (folder.empty()) folder = ".";
  const auto folderTakesFiles = [&] {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  };
  switch (target.kind) {
    case OutputTarget::Kind::kRefused:
      return Failed(error, target.error);
    case OutputTarget::Kind::kOwnDescriptor:
      return true;
    case OutputTarget::Kind::kNewFile:
      return folderTakesFiles() || Failed(error, errno);
    case OutputTarget::Kind::kRegularFile:
      return (MayWrite(target.path) && folderTakesFiles()) || Failed(error, errno);
    case OutputTarget::Kind::kStream:
      return MayWrite(target.path) || Failed(error, errno);
  }
  return Failed(error, EINVAL);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_),
      outcome_(other.outcome_),
      path_(std::move(other.path_)),
      removeOnRelease_(other.removeOnRelease_) {
  other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    outcome_ = other.outcome_;
    path_ = std::move(other.path_);
    removeOnRelease_ = other.removeOnRelease_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  Release();
}

void FileLock::Release() {
  if (fd_ < 0) return;
  // Still holding it: a process that opens the file meanwhile finds it gone once it gets the
  // lock, and takes a new one (see Take).
  if (removeOnRelease_ && IsFileAt(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

void FileLock::RemoveOnRelease() {
  removeOnRelease_ = true;
}

FileLock FileLock::Take(const fs::path& path, bool exclusive, int waitMs, bool create) {
  FileLock lock;
  lock.path_ = path;
  // O_NONBLOCK and O_NOFOLLOW: a FIFO, a device or a link put where the lock file belongs is not
  // opened (nor waited on); a lock file the user may not write is still locked read-only.
  constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  const int operation = exclusive ? LOCK_EX : LOCK_SH;
  constexpr int kStepMs = 20;  // a lock held by another is tried again this often
  for (int waited = 0;;) {
    int fd = create ? ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666) : -1;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return lock;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return lock;
    }
    int locked = -1;
    do {
      locked = ::flock(fd, operation | (waitMs < 0 ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const bool busy = errno == EWOULDBLOCK;
      ::close(fd);
      if (!busy || waited >= waitMs) {
        lock.outcome_ = busy ? Outcome::kBusy : Outcome::kUnavailable;
        return lock;
      }
      ::usleep(kStepMs * 1000);
      waited += kStepMs;
      continue;
    }
    // The holder before may have removed the file as it let go: then the lock is on a file no one
    // else will find, and a new one is taken.
    if (IsFileAt(fd, path)) {
      lock.fd_ = fd;
      lock.outcome_ = Outcome::kLocked;
      return lock;
    }
    ::close(fd);
  }
}

}  // namespace xuanshu
