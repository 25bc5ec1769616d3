#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

void Touch(const fs::path& p, std::string_view bytes = "") {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(Files, ContestFolderLiesUnderTheRunDirectory) {
  TempRunDirectory dir;
  EXPECT_EQ(ContestFolderPath(), dir.path() / u8"参赛输入法");
}

TEST(Files, ListingMatchesTxtIgnoringCaseAndSeparatesFolders) {
  TempRunDirectory dir;
  Touch(dir.path() / "A.TXT");
  Touch(dir.path() / "b.txt");
  Touch(dir.path() / "c.Txt");
  Touch(dir.path() / ".TXT");
  Touch(dir.path() / "notes.doc");
  Touch(dir.path() / "TXT");
  Touch(dir.path() / u8"五笔.TXT");
  fs::create_directory(dir.path() / "old.txt");
  FolderListing listing = ListFolder(dir.path());
  std::sort(listing.textFiles.begin(), listing.textFiles.end());
  EXPECT_EQ(listing.textFiles,
            (std::vector<GbkText>{".TXT", "A.TXT", "b.txt", "c.Txt", G("五笔.TXT")}));
  EXPECT_EQ(listing.subFolderNames, (std::vector<GbkText>{"old.txt"}));
}

TEST(Files, NamesThatCannotBeFoundAgainAreNotListed) {
  TempRunDirectory dir;
  Touch(dir.path() / "bad\xFF.TXT");  // not UTF-8
  Touch(dir.path() / u8"한국.TXT");   // UTF-8, but GBK cannot hold it
  EXPECT_TRUE(ListFolder(dir.path()).textFiles.empty());
}

TEST(Files, MissingFolderListsNothingAndMissingFileReadsEmpty) {
  TempRunDirectory dir;
  const FolderListing listing = ListFolder(dir.path() / "nowhere");
  EXPECT_TRUE(listing.textFiles.empty());
  EXPECT_TRUE(listing.subFolders.empty());
  EXPECT_EQ(ReadWholeFile(dir.path() / "nowhere.TXT"), "");
  EXPECT_FALSE(TryReadWholeFile(dir.path() / "nowhere.TXT"));
  EXPECT_FALSE(TryReadWholeFile(dir.path()));
}

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  TempRunDirectory dir;
  const fs::path target = dir.path() / "e.TXT";
  const std::string bytes("a\0b\xCE\xD2", 5);
  ASSERT_TRUE(WriteFileAtomic(target, "old content that is longer"));
  ASSERT_TRUE(WriteFileAtomic(target, bytes));
  EXPECT_EQ(ReadWholeFile(target), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, EndlessOrHugeInputsAreRefusedNotReadToTheEnd) {
  TempRunDirectory dir;
  ReadFailure failure = ReadFailure::kNone;
  EXPECT_FALSE(TryReadWholeFile("/dev/zero", &failure));
  EXPECT_EQ(failure, ReadFailure::kTooLarge);
  // A sparse file one byte over the limit is refused from its size alone.
  const fs::path big = dir.path() / "big.txt";
  Touch(big);
  fs::resize_file(big, kMaxReadBytes + 1);
  EXPECT_FALSE(TryReadWholeFile(big, &failure));
  EXPECT_EQ(failure, ReadFailure::kTooLarge);
  EXPECT_EQ(ReadWholeFile(big), "");
  EXPECT_FALSE(TryReadWholeFile(dir.path() / "none", &failure));
  EXPECT_EQ(failure, ReadFailure::kUnreadable);
  Touch(big, "small");
  EXPECT_EQ(TryReadWholeFile(big, &failure), "small");
  EXPECT_EQ(failure, ReadFailure::kNone);
}

TEST(Files, OutputFilesKeepFifosDevicesAndLinks) {
  TempRunDirectory dir;
  // A symbolic link is followed: its target gets the bytes, the link stays a link.
  const fs::path target = dir.path() / "target.txt";
  const fs::path link = dir.path() / "link.txt";
  Touch(target, "old");
  fs::create_symlink("target.txt", link);
  ASSERT_TRUE(WriteOutputFile(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), "new");
  // A dangling link gets its target created.
  const fs::path dangling = dir.path() / "dangling.txt";
  fs::create_symlink("made.txt", dangling);
  ASSERT_TRUE(WriteOutputFile(dangling, "made"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadWholeFile(dir.path() / "made.txt"), "made");
  // A device is written as it stands.
  ASSERT_TRUE(WriteOutputFile("/dev/null", "into the void"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A FIFO is written, not replaced by a regular file.
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadWholeFile(fifo); });
  EXPECT_TRUE(WriteOutputFile(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The process's own descriptors are written through, whatever they are open on.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_TRUE(WriteOutputFile("/dev/fd/" + std::to_string(ends[1]), "own"));
  ::close(ends[1]);
  char got[8] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 3);
  EXPECT_EQ(std::string(got), "own");
  ::close(ends[0]);
  // A folder is refused; a regular file is replaced.
  EXPECT_FALSE(WriteOutputFile(dir.path(), "x"));
  ASSERT_TRUE(WriteOutputFile(target, "plain"));
  EXPECT_EQ(ReadWholeFile(target), "plain");
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  TempRunDirectory dir;
  EXPECT_FALSE(WriteFileAtomic(dir.path() / "missing" / "e.TXT", "x"));
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path folder = dir.path() / "ro";
  fs::create_directory(folder);
  Touch(folder / "e.TXT", "old");
  ::chmod(folder.c_str(), 0555);
  EXPECT_FALSE(WriteFileAtomic(folder / "e.TXT", "new"));
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadWholeFile(folder / "e.TXT"), "old");
}

TEST(Files, FailedRenameKeepsTheOldFileEvenForRoot) {
  TempRunDirectory dir;
  // The target is a non-empty folder: the rename fails whoever runs it.
  const fs::path target = dir.path() / "e.TXT";
  fs::create_directory(target);
  Touch(target / "inside", "old");
  EXPECT_FALSE(WriteFileAtomic(target, "new"));
  EXPECT_EQ(ReadWholeFile(target / "inside"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, CreateFolderMakesOneLevel) {
  TempRunDirectory dir;
  EXPECT_TRUE(CreateFolder(dir.path() / "x"));
  EXPECT_TRUE(PathExists(dir.path() / "x"));
  EXPECT_FALSE(CreateFolder(dir.path() / "y" / "z"));
}

TEST(Files, GbkNamesConvertToUtf8FileNames) {
  EXPECT_EQ(GbkNameToPath(G("五笔")), fs::path(u8"五笔"));
  EXPECT_EQ(PathToGbkName(fs::path(u8"五笔")), G("五笔"));
  EXPECT_FALSE(GbkNameToPath("\xFF\xFF"));
}

}  // namespace
}  // namespace xuanshu
