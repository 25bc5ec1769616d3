// The readers of the table formats, for table_import. Each adds its entries to the context in
// file order and sets `rank` where the framework orders a code's candidates by a number.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "formats/table_entries.h"
#include "formats/table_import.h"

namespace xuanshu::formats {

struct ReadContext {
  ReadContext(EntryList& entries, SkipCounts& skips) : list(entries), skipped(skips) {}

  EntryList& list;
  SkipCounts& skipped;
  SourceEncoding encoding = SourceEncoding::kAuto;
  // Folder of the file being read (Rime imports); empty for a pasted text.
  std::filesystem::path folder;
  // The file being read; empty for a pasted text.
  std::filesystem::path file;
  // Rime imports not read because they lie deeper than the import depth limit.
  std::size_t importsCut = 0;
  // Set by a reader whose framework ranks candidates by number.
  bool rank = false;
  ImportError error = ImportError::kNone;
  std::string errorDetail;

  void Fail(ImportError e, std::string_view detail = {}) {
    if (error != ImportError::kNone) return;
    error = e;
    errorDetail.assign(detail);
  }
};

// Text readers: `text` is UTF-8 that outlives the list.
void ReadRime(std::string_view text, ReadContext& ctx);
void ReadCin(std::string_view text, ReadContext& ctx);
void ReadFcitxText(std::string_view text, ReadContext& ctx);
void ReadTableText(std::string_view text, ReadContext& ctx);
void ReadYong(std::string_view text, ReadContext& ctx);
void ReadSogou(std::string_view text, ReadContext& ctx);
void ReadColumns(std::string_view text, ReadContext& ctx);

// Binary readers: `bytes` outlive the list.
void ReadFcitxMb(std::string_view bytes, ReadContext& ctx);
void ReadScimBin(std::string_view bytes, ReadContext& ctx);
void ReadIbusDb(std::string_view bytes, ReadContext& ctx);

// Detection (formats.md order). Binary signatures; kAuto when none matches.
TableFormat DetectBinaryFormat(std::string_view bytes);
// Text signatures; kNative when no reader claims the text.
TableFormat DetectTextFormat(std::string_view utf8);

// Text-signature tests, shared by detection and the readers.
bool LooksLikeRime(std::string_view utf8);
bool LooksLikeSogouLine(std::string_view line);
// A two-column data line: the text and code it holds, or false.
bool SplitColumnsLine(std::string_view line, std::string_view& text, std::string_view& code);

}  // namespace xuanshu::formats
