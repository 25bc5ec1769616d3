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
    case SkipReason::kCodeStart:
      return "code starting with a non-ASCII character";
    case SkipReason::kAsciiInText:
      return "ASCII in text";
    case SkipReason::kTornCharacter:
      return "character of one byte or no whole character in GBK";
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
  const auto n = static_cast<std::uint32_t>(entries.size());
  const auto byRank = [](const TableEntry& a, const TableEntry& c) { return a.rank > c.rank; };

  // Tables list a code's candidates together: cut the entries into runs of one code.
  std::vector<std::uint32_t> runStart;
  std::vector<std::uint64_t> runKey;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0 && entries[i].code == entries[i - 1].code) continue;
    runStart.push_back(i);
    runKey.push_back(CodeKey(entries[i].code));
  }
  const auto runs = static_cast<std::uint32_t>(runStart.size());
  runStart.push_back(n);

  // A small bit filter (it stays in cache) finds the runs whose code may occur in another run;
  // every other run holds all of its code's candidates.
  std::size_t bits = 64;
  while (bits < 16 * static_cast<std::size_t>(runs))
    bits <<= 1;
  const int bitShift = 64 - std::countr_zero(bits);
  const auto slot = [&](std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> bitShift);
  };
  std::vector<std::uint64_t> seen(bits / 64, 0), seenTwice(bits / 64, 0);
  for (std::uint32_t r = 0; r < runs; ++r) {
    const std::size_t at = slot(runKey[r]);
    const std::uint64_t bit = 1ULL << (at % 64);
    if (seen[at / 64] & bit) seenTwice[at / 64] |= bit;
    seen[at / 64] |= bit;
  }

  // Runs that stand alone are ranked in place; the others are chained by code through an exact
  // hash table of their own.
  struct Bucket {
    std::uint64_t key;
    std::uint32_t head;  // first run of the code
    std::uint32_t tail;  // last run of the code
  };
  std::vector<std::uint32_t> shared;
  for (std::uint32_t r = 0; r < runs; ++r) {
    const std::size_t at = slot(runKey[r]);
    if (seenTwice[at / 64] & (1ULL << (at % 64))) {
      shared.push_back(r);
      continue;
    }
    const auto first = entries.begin() + runStart[r];
    const auto last = entries.begin() + runStart[r + 1];
    if (!std::is_sorted(first, last, byRank)) std::stable_sort(first, last, byRank);
  }
  if (shared.empty()) return;

  std::size_t buckets = 2;
  while (buckets < 2 * shared.size())
    buckets <<= 1;
  const int shift = 64 - std::countr_zero(buckets);
  std::vector<Bucket> table(buckets, Bucket{0, kNone, kNone});
  std::vector<std::uint32_t> nextRun(runs, kNone);
  std::vector<std::size_t> used;
  for (const std::uint32_t r : shared) {
    const std::string_view code = entries[runStart[r]].code;
    std::size_t b = static_cast<std::size_t>((runKey[r] * 0x9E3779B97F4A7C15ULL) >> shift);
    while (table[b].head != kNone &&
           (table[b].key != runKey[r] ||
            (code.size() > kPackedCode && entries[runStart[table[b].head]].code != code)))
      b = (b + 1) & (buckets - 1);
    if (table[b].head == kNone) {
      table[b] = Bucket{runKey[r], r, r};
      used.push_back(b);
    } else {
      nextRun[table[b].tail] = r;
      table[b].tail = r;
    }
  }
  std::vector<std::uint32_t> slots;
  std::vector<TableEntry> group;
  for (const std::size_t b : used) {
    slots.clear();
    group.clear();
    for (std::uint32_t r = table[b].head; r != kNone; r = nextRun[r]) {
      for (std::uint32_t i = runStart[r]; i < runStart[r + 1]; ++i) {
        slots.push_back(i);
        group.push_back(entries[i]);
      }
    }
    if (std::is_sorted(group.begin(), group.end(), byRank)) continue;
    std::stable_sort(group.begin(), group.end(), byRank);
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
    // The conversion trims the full-width space from the ends of a text and of a code, and reads
    // a zero-width no-break space at the start of its input as a byte-order mark.
    constexpr std::string_view kIdeographicSpace = "\u3000";
    constexpr std::string_view kZeroWidthNoBreakSpace = "\uFEFF";
    blank |= e.text.starts_with(kIdeographicSpace) || e.text.ends_with(kIdeographicSpace) ||
             e.code.ends_with(kIdeographicSpace) || e.text.starts_with(kZeroWidthNoBreakSpace);
    if (blank || HasBlankOrControl(e.code)) {
      skipped.Add(SkipReason::kBlankInside);
      continue;
    }
    if (ascii) {
      skipped.Add(SkipReason::kAsciiInText);
      continue;
    }
    // The line's text ends at its first ASCII byte, so the code must start with one.
    if (static_cast<unsigned char>(e.code.front()) >= 0x80) {
      skipped.Add(SkipReason::kCodeStart);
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
