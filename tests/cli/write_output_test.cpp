// The output function of every verb under a failing system: each step of the write (open, write,
// fsync, close, rename) failing with a full disk, a refused permission or a read-only file system
// leaves the old file whole, leaves no temporary behind, and tells the user in one line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "cli/cli_common.h"
#include "platform/file_calls.h"
#include "platform/files.h"
#include "test_support.h"

namespace xuanshu {
namespace {

namespace fs = std::filesystem;
using testing::TempRunDirectory;

enum class Step { kOpen, kWrite, kFsync, kClose, kRename };

// The step that fails and how; the system's calls otherwise.
Step failingStep;
int failingError;

class FailingCalls {
 public:
  FailingCalls(Step step, int error) {
    failingStep = step;
    failingError = error;
    FileCalls& calls = ActiveFileCalls();
    calls.open = [](const char* path, int flags, mode_t mode) {
      return Fail(Step::kOpen) ? -1 : SystemFileCalls().open(path, flags, mode);
    };
    calls.write = [](int fd, const void* data, std::size_t size) -> ssize_t {
      // A full disk takes part of the bytes first.
      if (failingStep == Step::kWrite && size > 1) return SystemFileCalls().write(fd, data, 1);
      return Fail(Step::kWrite) ? -1 : SystemFileCalls().write(fd, data, size);
    };
    calls.fsync = [](int fd) { return Fail(Step::kFsync) ? -1 : SystemFileCalls().fsync(fd); };
    calls.close = [](int fd) {
      SystemFileCalls().close(fd);  // a failed close still releases the descriptor
      return Fail(Step::kClose) ? -1 : 0;
    };
    calls.rename = [](const char* from, const char* to) {
      return Fail(Step::kRename) ? -1 : SystemFileCalls().rename(from, to);
    };
  }
  ~FailingCalls() { ActiveFileCalls() = SystemFileCalls(); }
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

 private:
  static bool Fail(Step step) {
    if (step != failingStep) return false;
    errno = failingError;
    return true;
  }
};

TEST(WriteOutput, EveryFailingStepKeepsTheOldFileAndSaysWhyInOneLine) {
  TempRunDirectory dir;
  const fs::path target = dir.path() / "report.html";
  const std::string old = "the old report, whole";
  for (const Step step : {Step::kOpen, Step::kWrite, Step::kFsync, Step::kClose, Step::kRename}) {
    for (const int error : {ENOSPC, EACCES, EROFS}) {
      SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(step) << ", " << error);
      ASSERT_TRUE(WriteFileAtomic(target, old));
      ::testing::internal::CaptureStderr();
      int status = 0;
      {
        const FailingCalls failing(step, error);
        status = cli::WriteOutputOrFail(target.string(), std::string(4096, 'n'));
      }
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err, "xuanshu-cli: cannot write " + target.string() + ": " +
                         std::generic_category().message(error) + "\n");
      EXPECT_EQ(ReadWholeFile(target), old);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
  }
  // Streams fail the same way, with the reason.
  for (const Step step : {Step::kOpen, Step::kWrite, Step::kClose}) {
    ::testing::internal::CaptureStderr();
    int status = 0;
    {
      const FailingCalls failing(step, ENOSPC);
      status = cli::WriteOutputOrFail("/dev/null", "bytes");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "xuanshu-cli: cannot write /dev/null: No space left on device\n");
  }
}

}  // namespace
}  // namespace xuanshu
