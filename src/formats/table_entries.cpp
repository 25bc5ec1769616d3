#include "formats/table_entries.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace xuanshu::formats {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::uint32_t kNone = UINT32_MAX;

// Number of code points of well-formed UTF-8 text: its bytes that are not continuation bytes.
std::size_t CountCharacters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

bool HasBlankOrControl(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) return true;
  }
  return false;
}

bool HasAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) < 0x80) return true;
  }
  return false;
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

  // Chains the entries of each code in file order: next[i] is the following entry of i's code.
  const auto n = static_cast<std::uint32_t>(entries.size());
  std::size_t buckets = 1;
  while (buckets < 2 * static_cast<std::size_t>(n))
    buckets <<= 1;
  std::vector<std::uint32_t> head(buckets, kNone);
  std::vector<std::uint32_t> tail(buckets, kNone);
  std::vector<std::uint32_t> next(n, kNone);
  std::vector<std::uint32_t> size(buckets, 0);
  const std::hash<std::string_view> hash;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::size_t b = hash(entries[i].code) & (buckets - 1);
    while (head[b] != kNone && entries[head[b]].code != entries[i].code)
      b = (b + 1) & (buckets - 1);
    if (head[b] == kNone) {
      head[b] = i;
    } else {
      next[tail[b]] = i;
    }
    tail[b] = i;
    ++size[b];
  }

  std::vector<std::uint32_t> slots;
  std::vector<TableEntry> group;
  for (std::size_t b = 0; b < buckets; ++b) {
    if (size[b] < 2) continue;
    bool ordered = true;
    for (std::uint32_t i = head[b]; next[i] != kNone; i = next[i]) {
      if (entries[next[i]].rank > entries[i].rank) {
        ordered = false;
        break;
      }
    }
    if (ordered) continue;
    slots.clear();
    group.clear();
    for (std::uint32_t i = head[b]; i != kNone; i = next[i]) {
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
  out.reserve(bytes);
  for (const TableEntry& e : entries) {
    if (e.text.empty() || e.code.empty()) {
      skipped.Add(SkipReason::kNoCode);
      continue;
    }
    if (HasBlankOrControl(e.text) || HasBlankOrControl(e.code)) {
      skipped.Add(SkipReason::kBlankInside);
      continue;
    }
    if (HasAscii(e.text)) {
      skipped.Add(SkipReason::kAsciiInText);
      continue;
    }
    out.append(e.text);
    out.append(e.code);
    out.push_back('\n');
    ++counts.entries;
    if (CountCharacters(e.text) == 1) {
      ++counts.singles;
    } else {
      ++counts.words;
    }
  }
  return out;
}

}  // namespace xuanshu::formats
