#include "registration/entry_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/paged_slots.h"

namespace xuanshu {
namespace {

constexpr char kCommitMark = '_';
constexpr char kPageDownMark = '=';
constexpr std::size_t kShortCodeLength = 4;

// Width of the blank (TAB or full-width space) that starts at `pos`, or 0 when there is none.
std::size_t BlankWidthAt(std::string_view text, std::size_t pos) {
  if (text[pos] == '\t') return 1;
  if (text.substr(pos, 2) == kFullWidthSpace) return 2;
  return 0;
}

// `text` without the TABs and full-width spaces at either end, walking whole characters.
std::string_view TrimBlanks(std::string_view text) {
  // Most parts neither start nor end with a blank: a blank ends in TAB or 0xA1.
  if (text.empty() || (text.front() != '\t' && text.front() != kFullWidthSpace[0] &&
                       text.back() != '\t' && text.back() != kFullWidthSpace[1])) {
    return text;
  }
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t w = BlankWidthAt(text, begin);
    if (w == 0) break;
    begin += w;
  }
  // Walk forward so that the end is found on character boundaries.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    const std::size_t blank = BlankWidthAt(text, pos);
    const std::size_t width = blank != 0 ? blank : CharWidthAt(text, pos);
    pos += width;
    if (blank == 0) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::size_t CountCommitMarks(std::string_view code) {
  return static_cast<std::size_t>(std::count(code.begin(), code.end(), kCommitMark));
}

bool EndsInDigit(std::string_view code) {
  return !code.empty() && code.back() >= '0' && code.back() <= '9';
}

std::string FoldAsciiCase(std::string_view code) {
  std::string out(code);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The table being built from the pasted lines. With `kept` = kCharacters a text must be one
// character of two or four bytes (the entry table); with kWords it may be one or more, and
// characters and words take their codes through the same steps and one CodeHolders, in the order of
// the lines.
class EntryTableBuilder {
 public:
  EntryTableBuilder(ConvertedTexts kept, ConversionProgress& progress)
      : kept_(kept), progress_(progress) {}

  void AddLine(std::string_view line) {
    CodeTableLine read;
    if (ReadCodeTableLine(line, read) != CodeTableLineKind::kEntry) return;
    const std::string_view character = read.text;
    if (kept_ == ConvertedTexts::kCharacters && !IsOneWideChar(character)) return;
    const std::string_view code = read.code;

    std::string full(code);
    if (full.size() < kShortCodeLength) full += kCommitMark;

    std::uint32_t& slot =
        character.size() == 2
            ? index_.At(CharacterKey(character))
            : wordIndex_.try_emplace(std::string(character), kNotInTable).first->second;
    if (slot == kNotInTable) {
      slot = static_cast<std::uint32_t>(entries_.size());
      AddNewCharacter(character, std::move(full));
    } else {
      UpdateCharacter(entries_[slot], std::move(full));
    }
  }

  // The kept entries as tokens: the characters for the entry table, the words for the word table.
  void RenderInto(GbkText& out) const {
    for (const Entry& e : entries_) {
      if (kept_ == ConvertedTexts::kWords && IsOneWideChar(e.character)) continue;
      out += e.character;
      out += e.code;
      out += ' ';
    }
  }

  std::size_t RenderedSize() const { return renderedSize_; }

 private:
  struct Entry {
    std::string character;
    std::string code;
    std::size_t keysWithoutCommit;  // code length without its "_" marks
  };

  void AddNewCharacter(std::string_view character, std::string code) {
    std::size_t& holders = codeHolders_[FoldAsciiCase(code)];
    ++holders;
    if (holders > 1) {
      std::string selected;
      AppendCandidateForm(selected, code, holders);
      code = std::move(selected);
    }
    const std::size_t keys = code.size() - CountCommitMarks(code);
    entries_.push_back(Entry{std::string(character), std::move(code), keys});
    const Entry& e = entries_.back();
    renderedSize_ += e.character.size() + e.code.size() + 1;
    if (kept_ == ConvertedTexts::kCharacters) progress_.OnCharacterAdded(e.character, e.code);
  }

  void UpdateCharacter(Entry& e, std::string code) {
    const std::size_t keys = code.size() - CountCommitMarks(code);
    bool replace = keys < e.keysWithoutCommit;
    if (!replace && EndsInDigit(e.code)) {
      replace = code.size() <= e.code.size() || !codeHolders_.contains(FoldAsciiCase(code));
    }
    if (!replace) return;
    renderedSize_ = renderedSize_ - e.code.size() + code.size();
    e.code = std::move(code);
    e.keysWithoutCommit = keys;
  }

  // A two-byte character's index to its entry is a table by its two bytes; four-byte characters and
  // words go through the map.
  static constexpr std::uint32_t kNotInTable = 0xFFFFFFFF;
  static std::size_t CharacterKey(std::string_view character) {
    return static_cast<std::size_t>(static_cast<unsigned char>(character[0])) << 8 |
           static_cast<unsigned char>(character[1]);
  }

  ConvertedTexts kept_;
  ConversionProgress& progress_;
  std::vector<Entry> entries_;
  PagedSlots<std::uint32_t, 0x10000> index_{kNotInTable};
  std::unordered_map<std::string, std::uint32_t> wordIndex_;
  std::unordered_map<std::string, std::size_t> codeHolders_;
  std::size_t renderedSize_ = 0;
};

void AppendToken(GbkText& out, std::string_view mark, std::string_view code,
                 std::string_view commit = {}) {
  out += mark;
  out += code;
  out += commit;
  out += ' ';
}

void AppendPunctuation(GbkText& out, const PunctuationCodes& punctuationCodes) {
  const auto& rows = PunctuationRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GbkText& value = punctuationCodes[i];
    if (value.empty()) {
      for (const GbkText& token : rows[i].defaultTokens)
        AppendToken(out, token, {});
      continue;
    }
    const std::string_view commit =
        value.size() < kShortCodeLength ? std::string_view("_") : std::string_view();
    for (const GbkText& mark : rows[i].marks)
      AppendToken(out, mark, value, commit);
  }
}

// Steps 1 and 2 of the conversion: the text cut into lines, each line read into the builder.
void ReadLines(std::string_view codeTableText, EntryTableBuilder& builder,
               ConversionProgress& progress) {
  progress.OnLine();
  ForEachCodeTableLine(codeTableText, [&](std::string_view line) {
    progress.OnLine();
    builder.AddLine(line);
  });
}

}  // namespace

bool IsWholeCharacter(std::string_view ch) {
  if (ch.size() == 4) return true;
  if (ch.size() != 2) return false;
  if (IsHighByte(ch[1])) return true;
  const auto lead = static_cast<unsigned char>(ch[0]);
  const auto trail = static_cast<unsigned char>(ch[1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0x7E;
}

CodeTableLineKind ReadCodeTableLine(std::string_view line, CodeTableLine& read) {
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t w = BlankWidthAt(line, start);
    if (w == 0) break;
    start += w;
  }
  if (start == line.size()) return CodeTableLineKind::kBlank;
  // The text part ends at the first byte below 0x80 that begins a character: a GBK character's
  // second byte may be below 0x80 (風 EF 4C), and a four-byte one holds two such bytes.
  std::size_t codeStart = start;
  bool whole = true;
  while (codeStart < line.size() && IsHighByte(line[codeStart])) {
    const std::size_t width = CharWidthAt(line, codeStart);
    whole = whole && IsWholeCharacter(line.substr(codeStart, width));
    codeStart += width;
  }
  if (!whole) return CodeTableLineKind::kTornCharacter;
  const std::string_view text = TrimBlanks(line.substr(start, codeStart - start));
  if (text.empty()) return CodeTableLineKind::kNoText;
  const std::string_view code =
      codeStart == line.size() ? std::string_view() : TrimBlanks(line.substr(codeStart));
  if (code.empty()) return CodeTableLineKind::kNoCode;
  read = CodeTableLine{text, code};
  return CodeTableLineKind::kEntry;
}

GbkText ConvertCodeTableLines(std::string_view codeTableText, ConvertedTexts kept,
                              ConversionProgress& progress) {
  EntryTableBuilder builder(kept, progress);
  ReadLines(codeTableText, builder, progress);
  GbkText out;
  out.reserve(builder.RenderedSize() + (kept == ConvertedTexts::kCharacters ? 4096 : 0));
  builder.RenderInto(out);
  return out;
}

void AppendCandidateForm(GbkText& out, std::string_view code, std::size_t position) {
  if (position <= 1) {
    out += code;
    if (code.size() < kShortCodeLength) out += kCommitMark;
    return;
  }
  const std::size_t pages = (position - 1) / kCandidatesPerPage;
  out.reserve(out.size() + code.size() + pages + 1);
  for (const char c : code) {
    if (c != kCommitMark) out += c;
  }
  out.append(pages, kPageDownMark);
  out += static_cast<char>('1' + (position - 1) % kCandidatesPerPage);
}

void AppendEntryTableTail(GbkText& out, const PunctuationCodes& punctuationCodes) {
  AppendPunctuation(out, punctuationCodes);
  for (const GbkText& token : FullWidthTokens())
    AppendToken(out, token, {});
  for (const GbkText& symbol : SpecialSymbols())
    AppendToken(out, symbol, kSpecialSymbolCode);
}

GbkText BuildEntryTable(std::string_view codeTableText, const PunctuationCodes& punctuationCodes,
                        ConversionProgress& progress) {
  GbkText out = ConvertCodeTableLines(codeTableText, ConvertedTexts::kCharacters, progress);
  AppendEntryTableTail(out, punctuationCodes);
  return out;
}

GbkText BuildEntryTable(std::string_view codeTableText, const PunctuationCodes& punctuationCodes) {
  ConversionProgress none;
  return BuildEntryTable(codeTableText, punctuationCodes, none);
}

}  // namespace xuanshu
