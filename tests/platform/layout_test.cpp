/*
 * Tests how a program folder is classed as portable or installed, and which folders follow from
 * that. The classing depends on where the key-time table sits. Each case builds a throwaway prefix
 * with Prefix under a TempRunDirectory. It then calls DecideLayout with a LayoutEnvironment that
 * passes the XDG data folder and the home folder directly, so the real environment plays no part.
 * Later tests check which folder KeyTimeFolder picks, that EnsureUserFolder creates the user
 * folder with its parents, and the layout of the running test program.
 */
#include "platform/layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::TempRunDirectory;

// Parent folders are created first because WriteFileAtomic writes only the file itself. The tests
// here look only at where the file lies.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(WriteFileAtomic(path, "ab\t1\n"));
}

// A prefix with bin/ and, as asked, a table beside the program and share/xuanshu.
struct Prefix {
  // bin() is created even when no table is asked for, so DecideLayout always gets a program folder
  // that exists.
  explicit Prefix(const fs::path& root, bool tableBeside, bool shared) : root(root) {
    fs::create_directories(bin());
    if (tableBeside) Touch(bin() / kKeyTimeTableName);
    if (shared) Touch(share() / kKeyTimeTableName);
  }
  fs::path bin() const { return root / "bin"; }
  fs::path share() const { return root / "share" / "xuanshu"; }
  fs::path root;
};

TEST(Layout, TheTableBesideTheProgramDecidesPortableElseSharedDataDecidesInstalled) {
  struct Case {
    bool tableBeside;
    bool shared;
    LayoutKind kind;
  };
  const Case cases[] = {
      {true, false, LayoutKind::kPortable},   // the build folder, an unpacked archive
      {true, true, LayoutKind::kPortable},    // beside the program wins
      {false, true, LayoutKind::kInstalled},  // PREFIX/bin with PREFIX/share/xuanshu
      {false, false, LayoutKind::kPortable},  // a bare program: as it always was
  };
  // The XDG value is absolute, so installed cases expect the user folder "/xdg/xuanshu".
  const LayoutEnvironment env{std::string("/xdg"), std::string("/home/u")};
  for (const Case& c : cases) {
    // A fresh directory for each case keeps the tables of one case out of the next.
    TempRunDirectory dir;
    const Prefix prefix(dir.path(), c.tableBeside, c.shared);
    const FileLayout layout = DecideLayout(prefix.bin(), env);
    // The trace joins both flags, for example "falsetrue", to name the failing case.
    SCOPED_TRACE(::testing::PrintToString(c.tableBeside) + ::testing::PrintToString(c.shared));
    EXPECT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.programFolder, prefix.bin());
    // Portable keeps the user and data folders in the program folder; installed splits them
    // between the XDG folder and PREFIX/share/xuanshu.
    if (c.kind == LayoutKind::kPortable) {
      EXPECT_EQ(layout.userFolder, prefix.bin());
      EXPECT_EQ(layout.dataFolder, prefix.bin());
    } else {
      EXPECT_EQ(layout.userFolder, fs::path("/xdg/xuanshu"));
      EXPECT_EQ(layout.dataFolder, prefix.share());
    }
  }
}

TEST(Layout, TheUserFolderFollowsTheXdgRule) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path userFolder;
  };
  const Case cases[] = {
      {"/data", "/home/u", "/data/xuanshu"},
      {std::nullopt, "/home/u", "/home/u/.local/share/xuanshu"},
      {"", "/home/u", "/home/u/.local/share/xuanshu"},              // empty: unset
      {"relative/dir", "/home/u", "/home/u/.local/share/xuanshu"},  // not absolute: ignored
  };
  TempRunDirectory dir;
  // Shared data only, so every case is installed and the user folder follows the XDG rule.
  const Prefix prefix(dir.path(), false, true);
  for (const Case& c : cases) {
    const FileLayout layout = DecideLayout(prefix.bin(), {c.xdg, c.home});
    EXPECT_EQ(layout.userFolder, c.userFolder) << c.xdg.value_or("(unset)");
  }
}

TEST(Layout, KeyTimeTableIsTheUsersCopyWhenPresentElseTheInstalledOne) {
  TempRunDirectory dir;
  const Prefix prefix(dir.path(), false, true);
  const fs::path xdg = dir.path() / "xdg";
  // Home is unset and XDG points inside the temporary directory, so Touch can place a user copy
  // there.
  const FileLayout installed = DecideLayout(prefix.bin(), {xdg.string(), std::nullopt});
  ASSERT_EQ(installed.kind, LayoutKind::kInstalled);
  EXPECT_EQ(KeyTimeFolder(installed, "/ignored"), prefix.share());
  // An index alone is no copy of the table.
  Touch(xdg / "xuanshu" / kKeyTimeIndexName);
  EXPECT_EQ(KeyTimeFolder(installed, "/ignored"), prefix.share());
  Touch(xdg / "xuanshu" / kKeyTimeTableName);
  // Once the table itself exists in the user folder, that folder wins over the installed one.
  EXPECT_EQ(KeyTimeFolder(installed, "/ignored"), xdg / "xuanshu");

  // Portable: the folder the caller has always read.
  const Prefix portable(dir.path() / "p", true, false);
  // An empty environment is enough here, because a portable layout returns the run directory it is
  // given.
  EXPECT_EQ(KeyTimeFolder(DecideLayout(portable.bin(), {}), "/run/dir"), fs::path("/run/dir"));
}

TEST(Layout, TheInstalledUserFolderIsCreatedWithItsParents) {
  TempRunDirectory dir;
  const Prefix prefix(dir.path(), false, true);
  // Neither "new" nor "data" exists yet, so EnsureUserFolder must create both levels.
  const fs::path xdg = dir.path() / "new" / "data";
  const FileLayout layout = DecideLayout(prefix.bin(), {xdg.string(), std::nullopt});
  ASSERT_TRUE(EnsureUserFolder(layout));
  EXPECT_TRUE(fs::is_directory(xdg / "xuanshu"));
}

TEST(Layout, TheTestProgramIsPortableAndItsRunDirectoryIsTheOneSet) {
  // The tests run beside the key-time table the build copies next to the programs.
  const FileLayout layout = ProgramLayout();
  EXPECT_EQ(layout.kind, LayoutKind::kPortable);
  EXPECT_EQ(layout.userFolder, ProgramDirectory());
  // TempRunDirectory sets the run directory, so the contest folder moves with it. The key-time
  // table stays beside the program.
  TempRunDirectory dir;
  const LayoutReport report = CurrentLayoutReport();
  EXPECT_EQ(report.contestFolder, dir.path() / u8"参赛输入法");
  EXPECT_EQ(report.keyTimeTable, ProgramDirectory() / kKeyTimeTableName);
}

}  // namespace
}  // namespace xuanshu
