/*
 * Builds, stores, reads and checks word tables, and indexes them as a trie for lookup one
 * character at a time. A table is a run of tokens, each followed by one space: a text of two or
 * more multibyte characters, then its code. A stored word file begins with a link line holding the
 * SHA-256 of the entry file's bytes, so ReadWordFile turns away a file written for other entry
 * bytes before it checks any token. CheckWordTable and the WordIndex constructor both split with
 * ForEachToken and test with IsWordToken, so every token the check accepts is one the index keeps.
 * WordIndex owns the table text and records each word's code as an offset and length into it; Next
 * walks the trie from node 0.
 */
#include "arena/word_table.h"

#include <system_error>

#include "platform/files.h"
#include "registration/entry_file.h"
#include "registration/entry_table.h"
#include "text/sha256.h"

namespace xuanshu {
namespace {

// The first line of a word file: this, then the SHA-256 of the entry file's bytes.
constexpr std::string_view kEntryLinkLead = "entry-sha256 ";

// The length of the text part of a token: its leading characters that begin with a high byte,
// and how many there are; a character the conversion does not take among them (IsWholeCharacter)
// makes the count 0.
std::size_t TextLength(std::string_view token, std::size_t* characters = nullptr) {
  // The loop stops only at a low byte, so a code that begins with a high byte is counted as part
  // of the text. For example, two two-byte characters followed by a code end the text part at byte
  // 4, with a count of 2.
  std::size_t n = 0;
  std::size_t count = 0;
  bool whole = true;
  while (n < token.size() && IsHighByte(token[n])) {
    const std::size_t width = CharWidthAt(token, n);
    whole = whole && IsWholeCharacter(token.substr(n, width));
    n += width;
    ++count;
  }
  // A character that IsWholeCharacter rejects makes the count 0, so IsWordToken turns down the
  // whole token.
  if (characters != nullptr) *characters = whole ? count : 0;
  return n;
}

// A token (without its space) is a text of two or more characters (of two or four bytes)
// followed by a code that holds no line break.
bool IsWordToken(std::string_view token) {
  std::size_t characters = 0;
  const std::size_t textLength = TextLength(token, &characters);
  // A token that is all text has no code, and a single character is not a word.
  if (characters < 2 || textLength == token.size()) return false;
  return token.find_first_of("\r\n", textLength) == std::string_view::npos;
}

// Calls f(token) for every token followed by its space; returns what follows the last space.
template <typename F>
std::string_view ForEachToken(std::string_view text, F&& f) {
  std::size_t start = 0;
  for (std::size_t space = text.find(' '); space != std::string_view::npos;
       space = text.find(' ', start)) {
    // Stopping early returns an empty rest, so a caller must check its own failure flag before
    // reading the rest. Two spaces in a row pass an empty token, which IsWordToken rejects.
    if (!f(text.substr(start, space - start))) return {};
    start = space + 1;
  }
  return text.substr(start);
}

}  // namespace

GbkText BuildWordTable(std::string_view codeTableText) {
  ConversionProgress none;
  return BuildWordTable(codeTableText, none);
}

GbkText BuildWordTable(std::string_view codeTableText, ConversionProgress& progress) {
  return ConvertCodeTableLines(codeTableText, ConvertedTexts::kWords, progress);
}

std::filesystem::path WordFilePathFor(const std::filesystem::path& entryFile) {
  std::filesystem::path path = entryFile;
  path.replace_extension(std::string(kWordExtension));
  return path;
}

std::string WordFileContent(std::string_view wordTable, std::string_view entryText) {
  return std::string(kEntryLinkLead) + Sha256Hex(entryText) + "\n" + std::string(wordTable);
}

bool StoreWordTable(std::string_view gbkName, std::string_view wordTable,
                    std::string_view entryText) {
  const auto fileName = GbkNameToPath(GbkText(gbkName) + GbkText(kWordExtension));
  // A name that cannot become a path counts as success only when there is nothing to store.
  if (!fileName) return wordTable.empty();
  const std::filesystem::path path = ContestFolderPath() / *fileName;
  if (!wordTable.empty() && WriteFileAtomic(path, WordFileContent(wordTable, entryText))) {
    return true;
  }
  // Reached when the table is empty or the write failed. Any earlier file at the path is removed,
  // and the error code keeps remove from throwing. Success still needs an empty table.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return wordTable.empty() && !ec;
}

WordFileState CheckWordTable(std::string_view text) {
  if (text.empty()) return WordFileState::kEmpty;
  bool wellFormed = true;
  const std::string_view rest = ForEachToken(text, [&](std::string_view token) {
    wellFormed = IsWordToken(token);
    return wellFormed;
  });
  if (!wellFormed) return WordFileState::kMalformed;
  // An empty rest means the text ended with the space of its last token.
  if (rest.empty()) return WordFileState::kUsable;
  // What follows the last space must be the start of a token to count as cut short.
  const std::size_t textLength = TextLength(rest);
  // A rest that is only a text part, or one whole token missing its space, reads as cut short;
  // anything else, such as a rest beginning with a low byte, is malformed.
  const bool tokenStart = textLength == rest.size() || IsWordToken(rest);
  return tokenStart ? WordFileState::kTruncated : WordFileState::kMalformed;
}

std::string_view WordFileStateText(WordFileState state) {
  switch (state) {
    case WordFileState::kUsable:
      return "usable";
    case WordFileState::kMissing:
      return "missing";
    case WordFileState::kUnreadable:
      return "unreadable";
    case WordFileState::kNotRegular:
      return "not a regular file";
    case WordFileState::kEmpty:
      return "empty";
    case WordFileState::kMalformed:
      return "not in the token format";
    case WordFileState::kTruncated:
      return "truncated";
    case WordFileState::kStale:
      return "stale (written for another version of the entry file; register it again)";
  }
  return "unknown";
}

WordFile ReadWordFile(const std::filesystem::path& path, std::string_view entryText) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {WordFileState::kMissing, {}};
  ReadFailure failure = ReadFailure::kNone;
  std::optional<std::string> bytes = TryReadRegularFile(path, &failure);
  if (failure == ReadFailure::kNotRegular) return {WordFileState::kNotRegular, {}};
  if (!bytes) return {WordFileState::kUnreadable, {}};
  if (bytes->empty()) return {WordFileState::kEmpty, {}};
  const std::string link = std::string(kEntryLinkLead) + Sha256Hex(entryText) + "\n";
  // A file shorter than the link line compares unequal and so is reported as stale.
  if (bytes->compare(0, link.size(), link) != 0) return {WordFileState::kStale, {}};
  // The link is dropped, so the text checked and returned is the table exactly as WordFileContent
  // was given it.
  bytes->erase(0, link.size());
  const WordFileState state = CheckWordTable(*bytes);
  if (state != WordFileState::kUsable) return {state, {}};
  return {state, std::move(*bytes)};
}

