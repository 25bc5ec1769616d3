/*
 * Parses, stores and applies an entry's typing model: a base (spec, space, auto=N or unique) with
 * an optional topup, kept as one line in a .MODEL file beside the entry. ModelKeySet gathers every
 * key sequence of the entry and word tables, sorts them, and answers for any prefix how many
 * sequences equal it and which keys continue it. ApplyBase chooses whether a rewritable code
 * closes with a space, reading that answer under unique; ApplyTopup may then drop the space given
 * the next key, and CharTypingCache keeps each character's base result.
 */
#include "arena/typing_model.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "arena/word_table.h"
#include "platform/files.h"

namespace xuanshu {
namespace {

constexpr std::string_view kModelExtension = ".MODEL";

bool IsSelectionDigit(char c) {
  return c >= '1' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A key a rewritable key sequence may hold: printable ASCII but "_", "=" and the digits.
bool IsPlainKey(char c) {
  return c > ' ' && c < 0x7F && c != '_' && c != '=' && !(c >= '0' && c <= '9');
}

std::string_view TrimAscii(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return text;
}

// Takes exactly one of the four base words, already trimmed and without ",topup"; auto needs a
// single digit 1 to 8, so "auto=0", "auto=9" and "auto=12" are refused.
std::optional<TypingModel> ParseBase(std::string_view text) {
  TypingModel model;
  if (text == "spec") return model;
  if (text == "space") {
    model.base = ModelBase::kSpace;
    return model;
  }
  if (text == "unique") {
    model.base = ModelBase::kUnique;
    return model;
  }
  if (text.size() == 6 && text.substr(0, 5) == "auto=" && text[5] >= '1' && text[5] <= '8') {
    model.base = ModelBase::kAuto;
    model.autoKeys = text[5] - '0';
    return model;
  }
  return std::nullopt;
}

// Calls f(code) for the code of every token of an entry or word table: what follows the token's
// character (an entry file) or its run of characters of two or more bytes (a word file) up to its
// space.
template <typename F>
void ForEachTokenCode(std::string_view table, bool words, F&& f) {
  // Tokens are split at single spaces; an empty token between two spaces yields no code, nor does
  // a token whose text runs to its end.
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t space = table.find(' ', start);
    if (space == std::string_view::npos) space = table.size();
    const std::string_view token = table.substr(start, space - start);
    std::size_t text = 0;
    if (words) {
      // Word file: text + 1 < size leaves the last byte to the code, so three two-byte characters
      // followed by "ab" give text 6 and the code "ab".
      while (text + 1 < token.size() && IsHighByte(token[text]))
        text += CharWidthAt(token, text);
    } else if (!token.empty()) {
      // Entry file: one character, at least two bytes when its first byte is high, else one; a
      // two-byte character followed by "abc" gives the code "abc".
      text = IsHighByte(token[0]) ? std::max<std::size_t>(2, CharWidthAt(token, 0)) : 1;
    }
    if (text < token.size()) f(token.substr(text));
    start = space + 1;
  }
}

}  // namespace

// Bare "topup" and "spec,topup" give the same model. Only outer spaces, tabs and line ends are
// trimmed, so "space, topup" is refused: its last six bytes are not ",topup" and the whole text is
// no base.
std::optional<TypingModel> ParseTypingModel(std::string_view text) {
  text = TrimAscii(text);
  if (text == "topup") {
    TypingModel model;
    model.topup = true;
    return model;
  }
  constexpr std::string_view kTopup = ",topup";
  bool topup = false;
  if (text.size() > kTopup.size() && text.substr(text.size() - kTopup.size()) == kTopup) {
    topup = true;
    text.remove_suffix(kTopup.size());
  }
  std::optional<TypingModel> model = ParseBase(text);
  if (model) model->topup = topup;
  return model;
}

std::string TypingModelText(const TypingModel& model) {
  std::string text;
  switch (model.base) {
    case ModelBase::kSpec:
      text = "spec";
      break;
    case ModelBase::kSpace:
      text = "space";
      break;
    case ModelBase::kAuto:
      text = "auto=" + std::to_string(model.autoKeys);
      break;
    case ModelBase::kUnique:
      text = "unique";
      break;
  }
  if (model.topup) text += ",topup";
  return text;
}

EntryTyping MakeEntryTyping(const TypingModel& model, std::string_view entryTable,
                            const std::filesystem::path& entryFile) {
  if (!model.NeedsKeySet()) return MakeEntryTypingFromText(model, entryTable, std::string_view());
  const WordFile words = ReadWordFile(WordFilePathFor(entryFile), entryTable);
  return MakeEntryTypingFromText(model, entryTable, words.text);
}

EntryTyping MakeEntryTypingFromText(const TypingModel& model, std::string_view entryTable,
                                    std::string_view wordTable) {
  EntryTyping out;
  out.typing.model = model;
  if (model.NeedsKeySet()) {
    // out.keys owns the key set and out.typing.keys points at it; moving the unique_ptr keeps that
    // address, so the pointer holds while the key set is owned.
    out.keys = std::make_unique<ModelKeySet>(entryTable, wordTable);
    out.typing.keys = out.keys.get();
  }
  return out;
}

PairTyping MakePairTyping(const TypingModel& championModel, std::string_view championTable,
                          const std::filesystem::path& championFile,
                          const TypingModel& challengerModel, std::string_view challengerTable,
                          const std::filesystem::path& challengerFile) {
  PairTyping out;
  out.champion = MakeEntryTyping(championModel, championTable, championFile);
  // Both sides needing a key set over the same file and the same table text share one: the
  // challenger's typing points into out.champion.keys, so the pair must be kept and moved
  // together.
  const bool oneTable = championModel.NeedsKeySet() && challengerModel.NeedsKeySet() &&
                        championFile.lexically_normal() == challengerFile.lexically_normal() &&
                        championTable == challengerTable;
  if (oneTable) {
    out.challenger.typing.model = challengerModel;
    out.challenger.typing.keys = out.champion.typing.keys;
  } else {
    out.challenger = MakeEntryTyping(challengerModel, challengerTable, challengerFile);
  }
  return out;
}

GbkText NameWithModel(std::string_view gbkName, const TypingModel& model) {
  GbkText out(gbkName);
  // Spec leaves the name as it is; any other model appends its text, such as "space,topup",
  // between the two GBK characters written here.
  if (!model.IsSpec()) out += "\xA3\xA8" + TypingModelText(model) + "\xA3\xA9";
  return out;
}

// A trailing digit 1 to 9 marks a selection and takes any "=" before it along; otherwise a
// trailing "_" is dropped. So "ab==2" is a selection with keys "ab", "ab_" gives "ab", and "ab0"
// keeps "ab0", which holds a digit and so is not rewritable.
CodeShape ShapeOfCode(std::string_view code) {
  CodeShape shape;
  std::string_view keys = code;
  if (!keys.empty() && IsSelectionDigit(keys.back())) {
    shape.selection = true;
    keys.remove_suffix(1);
    while (!keys.empty() && keys.back() == '=')
      keys.remove_suffix(1);
  } else if (!keys.empty() && keys.back() == '_') {
    keys.remove_suffix(1);
  }
  shape.keySequence = keys;
  bool letter = false;
  bool plain = !keys.empty();
  for (const char c : keys) {
    letter = letter || IsLetter(c);
    plain = plain && IsPlainKey(c);
  }
  shape.rewritable = letter && plain;
  return shape;
}

namespace {

struct AnswerHash {
  std::size_t operator()(const ModelKeySet::Prefix& p) const {
    return std::hash<std::bitset<256>>()(p.next) * 31 + p.exact;
  }
};
struct AnswerEqual {
  bool operator()(const ModelKeySet::Prefix& a, const ModelKeySet::Prefix& b) const {
    return a.exact == b.exact && a.next == b.next;
  }
};

}  // namespace

ModelKeySet::ModelKeySet(std::string_view entryTable, std::string_view wordTable) {
  // The key sequences' bytes, counted first so that they are held once without slack.
  std::size_t bytes = 0;
  std::size_t count = 0;
  const auto measure = [&](std::string_view code) {
    bytes += ShapeOfCode(code).keySequence.size();
    ++count;
  };
  ForEachTokenCode(entryTable, false, measure);
  ForEachTokenCode(wordTable, true, measure);
  // Offsets and lengths are 32-bit; each key sequence adds at most two kept prefixes, so half the
  // range for the count keeps the kept prefixes, root included, and their answer numbers within 32
  // bits.
  if (bytes > std::numeric_limits<std::uint32_t>::max() ||
      count > std::numeric_limits<std::uint32_t>::max() / 2) {
    throw std::length_error("ModelKeySet: the key sequences hold too much");
  }
  bytes_.reserve(bytes);
  sorted_.reserve(count);
  const auto add = [&](std::string_view code) {
    const std::string_view keys = ShapeOfCode(code).keySequence;
    sorted_.push_back(Sequence{static_cast<std::uint32_t>(bytes_.size()),
                               static_cast<std::uint32_t>(keys.size())});
    bytes_.append(keys);
  };
  ForEachTokenCode(entryTable, false, add);
  ForEachTokenCode(wordTable, true, add);
  std::sort(sorted_.begin(), sorted_.end(),
            [this](const Sequence& a, const Sequence& b) { return View(a) < View(b); });

  // The kept prefixes of the sorted key sequences, walked as a trie: `path` holds the kept
  // prefixes along the previous key sequence, by increasing length, with their answers so far. A
  // prefix's answer is final once the walk leaves it; it is then stored once among the answers.
  struct Open {
    std::uint32_t length;
    std::uint32_t first;
    std::size_t kept;
    Prefix answer;
  };
  std::vector<Open> path;
  std::unordered_map<Prefix, std::uint32_t, AnswerHash, AnswerEqual> answerNumbers;
  // keep records a kept prefix by its length and the index of the first sorted key sequence that
  // begins with it, opening it on the path; close later stores its finished answer once and sets
  // its number.
  const auto keep = [&](std::size_t length, std::size_t first) {
    kept_.push_back(Kept{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(length), 0});
    path.push_back(Open{static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(first),
                        kept_.size() - 1, Prefix{}});
  };
  const auto close = [&] {
    const Open& open = path.back();
    const auto [at, added] =
        answerNumbers.emplace(open.answer, static_cast<std::uint32_t>(answers_.size()));
    if (added) answers_.push_back(open.answer);
    kept_[open.kept].answer = at->second;
    path.pop_back();
  };
  // The empty prefix is kept as the root, so path never empties inside the loop and the first key
  // of every sequence is recorded on it.
  if (!sorted_.empty()) keep(0, 0);
  std::string_view previous;
  for (std::size_t i = 0; i < sorted_.size(); ++i) {
    const std::string_view keys = View(sorted_[i]);
    const std::size_t limit = std::min(previous.size(), keys.size());
    std::size_t common = 0;
    while (common < limit && previous[common] == keys[common])
      ++common;
    // Back up to the longest kept prefix not longer than the common part; where the two part
    // within a stretch between kept prefixes, the point they part at is kept too. Its first key
    // sequence is that of the shortest kept prefix left behind, which goes on past that point.
    std::size_t first = 0;
    while (path.back().length > common) {
      first = path.back().first;
      close();
    }
    // Sorted "abc" then "abd": at "abd" common is 2, "abc" is closed, and "ab" is kept with first
    // 0, its next taking "c" here and "d" below; "a" stays unkept.
    if (path.back().length < common) {
      keep(common, first);
      // The previous key sequence went on past the point: its key continues the new prefix.
      path.back().answer.next.set(static_cast<unsigned char>(previous[common]));
    }
    // In sorted order a key sequence ending at the common part equals the previous one, or is
    // empty at the start; it only adds to the count of the prefix it ends on, and previous stays.
    if (keys.size() == common) {
      path.back().answer.exact += 1;
      continue;
    }
    // The key leading past the common part continues that prefix; the whole key sequence is then
    // kept as a prefix in its own right.
    path.back().answer.next.set(static_cast<unsigned char>(keys[common]));
    keep(keys.size(), i);
    path.back().answer.exact += 1;
    previous = keys;
  }
  while (!path.empty())
    close();
  std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
    return a.first != b.first ? a.first < b.first : a.length < b.length;
  });
  answers_.shrink_to_fit();
}

