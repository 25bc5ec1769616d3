#include "formats/table_entries.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace xuanshu::formats {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::uint32_t kNone = UINT32_MAX;

bool HasBlankOrControl(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) return true;
  }
  return false;
}

// Codes of up to seven bytes are keyed exactly by their bytes and length; longer ones by a hash
// (marked by the length byte 0xFF), compared in full on a match.
constexpr std::size_t kPackedCode = 7;
std::uint64_t CodeKey(std::string_view code) {
  if (code.size() <= kPackedCode) {
    std::uint64_t key = static_cast<std::uint64_t>(code.size()) << 56;
    for (std::size_t k = 0; k < code.size(); ++k)
      key |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[k])) << (8 * k);
    return key;
  }
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (const char c : code)
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return (h & 0x00FFFFFFFFFFFFFFULL) | (0xFFULL << 56);
}

}  // namespace

std::string_view SkipReasonName(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoCode:
      return "no text or code";
    case SkipReason::kPrefixedCode:
      return "prefixed code";
    case SkipReason::kRuleCoded:
      return "rule-coded phrase";
    case SkipReason::kMalformed:
      return "malformed";
    case SkipReason::kInvalidRecord:
      return "invalid record";
    case SkipReason::kNotPhrase:
      return "not a phrase record";
    case SkipReason::kBlankInside:
      return "blank inside text or code";
    case SkipReason::kAsciiInText:
      return "ASCII in text";
  }
  return "other";
}

std::size_t SkipCounts::Total() const {
  std::size_t total = 0;
  for (const std::size_t n : counts)
    total += n;
  return total;
}

std::string_view EntryList::Keep(std::string bytes) {
  kept_.push_back(std::move(bytes));
  return kept_.back();
}

std::string_view EntryList::Copy(std::string_view piece) {
  if (piece.size() > kChunkSize / 4) return Keep(std::string(piece));
  if (chunks_.empty() || chunks_.back().size() + piece.size() > chunks_.back().capacity()) {
    chunks_.emplace_back();
    chunks_.back().reserve(kChunkSize);
  }
  std::string& chunk = chunks_.back();
  const std::size_t at = chunk.size();
  chunk.append(piece);  // within the reserved capacity: earlier views stay valid
  return std::string_view(chunk).substr(at, piece.size());
}

void RankWithinCodes(std::vector<TableEntry>& entries) {
  const bool anyRank =
      std::any_of(entries.begin(), entries.end(), [](const TableEntry& e) { return e.rank != 0; });
  if (!anyRank || entries.size() < 2) return;

  // Chains the entries of each code in file order (next[i] is the following entry of i's code)
  // through one open-addressing bucket per code, and notes the codes whose chain is out of rank
  // order as it grows.
  struct Bucket {
    std::uint64_t key;
    std::uint32_t head;
    std::uint32_t tail;
  };
  const auto n = static_cast<std::uint32_t>(entries.size());
  std::size_t buckets = 2;
  while (buckets < static_cast<std::size_t>(n) + n / 2)
    buckets <<= 1;
  const int shift = 64 - std::countr_zero(buckets);
  const auto home = [&](std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift);
  };
  constexpr std::uint32_t kAhead = 16;
  std::vector<Bucket> table(buckets, Bucket{0, kNone, kNone});
  std::vector<std::uint32_t> next(n, kNone);
  std::vector<std::size_t> unordered;
  std::size_t current = 0;  // the bucket of the previous entry's code
  std::uint64_t key = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // The bucket of an entry further on is fetched while this one is placed.
    if (i + kAhead < n) __builtin_prefetch(&table[home(CodeKey(entries[i + kAhead].code))]);
    const std::string_view code = entries[i].code;
    // Tables list a code's candidates together: the previous entry's code needs no lookup.
    if (i == 0 || code != entries[i - 1].code) {
      key = CodeKey(code);
      std::size_t b = home(key);
      while (table[b].head != kNone &&
             (table[b].key != key ||
              (code.size() > kPackedCode && entries[table[b].head].code != code)))
        b = (b + 1) & (buckets - 1);
      current = b;
    }
    Bucket& bucket = table[current];
    if (bucket.head == kNone) {
      bucket = Bucket{key, i, i};
      continue;
    }
    if (entries[i].rank > entries[bucket.tail].rank) unordered.push_back(current);
    next[bucket.tail] = i;
    bucket.tail = i;
  }

  std::vector<std::uint32_t> slots;
  std::vector<TableEntry> group;
  std::sort(unordered.begin(), unordered.end());
  unordered.erase(std::unique(unordered.begin(), unordered.end()), unordered.end());
  for (const std::size_t b : unordered) {
    slots.clear();
    group.clear();
    for (std::uint32_t i = table[b].head; i != kNone; i = next[i]) {
      slots.push_back(i);
      group.push_back(entries[i]);
    }
    std::stable_sort(group.begin(), group.end(),
                     [](const TableEntry& a, const TableEntry& c) { return a.rank > c.rank; });
    for (std::size_t k = 0; k < slots.size(); ++k)
      entries[slots[k]] = group[k];
  }
}

std::string RenderNativeLines(const std::vector<TableEntry>& entries, RenderCounts& counts,
                              SkipCounts& skipped) {
  std::size_t bytes = 0;
  for (const TableEntry& e : entries)
    bytes += e.text.size() + e.code.size() + 1;
  std::string out;
  out.resize(bytes);
  char* at = out.data();
  for (const TableEntry& e : entries) {
    if (e.text.empty() || e.code.empty()) {
      skipped.Add(SkipReason::kNoCode);
      continue;
    }
    // One walk over the text: blanks and controls, ASCII, and the count of characters.
    bool blank = false;
    bool ascii = false;
    std::size_t characters = 0;
    for (const char c : e.text) {
      const auto b = static_cast<unsigned char>(c);
      blank |= b <= 0x20 || b == 0x7F;
      ascii |= b < 0x80;
      characters += (b & 0xC0) != 0x80;
    }
    if (blank || HasBlankOrControl(e.code)) {
      skipped.Add(SkipReason::kBlankInside);
      continue;
    }
    if (ascii) {
      skipped.Add(SkipReason::kAsciiInText);
      continue;
    }
    std::memcpy(at, e.text.data(), e.text.size());
    at += e.text.size();
    std::memcpy(at, e.code.data(), e.code.size());
    at += e.code.size();
    *at++ = '\n';
    ++counts.entries;
    ++(characters == 1 ? counts.singles : counts.words);
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

}  // namespace xuanshu::formats