WordIndex::WordIndex(GbkText table) : table_(std::move(table)) {
  nodes_.emplace_back();  // the root
  const std::string_view text = table_;
  ForEachToken(text, [&](std::string_view token) {
    if (!IsWordToken(token)) return true;
    const std::size_t textLength = TextLength(token);
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < textLength;) {
      const std::size_t width = CharWidthAt(token, i);
      const std::uint32_t ch = CharKey(token.substr(i, width));
      i += width;
      std::uint32_t* slot = nullptr;
      // A first character with a key of at most 0xFFFF goes in the direct table first_; every
      // other step goes through the map keyed by (node, character). kNoNode marks a step not taken
      // yet.
      if (node == 0 && ch <= 0xFFFF) {
        slot = &first_.At(ch);
      } else {
        slot = &edges_.try_emplace(EdgeKey(node, ch), kNoNode).first->second;
      }
      if (*slot == kNoNode) {
        *slot = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
      }
      node = *slot;
    }
    Node& end = nodes_[node];
    // A code length of 0 marks a node where no word ends yet, because a word token always has a
    // non-empty code. When a text appears again, the first token's code is kept, so wordCount_
    // counts distinct texts.
    if (end.codeLength == 0) {
      // The code is stored as an offset into the owned table_, not as a view.
      end.codeStart = static_cast<std::size_t>(token.data() - text.data()) + textLength;
      end.codeLength = static_cast<std::uint32_t>(token.size() - textLength);
      ++wordCount_;
    }
    return true;
  });
}

std::uint32_t WordIndex::Next(std::uint32_t node, std::uint32_t ch) const {
  // This follows the constructor's split, so a lookup lands where the constructor stored the step.
  if (node == 0 && ch <= 0xFFFF) return first_[ch];
  const auto it = edges_.find(EdgeKey(node, ch));
  return it == edges_.end() ? kNoNode : it->second;
}

}  // namespace xuanshu