// The first sorted key sequence not below keySequence is the first to begin with it, if any does,
// so one binary search tells whether the prefix occurs and, with its length, finds its kept entry.
const ModelKeySet::Prefix* ModelKeySet::Find(std::string_view keySequence) const {
  const auto firstAt = std::lower_bound(
      sorted_.begin(), sorted_.end(), keySequence,
      [this](const Sequence& sequence, std::string_view keys) { return View(sequence) < keys; });
  if (firstAt == sorted_.end()) return nullptr;
  const std::string_view first = View(*firstAt);
  if (first.size() < keySequence.size() || first.substr(0, keySequence.size()) != keySequence)
    return nullptr;
  const auto number = static_cast<std::uint32_t>(firstAt - sorted_.begin());
  const auto length = static_cast<std::uint32_t>(keySequence.size());
  const auto kept = std::lower_bound(
      kept_.begin(), kept_.end(), std::pair(number, length), [](const Kept& k, const auto& key) {
        return k.first != key.first ? k.first < key.first : k.length < key.second;
      });
  if (kept != kept_.end() && kept->first == number && kept->length == length)
    return &answers_[kept->answer];
  if (first.size() == keySequence.size()) return nullptr;  // never so: a key sequence is kept
  // Between two kept prefixes (a key sequence equal to it would be kept): the key sequences that
  // begin with it all go on with one key.
  static const std::array<Prefix, 256> kOneKey = [] {
    std::array<Prefix, 256> prefixes;
    for (std::size_t k = 0; k < prefixes.size(); ++k)
      prefixes[k].next.set(k);
    return prefixes;
  }();
  // kOneKey[k] has no exact match and only k as a continuation: with "abc" and "abd", "a" gets the
  // answer for "b".
  return &kOneKey[static_cast<unsigned char>(first[keySequence.size()])];
}

