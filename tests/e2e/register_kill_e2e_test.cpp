// End to end: `xuanshu-cli register` of a large table killed with SIGKILL at random moments
// leaves the entry it replaces whole, or the new entry whole, never a torn file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "session/roster.h"
#include "test_support.h"

extern char** environ;

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

// Starts xuanshu-cli register NAME TABLE --folder DIR; returns its process id.
pid_t StartRegister(const std::string& name, const fs::path& table, const fs::path& folder) {
  std::vector<std::string> args = {XUANSHU_CLI,    "register", name,
                                   table.string(), "--folder", folder.string()};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, XUANSHU_CLI, nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

// A code table of `lines` lines over the GB2312 hanzi (UTF-8), each with its own code.
std::string MakeTable(int lines) {
  std::string table;
  int n = 0;
  for (int lead = 0xB0; lead <= 0xF7 && n < lines; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE && n < lines; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) continue;  // the gap at the end of level 1
      const char gbk[] = {static_cast<char>(lead), static_cast<char>(trail), 0};
      std::string code;
      for (int v = n; code.size() < 4; v /= 26)
        code += static_cast<char>('a' + v % 26);
      table += testing::U(gbk) + code + "\n";
      ++n;
    }
  }
  // Past the 6763 hanzi: more lines over the same characters, longer codes, as real tables have.
  for (int i = 0; n < lines; ++i, ++n)
    table += testing::U("\xB0\xA1") + "z" + std::to_string(i) + "\n";
  return table;
}

TEST(RegisterKill, KilledRegistrationLeavesTheOldOrTheNewEntryWhole) {
  TempRunDirectory dir;
  const fs::path table = dir.path() / "big.txt";
  ASSERT_TRUE(WriteFileAtomic(table, MakeTable(150000)));
  const fs::path small = dir.path() / "small.txt";
  ASSERT_TRUE(WriteFileAtomic(small, "我wo\n"));

  // The new entry, and how long a whole registration takes (the shortest of three runs).
  const fs::path entry = dir.path() / fs::path(u8"参赛输入法") / "E.TXT";
  auto full = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(StartRegister("E", table, dir.path())), 0);
    full = std::min(full, std::chrono::steady_clock::now() - start);
  }
  const std::string newEntry = ReadWholeFile(entry);
  ASSERT_EQ(Wait(StartRegister("E", small, dir.path())), 0);
  const std::string oldEntry = ReadWholeFile(entry);
  ASSERT_NE(oldEntry, newEntry);

  std::mt19937 random(std::random_device{}());
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(full).count();
  int killedBeforeWrite = 0;
  int finished = 0;
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(WriteFileAtomic(entry, oldEntry));
    // Moments spread over the whole run, most of them near its end, where the entry is written.
    const auto delay = std::uniform_int_distribution<std::int64_t>(span / 4, span * 5 / 4)(random);
    const pid_t pid = StartRegister("E", table, dir.path());
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(pid, SIGKILL);
    const int status = Wait(pid);
    const std::string now = ReadWholeFile(entry);
    EXPECT_TRUE(now == oldEntry || now == newEntry)
        << "round " << round << ", killed after " << delay << " us: " << now.size() << " bytes";
    killedBeforeWrite += now == oldEntry;
    finished += WIFEXITED(status);
    // The roster sees the one entry, whatever temporary file a kill left behind.
    EXPECT_EQ(ListEntries(std::nullopt, {}), std::vector<GbkText>{"E"});
  }
  std::printf(
      "register of 150000 lines: %lld ms; 20 kills: %d left the old entry, %d the new, "
      "%d runs finished first\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(full).count()),
      killedBeforeWrite, 20 - killedBeforeWrite, finished);
}

}  // namespace
}  // namespace xuanshu
