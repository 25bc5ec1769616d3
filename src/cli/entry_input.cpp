/*
 * Gathers the options shared by the registration verbs and turns them, with a table file and an
 * optional punctuation file, into a converted RegisteredTable. BuildEntryFromFiles runs these
 * steps in order: import options, reduction rules, the punctuation file, the table import, the
 * --explain check, the conversion, the explanation file and the summary line. Each step that fails
 * sets `status` and returns at once, so no later step runs, and no explanation file is written for
 * rejected input.
 */
#include "cli/entry_input.h"

#include <iostream>

namespace xuanshu::cli {

// An option that is not given stays empty, and the parsers below then leave the matching setting
// at its default.
EntryInputOptions TakeEntryInputOptions(Args& args) {
  EntryInputOptions options;
  options.punctFile = args.TakeOption("--punct-file");
  options.encoding = args.TakeOption("--encoding");
  options.format = args.TakeOption("--format");
  options.reduce = args.TakeOption("--reduce");
  options.tablePunctuation = args.TakeOption("--table-punctuation");
  options.explain = args.TakeOption("--explain");
  return options;
}

namespace {

// The rules of --reduce and --table-punctuation; on a bad value prints the usage error, sets
// `status` and returns nothing.
std::optional<TableRules> ParseTableRules(const EntryInputOptions& options, int& status) {
  // Left default-constructed when neither option is given, so the table's origin decides the
  // reduction.
  TableRules rules;
  if (options.reduce) {
    if (*options.reduce == "cheapest") {
      rules.rule = ReductionRule::kCheapest;
    } else if (*options.reduce == "first") {
      rules.rule = ReductionRule::kFirst;
    } else {
      status = UsageError("unknown reduction " + *options.reduce + " (cheapest or first)");
      return std::nullopt;
    }
  }
  if (options.tablePunctuation) {
    if (*options.tablePunctuation == "keep") {
      rules.keepTablePunctuation = true;
    } else if (*options.tablePunctuation == "aside") {
      rules.keepTablePunctuation = false;
    } else {
      status = UsageError("unknown --table-punctuation " + *options.tablePunctuation +
                          " (keep or aside)");
      return std::nullopt;
    }
  }
  return rules;
}

}  // namespace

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
  // "-" is not a file path, so no source path is recorded for it.
  if (tablePath != "-") import.sourcePath = tablePath;
  return import;
}

std::optional<PunctuationCodes> ParsePunctuationLines(std::string_view gbk) {
  PunctuationCodes codes{};
  std::size_t row = 0;
  std::size_t start = 0;
  // `pos` also visits one past the end, so a last line without a line end is still taken. Tracing
  // "a\r\nb": the CR at 1 stores "a" and skips the LF, the end at 4 stores "b". For "a\n" or empty
  // input, the end check breaks without adding a line.
  for (std::size_t pos = 0; pos <= gbk.size(); ++pos) {
    const bool atEnd = pos == gbk.size();
    if (!atEnd && gbk[pos] != kCr && gbk[pos] != kLf) continue;
    if (atEnd && start == gbk.size()) break;  // nothing after the last line end
    // Checked before the store, so one line more than codes.size() returns nothing instead of
    // writing past the rows.
    if (row == codes.size()) return std::nullopt;
    codes[row++] = GbkText(gbk.substr(start, pos - start));
    // CR LF counts as a single line end, while a lone CR or LF ends a line by itself. Because of
    // this, "\n\n" gives two empty lines.
    if (!atEnd && gbk[pos] == kCr && pos + 1 < gbk.size() && gbk[pos + 1] == kLf) ++pos;
    start = pos + 1;
  }
  return codes;
}

void PrintSummary(const std::string& summaryLine) {
  std::cerr << "xuanshu-cli: " << PrintableText(summaryLine) << '\n';
}

std::optional<RegisteredTable> BuildEntryFromFiles(const std::string& tablePath,
                                                   const EntryInputOptions& options,
                                                   const TypingModel& model, bool words,
                                                   int& status, std::string& summaryLine) {
  const std::optional<formats::ImportOptions> import =
      ParseImportOptions(options, tablePath, status);
  if (!import) return std::nullopt;
  const std::optional<TableRules> rules = ParseTableRules(options, status);
  if (!rules) return std::nullopt;

  PunctuationCodes punctuation{};
  if (options.punctFile) {
    const auto bytes = ReadInputFile(*options.punctFile);
    if (!bytes) {
      status = Fail("cannot read punctuation file " + *options.punctFile);
      return std::nullopt;
    }
    // Decoded with the same encoding the table uses.
    const GbkConversion text = DecodeToGbk(*bytes, import->encoding, false);
    // A single unconvertible character rejects the whole punctuation file.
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
  formats::TableForConversion table = formats::ReadTableForConversion(*bytes, *import);
  if (!table.ok()) {
    status = Fail(tablePath + ": " + formats::ImportErrorMessage(table.error, table.errorDetail));
    return std::nullopt;
  }
  RegistrationRequest request;
  // Anything not read as the native format counts as imported, which can change the default rule
  // RuleFor picks.
  request.imported = table.summary.format != formats::TableFormat::kNative;
  request.rules = *rules;
  request.model = model;
  request.words = words;
  request.explanation = options.explain.has_value();
  // The explanation describes only the cheapest reduction, so any other effective rule is refused
  // before converting. The message names "--reduce first" when that was given, and otherwise the
  // native lines, whose origin picked the rule.
  if (options.explain && RuleFor(request.rules, request.imported) != ReductionRule::kCheapest) {
    status =
        Fail("--explain shows the cheapest reduction, but " + tablePath +
             " is converted by the registration rule (" +
             (request.rules.rule ? "--reduce first" : "native lines") + "); add --reduce cheapest");
    return std::nullopt;
  }
  ConversionProgress none;
  RegisteredTable converted = ConvertForRegistration(table.gbk, punctuation, request, none);
  if (options.explain) {
    // A nonzero result from WriteOutputOrFail is the failure status and is passed on unchanged.
    if (const int failed = WriteOutputOrFail(*options.explain, converted.explanation)) {
      status = failed;
      return std::nullopt;
    }
  }
  // The reduction counts are put into the summary before its line is made, so the printed line
  // reports them.
  table.summary.reduction = converted.counts;
  summaryLine = formats::SummaryLine(table.summary);
  status = 0;
  return converted;
}

}  // namespace xuanshu::cli
