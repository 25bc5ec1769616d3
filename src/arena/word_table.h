// The word table of an entry: the words (texts of two or more characters) of the pasted code
// table with their final codes, stored as NAME.WORDS beside the entry file NAME.TXT. The file
// opens with one line that names the entry file it belongs to (its SHA-256), followed by the words
// in the entry file's token format (GBK, text + code + one space, no line breaks). Registration
// writes it; the word-aware race reads it. The roster never lists it (it is no ".TXT" file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "registration/entry_table.h"
#include "text/gbk.h"
#include "text/paged_slots.h"

namespace xuanshu {

// The words of the pasted code table (GBK, lines as the conversion reads them) with the codes the
// conversion gives them when characters and words go through its steps together: see
// ConvertCodeTableLines with ConvertedTexts::kWords. Empty when the table holds no word.
GbkText BuildWordTable(std::string_view codeTableText);
GbkText BuildWordTable(std::string_view codeTableText, ConversionProgress& progress);

// NAME.WORDS beside the entry file NAME.TXT (any case of the extension).
std::filesystem::path WordFilePathFor(const std::filesystem::path& entryFile);

// After the entry file of `gbkName` was written into the contest folder with the bytes
// `entryText`: writes `wordTable` as the contest folder's name + ".WORDS" (atomically), linked to
// those bytes, when it holds a word, and otherwise removes a file of that name left by an earlier
// registration. True when the folder now holds exactly what the table says. A failed write also
// removes the earlier file, so that it never stands beside a newer entry file.
bool StoreWordTable(std::string_view gbkName, std::string_view wordTable,
                    std::string_view entryText);

// The whole content of a word file: the line naming the entry file's bytes, then the table.
std::string WordFileContent(std::string_view wordTable, std::string_view entryText);

// What a word file holds.
enum class WordFileState {
  kUsable,
  kMissing,     // no such file
  kUnreadable,  // the file exists but cannot be read
  kNotRegular,  // a FIFO, a device, a socket or a folder stands there: not read
  kEmpty,       // no bytes
  kMalformed,   // a token is not a text of two or more two-byte characters followed by a code
  kTruncated,   // the last token lacks its space
  kStale,       // written for other bytes of the entry file (or by an older version): not used
};

// The state of a word table text: kUsable, kEmpty, kMalformed or kTruncated.
WordFileState CheckWordTable(std::string_view text);

// A short English description of a state that is not kUsable, for messages.
std::string_view WordFileStateText(WordFileState state);

struct WordFile {
  WordFileState state = WordFileState::kMissing;
  GbkText text;  // the table when usable, else empty
};

// Reads and checks the word file at `path` of the entry file whose bytes are `entryText`. A word
// file that was not written for exactly these bytes (an entry registered again while its word file
// was not, or a word file of an older version, which names no entry file) is kStale.
WordFile ReadWordFile(const std::filesystem::path& path, std::string_view entryText);

// The words of a usable word table, indexed for the race: a tree of the words by their
// characters, the first level a flat array by first character. The first occurrence of a word
// counts. Memory and building time are linear in the table.
class WordIndex {
 public:
  static constexpr std::uint32_t kNoNode = 0xFFFFFFFF;

  // `table` must be usable (CheckWordTable); tokens that are not are ignored.
  explicit WordIndex(GbkText table);

  // The node reached from the root by the character `ch` of two or four bytes (its CharKey), or
  // kNoNode.
  std::uint32_t First(std::uint32_t ch) const { return ch <= 0xFFFF ? first_[ch] : Next(0, ch); }
  // The node reached from `node` by `ch`, or kNoNode.
  std::uint32_t Next(std::uint32_t node, std::uint32_t ch) const;
  // Whether a word ends at `node`, and its code.
  bool IsWord(std::uint32_t node) const { return nodes_[node].codeLength != 0; }
  std::string_view CodeAt(std::uint32_t node) const {
    return std::string_view(table_).substr(nodes_[node].codeStart, nodes_[node].codeLength);
  }

  std::size_t wordCount() const { return wordCount_; }

 private:
  struct Node {
    std::size_t codeStart = 0;
    std::uint32_t codeLength = 0;  // 0: no word ends here
  };
  static std::uint64_t EdgeKey(std::uint32_t node, std::uint32_t ch) {
    return static_cast<std::uint64_t>(node) << 32 | ch;
  }

  GbkText table_;
  PagedSlots<std::uint32_t, 0x10000> first_{kNoNode};
  std::vector<Node> nodes_;
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;
  std::size_t wordCount_ = 0;
};

// A character of two or four bytes as one number: a two-byte character's two bytes (first byte
// high, below 0x10000), a four-byte character's FourByteKey (above).
inline std::uint32_t CharKey(std::string_view ch) {
  if (ch.size() == 4) return FourByteKey(ch);
  return static_cast<std::uint32_t>(static_cast<unsigned char>(ch[0]) << 8 |
                                    static_cast<unsigned char>(ch[1]));
}

// The character of a CharKey.
inline GbkText CharOfKey(std::uint32_t key) {
  if (key > 0xFFFF) return FourByteText(key);
  return GbkText{static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
}

}  // namespace xuanshu
