// Opening the code tables users already have: every format's reader behind one entry point. An
// import yields native "字code" lines (UTF-8) that the conversion then reads as any paste.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "formats/table_entries.h"
#include "registration/cheapest_reduction.h"
#include "text/gbk.h"

namespace xuanshu::formats {

enum class TableFormat {
  kAuto,
  kNative,     // "字code" lines, as the registration window takes them
  kRime,       // Rime NAME.dict.yaml
  kCin,        // .cin (%chardef)
  kFcitx,      // fcitx 4 / fcitx 5 text
  kFcitxMb,    // fcitx 4 .mb binary
  kTableText,  // ibus-table and SCIM source text (BEGIN_TABLE)
  kIbusDb,     // ibus-table .db (SQLite)
  kScimBin,    // SCIM .bin binary
  kYong,       // 小小 ([DATA])
  kSogou,      // 搜狗 custom phrases (code,pos=phrase)
  kColumns,    // two columns, either order
  kRimeCompiled,
  kLibimeDict,
};

// The name of a format as --format takes it ("rime", "ibus-db" …).
std::string_view FormatName(TableFormat format);

// The format named by --format; nothing for an unknown name. The two refused formats have no
// name to ask for.
std::optional<TableFormat> ParseFormatName(std::string_view name);

enum class ImportError {
  kNone,
  kEmpty,              // no bytes at all
  kNotText,            // neither a known binary table nor text in UTF-8, UTF-16 or GB18030
  kTruncated,          // a binary table ends inside its header or a record
  kCorrupt,            // a binary table whose header or records do not hold together
  kNotSqliteDb,        // an SQLite signature on a file SQLite cannot read (not a database, corrupt)
  kNotIbusDb,          // an SQLite database without a phrases table of the expected columns
  kIbusDbRefused,      // a database that would compute more than it holds (detail: what)
  kRimeNoHeaderEnd,    // a Rime dictionary without the line "..." that ends its header (detail:
                       // the imported file it is, empty for the main one)
  kRimeImportMissing,  // an import_tables name without its file (detail: the name)
  kRimeImportRefused,  // an import_tables name, or a link, that leads out of the folder (detail:
                       // the name)
  kRimeImportUnreadable,  // an import_tables file that exists but cannot be read (detail: name)
  kRimeImportNotRegular,  // an import_tables name whose file is a FIFO, a device, a socket or a
                          // folder (detail: the name)
  kRimeImportPasted,      // import_tables in a text that comes from no file
  kRimeCompiled,          // a compiled Rime table: the .dict.yaml is needed
  kLibimeDict,            // a libime .main.dict: dump it to text first
  kNoEntries,             // nothing read
};

// One line of English for the command line; `detail` names the file or table concerned.
std::string ImportErrorMessage(ImportError error, std::string_view detail);

struct ImportSummary {
  TableFormat format = TableFormat::kNative;
  std::string_view encoding;  // of a text table; empty for binary tables
  // What the conversion keeps: the lines it reads as entries, of one character or of more. Lines
  // it cannot read are among the skipped; lines holding a character GBK cannot hold are counted
  // apart.
  RenderCounts counts;
  SkipCounts skipped;
  // Lines the conversion skips because they hold a character GBK cannot hold.
  std::size_t gbkUnholdableLines = 0;
  // Bytes dropped from a text valid in neither UTF-8 nor GB18030.
  std::size_t droppedBytes = 0;
  // Rime import_tables files not read because they lie deeper than kRimeImportDepth.
  std::size_t rimeImportsCut = 0;
  // What the registration's reduction did, once it ran and when it is worth saying (see
  // ConvertForRegistration); the import alone leaves it empty.
  std::optional<ReductionCounts> reduction;
};

// How deep Rime import_tables are followed: the files that many imports from the main one and
// nearer are read.
inline constexpr int kRimeImportDepth = 16;

// The one summary line the command line prints (without "xuanshu-cli: " and line end):
// "format rime (UTF-8), entries 136816, single characters 23415, words 113401, skipped lines 2
// (no text or code 2), lines with characters GBK cannot hold 12", followed, once a reduction ran,
// by ", characters typed by a later code 4352, characters typed with a selection 1200,
// punctuation marks set aside 30". The encoding is left out for binary tables and the reasons
// when nothing was skipped.
std::string SummaryLine(const ImportSummary& summary);

struct ImportOptions {
  TableFormat format = TableFormat::kAuto;
  SourceEncoding encoding = SourceEncoding::kAuto;
  // The file the bytes came from; its folder holds the tables a Rime dictionary imports. Empty
  // for a pasted text.
  std::filesystem::path sourcePath;
};

struct ImportResult {
  ImportError error = ImportError::kNone;
  std::string errorDetail;
  ImportSummary summary;
  // The native lines (UTF-8, LF). For the native format: the input bytes unchanged.
  std::string nativeText;
  bool ok() const { return error == ImportError::kNone; }
};

// Reads a code table of any format from `bytes`: finds the format (unless forced), decodes text,
// reads the entries in emission order and renders them as native lines. Never throws on bad
// input; memory stays within a small multiple of the input.
ImportResult ImportTable(std::string_view bytes, const ImportOptions& options);
// The same, handing the lines the conversion reads (as ReadTableForConversion gives them) to
// `gbk` when the import succeeds.
ImportResult ImportTable(std::string_view bytes, const ImportOptions& options, GbkText& gbk);

// What the conversion reads: the import's native lines as GBK (lines holding characters GBK
// cannot hold skipped and counted in the summary), or the error. The native format goes to the
// conversion as it stands (decoded as the pasted text is); with `--format native` forced, even
// an empty or useless text is passed on, as the registration window would.
struct TableForConversion {
  ImportError error = ImportError::kNone;
  std::string errorDetail;
  ImportSummary summary;
  GbkText gbk;
  bool ok() const { return error == ImportError::kNone; }
};
TableForConversion ReadTableForConversion(std::string_view bytes, const ImportOptions& options);

}  // namespace xuanshu::formats
