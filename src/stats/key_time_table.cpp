#include "stats/key_time_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"
#include "platform/layout.h"
#include "text/printable.h"

namespace xuanshu {
namespace {

constexpr std::string_view kIndexMagic = "XUANSHU-KEYTIME-INDEX";
constexpr std::string_view kIndexVersion = "1";
constexpr std::size_t kKeySpace = 65536;
using KeyOffsets = PagedSlots<std::int64_t, kKeySpace>;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// An index lists each of the 65536 keys at most once, in a line of at most 2 + 1 + 20 + 1 bytes,
// after its header: anything longer is no index and is not read (it is rebuilt in memory).
constexpr std::size_t kMaxIndexBytes = std::size_t{1} << 21;

std::size_t KeySlot(std::string_view key) {
  return static_cast<unsigned char>(key[0]) * 256u + static_cast<unsigned char>(key[1]);
}

// The line that starts at `offset`, without its line end.
std::string_view LineAt(std::string_view table, std::size_t offset) {
  std::size_t end = table.find('\n', offset);
  if (end == std::string_view::npos) end = table.size();
  std::string_view line = table.substr(offset, end - offset);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::int64_t LineNumberAt(std::string_view table, std::size_t offset) {
  std::int64_t line = 1;
  for (std::size_t i = 0; i < offset; ++i)
    line += table[i] == '\n';
  return line;
}

std::optional<std::string_view> FieldOf(std::string_view line, int field) {
  for (int i = 1;; ++i) {
    const std::size_t tab = line.find('\t');
    if (i == field) return line.substr(0, tab);
    if (tab == std::string_view::npos) return std::nullopt;
    line.remove_prefix(tab + 1);
  }
}

std::string Fingerprint(std::string_view table) {
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(Fnv1a64(table)));
  return std::to_string(table.size()) + " " + hex.data();
}

// Walks the records of the table in order: f(key, offset of the record, line number). Comments
// (lines beginning with "#") and blank lines are passed over; a line that is not two key bytes
// followed by a TAB ends the walk with kMalformedRecord.
template <typename F>
KeyTimeError ForEachRecord(std::string_view table, F&& f) {
  std::size_t pos = table.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  for (std::int64_t lineNo = 1; pos < table.size(); ++lineNo) {
    const std::string_view line = LineAt(table, pos);
    const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
    if (!blank && line[0] != '#') {
      if (line.size() < 3 || line[2] != '\t' || line[0] == '\t' || line[1] == '\t') {
        return {KeyTimeStatus::kMalformedRecord, lineNo, QuotedText(line)};
      }
      f(line.substr(0, 2), pos, lineNo);
    }
    const std::size_t end = table.find('\n', pos);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return {};
}

// Whether an index file belongs to `table`, is in the expected form and lists exactly the keys
// and offsets of `offsets` (`keyCount` of them).
bool IndexMatches(std::string_view index, std::string_view table, const KeyOffsets& offsets,
                  std::size_t keyCount) {
  const std::size_t headerEnd = index.find('\n');
  if (headerEnd == std::string_view::npos) return false;
  const std::string expectedHeader =
      std::string(kIndexMagic) + " " + std::string(kIndexVersion) + " " + Fingerprint(table);
  if (index.substr(0, headerEnd) != expectedHeader) return false;

  std::size_t listed = 0;
  int previousSlot = -1;
  for (std::size_t pos = headerEnd + 1; pos < index.size();) {
    const std::size_t end = index.find('\n', pos);
    if (end == std::string_view::npos) return false;  // every line ends with LF
    const std::string_view line = index.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() < 4 || line[2] != '\t') return false;
    const std::string_view key = line.substr(0, 2);
    std::int64_t offset = -1;
    const std::string_view digits = line.substr(3);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || offset < 0) return false;
    const int slot = static_cast<int>(KeySlot(key));
    if (slot <= previousSlot) return false;  // keys in byte order, each once
    previousSlot = slot;
    // The record must start a line of the table and begin with its key.
    const auto at = static_cast<std::size_t>(offset);
    if (at + 3 > table.size() || table.substr(at, 2) != key || table[at + 2] != '\t') return false;
    const bool lineStart =
        at == 0 || table[at - 1] == '\n' || (at == kUtf8Bom.size() && table.starts_with(kUtf8Bom));
    if (!lineStart) return false;
    if (offsets[static_cast<std::size_t>(slot)] != offset) return false;
    ++listed;
  }
  return listed == keyCount;
}

KeyTimeError BuildIndex(std::string_view table, KeyOffsets& offsets, std::size_t& keyCount) {
  offsets = KeyOffsets(-1);
  keyCount = 0;
  return ForEachRecord(table, [&](std::string_view key, std::size_t offset, std::int64_t) {
    std::int64_t& slot = offsets.At(KeySlot(key));
    if (slot < 0) {  // the first record of a key counts
      slot = static_cast<std::int64_t>(offset);
      ++keyCount;
    }
  });
}

KeyTimeError ReadTable(const std::filesystem::path& tablePath, std::string& table) {
  if (!PathExists(tablePath)) return {KeyTimeStatus::kTableMissing, 0, {}};
  std::optional<std::string> bytes = TryReadRegularFile(tablePath);
  if (!bytes) return {KeyTimeStatus::kTableUnreadable, 0, {}};
  table = std::move(*bytes);
  return {};
}

}  // namespace

