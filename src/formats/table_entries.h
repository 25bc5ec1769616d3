// What every table reader yields: (text, code) entries in emission order, with a rank where the
// framework orders a code's candidates by a number, the lines it skipped and why, and the one
// renderer of entries as native "字code" lines.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace xuanshu::formats {

// Why a reader passed over a line or record that looked like data.
enum class SkipReason {
  kNoCode,         // no text or no code
  kPrefixedCode,   // a code that begins with a pinyin, construct or prompt mark: not typed
  kRuleCoded,      // a phrase line coded by rules (小小), not by keys
  kMalformed,      // not in the form of the format's entries
  kInvalidRecord,  // a binary record marked invalid, or whose phrase is not UTF-8
  kNotPhrase,      // a binary record of a kind other than a typed phrase
  kBlankInside,    // text or code holds a blank or a control character
  kAsciiInText,    // the text holds an ASCII character; as a line it would misread
  kCodeStart,      // the code starts with a non-ASCII character; as a line it joins the text
  kTornCharacter,  // a character GBK holds in one byte (€ 80): the conversion takes only
                   // characters of two or four bytes
};
inline constexpr std::size_t kSkipReasonCount = 10;

// Short English name of a reason, as the command line prints it.
std::string_view SkipReasonName(SkipReason reason);

struct SkipCounts {
  std::array<std::size_t, kSkipReasonCount> counts{};
  void Add(SkipReason reason, std::size_t n = 1) { counts[static_cast<std::size_t>(reason)] += n; }
  std::size_t operator[](SkipReason reason) const {
    return counts[static_cast<std::size_t>(reason)];
  }
  std::size_t Total() const;
};

// One entry: UTF-8 text (a character or a word) and its code as written. `rank` orders the
// candidates of one code where the framework ranks them (higher first); 0 when it has no number.
struct TableEntry {
  std::string_view text;
  std::string_view code;
  double rank = 0;
};

// The entries of one import and the storage their texts point into.
class EntryList {
 public:
  EntryList() = default;
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;
  EntryList(EntryList&&) = default;
  EntryList& operator=(EntryList&&) = default;

  // Keeps `bytes` alive as long as the list and returns a view of the kept copy.
  std::string_view Keep(std::string bytes);
  // Copies a short piece into the list's own storage and returns a view of it.
  std::string_view Copy(std::string_view piece);

  // Adds an entry whose views point into storage that outlives the list (Keep/Copy or the
  // caller's).
  void Add(std::string_view text, std::string_view code, double rank = 0) {
    entries_.push_back(TableEntry{text, code, rank});
  }

  std::vector<TableEntry>& entries() { return entries_; }
  const std::vector<TableEntry>& entries() const { return entries_; }

 private:
  std::vector<TableEntry> entries_;
  std::deque<std::string> kept_;
  std::deque<std::string> chunks_;
};

// Orders the candidates of each code by rank, highest first, stably, within the slots that code's
// entries hold; every other entry stays where it is. Linear in the entries (one hash per code).
void RankWithinCodes(std::vector<TableEntry>& entries);

// Counts of the rendered lines.
struct RenderCounts {
  std::size_t entries = 0;  // lines written
  std::size_t singles = 0;  // texts of one character
  std::size_t words = 0;    // texts of two or more characters
};

// Renders entries as native lines: the text immediately followed by the code, then LF (UTF-8).
// An entry that would not read back as itself is skipped and counted: a blank or control
// character in text or code, a full-width space at an end of either (the conversion trims it), or
// an ASCII character in the text.
std::string RenderNativeLines(const std::vector<TableEntry>& entries, RenderCounts& counts,
                              SkipCounts& skipped);

}  // namespace xuanshu::formats
