// Which format a table is in: binary signatures first, then the text signatures in a fixed order;
// a text that no reader claims is the native paste.
#include "formats/readers.h"
#include "formats/text_decode.h"

namespace xuanshu::formats {
namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::string_view kScimBinMagic = "SCIM_Generic_Table_Phrase_Library_BINARY";
constexpr std::string_view kRimeMagic = "Rime::";
constexpr std::string_view kLibimeMagic{"\x00\x0F\xCA\xBE", 4};
constexpr std::string_view kFcitxMbMagic{"\x00\x00\x00\x00", 4};
// Data lines looked at to recognise 搜狗 phrases.
constexpr std::size_t kSogouProbeLines = 64;

// True when some line, blanks trimmed, satisfies `test`.
template <typename Test>
bool AnyLine(std::string_view text, Test&& test) {
  // Stays true once a line matches, because the walk stops at that line; an empty text gives
  // false.
  bool found = false;
  ForEachLineWhile(text, [&](std::string_view line) {
    found = test(TrimBlanks(line));
    return !found;
  });
  return found;
}

// Needs a header line (name=, key= or len=) before a six-character [DATA] line in any letter case,
// such as "[data]" upper-cased to "DATA"; the walk stops at that marker, so header lines after it
// are never seen.
bool LooksLikeYong(std::string_view text) {
  bool header = false;
  bool data = false;
  ForEachLineWhile(text, [&](std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    if (t.starts_with("name=") || t.starts_with("key=") || t.starts_with("len=")) header = true;
    if (t.size() == 6 && t.front() == '[' && t.back() == ']') {
      std::string word(t.substr(1, 4));
      for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      data = word == "DATA";
    }
    return !data;
  });
  return header && data;
}

bool LooksLikeSogou(std::string_view text) {
  std::size_t seen = 0;
  bool all = true;
  ForEachLineWhile(text, [&](std::string_view line) {
    // Only lines that are blank or start with ';' at their very first byte are passed over; an
    // indented ';' line is tested as data.
    if (TrimBlanks(line).empty() || line.front() == ';') return true;
    ++seen;
    all = LooksLikeSogouLine(line);
    // At most kSogouProbeLines (64) data lines are tested, and the first that fails ends the walk
    // with a false result.
    return all && seen < kSogouProbeLines;
  });
  return seen > 0 && all;
}

// Unlike the 搜狗 probe this has no line cap: every data line must split into one text and one typed
// code, so one bad line rejects the whole text.
bool LooksLikeColumns(std::string_view text) {
  std::size_t seen = 0;
  bool all = true;
  ForEachLineWhile(text, [&](std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() == '#') return true;
    ++seen;
    std::string_view entryText, code;
    all = SplitColumnsLine(t, entryText, code);
    return all;
  });
  return seen > 0 && all;
}

}  // namespace

// kAuto means no binary signature matched; the SQLite header is tested first.
TableFormat DetectBinaryFormat(std::string_view bytes) {
  if (bytes.starts_with(kSqliteMagic)) return TableFormat::kIbusDb;
  if (bytes.starts_with(kScimBinMagic)) return TableFormat::kScimBin;
  // Besides the leading zero u32, the fifth byte must be a version ReadFcitxMb accepts, 1 to 3.
  if (bytes.size() >= 5 && bytes.starts_with(kFcitxMbMagic) && bytes[4] >= 1 && bytes[4] <= 3)
    return TableFormat::kFcitxMb;
  if (bytes.starts_with(kRimeMagic)) return TableFormat::kRimeCompiled;
  if (bytes.starts_with(kLibimeMagic)) return TableFormat::kLibimeDict;
  return TableFormat::kAuto;
}

// The first test that matches wins, so when a text fits several formats, the order of these tests
// decides which one it gets.
TableFormat DetectTextFormat(std::string_view utf8) {
  if (LooksLikeRime(utf8)) return TableFormat::kRime;
  if (AnyLine(utf8, [](std::string_view t) { return t == "%chardef begin"; }))
    return TableFormat::kCin;
  if (AnyLine(utf8, [](std::string_view t) {
        return t.starts_with("键码=") || t.starts_with("KeyCode=");
      }))
    return TableFormat::kFcitx;
  if (AnyLine(utf8, [](std::string_view t) { return t == "BEGIN_TABLE"; }))
    return TableFormat::kTableText;
  if (LooksLikeYong(utf8)) return TableFormat::kYong;
  if (LooksLikeSogou(utf8)) return TableFormat::kSogou;
  if (LooksLikeColumns(utf8)) return TableFormat::kColumns;
  return TableFormat::kNative;
}

}  // namespace xuanshu::formats
