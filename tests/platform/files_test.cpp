#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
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
  Touch(dir.path() / u8"한국.TXT");   // GBK cannot hold it: its four-byte form is found again
  EXPECT_EQ(ListFolder(dir.path()).textFiles, (std::vector<GbkText>{G("한국.TXT")}));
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

TEST(Files, FoundFilesAreReadOnlyWhenRegularAndNeverBlock) {
  TempRunDirectory dir;
  testing::Watchdog watchdog(std::chrono::seconds(30), "reading a FIFO as a found file");
  const fs::path fifo = dir.path() / "f.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = dir.path() / "zero.MODEL";
  fs::create_symlink("/dev/zero", link);
  fs::create_directory(dir.path() / "folder.WORDS");
  // A FIFO without a writer, a link to a device and a folder: refused as they stand, unread.
  for (const fs::path& path : {fifo, link, dir.path() / "folder.WORDS"}) {
    ReadFailure failure = ReadFailure::kNone;
    EXPECT_FALSE(TryReadRegularFile(path, &failure)) << path;
    EXPECT_EQ(failure, ReadFailure::kNotRegular) << path;
    EXPECT_EQ(OpenRegularFile(path), -1) << path;
  }
  ReadFailure failure = ReadFailure::kNone;
  EXPECT_FALSE(TryReadRegularFile(dir.path() / "none", &failure));
  EXPECT_EQ(failure, ReadFailure::kUnreadable);
  // A regular file, and a link to one, are read up to the bound given.
  Touch(dir.path() / "e.TXT", "twelve bytes");
  fs::create_symlink("e.TXT", dir.path() / "l.TXT");
  EXPECT_EQ(TryReadRegularFile(dir.path() / "l.TXT", &failure), "twelve bytes");
  EXPECT_EQ(failure, ReadFailure::kNone);
  EXPECT_EQ(TryReadRegularFile(dir.path() / "e.TXT", &failure, 12), "twelve bytes");
  EXPECT_FALSE(TryReadRegularFile(dir.path() / "e.TXT", &failure, 11));
  EXPECT_EQ(failure, ReadFailure::kTooLarge);
  // The descriptor blocks again once open: a read waits for data instead of failing.
  const int fd = OpenRegularFile(dir.path() / "e.TXT");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);
  // The listing of entry files leaves the FIFO and the link to a device out.
  Touch(dir.path() / "plain.txt");
  fs::create_symlink("/dev/null", dir.path() / "null.TXT");
  FolderListing listing = ListFolder(dir.path());
  std::sort(listing.textFiles.begin(), listing.textFiles.end());
  EXPECT_EQ(listing.textFiles, (std::vector<GbkText>{"e.TXT", "l.TXT", "plain.txt"}));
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

// Runs `f` as the unprivileged user "nobody" (in a child process when the tests run as root) and
// returns what it returned.
bool AsUnprivilegedUser(const std::function<bool()>& f) {
  if (::geteuid() != 0) return f();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(!dropped ? 2 : f() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

mode_t Mode(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Files, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  TempRunDirectory dir;
  const fs::path target = dir.path() / "out.txt";
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    fs::remove(target);
    const mode_t before = ::umask(mask);
    const bool written = WriteOutputFile(target, "new");
    ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(Mode(target), 0666 & ~mask) << std::oct << mask;
  }
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(WriteOutputFile(target, "again"));
    EXPECT_EQ(Mode(target), mode) << std::oct << mode;
    EXPECT_EQ(ReadWholeFile(target), "again");
  }
}

TEST(Files, AReadOnlyFileIsRefusedToAUserWhoMayNotWriteItAsCpRefusesIt) {
  TempRunDirectory dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // the user may create files beside it
  const fs::path target = dir.path() / "ro.txt";
  Touch(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_FALSE(AsUnprivilegedUser([&] {
    int error = 0;
    return WriteOutputFile(target, "new", &error) || error != EACCES;
  }));
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(AsUnprivilegedUser([&] { return CanWriteOutputFile(target); }));
  // Whoever may write it (its owner after a chmod, or root as with cp) replaces it; it stays
  // read-only.
  if (::geteuid() == 0) {
    ASSERT_TRUE(WriteOutputFile(target, "root"));
    EXPECT_EQ(ReadWholeFile(target), "root");
    EXPECT_EQ(Mode(target), 0444u);
  }
}

TEST(Files, AWriteRemovesTheTemporariesAKilledWriteOfTheSameTargetLeft) {
  TempRunDirectory dir;
  const fs::path target = dir.path() / "e.TXT";
  const std::vector<std::string> left = {"e.TXT.a1B2c3", "e.TXT.zzzzzz"};
  const std::vector<std::string> kept = {
      "e.TXT.a1B2c",    // five letters
      "e.TXT.a1B2c3d",  // seven
      "e.TXT.a1-2c3",   // not a letter or digit
      "f.TXT.a1B2c3",   // another target
      "e.TXTXa1B2c3",   // no dot
      "e.WORDS",
  };
  for (const std::string& name : left)
    Touch(dir.path() / name, "partial");
  for (const std::string& name : kept)
    Touch(dir.path() / name, "keep");
  // A link named like a temporary is not a temporary of ours: neither it nor its target goes.
  fs::create_symlink("e.WORDS", dir.path() / "e.TXT.Link00");
  ASSERT_TRUE(WriteFileAtomic(target, "whole"));
  for (const std::string& name : left)
    EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const std::string& name : kept)
    EXPECT_EQ(ReadWholeFile(dir.path() / name), "keep") << name;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "e.TXT.Link00"));
  EXPECT_EQ(ReadWholeFile(target), "whole");
  // The temporary file of a write still running (it holds its lock) stays.
  const fs::path live = dir.path() / "e.TXT.Live01";
  Touch(live, "being written");
  const int fd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_TRUE(WriteFileAtomic(target, "again"));
  EXPECT_EQ(ReadWholeFile(live), "being written");
  ::close(fd);
  ASSERT_TRUE(WriteFileAtomic(target, "after"));
  EXPECT_FALSE(fs::exists(live));
  // A name cut to fit leaves room for its tag, and its temporaries are found by the cut name.
  const std::string longName(kMaxFileNameBytes, 'n');
  const std::string cutTemp = std::string(kMaxFileNameBytes - 7, 'n') + ".Q1w2E3";
  Touch(dir.path() / cutTemp, "partial");
  ASSERT_TRUE(WriteFileAtomic(dir.path() / longName, "long"));
  EXPECT_FALSE(fs::exists(dir.path() / cutTemp));
  EXPECT_EQ(ReadWholeFile(dir.path() / longName), "long");
}

TEST(Files, WritesOfOneTargetAtTheSameTimeAllSucceed) {
  // Threads of one process write the same file (as two reports may write the key-time index):
  // none takes away another's temporary file.
  TempRunDirectory dir;
  const fs::path target = dir.path() / "index";
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (!WriteFileAtomic(target, std::string(1000, static_cast<char>('a' + t)))) ++failures;
      }
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(ReadWholeFile(target).size(), 1000u);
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
