#include "registration/cheapest_reduction.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace xuanshu {
namespace {

constexpr std::size_t kShortCodeLength = 4;
constexpr char kCommitMark = '_';
constexpr char kPageDownMark = '=';

char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A code as the registration rule compares it: the code with "_" appended when shorter than four
// bytes, ASCII letters folded to small ones. Hashed and compared without building the text.
struct FullCodeHash {
  std::size_t operator()(std::string_view code) const {
    std::uint64_t h = 14695981039346656037ULL;
    const auto mix = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL; };
    for (const char c : code)
      mix(FoldCase(c));
    if (code.size() < kShortCodeLength) mix(kCommitMark);
    // FNV's low bits mix poorly and the tables below index by them: finish as MurmurHash3 does.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};
struct FullCodeEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t aSize = a.size() + (a.size() < kShortCodeLength ? 1 : 0);
    const std::size_t bSize = b.size() + (b.size() < kShortCodeLength ? 1 : 0);
    if (aSize != bSize) return false;
    for (std::size_t i = 0; i < aSize; ++i) {
      const char ca = i < a.size() ? FoldCase(a[i]) : kCommitMark;
      const char cb = i < b.size() ? FoldCase(b[i]) : kCommitMark;
      if (ca != cb) return false;
    }
    return true;
  }
};

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A piece of the table's text: where it starts and how long it is.
struct Piece {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// Ids of distinct pieces of a text, numbered in the order they were first added, found by open
// addressing: a table of a hundred thousand lines asks once per line, and neither a node nor a
// copy is made per key.
template <typename Hash, typename Equal>
class FlatIds {
 public:
  FlatIds(std::string_view text, std::size_t expected) : text_(text) {
    Resize(expected + expected / 3 + 16);
    keys_.reserve(expected);
  }