std::filesystem::path KeyTimeTablePath(const std::filesystem::path& folder) {
  return folder / kKeyTimeTableName;
}

std::filesystem::path KeyTimeIndexPath(const std::filesystem::path& folder) {
  return folder / kKeyTimeIndexName;
}

std::optional<std::int64_t> ParseMillionths(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);

  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (whole.size() > 6 || fraction.size() > 6) return std::nullopt;

  std::int64_t value = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  std::int64_t scale = 100000;
  value *= 1000000;
  for (const char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  return negative ? -value : value;
}

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

KeyTimeStatus KeyTimeTable::Open(const std::filesystem::path& tablePath,
                                 const std::filesystem::path& indexPath) {
  Close();
  error_ = ReadTable(tablePath, table_);
  if (error_.status != KeyTimeStatus::kOk) return error_.status;

  // The table is walked every time: that finds a broken record wherever it stands, and tells
  // whether the index lists exactly the table's keys. An index that lists fewer or other keys
  // (one cut short at a line end still carries the right fingerprint) is stale.
  error_ = BuildIndex(table_, offsets_, keyCount_);
  if (error_.status != KeyTimeStatus::kOk) {
    offsets_ = KeyOffsets(-1);
    return error_.status;
  }
  const std::optional<std::string> index = TryReadRegularFile(indexPath, nullptr, kMaxIndexBytes);
  indexRebuilt_ = !index || !IndexMatches(*index, table_, offsets_, keyCount_);
  // The equivalents a lookup can reach; one that is no number is an error when it is read.
  maxMagnitude_ = 0;
  offsets_.ForEachWritten([&](std::size_t, std::int64_t offset) {
    if (offset < 0) return;
    const std::optional<std::string_view> text =
        FieldOf(LineAt(table_, static_cast<std::size_t>(offset)), 2);
    const std::optional<std::int64_t> value = text ? ParseMillionths(*text) : std::nullopt;
    if (value) maxMagnitude_ = std::max(maxMagnitude_, *value < 0 ? -*value : *value);
  });
  return KeyTimeStatus::kOk;
}

KeyTimeTable OpenKeyTimeTable(const std::filesystem::path& folder) {
  KeyTimeTable table;
  const std::filesystem::path indexPath = KeyTimeIndexPath(folder);
  table.Open(KeyTimeTablePath(folder), indexPath);
  table.SelectIndex(indexPath);
  return table;
}

