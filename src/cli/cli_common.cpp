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

std::vector<std::pair<std::string, std::string>> Args::TakeOptionsInOrder(
    std::initializer_list<std::string_view> names) {
  std::vector<std::pair<std::string, std::string>> out;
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

namespace {

// Length of the well-formed UTF-8 character at `pos` that is not a control character, else 0.
std::size_t PrintableCharAt(std::string_view text, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return (b0 < 0x20 || b0 == 0x7F) ? 0 : 1;
  const std::size_t len = IsValidUtf8(text.substr(pos, 2))   ? 2
                          : IsValidUtf8(text.substr(pos, 3)) ? 3
                          : IsValidUtf8(text.substr(pos, 4)) ? 4
                                                             : 0;
  if (len == 2 && b0 == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0) return 0;  // C1
  return len;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = PrintableCharAt(text, pos);
    if (len > 0) {
      out.append(text.substr(pos, len));
      pos += len;
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(text[pos]);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
    ++pos;
  }
  return out;
}

std::string PrintableLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    const bool crlf = newline != std::string_view::npos && !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    out += PrintableText(line);
    if (newline == std::string_view::npos) break;
    out += crlf ? "\r\n" : "\n";
    text.remove_prefix(newline + 1);
  }
  return out;
}

GbkText PrintableName(std::string_view gbkName) {
  return Utf8ToGbk(PrintableText(GbkToUtf8(gbkName))).text;
}

std::string QuotedLine(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return PrintableText(text);
  std::size_t cut = 0;
  while (cut < text.size()) {
    const std::size_t len = std::max<std::size_t>(PrintableCharAt(text, cut), 1);
    if (cut + len > maxBytes) break;
    cut += len;
  }
  return PrintableText(text.substr(0, cut)) + "...";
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

int WriteOutputOrFail(const std::string& path, std::string_view bytes) {
  int error = 0;
  if (WriteOutput(path, bytes, &error)) return 0;
  return Fail(CannotWriteMessage(path, error));
}

std::function<void(std::size_t done, std::size_t total)> TerminalProgress(std::string what) {
  if (isatty(STDERR_FILENO) != 1) return {};
  return [what = std::move(what)](std::size_t done, std::size_t total) {
    std::fprintf(stderr, "\r%s %zu/%zu", what.c_str(), done, total);
    if (done == total) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  };
}

std::optional<GbkText> ArgToGbk(std::string_view arg) {
  if (!IsValidUtf8(arg)) return GbkText(arg);
  GbkConversion c = Utf8ToGbk(arg);
  if (c.unconvertible != 0) return std::nullopt;
  return std::move(c.text);
}

}  // namespace xuanshu::cli