  // The id of `key` (a view into the text), given the next id when it is new (`added`).
  std::uint32_t Insert(std::string_view key, bool& added) {
    // At most three quarters full.
    if ((keys_.size() + 1) * 4 > slots_.size() * 3) Resize(slots_.size() * 2);
    const auto hash = static_cast<std::uint32_t>(Hash()(key));
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.id == kNone) {
        slot = Slot{hash, static_cast<std::uint32_t>(keys_.size())};
        keys_.push_back(Piece{static_cast<std::uint32_t>(key.data() - text_.data()),
                              static_cast<std::uint32_t>(key.size())});
        added = true;
        return slot.id;
      }
      if (slot.hash == hash && Equal()(View(keys_[slot.id]), key)) {
        added = false;
        return slot.id;
      }
    }
  }

  // The id of `key` (any view), or kNone.
  std::uint32_t Find(std::string_view key) const {
    const auto hash = static_cast<std::uint32_t>(Hash()(key));
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.id == kNone) return kNone;
      if (slot.hash == hash && Equal()(View(keys_[slot.id]), key)) return slot.id;
    }
  }

  std::string_view View(Piece piece) const { return text_.substr(piece.offset, piece.length); }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t id = kNone;
  };

  void Resize(std::size_t atLeast) {
    std::size_t capacity = 16;
    while (capacity < atLeast)
      capacity *= 2;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    for (const Slot& slot : old) {
      if (slot.id == kNone) continue;
      std::size_t i = slot.hash & mask_;
      while (slots_[i].id != kNone)
        i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::string_view text_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<Piece> keys_;
};

// A set of (text, code) pairs by open addressing.
class PairSet {
 public:
  // Adds the pair; false when it was there already.
  bool Insert(std::uint32_t text, std::uint32_t code) {
    if ((size_ + 1) * 2 > slots_.size()) Resize(slots_.size() * 2);
    const std::uint64_t key = static_cast<std::uint64_t>(text) << 32 | code;
    for (std::size_t i = Mix(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i] == kEmpty) {
        slots_[i] = key;
        ++size_;
        return true;
      }
      if (slots_[i] == key) return false;
    }
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static std::size_t Mix(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
  }
  void Resize(std::size_t atLeast) {
    std::size_t capacity = 64;
    while (capacity < atLeast)
      capacity *= 2;
    std::vector<std::uint64_t> old(capacity, kEmpty);
    old.swap(slots_);
    mask_ = capacity - 1;
    for (const std::uint64_t key : old) {
      if (key == kEmpty) continue;
      std::size_t i = Mix(key) & mask_;
      while (slots_[i] != kEmpty)
        i = (i + 1) & mask_;
      slots_[i] = key;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

struct TextHash {
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};

// The table's texts with, for each, its distinct codes in table order and its position under
// each: among the characters of that code, and among all texts of that code. Everything refers
// to the table's text by offsets, so that a table costs a few dozen bytes a line.
class CandidateIndex {
 public:
  struct Record {
    std::uint32_t code;
    Piece spelling;              // the code as the text's first line with it writes it
    std::uint32_t charPosition;  // among the characters of the code (0 for a word)
    std::uint32_t textPosition;  // among the characters and words of the code
    std::uint32_t next = kNone;  // the text's next record
  };
  struct Text {
    Piece text;
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
    std::uint32_t recordCount = 0;
  };

  // `lines`: at least the number of lines of the table.
  CandidateIndex(std::string_view table, std::size_t lines)
      : table_(table), textIds_(table, lines), codeIds_(table, lines) {
    texts_.reserve(lines);
    records_.reserve(lines);
    counts_.reserve(lines);
  }

  // Adds a line's text and code, both views into the table.
  void Add(std::string_view text, std::string_view code) {
    bool newText = false;
    const std::uint32_t textId = textIds_.Insert(text, newText);
    if (newText) texts_.push_back(Text{Offsets(text)});
    bool newCode = false;
    const std::uint32_t codeId = codeIds_.Insert(code, newCode);
    if (newCode) counts_.emplace_back();
    if (HasCode(textId, codeId)) return;

    Text& t = texts_[textId];
    CodeCounts& counts = counts_[codeId];
    const auto recordId = static_cast<std::uint32_t>(records_.size());
    records_.push_back(
        Record{codeId, Offsets(code), IsCharacter(t) ? ++counts.characters : 0, ++counts.texts});
    if (t.last == kNone) {
      t.first = recordId;
    } else {
      records_[t.last].next = recordId;
    }
    t.last = recordId;
    if (++t.recordCount == kScanLimit) {
      for (std::uint32_t r = t.first; r != kNone; r = records_[r].next)
        manyCodes_.Insert(textId, records_[r].code);
    }
  }

  const std::vector<Text>& texts() const { return texts_; }
  const Record& record(std::uint32_t id) const { return records_[id]; }
  std::uint32_t Find(std::string_view text) const { return textIds_.Find(text); }
  std::string_view View(Piece piece) const { return table_.substr(piece.offset, piece.length); }
  // Whether the text is one character (a word has more).
  bool IsCharacter(const Text& t) const {
    return CharWidthAt(table_, t.text.offset) == t.text.length;
  }

 private:
  // A text with fewer codes than this is searched by walking its records; one with more is
  // looked up in manyCodes_, so that a text of many codes costs no more than one of few.
  static constexpr std::uint32_t kScanLimit = 4;

  Piece Offsets(std::string_view piece) const {
    return Piece{static_cast<std::uint32_t>(piece.data() - table_.data()),
                 static_cast<std::uint32_t>(piece.size())};
  }

  // Whether the text has the code already (one with many codes: adds it).
  bool HasCode(std::uint32_t textId, std::uint32_t codeId) {
    const Text& t = texts_[textId];
    if (t.recordCount >= kScanLimit) return !manyCodes_.Insert(textId, codeId);
    for (std::uint32_t r = t.first; r != kNone; r = records_[r].next) {
      if (records_[r].code == codeId) return true;
    }
    return false;
  }

  // By code: the characters and the texts seen with it so far.
  struct CodeCounts {
    std::uint32_t characters = 0;
    std::uint32_t texts = 0;
  };

  std::string_view table_;
  std::vector<Text> texts_;
  std::vector<Record> records_;
  std::vector<CodeCounts> counts_;
  FlatIds<TextHash, std::equal_to<>> textIds_;
  FlatIds<FullCodeHash, FullCodeEqual> codeIds_;
  PairSet manyCodes_;  // the codes of texts with kScanLimit codes or more
};

// Reads the lines of a code table into an index, as the conversion reads them. With
// `setAside`, the lines of punctuation marks are left out and the marks counted.
CandidateIndex IndexTable(std::string_view codeTableText, ConversionProgress& progress,
                          std::size_t* setAside) {
  // Every space, CR and LF may end a line.
  std::size_t breaks = 1;
  for (const char c : codeTableText)
    breaks += (c == '\n' || c == '\r' || c == ' ') ? 1 : 0;
  CandidateIndex index(codeTableText, breaks);
  std::vector<std::string_view> marks;
  progress.OnLine();
  ForEachCodeTableLine(codeTableText, [&](std::string_view line) {
    progress.OnLine();
    CodeTableLine read;
    if (ReadCodeTableLine(line, read) != CodeTableLineKind::kEntry) return;
    if (setAside != nullptr && IsPunctuationMark(read.text)) {
      if (std::find(marks.begin(), marks.end(), read.text) == marks.end())
        marks.push_back(read.text);
      return;
    }
    index.Add(read.text, read.code);
  });
  if (setAside != nullptr) *setAside = marks.size();
  return index;
}

// UTF-8 of a GBK field; ASCII as it stands.
void AppendUtf8(std::string& out, std::string_view gbk) {
  for (const char c : gbk) {
    if (IsHighByte(c)) {
      out += GbkToUtf8(gbk);
      return;
    }
  }
  out += gbk;
}

// The choice among a text's forms.
class FormChooser {
 public:
  FormChooser(const CandidateIndex& index, const FormKeys& keysOf)
      : index_(index), keysOf_(keysOf) {}

  struct Choice {
    std::uint32_t rank = 0;  // of the chosen code among the text's codes (0 = its first)
    std::size_t position = 0;
  };

  // Chooses the form of least cost for `text`, positions taken among the characters or among
  // all texts; the form is left in form(). With `explanation`, appends the text's row.
  Choice Choose(const CandidateIndex::Text& t, bool amongCharacters, std::string* explanation) {
    const std::string_view text = index_.View(t.text);
    Choice choice;
    std::size_t bestCost = std::numeric_limits<std::size_t>::max();
    std::uint32_t rank = 0;
    for (std::uint32_t r = t.first; r != kNone; r = index_.record(r).next, ++rank) {
      const CandidateIndex::Record& record = index_.record(r);
      const std::size_t position = amongCharacters ? record.charPosition : record.textPosition;
      const std::string_view spelling = index_.View(record.spelling);
      candidate_.clear();
      AppendCandidateForm(candidate_, spelling, position);
      keysOf_(text, candidate_, keys_);
      if (explanation != nullptr) others_.push_back(Other{spelling, position, candidate_, keys_});
      if (keys_.size() < bestCost) {
        bestCost = keys_.size();
        choice = Choice{rank, position};
        form_.swap(candidate_);
        bestKeys_.swap(keys_);
      }
    }
    if (explanation != nullptr) {
      AppendRow(*explanation, text, choice.rank);
      others_.clear();
    }
    return choice;
  }

  const std::string& form() const { return form_; }

 private:
  struct Other {
    std::string_view code;
    std::size_t position;
    std::string form;
    std::string keys;
  };

  void AppendRow(std::string& out, std::string_view text, std::uint32_t chosen) const {
    AppendUtf8(out, text);
    out += '\t';
    AppendUtf8(out, form_);
    out += '\t';
    AppendUtf8(out, bestKeys_);
    for (std::size_t i = 0; i < others_.size(); ++i) {
      if (i == chosen) continue;
      const Other& o = others_[i];
      out += '\t';
      AppendUtf8(out, o.code);
      out += '\t';
      out += std::to_string(o.position);
      out += '\t';
      AppendUtf8(out, o.form);
      out += '\t';
      AppendUtf8(out, o.keys);
    }
    out += '\n';
  }

  const CandidateIndex& index_;
  const FormKeys& keysOf_;
  std::string candidate_;
  std::string keys_;
  std::string form_;
  std::string bestKeys_;
  std::vector<Other> others_;
};

// Whether `code` is a later candidate's form of `spelling`: the spelling without its "_" marks
// (letters in either case), then any number of "=" and one selection digit.
bool IsLaterCandidateForm(std::string_view code, std::string_view spelling) {
  std::size_t pos = 0;
  for (const char c : spelling) {
    if (c == kCommitMark) continue;
    if (pos == code.size() || FoldCase(code[pos]) != FoldCase(c)) return false;
    ++pos;
  }
  while (pos < code.size() && code[pos] == kPageDownMark)
    ++pos;
  return pos + 1 == code.size() && code[pos] >= '1' &&
         code[pos] < static_cast<char>('1' + kCandidatesPerPage);
}

}  // namespace

void FormOwnKeys(std::string_view /*item*/, std::string_view form, std::string& keys) {
  keys.assign(form);
}

ReducedTable ReduceToCheapest(std::string_view codeTableText, const FormKeys& keysOf,
                              ReductionOptions options, ConversionProgress& progress) {
  ReducedTable out;
  const CandidateIndex index =
      IndexTable(codeTableText, progress,
                 options.setAsidePunctuation ? &out.counts.punctuationSetAside : nullptr);
  out.characters.reserve(codeTableText.size() / 2);
  FormChooser chooser(index, keysOf);
  for (const CandidateIndex::Text& t : index.texts()) {
    const std::string_view text = index.View(t.text);
    if (index.IsCharacter(t)) {
      const FormChooser::Choice choice =
          chooser.Choose(t, true, options.explanation ? &out.explanation : nullptr);
      if (choice.rank != 0) ++out.counts.laterCode;
      if (choice.position > 1) ++out.counts.selection;
      out.characters += text;
      out.characters += chooser.form();
      out.characters += ' ';
      progress.OnCharacterAdded(text, chooser.form());
    } else if (options.words) {
      chooser.Choose(t, false, nullptr);
      out.words += text;
      out.words += chooser.form();
      out.words += ' ';
    }
  }
  return out;
}

ReductionCounts CountRegistrationRuleChoices(std::string_view codeTableText,
                                             std::string_view firstSection) {
  ConversionProgress none;
  const CandidateIndex index = IndexTable(codeTableText, none, nullptr);
  ReductionCounts counts;
  std::string firstForm;
  std::size_t start = 0;
  while (start < firstSection.size()) {
    std::size_t space = firstSection.find(' ', start);
    if (space == std::string_view::npos) space = firstSection.size();
    const std::string_view token = firstSection.substr(start, space - start);
    start = space + 1;
    if (token.empty()) continue;
    const std::size_t width = CharWidthAt(token, 0);
    const std::uint32_t id = index.Find(token.substr(0, width));
    if (id == kNone) continue;
    const std::string_view code = token.substr(width);
    std::uint32_t rank = 0;
    for (std::uint32_t r = index.texts()[id].first; r != kNone; r = index.record(r).next, ++rank) {
      const std::string_view spelling = index.View(index.record(r).spelling);
      firstForm.clear();
      AppendCandidateForm(firstForm, spelling, 1);
      const bool later = IsLaterCandidateForm(code, spelling);
      if (!later && !FullCodeEqual()(code, firstForm)) continue;
      if (rank != 0) ++counts.laterCode;
      if (later) ++counts.selection;
      break;
    }
  }
  return counts;
}

}  // namespace xuanshu