// True when at most one key sequence equals keySequence and none goes on past it; one that begins
// no sequence at all counts as unique.
bool ModelKeySet::Unique(std::string_view keySequence) const {
  const Prefix* found = Find(keySequence);
  if (found == nullptr) return true;
  return found->exact <= 1 && found->next.none();
}

bool ModelKeySet::Continues(std::string_view keySequence, unsigned char k) const {
  const Prefix* found = Find(keySequence);
  return found != nullptr && found->next.test(k);
}

// The code stays as given under spec, for a non-rewritable item or code, and for a selection.
// Otherwise the typed head is the bare key sequence and the base picks the space: spec keeps the
// code's own "_", space always adds one, auto=4 adds one after "abc" but not "abcd", and unique
// adds one only when the key set shows another sequence equal to it or going on from it, never
// without a key set.
BaseTypedCode ApplyBase(const TypingModel& model, const ModelKeySet* keys, std::string_view code,
                        bool rewritableItem) {
  BaseTypedCode out;
  out.typed = TypedCode{code, false};
  if (model.IsSpec() || !rewritableItem) return out;
  const CodeShape shape = ShapeOfCode(code);
  if (!shape.rewritable || shape.selection) return out;
  const std::string_view k = shape.keySequence;
  bool space = code.size() > k.size();  // spec: the "_" the code has
  const ModelKeySet::Prefix* prefix = keys != nullptr ? keys->Find(k) : nullptr;
  switch (model.base) {
    case ModelBase::kSpec:
      break;
    case ModelBase::kSpace:
      space = true;
      break;
    case ModelBase::kAuto:
      space = static_cast<int>(k.size()) < model.autoKeys;
      break;
    case ModelBase::kUnique:
      space = prefix != nullptr && (prefix->exact > 1 || prefix->next.any());
      break;
  }
  out.typed = TypedCode{k, space};
  out.rewritten = true;
  out.continuations = prefix != nullptr ? &prefix->next : nullptr;
  return out;
}

