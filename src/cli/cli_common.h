// Helpers shared by the verbs of xuanshu-cli: argument reading, input files, errors.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace xuanshu::cli {

// The arguments after the verb, with simple option access.
class Args {
 public:
  explicit Args(std::vector<std::string> args) : args_(std::move(args)) {}

  // Takes "--name VALUE" (or "-n VALUE"); returns nothing when absent. A missing value is an
  // error recorded in error().
  std::optional<std::string> TakeOption(std::string_view name, std::string_view shortName = "");
  // Takes a flag without a value.
  bool TakeFlag(std::string_view name);
  // What is left after the options were taken: the positional arguments. An unknown option left
  // over is an error.
  std::vector<std::string> Positionals();

  const std::string& error() const { return error_; }

 private:
  std::vector<std::string> args_;
  std::string error_;
};

// Prints "xuanshu-cli: <message>" on standard error and returns exit status 1 (2 for usage).
int Fail(std::string_view message);
int UsageError(std::string_view message);

// Parses --encoding gbk|utf-8|auto.
std::optional<SourceEncoding> ParseEncoding(std::string_view text);

// Reads a file given on the command line; nothing when it cannot be read.
std::optional<std::string> ReadInputFile(const std::filesystem::path& path);

// Writes bytes to a file (atomically) or, when path is empty or "-", to standard output.
bool WriteOutput(const std::string& path, std::string_view bytes);

// A command-line argument (UTF-8) as GBK; nothing when GBK cannot hold it.
std::optional<GbkText> ArgToGbk(std::string_view arg);

}  // namespace xuanshu::cli
