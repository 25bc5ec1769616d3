// The file system as the core sees it: the run directory, directory listings, whole-file reads
// and atomic whole-file writes. Names are GBK text in the core and UTF-8 file names on disk; the
// conversion between them lives here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

// The folder the contest folder lies under: the folder set with SetRunDirectory, else the user's
// folder of the program's layout (platform/layout.h): beside the program when it is portable,
// $XDG_DATA_HOME/xuanshu when it is installed.
std::filesystem::path RunDirectory();

// The folder that holds the running program, whatever SetRunDirectory was given.
std::filesystem::path ProgramDirectory();

// Makes every later RunDirectory() return `dir` (the command line's --folder and the tests use
// this; the windows never do).
void SetRunDirectory(const std::filesystem::path& dir);

// The contest folder "参赛输入法" under the run directory.
std::filesystem::path ContestFolderPath();

// GBK name → UTF-8 path component, or nothing when the name cannot be converted.
std::optional<std::filesystem::path> GbkNameToPath(std::string_view gbkName);

// UTF-8 path component → GBK name, or nothing when the name is not valid UTF-8 or holds a
// character that GBK cannot hold (such a file could not be found again from its listed name).
std::optional<GbkText> PathToGbkName(const std::filesystem::path& name);

// One listing of a folder.
struct FolderListing {
  // GBK names of the files matching "*.TXT" with letter case ignored, in listing order: regular
  // files and links to them (a dangling link too); a FIFO, a device or a socket is left out.
  std::vector<GbkText> textFiles;
  // The sub-directories, in listing order (not followed through symbolic links).
  std::vector<std::filesystem::path> subFolders;
  // Their names as GBK, parallel to subFolders.
  std::vector<GbkText> subFolderNames;
};

// Lists `dir`. A missing or unreadable folder lists nothing.
FolderListing ListFolder(const std::filesystem::path& dir);

// The most a whole-file read takes: far above any real code table or article, and a bound on an
// endless input such as /dev/zero or a pipe that never ends.
inline constexpr std::size_t kMaxReadBytes = std::size_t{512} << 20;  // 512 MiB

enum class ReadFailure {
  kNone,
  kUnreadable,  // missing, a folder, or refused by the system
  kTooLarge,    // more than the bound of the read (kMaxReadBytes unless a smaller one is given)
  kNotRegular,  // a FIFO, a device or a socket where a regular file was looked for
};

// The whole file as bytes; a missing, unreadable or too large file reads as empty.
std::string ReadWholeFile(const std::filesystem::path& path);

// Like ReadWholeFile, but tells a file that could not be read apart from an empty one; `failure`
// (when given) says why.
std::optional<std::string> TryReadWholeFile(const std::filesystem::path& path,
                                            ReadFailure* failure = nullptr);

// Everything that can be read from the open descriptor `fd`, up to `maxBytes`.
std::optional<std::string> TryReadAll(int fd, ReadFailure* failure = nullptr,
                                      std::size_t maxBytes = kMaxReadBytes);

// Opens a file the program found rather than was pointed at (an entry's files in the contest
// folder, the key-time table and its index, the files a table imports) for reading: without
// blocking on a FIFO or a device, and only when it is a regular file (or a link to one). Returns
// the descriptor, blocking again, or -1 with `failure` (when given) saying why: kUnreadable or
// kNotRegular.
int OpenRegularFile(const std::filesystem::path& path, ReadFailure* failure = nullptr);

// The whole regular file at `path`, opened by OpenRegularFile and read up to `maxBytes`; nothing
// when it cannot be read, is no regular file or is larger, with `failure` (when given) saying why.
std::optional<std::string> TryReadRegularFile(const std::filesystem::path& path,
                                              ReadFailure* failure = nullptr,
                                              std::size_t maxBytes = kMaxReadBytes);

// Whether something stands at `path` that is not a regular file (nor a link to one): a FIFO, a
// device, a socket or a folder. False when nothing stands there.
bool IsSpecialFile(const std::filesystem::path& path);

bool PathExists(const std::filesystem::path& path);

// Creates one directory level. Returns false when it could not be created.
bool CreateFolder(const std::filesystem::path& path);

// The longest file name (one path component, in bytes) the file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Writes `bytes` as the whole content of `path`: into a temporary file beside it, flushed, then
// renamed over the target. On failure the temporary file is removed and any existing file at
// `path` is left as it was; `error` (when given) gets the system's error number.
// - The temporary name is the target's name (cut to fit kMaxFileNameBytes) followed by "." and six
//   letters or digits; files of exactly that pattern left beside the target by a write that was
//   killed are removed first.
// - A new file gets the mode 0666 less the umask; a replaced file keeps its mode (and, where the
//   system allows, its owner and group).
// - An existing file that the process may not write is refused (EACCES), as cp refuses it: the
//   write-permission test of the effective user, so root writes a read-only file.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     int* error = nullptr);

// Writes `bytes` where a command's output file is named: a regular file (or a new one) is
// replaced as by WriteFileAtomic; a symbolic link is followed and its target replaced so; a FIFO,
// a device or a socket is opened and written to directly; /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N are written through the process's own descriptor. A folder (EISDIR), or a chain
// of more than 40 links (ELOOP), is refused. `error` (when given) gets the system's error number
// on failure.
bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes,
                     int* error = nullptr);

// Whether WriteOutputFile could write at `path` as things stand (checked before long work so that
// its result is not lost); `error` gets the reason when not.
bool CanWriteOutputFile(const std::filesystem::path& path, int* error = nullptr);

// An advisory lock (flock) on a lock file, held until the object is destroyed. Processes that
// take the lock of one file see each other: many may hold it shared, one exclusive. A holder may
// have the lock file removed as it lets go (RemoveOnRelease), so that none is left behind; a
// process that meanwhile waited on the removed file takes the lock of a new one.
class FileLock {
 public:
  enum class Outcome {
    kLocked,       // held
    kBusy,         // another holds it the other way, and did not let go within the wait
    kUnavailable,  // no lock file can be opened or made there (nothing is locked)
  };

  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Opens the lock file at `path` (made when missing and `create`; never a FIFO, a device or a
  // link) and locks it, shared or exclusive, waiting up to `waitMs` milliseconds for another
  // holder to let go (-1: as long as it takes).
  static FileLock Take(const std::filesystem::path& path, bool exclusive, int waitMs,
                       bool create = true);

  // Removes the lock file when the lock is let go (still holding it).
  void RemoveOnRelease();

  Outcome outcome() const { return outcome_; }
  bool held() const { return fd_ >= 0; }

 private:
  void Release();

  int fd_ = -1;
  Outcome outcome_ = Outcome::kUnavailable;
  std::filesystem::path path_;
  bool removeOnRelease_ = false;
};

}  // namespace xuanshu
