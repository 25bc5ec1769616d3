// The key-time table and its index: whatever the index holds, every answer equals the one the
// table alone gives, and an index written for the table is current.
// Input: table bytes, NUL, index bytes.
#include <algorithm>
#include <optional>
#include <set>

#include "fuzz_support.h"
#include "platform/files.h"
#include "stats/key_time_table.h"
#include "text/number_format.h"

namespace {

using namespace xuanshu;

// Keys worth asking about: the first two bytes of every line of both files, and a few others.
std::set<std::string> CandidateKeys(std::string_view table, std::string_view index) {
  std::set<std::string> keys = {"ow", "_o", "a_", "aa", std::string("\0\0", 2)};
  for (std::string_view text : {table, index}) {
    for (std::size_t pos = 0; pos < text.size();) {
      if (pos + 2 <= text.size()) keys.emplace(text.substr(pos, 2));
      const std::size_t lf = text.find('\n', pos);
      if (lf == std::string_view::npos) break;
      pos = lf + 1;
    }
    if (text.size() >= 3) keys.emplace(text.substr(3, 2));  // past a byte-order mark
  }
  return keys;
}

// The bound of every sum is the largest equivalent some key gives: none is larger, and one key
// gives it (or none gives a number and the bound is 0).
void CheckSumBound(KeyTimeTable& t) {
  std::int64_t largest = 0;
  for (int slot = 0; slot < 65536; ++slot) {
    const char key[2] = {static_cast<char>(slot >> 8), static_cast<char>(slot & 0xFF)};
    t.ResetRecordPosition();
    if (!t.Find(std::string_view(key, 2))) continue;
    const std::optional<std::int64_t> value = t.ReadField(2);
    if (value) largest = std::max(largest, *value < 0 ? -*value : *value);
  }
  FUZZ_CHECK(largest == t.maxMagnitude());
  FUZZ_CHECK(EquivalentSumFits(1, t.maxMagnitude()));
}

void CheckSameAnswers(KeyTimeTable& a, KeyTimeTable& b, const std::set<std::string>& keys) {
  FUZZ_CHECK(a.keyCount() == b.keyCount());
  FUZZ_CHECK(a.maxMagnitude() == b.maxMagnitude());
  for (const std::string& key : keys) {
    a.ResetRecordPosition();
    b.ResetRecordPosition();
    const bool found = a.Find(key);
    FUZZ_CHECK(found == b.Find(key));
    if (!found) continue;
    for (int field = 1; field <= 3; ++field)
      FUZZ_CHECK(a.ReadField(field) == b.ReadField(field));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 2);
  const std::filesystem::path folder = fuzz::ScratchFolder();
  const std::filesystem::path tablePath = KeyTimeTablePath(folder);
  const std::filesystem::path indexPath = KeyTimeIndexPath(folder);
  const std::filesystem::path noIndex = folder / "none.TNX";
  FUZZ_CHECK(WriteFileAtomic(tablePath, parts[0]));
  FUZZ_CHECK(WriteFileAtomic(indexPath, parts[1]));
  const std::set<std::string> keys = CandidateKeys(parts[0], parts[1]);

  KeyTimeTable withIndex;
  KeyTimeTable alone;
  const KeyTimeStatus status = withIndex.Open(tablePath, indexPath);
  FUZZ_CHECK(status == alone.Open(tablePath, noIndex));
  FUZZ_CHECK(alone.indexRebuilt() || status != KeyTimeStatus::kOk);
  if (status == KeyTimeStatus::kOk) {
    CheckSameAnswers(withIndex, alone, keys);
    CheckSumBound(alone);
  }

  std::size_t written = 0;
  const KeyTimeError error = WriteKeyTimeIndex(tablePath, indexPath, &written);
  if (error.status == KeyTimeStatus::kOk) {
    FUZZ_CHECK(status == KeyTimeStatus::kOk);
    KeyTimeTable current;
    FUZZ_CHECK(current.Open(tablePath, indexPath) == KeyTimeStatus::kOk);
    FUZZ_CHECK(!current.indexRebuilt());
    FUZZ_CHECK(current.keyCount() == written);
    CheckSameAnswers(current, alone, keys);
  } else {
    FUZZ_CHECK(error.status == KeyTimeStatus::kMalformedRecord ||
               error.status == KeyTimeStatus::kNotANumber);
    if (status == KeyTimeStatus::kMalformedRecord) {
      FUZZ_CHECK(error.status == KeyTimeStatus::kMalformedRecord);
      FUZZ_CHECK(error.line == alone.error().line);
    }
  }

  // An equivalent that parses prints back to itself.
  if (const std::optional<std::int64_t> value = ParseMillionths(parts[0])) {
    FUZZ_CHECK(ParseMillionths(FormatMillionths(*value)) == value);
  }
  return 0;
}
