#include "registration/cheapest_reduction.h"

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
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

// The table's texts with, for each, its distinct codes in table order and its position under
// each: among the characters of that code, and among all texts of that code.
class CandidateIndex {
 public:
  struct Record {
    std::uint32_t code;
    std::string_view spelling;   // the code as the text's first line with it writes it
    std::size_t charPosition;    // among the characters of the code (0 for a word)
    std::size_t textPosition;    // among the characters and words of the code
    std::uint32_t next = kNone;  // the text's next record
  };
  struct Text {
    std::string_view text;
    bool character;
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
    std::uint32_t recordCount = 0;
  };

  explicit CandidateIndex(std::size_t expectedLines) {
    texts_.reserve(expectedLines);
    records_.reserve(expectedLines);
    textIds_.reserve(expectedLines);
    codeIds_.reserve(expectedLines);
  }

  void Add(std::string_view text, std::string_view code) {
    const auto [textSlot, newText] =
        textIds_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (newText) texts_.push_back(Text{text, CharWidthAt(text, 0) == text.size()});
    const std::uint32_t textId = textSlot->second;
    const auto [codeSlot, newCode] =
        codeIds_.try_emplace(code, static_cast<std::uint32_t>(charCounts_.size()));
    if (newCode) {
      charCounts_.push_back(0);
      textCounts_.push_back(0);
    }
    const std::uint32_t codeId = codeSlot->second;
    Text& t = texts_[textId];
    if (HasCode(textId, codeId)) return;

    const auto recordId = static_cast<std::uint32_t>(records_.size());
    records_.push_back(
        Record{codeId, code, t.character ? ++charCounts_[codeId] : 0, ++textCounts_[codeId]});
    if (t.last == kNone) {
      t.first = recordId;
    } else {
      records_[t.last].next = recordId;
    }
    t.last = recordId;
    if (++t.recordCount == kScanLimit) {
      for (std::uint32_t r = t.first; r != kNone; r = records_[r].next)
        bigTextCodes_.insert(PairKey(textId, records_[r].code));
    } else if (t.recordCount > kScanLimit) {
      bigTextCodes_.insert(PairKey(textId, codeId));
    }
  }

  const std::vector<Text>& texts() const { return texts_; }
  const Record& record(std::uint32_t id) const { return records_[id]; }
  std::uint32_t Find(std::string_view text) const {
    const auto found = textIds_.find(text);
    return found == textIds_.end() ? kNone : found->second;
  }

 private:
  // A text with fewer codes than this is searched by walking its records; one with more is
  // looked up in bigTextCodes_, so that a text of many codes costs no more than one of few.
  static constexpr std::uint32_t kScanLimit = 16;

  static std::uint64_t PairKey(std::uint32_t text, std::uint32_t code) {
    return static_cast<std::uint64_t>(text) << 32 | code;
  }

  bool HasCode(std::uint32_t textId, std::uint32_t codeId) const {
    const Text& t = texts_[textId];
    if (t.recordCount >= kScanLimit) return bigTextCodes_.contains(PairKey(textId, codeId));
    for (std::uint32_t r = t.first; r != kNone; r = records_[r].next) {
      if (records_[r].code == codeId) return true;
    }
    return false;
  }

  std::vector<Text> texts_;
  std::vector<Record> records_;
  std::vector<std::size_t> charCounts_;  // by code: characters seen with it so far
  std::vector<std::size_t> textCounts_;  // by code: texts seen with it so far
  std::unordered_map<std::string_view, std::uint32_t> textIds_;
  std::unordered_map<std::string_view, std::uint32_t, FullCodeHash, FullCodeEqual> codeIds_;
  std::unordered_set<std::uint64_t> bigTextCodes_;
};

// Reads the lines of a code table into an index, as the conversion reads them.
CandidateIndex IndexTable(std::string_view codeTableText, ConversionProgress& progress) {
  // Most tables hold one entry per line of some ten to twenty bytes.
  CandidateIndex index(codeTableText.size() / 12);
  progress.OnLine();
  ForEachCodeTableLine(codeTableText, [&](std::string_view line) {
    progress.OnLine();
    CodeTableLine read;
    if (ReadCodeTableLine(line, read) == CodeTableLineKind::kEntry) index.Add(read.text, read.code);
  });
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
  Choice Choose(const CandidateIndex::Text& text, bool amongCharacters, std::string* explanation) {
    Choice choice;
    std::size_t bestCost = std::numeric_limits<std::size_t>::max();
    std::uint32_t rank = 0;
    for (std::uint32_t r = text.first; r != kNone; r = index_.record(r).next, ++rank) {
      const CandidateIndex::Record& record = index_.record(r);
      const std::size_t position = amongCharacters ? record.charPosition : record.textPosition;
      candidate_.clear();
      AppendCandidateForm(candidate_, record.spelling, position);
      keysOf_(text.text, candidate_, keys_);
      if (explanation != nullptr)
        others_.push_back(Other{record.spelling, position, candidate_, keys_});
      if (keys_.size() < bestCost) {
        bestCost = keys_.size();
        choice = Choice{rank, position};
        form_.swap(candidate_);
        bestKeys_.swap(keys_);
      }
    }
    if (explanation != nullptr) {
      AppendRow(*explanation, text.text, choice.rank);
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
                              ReductionWanted wanted, ConversionProgress& progress) {
  const CandidateIndex index = IndexTable(codeTableText, progress);
  ReducedTable out;
  out.characters.reserve(codeTableText.size() / 2);
  FormChooser chooser(index, keysOf);
  for (const CandidateIndex::Text& text : index.texts()) {
    if (text.character) {
      const FormChooser::Choice choice =
          chooser.Choose(text, true, wanted.explanation ? &out.explanation : nullptr);
      if (choice.rank != 0) ++out.counts.laterCode;
      if (choice.position > 1) ++out.counts.selection;
      out.characters += text.text;
      out.characters += chooser.form();
      out.characters += ' ';
      progress.OnCharacterAdded(text.text, chooser.form());
    } else if (wanted.words) {
      chooser.Choose(text, false, nullptr);
      out.words += text.text;
      out.words += chooser.form();
      out.words += ' ';
    }
  }
  return out;
}

ReductionCounts CountRegistrationRuleChoices(std::string_view codeTableText,
                                             std::string_view firstSection) {
  ConversionProgress none;
  const CandidateIndex index = IndexTable(codeTableText, none);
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
      const std::string_view spelling = index.record(r).spelling;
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
