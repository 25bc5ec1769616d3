#include "formats/table_import.h"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/readers.h"
#include "formats/text_decode.h"
#include "registration/entry_table.h"

namespace xuanshu::formats {
namespace {

struct FormatNameRow {
  TableFormat format;
  std::string_view name;
};
constexpr std::array<FormatNameRow, 14> kFormatNames = {{
    {TableFormat::kAuto, "auto"},
    {TableFormat::kNative, "native"},
    {TableFormat::kRime, "rime"},
    {TableFormat::kCin, "cin"},
    {TableFormat::kFcitx, "fcitx"},
    {TableFormat::kFcitxMb, "mb"},
    {TableFormat::kTableText, "table"},
    {TableFormat::kIbusDb, "ibus-db"},
    {TableFormat::kScimBin, "scim-bin"},
    {TableFormat::kYong, "yong"},
    {TableFormat::kSogou, "sogou"},
    {TableFormat::kColumns, "columns"},
    {TableFormat::kRimeCompiled, "rime-compiled"},
    {TableFormat::kLibimeDict, "libime-dict"},
}};

bool IsBinary(TableFormat format) {
  return format == TableFormat::kFcitxMb || format == TableFormat::kIbusDb ||
         format == TableFormat::kScimBin || format == TableFormat::kRimeCompiled ||
         format == TableFormat::kLibimeDict;
}

void ReadText(TableFormat format, std::string_view text, ReadContext& ctx) {
  switch (format) {
    case TableFormat::kRime:
      return ReadRime(text, ctx);
    case TableFormat::kCin:
      return ReadCin(text, ctx);
    case TableFormat::kFcitx:
      return ReadFcitxText(text, ctx);
    case TableFormat::kTableText:
      return ReadTableText(text, ctx);
    case TableFormat::kYong:
      return ReadYong(text, ctx);
    case TableFormat::kSogou:
      return ReadSogou(text, ctx);
    case TableFormat::kColumns:
      return ReadColumns(text, ctx);
    default:
      return;
  }
}

void ReadBinary(TableFormat format, std::string_view bytes, ReadContext& ctx) {
  switch (format) {
    case TableFormat::kFcitxMb:
      return ReadFcitxMb(bytes, ctx);
    case TableFormat::kScimBin:
      return ReadScimBin(bytes, ctx);
    case TableFormat::kIbusDb:
      return ReadIbusDb(bytes, ctx);
    case TableFormat::kRimeCompiled:
      return ctx.Fail(ImportError::kRimeCompiled);
    case TableFormat::kLibimeDict:
      return ctx.Fail(ImportError::kLibimeDict);
    default:
      return;
  }
}

// Counts what the conversion keeps of the native text `gbk`: the lines it reads as entries, as
// single characters or words, and the lines it cannot read, by reason. Blank lines count for
// nothing.
void CountWhatTheConversionKeeps(std::string_view gbk, ImportSummary& summary) {
  summary.counts = RenderCounts{};
  ForEachCodeTableLine(gbk, [&](std::string_view line) {
    CodeTableLine read;
    switch (ReadCodeTableLine(line, read)) {
      case CodeTableLineKind::kEntry:
        ++summary.counts.entries;
        ++(IsOneWideChar(read.text) ? summary.counts.singles : summary.counts.words);
        return;
      case CodeTableLineKind::kBlank:
        return;
      case CodeTableLineKind::kNoText:
        return summary.skipped.Add(SkipReason::kMalformed);
      case CodeTableLineKind::kNoCode:
        return summary.skipped.Add(SkipReason::kNoCode);
      case CodeTableLineKind::kTornCharacter:
        return summary.skipped.Add(SkipReason::kTornCharacter);
    }
  });
}

// Whether a native line's text part (the bytes before its first ASCII byte, where a rendered
// line's code starts) holds the euro sign. GBK holds it in one byte, 80, and the conversion reads
// a high byte with the byte after it as one character: the sign would take the first byte of the
// character after it (or an ASCII byte of the code), and the line would read as another entry,
// or as none.
constexpr std::string_view kEuro = "\xE2\x82\xAC";
bool TextPartHoldsEuro(std::string_view line) {
  std::size_t textEnd = 0;
  while (textEnd < line.size() && static_cast<unsigned char>(line[textEnd]) >= 0x80)
    ++textEnd;
  return line.substr(0, textEnd).find(kEuro) != std::string_view::npos;
}

// The native lines (UTF-8) as the conversion gets them: lines holding a character GBK cannot
// hold are left out and counted, and so are lines whose text holds the euro sign (counted as
// torn characters); the summary counts what the conversion keeps.
GbkText ToConversion(std::string_view utf8, ImportSummary& summary) {
  std::string kept;  // the lines without the euro sign in their text, when some have it
  std::size_t euroLines = 0;
  const bool anyEuro = utf8.find(kEuro) != std::string_view::npos;
  for (std::size_t start = 0; anyEuro && start < utf8.size();) {
    const std::size_t lf = utf8.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? utf8.size() : lf + 1;
    const std::string_view line = utf8.substr(start, end - start);
    if (TextPartHoldsEuro(line)) {
      ++euroLines;
    } else {
      kept += line;
    }
    start = end;
  }
  GbkConversion gbk = Utf8ToGbkSkippingLines(euroLines == 0 ? utf8 : std::string_view(kept));
  summary.gbkUnholdableLines = gbk.unconvertible;
  CountWhatTheConversionKeeps(gbk.text, summary);
  summary.skipped.Add(SkipReason::kTornCharacter, euroLines);
  return std::move(gbk.text);
}

// The conversion drops EF BB BF at the very start of a table as a UTF-8 byte-order mark. A first
// line whose text starts so in GBK (锘, EF BB, then a character whose first byte is BF, as 縯 or
// 可) would lose its first characters: an empty line before it keeps it whole.
void KeepFirstLineFromByteOrderMark(std::string& nativeText) {
  const std::string_view first = std::string_view(nativeText).substr(0, nativeText.find('\n'));
  if (Utf8ToGbk(first).text.starts_with("\xEF\xBB\xBF")) nativeText.insert(0, "\n");
}

// ImportTable, handing the conversion's GBK text to `gbkOut` when asked.
ImportResult Import(std::string_view bytes, const ImportOptions& options, GbkText* gbkOut) {
  ImportResult result;
  ImportSummary& summary = result.summary;
  const auto fail = [&](ImportError error, std::string detail = {}) {
    result.error = error;
    result.errorDetail = std::move(detail);
    result.nativeText.clear();
    return std::move(result);
  };
  const auto finish = [&] {
    GbkText gbk = ToConversion(result.nativeText, summary);
    if (gbkOut != nullptr) *gbkOut = std::move(gbk);
  };
  if (bytes.empty() && options.format != TableFormat::kNative) return fail(ImportError::kEmpty);

  TableFormat format = options.format;
  if (format == TableFormat::kAuto) format = DetectBinaryFormat(bytes);
  EntryList list;
  ReadContext ctx(list, summary.skipped);
  ctx.encoding = options.encoding;
  ctx.file = options.sourcePath;
  if (!options.sourcePath.empty()) ctx.folder = options.sourcePath.parent_path();
  if (ctx.folder.empty() && !options.sourcePath.empty()) ctx.folder = ".";

  if (IsBinary(format)) {
    summary.format = format;
    ReadBinary(format, bytes, ctx);
  } else {
    std::optional<DecodedText> decoded = DecodeTableText(bytes, options.encoding);
    if (!decoded) {
      // The native form forced: the bytes go to the conversion as they stand.
      if (format == TableFormat::kNative) {
        summary.format = format;
        result.nativeText.assign(bytes);
        if (gbkOut != nullptr) *gbkOut = std::string(bytes);
        return result;
      }
      return fail(ImportError::kNotText);
    }
    summary.encoding = decoded->encoding;
    summary.droppedBytes = decoded->droppedBytes;
    const std::string_view text =
        decoded->isConverted ? list.Keep(std::move(decoded->converted)) : decoded->input;
    if (format == TableFormat::kAuto) format = DetectTextFormat(text);
    summary.format = format;
    if (format == TableFormat::kNative) {
      result.nativeText.assign(text);
      finish();
      const bool anyEntry = summary.counts.entries + summary.gbkUnholdableLines +
                                summary.skipped[SkipReason::kTornCharacter] !=
                            0;
      if (!anyEntry && options.format != TableFormat::kNative) return fail(ImportError::kNoEntries);
      return result;
    }
    // Most tables hold one entry per line of some twenty bytes.
    list.entries().reserve(text.size() / 16);
    ReadText(format, text, ctx);
  }
  if (ctx.error != ImportError::kNone) return fail(ctx.error, ctx.errorDetail);
  summary.rimeImportsCut = ctx.importsCut;
  if (ctx.rank) RankWithinCodes(list.entries());
  RenderCounts rendered;
  result.nativeText = RenderNativeLines(list.entries(), rendered, summary.skipped);
  KeepFirstLineFromByteOrderMark(result.nativeText);
  if (rendered.entries == 0) return fail(ImportError::kNoEntries);
  finish();
  return result;
}

}  // namespace

std::string_view FormatName(TableFormat format) {
  for (const FormatNameRow& row : kFormatNames) {
    if (row.format == format) return row.name;
  }
  return "?";
}

std::optional<TableFormat> ParseFormatName(std::string_view name) {
  for (const FormatNameRow& row : kFormatNames) {
    if (row.name == name && row.format != TableFormat::kRimeCompiled &&
        row.format != TableFormat::kLibimeDict) {
      return row.format;
    }
  }
  return std::nullopt;
}

std::string ImportErrorMessage(ImportError error, std::string_view detail) {
  const std::string d(detail);
  switch (error) {
    case ImportError::kNone:
      return {};
    case ImportError::kEmpty:
      return "the table file is empty";
    case ImportError::kNotText:
      return (d.empty() ? std::string("the table") : d) +
             " is neither a known binary table nor text in UTF-8, UTF-16 or GB18030";
    case ImportError::kTruncated:
      return "the " + d + " table is truncated: a record runs past the end of the file";
    case ImportError::kCorrupt:
      return "the " + d + " table is corrupt: its header does not hold together";
    case ImportError::kNotSqliteDb:
      return "not a readable SQLite database (SQLite reports it is not a database or is corrupt)";
    case ImportError::kNotIbusDb:
      return "an SQLite database that is no ibus-table database (no phrases table with tabkeys, "
             "phrase, freq and id)";
    case ImportError::kIbusDbRefused:
      return "an ibus-table database refused: " + d;
    case ImportError::kRimeNoHeaderEnd:
      if (!d.empty()) {
        return "the imported Rime dictionary " + d + " has no line \"...\" that ends its header";
      }
      return "a Rime dictionary without the line \"...\" that ends its header";
    case ImportError::kRimeImportMissing:
      return "the Rime dictionary imports \"" + d + "\" but " + d +
             ".dict.yaml is not in its folder";
    case ImportError::kRimeImportRefused:
      return "the Rime dictionary imports \"" + d + "\", which leads out of its folder; refused";
    case ImportError::kRimeImportUnreadable:
      return "the Rime dictionary imports \"" + d + "\" but " + d + ".dict.yaml cannot be read";
    case ImportError::kRimeImportNotRegular:
      return "the Rime dictionary imports \"" + d + "\" but " + d +
             ".dict.yaml is not a regular file (a FIFO, a device or a folder); refused";
    case ImportError::kRimeImportPasted:
      return "the Rime dictionary imports \"" + d +
             "\", which a text without its file cannot follow: give the .dict.yaml file";
    case ImportError::kRimeCompiled:
      return "a compiled Rime table: give the NAME.dict.yaml it was built from instead";
    case ImportError::kLibimeDict:
      return "a libime .main.dict: dump it first with libime_tabledict -d FILE OUT.txt "
             "(Debian libime-bin) and give OUT.txt";
    case ImportError::kNoEntries:
      return "no entries found in the table";
  }
  return "unreadable table";
}

std::string SummaryLine(const ImportSummary& s) {
  std::string line = "format " + std::string(FormatName(s.format));
  if (!s.encoding.empty()) line += " (" + std::string(s.encoding) + ")";
  line += ", entries " + std::to_string(s.counts.entries) + ", single characters " +
          std::to_string(s.counts.singles) + ", words " + std::to_string(s.counts.words) +
          ", skipped lines " + std::to_string(s.skipped.Total());
  std::string reasons;
  for (std::size_t i = 0; i < kSkipReasonCount; ++i) {
    if (s.skipped.counts[i] == 0) continue;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::string(SkipReasonName(static_cast<SkipReason>(i))) + " " +
               std::to_string(s.skipped.counts[i]);
  }
  if (!reasons.empty()) line += " (" + reasons + ")";
  line += ", lines with characters GBK cannot hold " + std::to_string(s.gbkUnholdableLines);
  if (s.droppedBytes != 0) {
    line += ", invalid bytes dropped " + std::to_string(s.droppedBytes) +
            " (the text is valid in neither UTF-8 nor GBK)";
  }
  if (s.rimeImportsCut != 0) {
    line += ", Rime imports deeper than " + std::to_string(kRimeImportDepth) + " not read " +
            std::to_string(s.rimeImportsCut);
  }
  if (s.reduction) {
    line += ", characters typed by a later code " + std::to_string(s.reduction->laterCode) +
            ", characters typed with a selection " + std::to_string(s.reduction->selection) +
            ", punctuation marks set aside " + std::to_string(s.reduction->punctuationSetAside);
  }
  return line;
}

ImportResult ImportTable(std::string_view bytes, const ImportOptions& options) {
  return Import(bytes, options, nullptr);
}

ImportResult ImportTable(std::string_view bytes, const ImportOptions& options, GbkText& gbk) {
  ImportResult result = Import(bytes, options, &gbk);
  if (!result.ok()) gbk.clear();
  return result;
}

TableForConversion ReadTableForConversion(std::string_view bytes, const ImportOptions& options) {
  TableForConversion out;
  if (options.format == TableFormat::kNative) {
    // Exactly as a pasted text: whatever it holds goes to the conversion.
    GbkConversion gbk = DecodeToGbk(bytes, options.encoding, true);
    out.summary.format = TableFormat::kNative;
    out.summary.gbkUnholdableLines = gbk.unconvertible;
    out.gbk = std::move(gbk.text);
    CountWhatTheConversionKeeps(out.gbk, out.summary);
    return out;
  }
  ImportResult imported = Import(bytes, options, &out.gbk);
  out.summary = imported.summary;
  if (!imported.ok()) {
    out.error = imported.error;
    out.errorDetail = std::move(imported.errorDetail);
    out.gbk.clear();
  }
  return out;
}

}  // namespace xuanshu::formats
