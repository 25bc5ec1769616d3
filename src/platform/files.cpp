#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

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
  return ProgramDirectory();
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

std::optional<std::string> TryReadWholeFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  std::array<char, 1 << 16> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    bytes.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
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
  std::string temp = path.native() + ".XXXXXX";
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

}  // namespace xuanshu