bool KeyTimeTable::CheckSumFits(std::int64_t transitions) {
  if (EquivalentSumFits(transitions, maxMagnitude_)) return true;
  if (error_.status == KeyTimeStatus::kOk)
    error_ = {KeyTimeStatus::kSumTooLarge, 0, std::to_string(transitions)};
  return false;
}

bool EquivalentSumFits(std::int64_t transitions, std::int64_t maxMagnitude) {
  if (transitions <= 0 || maxMagnitude == 0) return true;
  return transitions <= INT64_MAX / maxMagnitude;
}

void KeyTimeTable::SelectIndex(const std::filesystem::path&) {
  current_.reset();
}

bool KeyTimeTable::Find(std::string_view key) {
  current_.reset();
  if (key.size() != 2) return false;
  const std::int64_t offset = offsets_[KeySlot(key)];
  if (offset < 0) return false;
  current_ = offset;
  return true;
}

std::optional<std::int64_t> KeyTimeTable::ReadField(int field) {
  if (!current_) return std::nullopt;
  const auto offset = static_cast<std::size_t>(*current_);
  const std::optional<std::string_view> text = FieldOf(LineAt(table_, offset), field);
  if (!text) return std::nullopt;
  std::optional<std::int64_t> value = ParseMillionths(*text);
  if (!value) {
    error_ = {KeyTimeStatus::kNotANumber, LineNumberAt(table_, offset), QuotedText(*text)};
  }
  return value;
}

std::optional<std::int64_t> KeyTimeTable::Equivalent(std::string_view key,
                                                     KeyTimeError* notANumber) const {
  if (key.size() != 2) return std::nullopt;
  const std::int64_t offset = offsets_[KeySlot(key)];
  if (offset < 0) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);
  const std::optional<std::string_view> text = FieldOf(LineAt(table_, at), 2);
  if (!text) return std::nullopt;
  std::optional<std::int64_t> value = ParseMillionths(*text);
  if (!value && notANumber != nullptr)
    *notANumber = {KeyTimeStatus::kNotANumber, LineNumberAt(table_, at), QuotedText(*text)};
  return value;
}

void KeyTimeTable::Close() {
  table_.clear();
  offsets_ = KeyOffsets(-1);
  current_.reset();
  keyCount_ = 0;
  maxMagnitude_ = 0;
  indexRebuilt_ = false;
  error_ = {};
}

KeyTimeError WriteKeyTimeIndex(const std::filesystem::path& tablePath,
                               const std::filesystem::path& indexPath, std::size_t* keyCount) {
  std::string table;
  KeyTimeError error = ReadTable(tablePath, table);
  if (error.status != KeyTimeStatus::kOk) return error;

  KeyOffsets offsets(-1);
  std::size_t keys = 0;
  error = BuildIndex(table, offsets, keys);
  if (error.status != KeyTimeStatus::kOk) return error;
  // Every equivalent must be a number, not only the first record's of each key.
  KeyTimeError valueError;
  ForEachRecord(table, [&](std::string_view, std::size_t offset, std::int64_t line) {
    if (valueError.status != KeyTimeStatus::kOk) return;
    const std::string_view value = FieldOf(LineAt(table, offset), 2).value_or("");
    if (!ParseMillionths(value)) {
      valueError = {KeyTimeStatus::kNotANumber, line, QuotedText(value)};
    }
  });
  if (valueError.status != KeyTimeStatus::kOk) return valueError;

  std::string index =
      std::string(kIndexMagic) + " " + std::string(kIndexVersion) + " " + Fingerprint(table) + "\n";
  offsets.ForEachWritten([&](std::size_t slot, std::int64_t offset) {
    if (offset < 0) return;
    index += static_cast<char>(slot / 256);
    index += static_cast<char>(slot % 256);
    index += '\t';
    index += std::to_string(offset);
    index += '\n';
  });
  if (!WriteFileAtomic(indexPath, index)) return {KeyTimeStatus::kIndexUnwritable, 0, {}};
  if (keyCount) *keyCount = keys;
  return {};
}

}  // namespace xuanshu
