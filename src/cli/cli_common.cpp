#include "cli/cli_common.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include "platform/files.h"

namespace xuanshu::cli {

std::optional<std::string> Args::TakeOption(std::string_view name, std::string_view shortName) {
  for (std::size_t i = 0; i < args_.size(); ++i) {
    const std::string& a = args_[i];
    if (a == name || (!shortName.empty() && a == shortName)) {
      if (i + 1 >= args_.size()) {
        error_ = "option " + std::string(name) + " needs a value";
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
        return std::nullopt;
      }
      std::string value = args_[i + 1];
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                  args_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return value;
    }
    const std::string prefix = std::string(name) + "=";
    if (a.rfind(prefix, 0) == 0) {
      std::string value = a.substr(prefix.size());
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
      return value;
    }
  }
  return std::nullopt;
}

bool Args::TakeFlag(std::string_view name) {
  for (std::size_t i = 0; i < args_.size(); ++i) {
    if (args_[i] == name) {
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

std::vector<std::string> Args::Positionals() {
  std::vector<std::string> out;
  bool optionsEnded = false;
  for (const std::string& a : args_) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      if (error_.empty()) error_ = "unknown option " + a;
      continue;
    }
    out.push_back(a);
  }
  return out;
}

int Fail(std::string_view message) {
  std::cerr << "xuanshu-cli: " << message << '\n';
  return 1;
}

int UsageError(std::string_view message) {
  std::cerr << "xuanshu-cli: " << message << " (see xuanshu-cli --help)\n";
  return 2;
}

std::optional<SourceEncoding> ParseEncoding(std::string_view text) {
  if (text == "auto") return SourceEncoding::kAuto;
  if (text == "gbk" || text == "GBK") return SourceEncoding::kGbk;
  if (text == "utf-8" || text == "utf8" || text == "UTF-8") return SourceEncoding::kUtf8;
  return std::nullopt;
}

std::optional<std::string> ReadInputFile(const std::filesystem::path& path) {
  if (path == "-") {
    std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return bytes;
  }
  return TryReadWholeFile(path);
}

bool WriteOutput(const std::string& path, std::string_view bytes) {
  if (path.empty() || path == "-") {
    const std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return n == bytes.size() && std::fflush(stdout) == 0;
  }
  return WriteFileAtomic(path, bytes);
}

std::optional<GbkText> ArgToGbk(std::string_view arg) {
  if (!IsValidUtf8(arg)) return GbkText(arg);
  GbkConversion c = Utf8ToGbk(arg);
  if (c.unconvertible != 0) return std::nullopt;
  return std::move(c.text);
}

}  // namespace xuanshu::cli
