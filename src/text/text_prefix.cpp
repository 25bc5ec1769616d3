/*
 * Counts GBK characters across a text given in pieces while copying at most `limit` bytes of it.
 * Append copies the head and collects short pieces in gathered_. CountPiece walks the bytes with
 * Count, holding up to three trailing bytes in pending_ when a high byte's width depends on bytes
 * not yet seen. Finish counts what is left under end-of-text rules and trims kept_ to the last
 * whole character within the limit.
 */
#include "text/text_prefix.h"

#include <algorithm>

namespace xuanshu {

TextPrefix TextPrefix::Of(std::string_view text, std::size_t limit) {
  TextPrefix prefix(limit);
  prefix.Append(text);
  prefix.Finish();
  return prefix;
}

std::size_t TextPrefix::Count(std::string_view text, std::uint64_t start, bool final) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // CharWidthAt looks at most three bytes past a high byte.
    if (!final && IsHighByte(text[pos]) && pos + 4 > text.size()) return pos;
    const std::size_t width = CharWidthAt(text, pos);
    pos += width;
    ++characters_;
    if (start + pos <= limit_) {
      ++keptCharacters_;
      keptEnd_ = start + pos;
    }
  }
  return pos;
}

void TextPrefix::Append(std::string_view piece) {
  if (piece.empty()) return;
  if (kept_.size() < limit_) kept_.append(piece.substr(0, limit_ - kept_.size()));
  bytes_ += piece.size();
  // Short pieces (an entry's parts) are counted together.
  constexpr std::size_t kGather = std::size_t{1} << 16;
  if (piece.size() < kGather) {
    gathered_.append(piece);
    if (gathered_.size() < kGather) return;
    CountPiece(gathered_);
    gathered_.clear();
    return;
  }
  if (!gathered_.empty()) {
    CountPiece(gathered_);
    gathered_.clear();
  }
  CountPiece(piece);
}

void TextPrefix::CountPiece(std::string_view piece) {
  std::size_t offset = 0;
  if (!pending_.empty()) {
    // The open character and the bytes that decide its width.
    const std::string joined =
        pending_ + std::string(piece.substr(0, std::min<std::size_t>(3, piece.size())));
    // The joined bytes start where the pending bytes sit in the whole text, so keptEnd_ stays a
    // whole-text position.
    const std::size_t stop = Count(joined, counted_ - pending_.size(), false);
    // Still undecided because the piece was too short, so the joined bytes wait for the next
    // piece.
    if (stop < pending_.size()) {
      pending_ = joined.substr(stop);
      counted_ += piece.size();
      return;
    }
    // The pending character ended inside the piece's first bytes, so counting the piece resumes
    // just after it.
    offset = stop - pending_.size();
  }
  const std::size_t stop = Count(piece.substr(offset), counted_ + offset, false);
  pending_.assign(piece.substr(offset + stop));
  counted_ += piece.size();
}

void TextPrefix::Finish() {
  CountPiece(gathered_);
  gathered_.clear();
  Count(pending_, counted_ - pending_.size(), true);
  pending_.clear();
  if (cut()) kept_.resize(keptEnd_);
}

}  // namespace xuanshu
