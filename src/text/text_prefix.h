// The head of a text received in pieces: what a result keeps of a text that can grow with the
// keystrokes (a report listing every code typed), with the full count of what it left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace xuanshu {

// The most bytes (GBK) of one text a result keeps or writes: a typed list, a code-length list, a
// report. A longer text is cut at a character (an item, for a list) boundary and its full count
// is given beside it.
//
// This is what bounds the memory of a race or tournament whose codes are long: the lists refer to
// their codes (one number per typed character), and a text that lists every code typed (the key
// balance, the word-aware typed list) is kept up to this limit as it is made, so nothing is held
// per key. A race (its JSON, the word-aware race, a waiting rate and a typing model included) or
// a tournament then peaks under
//   16 MiB + 10 × (bytes of the tables) + 16 × (bytes of the article file)
//          + 4 × kMaxKeptTextBytes per entry,
// whatever the keystrokes: a character whose code is 10 MB, over 200 copies of it (two thousand
// million keys a side), peaks at 173 MiB at most (a waiting rate under a typing model).
inline constexpr std::size_t kMaxKeptTextBytes = std::size_t{1} << 20;

// Takes a text in pieces and keeps its first bytes: all of it when it has at most `limit`
// bytes, else the characters that end within `limit` bytes. Counts the text's characters as
// ForEachGbkChar reads the whole text (a character may span two pieces).
class TextPrefix {
 public:
  explicit TextPrefix(std::size_t limit = kMaxKeptTextBytes) : limit_(limit) {}
  // A text given whole.
  static TextPrefix Of(std::string_view text, std::size_t limit = kMaxKeptTextBytes);

  void Append(std::string_view piece);
  // Ends the text (a character left open at its end is one byte); nothing may be appended after.
  void Finish();

  // After Finish: the text kept (the whole text when it is not cut).
  const GbkText& kept() const { return kept_; }
  bool cut() const { return bytes_ > limit_; }
  std::uint64_t bytes() const { return bytes_; }
  // Characters of the whole text, and of those kept.
  std::int64_t characters() const { return characters_; }
  std::int64_t keptCharacters() const { return cut() ? keptCharacters_ : characters_; }

 private:
  // Counts the characters that start in `text` (which continues after it unless `final`); returns
  // where counting stopped: at a high byte whose width the bytes after it decide, not yet given.
  std::size_t Count(std::string_view text, std::uint64_t start, bool final);
  // Counts the characters of the next bytes of the text.
  void CountPiece(std::string_view piece);

  std::size_t limit_;
  GbkText kept_;
  std::uint64_t bytes_ = 0;
  // Bytes given but not yet counted, and the bytes counted (those of pending_ included).
  GbkText gathered_;
  std::uint64_t counted_ = 0;
  // The last bytes given, from a high byte whose character is not yet counted (at most three).
  std::string pending_;
  std::int64_t characters_ = 0;
  std::int64_t keptCharacters_ = 0;
  std::uint64_t keptEnd_ = 0;  // where the last character kept ends
};

}  // namespace xuanshu
