// Helpers shared by the verbs of xuanshu-cli: argument reading, input files, errors.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/gbk.h"
#include "text/printable.h"  // PrintableText, QuotedText: every message goes through them

namespace xuanshu::cli {

// The arguments after the verb, with simple option access.
class Args {
 public:
  explicit Args(std::vector<std::string> args) : args_(std::move(args)) {}

  // Takes "--name VALUE" (or "-n VALUE", "--name=VALUE"); returns nothing when absent. A missing
  // value, and an option given more than once, is an error recorded in error().
  std::optional<std::string> TakeOption(std::string_view name, std::string_view shortName = "");
  // Takes every "--name VALUE" (or "--name=VALUE") of any of `names`, in the order given; a
  // missing value is an error recorded in error().
  std::vector<std::pair<std::string, std::string>> TakeOptionsInOrder(
      std::initializer_list<std::string_view> names);
  // Takes a flag without a value; a flag given more than once is an error recorded in error().
  bool TakeFlag(std::string_view name);
  // What is left after the options were taken: the positional arguments. An unknown option left
  // over is an error.
  std::vector<std::string> Positionals();

  const std::string& error() const { return error_; }

 private:
  std::optional<std::string> TakeFirstOption(std::string_view name, std::string_view shortName);
  // Records the error of `name` standing again among the arguments not taken yet.
  void RefuseRepeat(std::string_view name, std::string_view shortName, bool takesValue);

  std::vector<std::string> args_;
  std::string error_;
};

// Prints "xuanshu-cli: <message>" on standard error and returns exit status 1 (2 for usage).
// The message is printed as PrintableText gives it.
int Fail(std::string_view message);
int UsageError(std::string_view message);

// Thrown by ReadInputFile for an input past the read limit; main prints it as one line.
class InputTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs a verb and returns its exit status; an exception that escapes it ends it with one line on
// standard error and status 1 instead of an abort: an input past the read limit, running out of
// memory, or any other std::exception (a figure out of range, a file-system error).
int RunGuarded(const std::function<int()>& run);

// Parses --encoding gbk|utf-8|auto.
std::optional<SourceEncoding> ParseEncoding(std::string_view text);

// Reads a file given on the command line ("-": standard input); nothing when it cannot be read.
// An input larger than kMaxReadBytes, or endless, throws InputTooLarge.
std::optional<std::string> ReadInputFile(const std::filesystem::path& path);

// Tells the user (standard error) what reading `what` dropped: bytes that are valid in neither
// UTF-8 nor GBK.
void WarnDroppedBytes(const GbkConversion& conversion, std::string_view what);

// Writes bytes to standard output when path is empty or "-", else as WriteOutputFile does: a
// regular file atomically (keeping its mode; refused when the user may not write it), a FIFO or
// device directly, a symbolic link's target. `error` gets the system's error number on failure.
// Every file a verb writes goes through here.
bool WriteOutput(const std::string& path, std::string_view bytes, int* error = nullptr);

// WriteOutput, telling the user in one line why it failed ("cannot write PATH: REASON"). Returns
// the exit status: 0 when written, 1 when not.
int WriteOutputOrFail(const std::string& path, std::string_view bytes);

// Ends what a verb printed on standard output: flushes it and returns 0, or says in one line that
// it could not be written (a full disk, /dev/full, a closed pipe) and returns 1.
int FinishStandardOutput();

// The one line that says why `path` cannot be written ("cannot write PATH: REASON"); the path
// "-" or "" is standard output.
std::string CannotWriteMessage(const std::string& path, int error);

// The progress of a long run shown on standard error while it is a terminal: "\rWHAT 3/10", the
// line cleared when all is done. Empty (no progress shown) when standard error is not a terminal.
std::function<void(std::size_t done, std::size_t total)> TerminalProgress(std::string what);

// A command-line argument (UTF-8) as GBK; nothing when GBK cannot hold it.
std::optional<GbkText> ArgToGbk(std::string_view arg);

}  // namespace xuanshu::cli
