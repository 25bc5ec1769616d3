/*
 * Checks how the contest roster is scanned. ListEntries returns the stems of files with a TXT
 * extension in any letter case: a folder's own files come before its sub-folders, depth first,
 * with a call-back once per folder visited. EntryFilePath picks the file for a name. Each test
 * gets its own TempRunDirectory, and the fixture's Scan stores the call-back count in lastYields.
 */
#include "session/roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

void Touch(const fs::path& p, std::string_view bytes = "") {
  std::ofstream(p, std::ios::binary) << bytes;
}

class RosterTest : public ::testing::Test {
 protected:
  fs::path Folder() const { return ContestFolderPath(); }
  std::vector<GbkText> Scan(const std::optional<GbkText>& excluded = std::nullopt) {
    int yields = 0;
    std::vector<GbkText> names = ListEntries(excluded, [&] { ++yields; });
    lastYields = yields;
    return names;
  }
  TempRunDirectory dir;
  int lastYields = 0;
};

TEST_F(RosterTest, FirstRunListsNothingThenCreatesTheFolder) {
  EXPECT_TRUE(Scan().empty());
  // Scanning a missing folder does not create it; only EnsureContestFolder does.
  EXPECT_FALSE(PathExists(Folder()));
  EnsureContestFolder();
  EXPECT_TRUE(fs::is_directory(Folder()));
}

TEST_F(RosterTest, OwnEntriesBeforeSubFoldersDepthFirstDotFoldersSkipped) {
  fs::create_directories(Folder() / "old" / "older");
  fs::create_directories(Folder() / ".hidden");
  Touch(Folder() / "A.TXT");
  Touch(Folder() / "X.TXT");
  Touch(Folder() / "notes.doc");
  Touch(Folder() / "old" / "X.TXT");
  Touch(Folder() / "old" / "older" / "deep.txt");
  Touch(Folder() / ".hidden" / "H.TXT");
  const std::vector<GbkText> names = Scan();
  ASSERT_EQ(names.size(), 4u);
  // The root's own entries come in no set order, so they are sorted before comparing; notes.doc
  // and the dot folder's file are never listed.
  std::vector<GbkText> top(names.begin(), names.begin() + 2);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<GbkText>{"A", "X"}));
  EXPECT_EQ(names[2], "X");     // the sub-folder's X, listed again
  EXPECT_EQ(names[3], "deep");  // depth first
  // Here those folders are the root, old and older, since .hidden is not entered.
  EXPECT_EQ(lastYields, 3);     // once per folder visited
}

TEST_F(RosterTest, EmptyStemCaseInsensitiveMatchAndChineseNames) {
  fs::create_directories(Folder());
  // A bare .TXT gives an empty stem, which is still listed.
  Touch(Folder() / ".TXT");
  Touch(Folder() / "b.txt");
  Touch(Folder() / u8"郑码.Txt");
  std::vector<GbkText> names = Scan();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<GbkText>{"", "b", G("郑码")}));
}

TEST_F(RosterTest, ExclusionIsByExactBytesInEveryFolder) {
  fs::create_directories(Folder() / "old");
  Touch(Folder() / "Champ.TXT");
  Touch(Folder() / "champ.TXT");
  Touch(Folder() / "old" / "Champ.TXT");
  // Both Champ files go, in the root and in old; champ differs in case and stays.
  EXPECT_EQ(Scan(GbkText("Champ")), (std::vector<GbkText>{"champ"}));
}

TEST_F(RosterTest, SymlinkLoopDoesNotHang) {
  fs::create_directories(Folder() / "sub");
  Touch(Folder() / "sub" / "S.TXT");
  fs::create_directory_symlink(Folder(), Folder() / "sub" / "loop");
  // The link back to the folder is not followed, so S is listed once and the scan ends.
  EXPECT_EQ(Scan(), (std::vector<GbkText>{"S"}));
}

TEST_F(RosterTest, EntryPathPrefersTopLevelThenFirstSubFolderMatch) {
  fs::create_directories(Folder() / "old");
  Touch(Folder() / "old" / "X.TXT", "sub");
  EXPECT_EQ(EntryFilePath("X"), Folder() / "old" / "X.TXT");
  Touch(Folder() / "X.TXT", "top");
  EXPECT_EQ(EntryFilePath("X"), Folder() / "X.TXT");
  // With no file found, the top-level path with a .TXT extension is returned.
  EXPECT_EQ(EntryFilePath("none"), Folder() / "none.TXT");
}

}  // namespace
}  // namespace xuanshu
