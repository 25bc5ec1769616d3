// Where the programs' files live. One decision, for both programs:
//  - portable: the key-time table stands beside the program (the build folder, an unpacked
//    archive): the contest folder and the key-time table are read and written beside the program;
//  - installed: the program's data lies in PREFIX/share/xuanshu (the program's own folder is not
//    the user's to write): the contest folder lies in the user's data folder,
//    $XDG_DATA_HOME/xuanshu (by default ~/.local/share/xuanshu), and the key-time table and its
//    index are read from the user's copy there when it holds the table, else from
//    PREFIX/share/xuanshu.
// A program with neither (a bare binary) keeps the portable layout.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace xuanshu {

enum class LayoutKind { kPortable, kInstalled };

struct FileLayout {
  LayoutKind kind = LayoutKind::kPortable;
  // The folder of the running program.
  std::filesystem::path programFolder;
  // The folder the contest folder lies under, where a user's files are written: the program's
  // folder (portable) or $XDG_DATA_HOME/xuanshu (installed).
  std::filesystem::path userFolder;
  // Where the program's own data is installed: the program's folder (portable) or
  // PREFIX/share/xuanshu (installed).
  std::filesystem::path dataFolder;
};

// What the layout reads of the environment.
struct LayoutEnvironment {
  std::optional<std::string> xdgDataHome;  // XDG_DATA_HOME
  std::optional<std::string> home;         // HOME, or the password database's home folder
};

// The file names of the key-time table and its index.
inline constexpr const char* kKeyTimeTableName = "按键时间当量表.tdb";
inline constexpr const char* kKeyTimeIndexName = "击键时间索引.TNX";

// Decides the layout of a program that lies in `programFolder`.
FileLayout DecideLayout(const std::filesystem::path& programFolder, const LayoutEnvironment& env);

// The layout of the running program, from its folder and the process's environment.
FileLayout ProgramLayout();

// The environment of this process.
LayoutEnvironment ProcessEnvironment();

// The folder whose key-time table and index are read: the user's folder when it holds a table,
// else the data folder. In the portable layout that is `portableFolder`, the folder the caller
// has always read beside the program.
std::filesystem::path KeyTimeFolder(const FileLayout& layout,
                                    const std::filesystem::path& portableFolder);

// What the user is told of the layout in use (the CLI's --version, the About window).
struct LayoutReport {
  LayoutKind kind = LayoutKind::kPortable;
  std::filesystem::path contestFolder;
  std::filesystem::path keyTimeTable;
  std::filesystem::path dataFolder;
};

// The layout of the running program with its contest folder (under the run directory) and the
// key-time table it reads.
LayoutReport CurrentLayoutReport();

// The key-time folder of the running program for the callers that read the table beside the
// program: KeyTimeFolder(ProgramLayout(), ProgramDirectory()).
std::filesystem::path ProgramKeyTimeFolder();

// Creates the user's folder of an installed program (and its parents) when it is missing.
// Returns false when it could not be created.
bool EnsureUserFolder(const FileLayout& layout);

}  // namespace xuanshu
