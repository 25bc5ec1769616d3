#include "registration/entry_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "arena/word_table.h"
#include "session/roster.h"
#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

TEST(WriteEntryFile, SameNameTwiceKeepsOnlyTheSecondTable) {
  TempRunDirectory dir;
  EnsureContestFolder();
  ASSERT_TRUE(WriteEntryFile(G("五笔"), G("为w_ 一a_ ")));
  ASSERT_TRUE(WriteEntryFile(G("五笔"), G("为o_ ")));
  EXPECT_EQ(ReadWholeFile(ContestFolderPath() / fs::path(u8"五笔.TXT")), G("为o_ "));
  EXPECT_EQ(ListEntries(std::nullopt, {}), std::vector<GbkText>{G("五笔")});
}

TEST(WriteEntryFile, RefusedNamesWriteNothing) {
  TempRunDirectory dir;
  EnsureContestFolder();
  const std::vector<std::string> refused = {
      "a\\b",
      "a/b",
      "../x",
      "..",
      ".",
      "a:b",
      "a*",
      "a?",
      "a\"b",
      "<a",
      "a>",
      "a|b",
      std::string("a\0b", 3),
      "a\tb",
      "a\x1F",
      "a\x7F",
      "\xB5/\xB5",
      "\xFF\x30",  // not GBK: cannot become a file name
  };
  for (const std::string& name : refused) {
    EXPECT_FALSE(IsUsableEntryName(name)) << name;
    EXPECT_EQ(WriteEntryFileChecked(name, "x"), EntryWriteResult::kRefusedName) << name;
  }
  EXPECT_TRUE(fs::is_empty(ContestFolderPath()));
  EXPECT_TRUE(fs::is_empty(dir.path() / fs::path(u8"参赛输入法")));
}

TEST(WriteEntryFile, UsableNames) {
  TempRunDirectory dir;
  EnsureContestFolder();
  // "癨" is B0 5C: a second byte that looks like "\" belongs to its character. An empty name
  // gives the file ".TXT", which the roster lists under the empty name.
  const std::vector<std::string> usable = {G("郑码"), "a.b", "...", "x y", "\xB0\x5C", ""};
  for (const std::string& name : usable) {
    EXPECT_TRUE(IsUsableEntryName(name)) << name;
    EXPECT_TRUE(WriteEntryFile(name, "t")) << name;
  }
  EXPECT_EQ(ReadWholeFile(ContestFolderPath() / fs::path(".TXT")), "t");
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

TEST(WriteEntryFile, NamesTooLongForAFileNameAreRefusedUpFront) {
  TempRunDirectory dir;
  EnsureContestFolder();
  // A name whose every file (NAME.TXT, NAME.WORDS, NAME.MODEL) fits in 255 bytes is written,
  // whatever the length of the temporary name.
  for (std::size_t length : {240u, 245u, 248u, 249u}) {
    const std::string name(length, 'n');
    EXPECT_TRUE(IsUsableEntryName(name)) << length;
    EXPECT_EQ(WriteEntryFileChecked(name, "t"), EntryWriteResult::kWritten) << length;
    EXPECT_EQ(ReadWholeFile(ContestFolderPath() / (name + ".TXT")), "t") << length;
    EXPECT_TRUE(StoreWordTable(name, G("我们wm_ "), "t")) << length;
    EXPECT_TRUE(fs::is_regular_file(ContestFolderPath() / (name + ".WORDS"))) << length;
    fs::remove(ContestFolderPath() / (name + ".WORDS"));
  }
  // One byte more does not leave room for NAME.WORDS: refused before anything is written. A GBK
  // character takes three bytes as a UTF-8 file name.
  for (const std::string& name :
       {std::string(250, 'n'), std::string(251, 'n'), std::string(252, 'n'), std::string(1000, 'n'),
        std::string(81, 'a') + Repeat(G("字"), 57)}) {
    EXPECT_FALSE(IsUsableEntryName(name)) << name.size();
    EXPECT_EQ(WriteEntryFileChecked(name, "t"), EntryWriteResult::kRefusedName) << name.size();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(ContestFolderPath()), fs::directory_iterator()),
            4);
}

TEST(WriteEntryFile, MissingFolderFailsAndKeepsNothing) {
  TempRunDirectory dir;
  EXPECT_EQ(WriteEntryFileChecked(G("五笔"), "x"), EntryWriteResult::kWriteFailed);
  EXPECT_FALSE(PathExists(ContestFolderPath()));
}

// Two processes: a registration holds its entry's lock exclusively, so a second registration of
// the name, or a reader of its files, waits for it; readers share the lock and keep a
// registration out while they read. The registration's lock file is gone once it lets go.
TEST(EntryLock, ARegistrationExcludesAnotherProcessUntilItLetsGo) {
  TempRunDirectory dir;
  EnsureContestFolder();
  const fs::path entry = EntryFilePath("e");
  int locked[2];
  int release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    bool held = false;
    {
      const FileLock lock = LockEntryForWriting("e", 0);
      held = lock.held();
      char c = held ? 'y' : 'n';
      if (::write(locked[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(2);
    }  // let go here: _exit runs no destructor
    ::_exit(held ? 0 : 3);
  }
  char c = 0;
  ASSERT_EQ(::read(locked[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(LockEntryForWriting("e", 50).outcome(), FileLock::Outcome::kBusy);
  EXPECT_EQ(LockEntryForReading(entry, 50).outcome(), FileLock::Outcome::kBusy);
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(EntryLockPathFor(entry)));

  // Now this process reads: another registers only once the reader is done, two readers share.
  std::optional<FileLock> reading(LockEntryForReading(entry, 0));
  ASSERT_TRUE(reading->held());
  const auto otherProcess = [](const std::function<bool()>& f) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(f() ? 0 : 1);
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
  };
  EXPECT_TRUE(otherProcess(
      [] { return LockEntryForWriting("e", 50).outcome() == FileLock::Outcome::kBusy; }));
  EXPECT_TRUE(otherProcess([&] { return LockEntryForReading(entry, 0).held(); }));
  reading.reset();
  EXPECT_TRUE(otherProcess([] {
    const FileLock lock = LockEntryForWriting("e", 0);
    return lock.held();
  }));
  for (int fd : {locked[0], locked[1], release[0], release[1]})
    ::close(fd);
}

TEST(LooksLikeEntryTable, GbkTextWithATwoByteCharacterAndNoControlByte) {
  using testing::G;
  struct TableCase {
    std::string table;
    bool entry;
  };
  for (const TableCase& c : std::vector<TableCase>{{G("我wo 他ta "), true},
                                                   {G("我wo\r\n"), true},
                                                   {"", false},
                                                   {"abc def ", false},
                                                   {std::string("\x89PNG\r\n\x1a\n", 8), false},
                                                   {G("我wo ") + std::string(1, '\0'), false},
                                                   {"\xB0", false},
                                                   {"\xB0\x20", false},
                                                   {"\xFF\xA1", false}}) {
    EXPECT_EQ(LooksLikeEntryTable(c.table), c.entry) << testing::U(c.table);
  }
}

}  // namespace
}  // namespace xuanshu
