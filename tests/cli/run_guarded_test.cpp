// The top of xuanshu-cli: whatever escapes a verb ends it with one line and status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_common.h"

namespace xuanshu::cli {
namespace {

// Each case throws a different exception type from inside the verb. RunGuarded must turn every one
// into status 1 and one stderr line holding the exception's message, or "out of memory" for
// bad_alloc.
TEST(RunGuarded, EveryExceptionEndsTheVerbWithOneLine) {
  struct Case {
    std::function<void()> thrower;
    std::string expected;  // part of the line
  };
  const std::vector<Case> cases = {
      {[] { throw std::overflow_error("number out of the 64-bit range"); },
       "number out of the 64-bit range"},
      {[] { throw std::domain_error("division by zero"); }, "division by zero"},
      {[] { throw std::length_error("TextList: more than 4 GiB of text"); }, "4 GiB"},
      {[] {
         // The error code's message is added around "cannot list", so only that given part is
         // searched for.
         throw std::filesystem::filesystem_error(
             "cannot list", std::make_error_code(std::errc::permission_denied));
       },
       "cannot list"},
      {[] { throw std::bad_alloc(); }, "out of memory"},
      {[] { throw InputTooLarge("a.txt is larger than 512 MiB"); }, "larger than 512 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ::testing::internal::CaptureStderr();
    const int status = RunGuarded([&] {
      // The return after the throw is never reached; it only gives the lambda the int result that
      // RunGuarded passes back.
      c.thrower();
      return 0;
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    // rfind from position 0 matches only at the start, so this checks the program-name prefix.
    EXPECT_EQ(err.rfind("xuanshu-cli: ", 0), 0u) << err;
    // Exactly one newline, together with the next check, proves the whole report is one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
  // A verb that returns is not touched.
  EXPECT_EQ(RunGuarded([] { return 2; }), 2);
}

}  // namespace
}  // namespace xuanshu::cli
