#include "cli/entry_input.h"

#include <iostream>

namespace xuanshu::cli {

EntryInputOptions TakeEntryInputOptions(Args& args) {
  EntryInputOptions options;
  options.punctFile = args.TakeOption("--punct-file");
  options.encoding = args.TakeOption("--encoding");
  options.format = args.TakeOption("--format");
  return options;
}

std::optional<formats::ImportOptions> ParseImportOptions(const EntryInputOptions& options,
                                                         const std::string& tablePath,
                                                         int& status) {
  formats::ImportOptions import;
  if (options.encoding) {
    const auto parsed = ParseEncoding(*options.encoding);
    if (!parsed) {
      status = UsageError("unknown encoding " + *options.encoding + " (gbk, utf-8 or auto)");
      return std::nullopt;
    }
    import.encoding = *parsed;
  }
  if (options.format) {
    const auto parsed = formats::ParseFormatName(*options.format);
    if (!parsed) {
      status = UsageError("unknown format " + *options.format +
                          " (auto, native, rime, cin, fcitx, mb, table, ibus-db, scim-bin, yong, "
                          "sogou or columns)");
      return std::nullopt;
    }
    import.format = *parsed;
  }
  if (tablePath != "-") import.sourcePath = tablePath;
  return import;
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

void PrintSummary(const std::string& summaryLine) {
  std::cerr << "xuanshu-cli: " << summaryLine << '\n';
}

std::optional<GbkText> BuildEntryFromFiles(const std::string& tablePath,
                                           const EntryInputOptions& options, int& status,
                                           std::string& summaryLine, GbkText* codeTableText) {
  const std::optional<formats::ImportOptions> import =
      ParseImportOptions(options, tablePath, status);
  if (!import) return std::nullopt;

  PunctuationCodes punctuation{};
  if (options.punctFile) {
    const auto bytes = ReadInputFile(*options.punctFile);
    if (!bytes) {
      status = Fail("cannot read punctuation file " + *options.punctFile);
      return std::nullopt;
    }
    const GbkConversion text = DecodeToGbk(*bytes, import->encoding, false);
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
  const formats::TableForConversion table = formats::ReadTableForConversion(*bytes, *import);
  if (!table.ok()) {
    status = Fail(tablePath + ": " + formats::ImportErrorMessage(table.error, table.errorDetail));
    return std::nullopt;
  }
  summaryLine = formats::SummaryLine(table.summary);
  status = 0;
  if (codeTableText != nullptr) *codeTableText = table.gbk;
  return BuildEntryTable(table.gbk, punctuation);
}

}  // namespace xuanshu::cli
