// The table importers: detection, decoding and every reader, on any bytes. The first byte picks
// the format (0: detected; 1 … 11: forced, in the order of TableFormat); the rest is the file.
// Nothing is read from disk: without a source path a Rime table's imports cannot be followed.
#include "formats/table_import.h"
#include "fuzz_support.h"
#include "text/gbk.h"

namespace {

using namespace xuanshu;
using formats::ImportOptions;
using formats::ImportResult;
using formats::TableFormat;

constexpr TableFormat kFormats[] = {
    TableFormat::kAuto,    TableFormat::kNative,  TableFormat::kRime,      TableFormat::kCin,
    TableFormat::kFcitx,   TableFormat::kFcitxMb, TableFormat::kTableText, TableFormat::kIbusDb,
    TableFormat::kScimBin, TableFormat::kYong,    TableFormat::kSogou,     TableFormat::kColumns};

// A rendered line reads back as its own entry: a text of non-ASCII characters, then a code that
// starts with an ASCII character (where the conversion cuts the line) and holds no blank or
// control byte, nor a full-width space at its end (the conversion trims those).
std::size_t TextPartSize(std::string_view line) {
  std::size_t size = 0;
  while (size < line.size() && static_cast<unsigned char>(line[size]) >= 0x80)
    ++size;
  return size;
}

bool IsRenderedLine(std::string_view line) {
  const std::size_t codeStart = TextPartSize(line);
  if (codeStart == 0 || codeStart == line.size()) return false;
  for (std::size_t i = codeStart; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b <= 0x20 || b == 0x7F) return false;
  }
  return !line.ends_with("\u3000");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ImportOptions options;
  options.format = kFormats[data[0] % std::size(kFormats)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const ImportResult r = formats::ImportTable(bytes, options);
  if (!r.ok()) {
    FUZZ_CHECK(r.nativeText.empty());
    FUZZ_CHECK(!formats::ImportErrorMessage(r.error, r.errorDetail).empty());
  } else if (r.summary.format != TableFormat::kNative) {
    // A reader's lines: each reads back as its own entry, and the counts say how many.
    FUZZ_CHECK(IsValidUtf8(r.nativeText));
    std::size_t lines = 0;
    std::size_t start = 0;
    // An empty first line keeps a first entry whose GBK text starts as a byte-order mark whole.
    if (r.nativeText.starts_with('\n')) {
      const std::string_view second = std::string_view(r.nativeText).substr(1);
      FUZZ_CHECK(Utf8ToGbk(second.substr(0, second.find('\n'))).text.starts_with("\xEF\xBB\xBF"));
      start = 1;
    }
    while (start < r.nativeText.size()) {
      const std::size_t lf = r.nativeText.find('\n', start);
      FUZZ_CHECK(lf != std::string::npos);
      FUZZ_CHECK(IsRenderedLine(std::string_view(r.nativeText).substr(start, lf - start)));
      ++lines;
      start = lf + 1;
    }
    // Each line is an entry the conversion keeps, or a line it cannot take: one holding a
    // character GBK cannot hold, or one whose text holds a character GBK gives no two or four
    // bytes (the euro sign, one byte in GBK, wherever it stands in the text).
    FUZZ_CHECK(lines == r.summary.counts.entries + r.summary.gbkUnholdableLines +
                            r.summary.skipped[formats::SkipReason::kTornCharacter]);
    FUZZ_CHECK(r.summary.counts.singles + r.summary.counts.words == r.summary.counts.entries);
    FUZZ_CHECK(lines > 0);
  }

  // What the conversion reads: the same verdict, and the lines as GBK.
  const formats::TableForConversion t = formats::ReadTableForConversion(bytes, options);
  FUZZ_CHECK(t.error == r.error);
  if (t.ok() && options.format != TableFormat::kNative) {
    // Every line but those whose text holds the euro sign.
    std::string convertible;
    for (std::size_t start = 0; start < r.nativeText.size();) {
      const std::size_t lf = r.nativeText.find('\n', start);
      const std::size_t end = lf == std::string::npos ? r.nativeText.size() : lf + 1;
      const std::string_view line = std::string_view(r.nativeText).substr(start, end - start);
      if (line.substr(0, TextPartSize(line)).find("\xE2\x82\xAC") == std::string_view::npos)
        convertible += line;
      start = end;
    }
    FUZZ_CHECK(t.gbk == Utf8ToGbkSkippingLines(convertible).text);
  }
  return 0;
}