// Only a rewritten code typed with a space can change, and only when a next key is given (below
// zero means none). The space is dropped unless that key selects or pages (a digit, "=" or "_") or
// continues the key sequence in the key set.
TypedCode ApplyTopup(const TypingModel& model, const BaseTypedCode& base, int nextKey) {
  TypedCode typed = base.typed;
  if (!model.topup || !base.rewritten || !typed.space || nextKey < 0) return typed;
  const auto key = static_cast<unsigned char>(nextKey);
  const bool selectsOrPages = (key >= '0' && key <= '9') || key == '=' || key == '_';
  const bool continues = base.continuations != nullptr && base.continuations->test(key);
  if (!selectsOrPages && !continues) typed.space = false;
  return typed;
}

// A single wide character, or any item longer than its first character; one single-byte character
// is not rewritable.
bool IsRewritableItem(std::string_view item) {
  return !item.empty() && (IsOneWideChar(item) || CharWidthAt(item, 0) < item.size());
}

// Prices a form without a key set: spec and unique leave it as written, while space and auto go
// through ApplyBase with no topup.
TypedCode BaseTypedForm(const TypingModel& model, std::string_view item, std::string_view form) {
  if (model.base == ModelBase::kSpec || model.base == ModelBase::kUnique) {
    return TypedCode{form, false};
  }
  return ApplyBase(model, nullptr, form, IsRewritableItem(item)).typed;
}

