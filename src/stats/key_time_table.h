// The keystroke-time table: a text file of key-pair equivalents beside the program, with a key
// index file.
//
// Table file ("按键时间当量表.tdb"): UTF-8 text, one record per line, fields separated by TAB:
//   1. the key, two bytes: the later key of a transition first ("ba" holds a then b);
//   2. the equivalent, a decimal number (1 is one ordinary keystroke);
//   3. an optional note.
// Lines that begin with "#" are comments; blank lines are ignored; a line may end in CR LF. When a
// key stands in the table twice, its first record counts. Keys are compared exactly.
//
// Index file ("击键时间索引.TNX"): text, first the line
//   XUANSHU-KEYTIME-INDEX 1 <table size in bytes> <FNV-1a 64 of the table bytes, 16 hex digits>
// then one line per key in byte order: the two key bytes, TAB, the byte offset of the key's first
// record in the table. The fingerprint tells a stale index from a current one; a missing, stale
// or malformed index is rebuilt in memory from the table, so it never yields a wrong figure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/paged_slots.h"

namespace xuanshu {

// The file names beside the program.
std::filesystem::path KeyTimeTablePath(const std::filesystem::path& folder);
std::filesystem::path KeyTimeIndexPath(const std::filesystem::path& folder);

enum class KeyTimeStatus {
  kOk,
  kTableMissing,     // no table file
  kTableUnreadable,  // the file exists but cannot be read, or is no regular file
  kMalformedRecord,  // a record without a TAB after a two-byte key
  kNotANumber,       // field 2 of a record is not a usable number
  kIndexUnwritable,  // the index file could not be written (WriteKeyTimeIndex only)
  kSumTooLarge,      // a sum over that many transitions could pass the 64-bit range
};

// What went wrong, where: `line` is the 1-based line of the table, `text` the offending field or
// line as a message quotes it (QuotedText: control bytes as \xNN, cut after a few dozen
// characters with "…"), so that no message carries a whole field of any length.
struct KeyTimeError {
  KeyTimeStatus status = KeyTimeStatus::kOk;
  std::int64_t line = 0;
  std::string text;
};

// A key of a code as the table knows it: a capital is typed on its letter's key, so it is looked
// up as the small letter; every other byte stands for itself.
inline unsigned char KeyTimeKey(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Parses a decimal number ("1", "1.25", "-0.5", "+2.") into millionths. Spaces around it are
// allowed; anything else (exponents, more than six decimals, more than six whole digits, no
// digit at all) is not a number.
std::optional<std::int64_t> ParseMillionths(std::string_view text);

// 64-bit FNV-1a of `bytes`.
std::uint64_t Fnv1a64(std::string_view bytes);

class KeyTimeTable {
 public:
  // Reads the table and its index. Returns the status; on an error every later Find fails.
  KeyTimeStatus Open(const std::filesystem::path& tablePath,
                     const std::filesystem::path& indexPath);
  // Makes the index given at Open the one used for Find (the table has only the one).
  void SelectIndex(const std::filesystem::path& indexPath);
  // Forgets the current record.
  void ResetRecordPosition() { current_.reset(); }
  // Makes the first record under `key` current. False when there is none.
  bool Find(std::string_view key);
  // Field `field` (1-based) of the current record as a number in millionths. Nothing when there
  // is no current record, no such field, or the field is not a number; the last sets error().
  std::optional<std::int64_t> ReadField(int field);
  // What Find followed by ReadField(2) gives for `key`, without touching the current record or
  // error(), so that several calculations may share one open table: the equivalent in
  // millionths, nothing when the table has no record under `key`, or nothing with
  // `*notANumber` set to the error when the record's field is not a number.
  std::optional<std::int64_t> Equivalent(std::string_view key, KeyTimeError* notANumber) const;
  // The largest magnitude, in millionths, of an equivalent that Find and ReadField(2) can give.
  std::int64_t maxMagnitude() const { return maxMagnitude_; }
  // Whether a sum of `transitions` equivalents (millionths, in 64 bits) stays in range whichever
  // keys they are, and so does every sum of fewer of them. When not, error() becomes
  // kSumTooLarge with the number of transitions as its text: a caller that sums equivalents
  // asks this first and refuses the table rather than show a wrapped figure.
  bool CheckSumFits(std::int64_t transitions);
  void Close();

  const KeyTimeError& error() const { return error_; }
  // True when the index file was missing, stale or malformed and the index was built from the
  // table instead.
  bool indexRebuilt() const { return indexRebuilt_; }
  // The number of distinct keys.
  std::size_t keyCount() const { return keyCount_; }

 private:
  std::string table_;
  // Offset of each key's first record, by key (first byte × 256 + second byte); -1 when absent.
  PagedSlots<std::int64_t, 65536> offsets_{-1};
  std::optional<std::int64_t> current_;
  std::size_t keyCount_ = 0;
  std::int64_t maxMagnitude_ = 0;
  bool indexRebuilt_ = false;
  KeyTimeError error_;
};

// The table of `folder` opened with its index (see KeyTimeTablePath), its error() the status of
// the opening.
KeyTimeTable OpenKeyTimeTable(const std::filesystem::path& folder);

// Whether `transitions` values of at most `maxMagnitude` each sum within 64 bits.
bool EquivalentSumFits(std::int64_t transitions, std::int64_t maxMagnitude);

// Builds the index of the table at `tablePath` and writes it to `indexPath`. Every record's
// equivalent is checked too, so a user who edited the table learns of a broken line here. On
// success `keyCount` receives the number of distinct keys.
KeyTimeError WriteKeyTimeIndex(const std::filesystem::path& tablePath,
                               const std::filesystem::path& indexPath, std::size_t* keyCount);

}  // namespace xuanshu
