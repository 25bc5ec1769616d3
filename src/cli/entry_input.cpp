#include "cli/entry_input.h"

#include <iostream>

namespace xuanshu::cli {

EntryInputOptions TakeEntryInputOptions(Args& args) {
  EntryInputOptions options;
  options.punctFile = args.TakeOption("--punct-file");
  options.encoding = args.TakeOption("--encoding");
  return options;
}

std::optional<PunctuationCodes> ParsePunctuationLines(std::string_view gbk) {
  PunctuationCodes codes{};
  std::size_t row = 0;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= gbk.size(); ++pos) {
    const bool atEnd = pos == gbk.size();
    if (!atEnd && gbk[pos] != kCr && gbk[pos] != kLf) continue;
    if (atEnd && start == gbk.size()) break;  // nothing after the last line end
    if (row == codes.size()) return std::nullopt;
    codes[row++] = GbkText(gbk.substr(start, pos - start));
    if (!atEnd && gbk[pos] == kCr && pos + 1 < gbk.size() && gbk[pos + 1] == kLf) ++pos;
    start = pos + 1;
  }
  return codes;
}

std::optional<GbkText> BuildEntryFromFiles(const std::string& tablePath,
                                           const EntryInputOptions& options, int& status) {
  SourceEncoding encoding = SourceEncoding::kAuto;
  if (options.encoding) {
    const auto parsed = ParseEncoding(*options.encoding);
    if (!parsed) {
      status = UsageError("unknown encoding " + *options.encoding + " (gbk, utf-8 or auto)");
      return std::nullopt;
    }
    encoding = *parsed;
  }

  PunctuationCodes punctuation{};
  if (options.punctFile) {
    const auto bytes = ReadInputFile(*options.punctFile);
    if (!bytes) {
      status = Fail("cannot read punctuation file " + *options.punctFile);
      return std::nullopt;
    }
    const GbkConversion text = DecodeToGbk(*bytes, encoding, false);
    if (text.unconvertible != 0) {
      status = Fail("bad punctuation file " + *options.punctFile +
                    ": it holds characters that GBK cannot hold");
      return std::nullopt;
    }
    const auto parsed = ParsePunctuationLines(text.text);
    if (!parsed) {
      status = Fail("bad punctuation file " + *options.punctFile + ": more than " +
                    std::to_string(kPunctuationRowCount) + " lines");
      return std::nullopt;
    }
    punctuation = *parsed;
  }

  const auto bytes = ReadInputFile(tablePath);
  if (!bytes) {
    status = Fail("cannot read code table " + tablePath);
    return std::nullopt;
  }
  const GbkConversion table = DecodeToGbk(*bytes, encoding, true);
  WarnDroppedBytes(table, "the code table " + tablePath);
  if (table.unconvertible != 0) {
    std::cerr << "xuanshu-cli: warning: " << table.unconvertible << " line(s) of " << tablePath
              << " hold characters that GBK cannot hold and were skipped\n";
  }
  status = 0;
  return BuildEntryTable(table.text, punctuation);
}

}  // namespace xuanshu::cli
