#include "formats/table_import.h"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/readers.h"
#include "formats/text_decode.h"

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

std::size_t Utf8WidthAt(std::string_view s, std::size_t pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  const std::size_t width = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return std::min(width, s.size() - pos);
}

// Counts the items of a native text (GBK, or UTF-8 when `utf8`) as the conversion reads them: a
// space or line break ends an item; the part before the first ASCII byte is its text.
void CountNativeItems(std::string_view gbk, bool utf8, ImportSummary& summary) {
  std::size_t pos = 0;
  while (pos <= gbk.size()) {
    std::size_t end = gbk.find_first_of(" \r\n", pos);
    if (end == std::string_view::npos) end = gbk.size();
    std::string_view item = gbk.substr(pos, end - pos);
    pos = end + 1;
    while (!item.empty() && item.front() == '\t')
      item.remove_prefix(1);
    if (item.empty()) continue;
    std::size_t chars = 0;
    std::size_t at = 0;
    while (at < item.size() && IsHighByte(item[at])) {
      at += utf8 ? Utf8WidthAt(item, at) : CharWidthAt(item, at);
      ++chars;
    }
    if (chars == 0) {
      summary.skipped.Add(SkipReason::kMalformed);
    } else if (at >= item.size()) {
      summary.skipped.Add(SkipReason::kNoCode);
    } else {
      ++summary.counts.entries;
      ++(chars == 1 ? summary.counts.singles : summary.counts.words);
    }
  }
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
    case ImportError::kNotIbusDb:
      return "an SQLite file that is no readable ibus-table database (no phrases table)";
    case ImportError::kRimeNoHeaderEnd:
      return "a Rime dictionary without the line \"...\" that ends its header";
    case ImportError::kRimeImportMissing:
      return "the Rime dictionary imports \"" + d + "\" but " + d +
             ".dict.yaml is not in its folder";
    case ImportError::kRimeImportRefused:
      return "the Rime dictionary imports \"" + d + "\", a name that leaves its folder; refused";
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
  return line;
}

ImportResult ImportTable(std::string_view bytes, const ImportOptions& options) {
  ImportResult result;
  ImportSummary& summary = result.summary;
  const auto fail = [&](ImportError error, std::string detail = {}) {
    result.error = error;
    result.errorDetail = std::move(detail);
    result.nativeText.clear();
    return std::move(result);
  };
  if (bytes.empty() && options.format != TableFormat::kNative) return fail(ImportError::kEmpty);

  TableFormat format = options.format;
  if (format == TableFormat::kAuto) format = DetectBinaryFormat(bytes);
  EntryList list;
  ReadContext ctx(list, summary.skipped);
  ctx.encoding = options.encoding;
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
      CountNativeItems(result.nativeText, true, summary);
      if (summary.counts.entries == 0 && options.format != TableFormat::kNative)
        return fail(ImportError::kNoEntries);
      return result;
    }
    // Most tables hold one entry per line of some twenty bytes.
    list.entries().reserve(text.size() / 16);
    ReadText(format, text, ctx);
  }
  if (ctx.error != ImportError::kNone) return fail(ctx.error, ctx.errorDetail);
  if (ctx.rank) RankWithinCodes(list.entries());
  result.nativeText = RenderNativeLines(list.entries(), summary.counts, summary.skipped);
  if (summary.counts.entries == 0) return fail(ImportError::kNoEntries);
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
    CountNativeItems(out.gbk, false, out.summary);
    return out;
  }
  ImportResult imported = ImportTable(bytes, options);
  out.summary = imported.summary;
  if (!imported.ok()) {
    out.error = imported.error;
    out.errorDetail = std::move(imported.errorDetail);
    return out;
  }
  GbkConversion gbk = Utf8ToGbkSkippingLines(imported.nativeText);
  imported.nativeText = std::string();
  out.summary.gbkUnholdableLines = gbk.unconvertible;
  out.gbk = std::move(gbk.text);
  return out;
}

}  // namespace xuanshu::formats