TypedCode ApplyTypingModel(const TypingModel& model, const ModelKeySet* keys, std::string_view code,
                           bool rewritableItem, int nextKey) {
  return ApplyTopup(model, ApplyBase(model, keys, code, rewritableItem), nextKey);
}

// Caches ApplyBase's result per character and reapplies only the topup, which depends on the next
// key; spec typing and one-byte characters return the code unchanged.
TypedCode CharTypingCache::Typed(std::string_view ch, std::string_view code, int nextKey) {
  if (typing_.IsSpec() || ch.size() < 2) return TypedCode{code, false};
  Slot& slot = ch.size() == 4
                   ? fourByteSlots_[FourByteKey(ch)]
                   : slots_.At(static_cast<std::size_t>(static_cast<unsigned char>(ch[0])) << 8 |
                               static_cast<unsigned char>(ch[1]));
  if (!slot.filled) {
    const BaseTypedCode base = ApplyBase(typing_.model, typing_.keys, code, true);
    slot.filled = true;
    slot.space = base.typed.space;
    slot.rewritten = base.rewritten;
    // The head is kept as a length and cut from the code of each later call, so a character is
    // taken to come with the same code every time.
    slot.headLength = static_cast<std::uint32_t>(base.typed.head.size());
    slot.continuations = base.continuations;
  }
  BaseTypedCode base;
  base.rewritten = slot.rewritten;
  base.typed = slot.rewritten ? TypedCode{code.substr(0, slot.headLength), slot.space}
                              : TypedCode{code, false};
  base.continuations = slot.continuations;
  return ApplyTopup(typing_.model, base, nextKey);
}

std::filesystem::path ModelFilePathFor(const std::filesystem::path& entryFile) {
  std::filesystem::path path = entryFile;
  path.replace_extension(std::string(kModelExtension));
  return path;
}

// A missing file gives the default state and model, spec. A file over kMaxModelFileBytes counts as
// malformed, not unreadable, and a malformed one keeps its first 64 bytes in text.
ModelFile ReadModelFile(const std::filesystem::path& path) {
  ModelFile file;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return file;
  ReadFailure failure = ReadFailure::kNone;
  const std::optional<std::string> bytes = TryReadRegularFile(path, &failure, kMaxModelFileBytes);
  if (failure == ReadFailure::kNotRegular) {
    file.state = ModelFileState::kNotRegular;
    return file;
  }
  if (failure == ReadFailure::kTooLarge) {
    file.state = ModelFileState::kMalformed;
    return file;
  }
  if (!bytes) {
    file.state = ModelFileState::kUnreadable;
    return file;
  }
  const std::optional<TypingModel> model = ParseTypingModel(*bytes);
  if (!model) {
    file.state = ModelFileState::kMalformed;
    file.text = bytes->substr(0, 64);
    return file;
  }
  file.state = ModelFileState::kRead;
  file.model = *model;
  return file;
}

std::string ModelFileProblem(const ModelFile& file, const std::filesystem::path& path) {
  if (file.state == ModelFileState::kMalformed)
    return path.filename().string() + ": not a typing model; the entry is typed as spec";
  if (file.state == ModelFileState::kUnreadable)
    return path.filename().string() + ": cannot be read; the entry is typed as spec";
  if (file.state == ModelFileState::kNotRegular)
    return path.filename().string() + ": not a regular file; the entry is typed as spec";
  return {};
}

// Spec is stored as no file: the file is removed, and an already absent file counts as success
// since remove reports no error for it.
bool WriteModelFile(const std::filesystem::path& path, const TypingModel& model) {
  if (!model.IsSpec()) return WriteFileAtomic(path, TypingModelText(model) + "\n");
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return !ec;
}

bool StoreModel(std::string_view gbkName, const TypingModel& model) {
  const auto fileName = GbkNameToPath(GbkText(gbkName) + GbkText(kModelExtension));
  // A name with no path form can still store spec, which needs no file; any other model fails.
  if (!fileName) return model.IsSpec();
  return WriteModelFile(ContestFolderPath() / *fileName, model);
}

}  // namespace xuanshu
