/*
 * Holds the command-line helpers the verbs share. Args consumes options from its argument vector,
 * erasing each one it takes so that Positionals sees only what is left, and records problems in
 * error_ instead of stopping. Fail and UsageError print one line through PrintableText and return
 * status 1 or 2, and RunGuarded turns escaping exceptions into Fail. The remaining functions read
 * input from a path or "-", write output the same way, report the system's reason for a failed
 * write, and show progress on a terminal.
 */
#include "cli/cli_common.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <system_error>

#include "platform/files.h"

namespace xuanshu::cli {

// Runs after the first occurrence was erased, so any match still present before "--" is a repeat;
// arguments after "--" are positional and never count. An error already recorded is kept.
void Args::RefuseRepeat(std::string_view name, std::string_view shortName, bool takesValue) {
  const std::string prefix = std::string(name) + "=";
  for (const std::string& a : args_) {
    if (a == "--") return;
    if (a == name || (!shortName.empty() && a == shortName) ||
        (takesValue && a.rfind(prefix, 0) == 0)) {
      if (error_.empty()) error_ = "option " + std::string(name) + " is given more than once";
      return;
    }
  }
}

// Only the first occurrence is taken; a second one stays in args_ and becomes the recorded error.
std::optional<std::string> Args::TakeOption(std::string_view name, std::string_view shortName) {
  std::optional<std::string> value = TakeFirstOption(name, shortName);
  if (value) RefuseRepeat(name, shortName, true);
  return value;
}

std::optional<std::string> Args::TakeFirstOption(std::string_view name,
                                                 std::string_view shortName) {
  for (std::size_t i = 0; i < args_.size(); ++i) {
    const std::string& a = args_[i];
    if (a == name || (!shortName.empty() && a == shortName)) {
      // The option stands last with no value: the error is recorded and the option is erased, so
      // it is not left over as a positional.
      if (i + 1 >= args_.size()) {
        error_ = "option " + std::string(name) + " needs a value";
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
        return std::nullopt;
      }
      // The value is copied before the erase, because erasing shifts the elements and invalidates
      // the reference `a`.
      std::string value = args_[i + 1];
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                  args_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return value;
    }
    // The "--name=VALUE" form can give an empty value: "--html=" yields "", which callers must
    // check themselves.
    const std::string prefix = std::string(name) + "=";
    if (a.rfind(prefix, 0) == 0) {
      std::string value = a.substr(prefix.size());
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Args::TakeOptionsInOrder(
    std::initializer_list<std::string_view> names) {
  std::vector<std::pair<std::string, std::string>> out;
  // The index advances only when nothing was taken, because an erase moves the next argument into
  // position i. For example, ["--a","1","--b=2","x"] with names a and b gives (a,1),(b,2) and
  // leaves ["x"].
  for (std::size_t i = 0; i < args_.size();) {
    const std::string& a = args_[i];
    if (a == "--") break;
    bool taken = false;
    for (const std::string_view name : names) {
      const std::string prefix = std::string(name) + "=";
      if (a == name) {
        if (i + 1 >= args_.size()) {
          error_ = "option " + std::string(name) + " needs a value";
          args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
          return out;
        }
        out.emplace_back(std::string(name), args_[i + 1]);
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                    args_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      } else if (a.rfind(prefix, 0) == 0) {
        out.emplace_back(std::string(name), a.substr(prefix.size()));
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        // This argument does not match the current name, so the next name is tried; a match sets
        // `taken` and ends the name loop.
        continue;
      }
      taken = true;
      break;
    }
    if (!taken) ++i;
  }
  return out;
}

bool Args::TakeFlag(std::string_view name) {
  for (std::size_t i = 0; i < args_.size(); ++i) {
    if (args_[i] == name) {
      args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
      // Only the first occurrence is erased; the check then finds any second one. "--name=..."
      // never matches a flag because takesValue is false.
      RefuseRepeat(name, "", false);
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
    // A lone "-" is kept as a positional (standard input), and so is anything after the first
    // "--", including further "--" or "-x".
    if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      if (error_.empty()) error_ = "unknown option " + a;
      continue;
    }
    out.push_back(a);
  }
  return out;
}

int Fail(std::string_view message) {
  std::cerr << "xuanshu-cli: " << PrintableText(message) << '\n';
  return 1;
}

int UsageError(std::string_view message) {
  std::cerr << "xuanshu-cli: " << PrintableText(message) << " (see xuanshu-cli --help)\n";
  return 2;
}

int RunGuarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (const InputTooLarge& e) {
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory: the input is too large for this machine");
  } catch (const std::exception& e) {
    return Fail(std::string("stopped: ") + e.what());
  }
}

std::optional<SourceEncoding> ParseEncoding(std::string_view text) {
  if (text == "auto") return SourceEncoding::kAuto;
  if (text == "gbk" || text == "GBK") return SourceEncoding::kGbk;
  if (text == "utf-8" || text == "utf8" || text == "UTF-8") return SourceEncoding::kUtf8;
  return std::nullopt;
}

std::optional<std::string> ReadInputFile(const std::filesystem::path& path) {
  ReadFailure failure = ReadFailure::kNone;
  std::optional<std::string> bytes =
      path == "-" ? TryReadAll(STDIN_FILENO, &failure) : TryReadWholeFile(path, &failure);
  if (failure == ReadFailure::kTooLarge) {
    // The limit is shown in whole MiB by shifting out 20 bits. Any other read failure returns the
    // empty optional unchanged, and the caller reports it.
    throw InputTooLarge((path == "-" ? std::string("standard input") : path.string()) +
                        " is larger than " + std::to_string(kMaxReadBytes >> 20) +
                        " MiB (or endless): refused");
  }
  return bytes;
}

void WarnDroppedBytes(const GbkConversion& conversion, std::string_view what) {
  if (conversion.droppedBytes == 0) return;
  std::cerr << "xuanshu-cli: warning: " << PrintableText(what)
            << " is valid neither as UTF-8 nor as GBK; read as "
            << (conversion.readAs == SourceEncoding::kGbk ? "GBK" : "UTF-8") << ", "
            << conversion.droppedBytes << " invalid byte(s) dropped\n";
}

bool WriteOutput(const std::string& path, std::string_view bytes, int* error) {
  if (path.empty() || path == "-") {
    // errno is cleared first so that a short write that sets no errno reports EIO instead of a
    // stale reason.
    errno = 0;
    const std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (n == bytes.size() && std::fflush(stdout) == 0) return true;
    if (error) *error = errno != 0 ? errno : EIO;
    return false;
  }
  return WriteOutputFile(path, bytes, error);
}

std::string CannotWriteMessage(const std::string& path, int error) {
  const std::string where = path.empty() || path == "-" ? std::string("the output") : path;
  return "cannot write " + where + ": " + std::generic_category().message(error);
}

int FinishStandardOutput() {
  // A write that failed earlier (a long text fills the buffer more than once) left its reason in
  // errno; a failure of the last flush leaves its own.
  const int earlier = std::ferror(stdout) != 0 || !std::cout ? errno : 0;
  errno = 0;
  std::cout.flush();
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
  if (!failed) return 0;
  // The reason is chosen in order: the errno from the last flush, then the one saved from an
  // earlier failure, then EIO.
  const int reason = errno != 0 ? errno : earlier != 0 ? earlier : EIO;
  return Fail(CannotWriteMessage("-", reason));
}

int WriteOutputOrFail(const std::string& path, std::string_view bytes) {
  int error = 0;
  if (WriteOutput(path, bytes, &error)) return 0;
  return Fail(CannotWriteMessage(path, error));
}

std::function<void(std::size_t done, std::size_t total)> TerminalProgress(std::string what) {
  if (isatty(STDERR_FILENO) != 1) return {};
  return [what = std::move(what)](std::size_t done, std::size_t total) {
    std::fprintf(stderr, "\r%s %zu/%zu", what.c_str(), done, total);
    // When the run completes, the carriage return and the erase-to-end-of-line sequence wipe the
    // line, so "\rentries 3/3" leaves nothing behind.
    if (done == total) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  };
}

std::optional<GbkText> ArgToGbk(std::string_view arg) {
  // Bytes that are not valid UTF-8 are taken as GBK already and kept as they are; valid UTF-8 is
  // converted, and a single unconvertible character refuses the whole argument.
  if (!IsValidUtf8(arg)) return GbkText(arg);
  GbkConversion c = Utf8ToGbk(arg);
  if (c.unconvertible != 0) return std::nullopt;
  return std::move(c.text);
}

}  // namespace xuanshu::cli
