/*
 * Decides where the program's files live from two tests on the disk beside the program and from
 * the environment. ProgramLayout joins the running program's folder with ProcessEnvironment, and
 * KeyTimeFolder and CurrentLayoutReport build on its result. Each call looks at the disk afresh,
 * so nothing is cached between calls.
 */
#include "platform/layout.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/files.h"

namespace xuanshu {
namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// $XDG_DATA_HOME when it is an absolute path, else HOME/.local/share (the XDG rule).
fs::path UserDataHome(const LayoutEnvironment& env) {
  if (env.xdgDataHome && !env.xdgDataHome->empty() && fs::path(*env.xdgDataHome).is_absolute()) {
    return fs::path(*env.xdgDataHome);
  }
  if (env.home && !env.home->empty()) return fs::path(*env.home) / ".local" / "share";
  std::error_code ec;
  // With no usable home, the current folder is used; if even that fails, current_path gives an
  // empty path and the result is the relative ".local/share".
  return fs::current_path(ec) / ".local" / "share";
}

}  // namespace

FileLayout DecideLayout(const fs::path& programFolder, const LayoutEnvironment& env) {
  FileLayout layout;
  layout.programFolder = programFolder;
  // Portable is the default: all three folders stay the program's folder when either test below
  // fails.
  layout.userFolder = programFolder;
  layout.dataFolder = programFolder;
  // A table beside the program wins: a build folder holding the table stays portable even when a
  // share folder exists above it.
  if (IsFile(programFolder / kKeyTimeTableName)) return layout;
  // For example, /usr/bin gives /usr/share/xuanshu.
  const fs::path shared = programFolder.parent_path() / "share" / "xuanshu";
  if (!IsFolder(shared)) return layout;
  layout.kind = LayoutKind::kInstalled;
  layout.dataFolder = shared;
  layout.userFolder = UserDataHome(env) / "xuanshu";
  return layout;
}

LayoutEnvironment ProcessEnvironment() {
  LayoutEnvironment env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = xdg;
  // An empty HOME counts as unset, so the password database is asked instead.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    env.home = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    env.home = pw->pw_dir;
  }
  return env;
}

FileLayout ProgramLayout() {
  return DecideLayout(ProgramDirectory(), ProcessEnvironment());
}

fs::path KeyTimeFolder(const FileLayout& layout, const fs::path& portableFolder) {
  if (layout.kind == LayoutKind::kPortable) return portableFolder;
  // The user's copy is chosen only when the table file itself is there.
  if (IsFile(layout.userFolder / kKeyTimeTableName)) return layout.userFolder;
  return layout.dataFolder;
}

fs::path ProgramKeyTimeFolder() {
  return KeyTimeFolder(ProgramLayout(), ProgramDirectory());
}

LayoutReport CurrentLayoutReport() {
  const FileLayout layout = ProgramLayout();
  LayoutReport report;
  report.kind = layout.kind;
  report.contestFolder = ContestFolderPath();
  // The program's folder stands in as the portable folder, as ProgramKeyTimeFolder does.
  report.keyTimeTable = KeyTimeFolder(layout, layout.programFolder) / kKeyTimeTableName;
  report.dataFolder = layout.dataFolder;
  return report;
}

bool EnsureUserFolder(const FileLayout& layout) {
  if (layout.kind == LayoutKind::kPortable) return true;
  std::error_code ec;
  if (IsFolder(layout.userFolder)) return true;
  // The error is not looked at; success is judged by whether the folder exists afterwards, so a
  // folder made meanwhile by another process still counts.
  fs::create_directories(layout.userFolder, ec);
  return IsFolder(layout.userFolder);
}

}  // namespace xuanshu
