// The typing model of an entry: how the input method commits what is typed, and so which keys a
// contestant really presses for each code of its table.
//
// A model is written `BASE[,topup]`, or `topup` alone for `spec,topup`. BASE is one of
//   spec    the codes as the table gives them (the default; the race is unchanged);
//   space   no code commits itself: every first-candidate code ends in "_";
//   auto=N  (N = 1 … 8) a first-candidate code with at least N keys loses its "_", one with fewer
//           keys gets one;
//   unique  a first-candidate code commits itself when no other entry of the table has a key
//           sequence that begins with it or equals it; otherwise it keeps or gets its "_".
// `topup`, applied after BASE between successive items a side types, drops the "_" that ends an
// item's code when the next item's code begins with a key k that is neither a digit, "=" nor the
// space, and the item's key sequence followed by k is no prefix of a key sequence of the table: k
// then both commits the item and starts the next one. The last item keeps its "_".
//
// A code's key sequence is the code without its trailing "_" and without a selection suffix (the
// "=" keys and a final digit 1 … 9); a first-candidate code is one that does not end in a
// selection digit. Only the codes of two-byte characters and of words whose key sequence holds a
// letter and otherwise only printable ASCII keys other than "_", "=" and digits are rewritten.
//
// The table is the entry file's tokens and the words of its word file; key sequences compare
// exactly, case included.
#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/gbk.h"
#include "text/paged_slots.h"

namespace xuanshu {

enum class ModelBase { kSpec, kSpace, kAuto, kUnique };

struct TypingModel {
  ModelBase base = ModelBase::kSpec;
  int autoKeys = 4;  // N of auto=N (1 … 8); unused by the other bases
  bool topup = false;

  // Whether the model types every code as the table gives it.
  bool IsSpec() const { return base == ModelBase::kSpec && !topup; }
  // Whether the model asks the table's key sequences (unique or topup).
  bool NeedsKeySet() const { return base == ModelBase::kUnique || topup; }
  bool operator==(const TypingModel& other) const {
    return base == other.base && topup == other.topup &&
           (base != ModelBase::kAuto || autoKeys == other.autoKeys);
  }
};

// Reads a model text ("spec", "space", "auto=3", "unique", any of them followed by ",topup", or
// "topup" alone). ASCII white space around the text is ignored; nothing else is accepted.
std::optional<TypingModel> ParseTypingModel(std::string_view text);

// The model's text as ParseTypingModel reads it: "spec", "space", "auto=3", "unique,topup",
// "spec,topup".
std::string TypingModelText(const TypingModel& model);

// What a code is made of.
struct CodeShape {
  std::string_view keySequence;
  bool selection = false;   // ends in a selection digit
  bool rewritable = false;  // the key sequence holds a letter and only the allowed keys
};
CodeShape ShapeOfCode(std::string_view code);

// The key sequences of a table and all their prefixes. Only the prefixes where something happens
// are kept (a key sequence ends there, or key sequences part): with the key sequences sorted, they
// are found in time linear in the tables' bytes (a sort aside), and their number is at most twice
// that of the key sequences, however long a code. A prefix between two of them has one key that
// continues it. A question costs two binary searches and allocates nothing.
//
// The set holds the bytes of the key sequences once, the sorted key sequences as offsets into
// them (8 bytes each), the kept prefixes by the first key sequence that begins with them (12 bytes
// each) and each distinct answer once: at most a small multiple of the tables' bytes.
class ModelKeySet {
 public:
  // `entryTable` is the entry file's text, `wordTable` the word file's text (may be empty).
  // Throws std::length_error when the key sequences hold 4 GiB or more.
  ModelKeySet(std::string_view entryTable, std::string_view wordTable);

  // Whether no key sequence of the table but (at most) one equal to `keySequence` itself begins
  // with `keySequence`: the input method can commit it as soon as it is typed.
  bool Unique(std::string_view keySequence) const;
  // Whether `keySequence` followed by the key `k` begins a key sequence of the table (or is one).
  bool Continues(std::string_view keySequence, unsigned char k) const;

  // The number of prefixes kept (the empty one included once anything was read).
  std::size_t prefixCount() const { return kept_.size(); }

  struct Prefix {
    std::uint32_t exact = 0;  // key sequences equal to the prefix
    std::bitset<256> next;    // keys that continue it
  };
  // The prefix `keySequence`, or null when no key sequence begins with it. The answer stays valid
  // as long as the set.
  const Prefix* Find(std::string_view keySequence) const;

 private:
  struct Sequence {
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Kept {
    std::uint32_t first;   // the first sorted key sequence that begins with the prefix
    std::uint32_t length;  // the prefix's length
    std::uint32_t answer;  // into answers_
  };
  std::string_view View(const Sequence& sequence) const {
    return std::string_view(bytes_).substr(sequence.offset, sequence.length);
  }

  std::string bytes_;             // every key sequence's bytes, one after another
  std::vector<Sequence> sorted_;  // every key sequence, in byte order
  std::vector<Kept> kept_;        // by first, then length
  std::vector<Prefix> answers_;   // each distinct answer once
};

// The code a side types for one item under a model. `code` is the item's code as the race gives
// it; `item` tells whether it is a two-byte character or a word (`rewritable` items) or anything
// else (left as it is). `nextKey` is the first key of the next item's code, or -1 when there is
// no next item or its code is empty. `keys` may be null when !model.NeedsKeySet().
// The result is the code's key sequence part, possibly followed by "_": `head` is a view into
// `code`, `space` tells whether a "_" follows.
struct TypedCode {
  std::string_view head;
  bool space = false;

  std::size_t size() const { return head.size() + (space ? 1 : 0); }
  GbkText Text() const { return space ? GbkText(head) + "_" : GbkText(head); }
  void AppendTo(GbkText& out) const {
    out.append(head);
    if (space) out += '_';
  }
};
TypedCode ApplyTypingModel(const TypingModel& model, const ModelKeySet* keys, std::string_view code,
                           bool rewritableItem, int nextKey);

// ApplyTypingModel in two steps: what BASE makes of a code, with what top-up needs to know of it
// (whether it is rewritten, and the keys that continue its key sequence), and then top-up against
// the next key. The second step costs no look-up.
struct BaseTypedCode {
  TypedCode typed;
  bool rewritten = false;  // a rewritable first-candidate code
  const std::bitset<256>* continuations = nullptr;
};
BaseTypedCode ApplyBase(const TypingModel& model, const ModelKeySet* keys, std::string_view code,
                        bool rewritableItem);
TypedCode ApplyTopup(const TypingModel& model, const BaseTypedCode& base, int nextKey);

// Whether the races rewrite the code of `item` (GBK): a two-byte character or a word.
bool IsRewritableItem(std::string_view item);

// What a model's BASE makes of `form`, a code that `item` could be given, before any table
// exists to ask: under space and auto=N their rewrite (ApplyBase without a key set); under spec
// and unique the form as it stands (unique's rewrite depends on the table that the choice makes).
// Top-up plays no part. `head` is a view into `form`.
TypedCode BaseTypedForm(const TypingModel& model, std::string_view item, std::string_view form);

// A side's model with the key set it asks (null when the model needs none), as the races take it.
struct SideTyping {
  TypingModel model;
  const ModelKeySet* keys = nullptr;

  bool IsSpec() const { return model.IsSpec(); }
  TypedCode Apply(std::string_view code, bool rewritableItem, int nextKey) const {
    return ApplyTypingModel(model, keys, code, rewritableItem, nextKey);
  }
};

// An entry's typing under `model`, with the key set of its table (the entry file's text and the
// word file beside `entryFile`, when usable) when the model asks it. Movable: `typing.keys`
// points into `keys`.
struct EntryTyping {
  std::unique_ptr<ModelKeySet> keys;
  SideTyping typing;
};
EntryTyping MakeEntryTyping(const TypingModel& model, std::string_view entryTable,
                            const std::filesystem::path& entryFile);
// The same with the word table's text given (empty: no words).
EntryTyping MakeEntryTypingFromText(const TypingModel& model, std::string_view entryTable,
                                    std::string_view wordTable);

// The typings of a race's two sides, each under its own model. When both sides are one entry
// file with one table and both models ask a key set, it is built once: the challenger's typing
// then points into the champion's key set (`challenger.keys` is null).
struct PairTyping {
  EntryTyping champion;
  EntryTyping challenger;
};
PairTyping MakePairTyping(const TypingModel& championModel, std::string_view championTable,
                          const std::filesystem::path& championFile,
                          const TypingModel& challengerModel, std::string_view challengerTable,
                          const std::filesystem::path& challengerFile);

// The name as reports show it: followed by the model in full-width brackets, "五笔（unique）",
// when the model is not spec; the name alone otherwise. GBK.
GbkText NameWithModel(std::string_view gbkName, const TypingModel& model);

// What a side's model makes of the code of each character of two or more bytes, worked out once per
// character (a race asks it for every race character).
class CharTypingCache {
 public:
  explicit CharTypingCache(const SideTyping& typing) : typing_(typing) {}

  const SideTyping& typing() const { return typing_; }
  // The typed code of the character `ch` (two or four bytes) whose code is `code` (the same code
  // every time for the same character), before the next key `nextKey`; `head` is a view into
  // `code`.
  TypedCode Typed(std::string_view ch, std::string_view code, int nextKey);

 private:
  struct Slot {
    bool filled = false;
    bool space = false;
    bool rewritten = false;
    std::uint32_t headLength = 0;
    const std::bitset<256>* continuations = nullptr;
  };
  SideTyping typing_;
  PagedSlots<Slot, 0x10000> slots_;                        // by the character's two bytes
  std::unordered_map<std::uint32_t, Slot> fourByteSlots_;  // by FourByteKey
};

// The first key of a code, or -1 for an empty code.
inline int FirstKeyOf(std::string_view code) {
  return code.empty() ? -1 : static_cast<unsigned char>(code.front());
}

// NAME.MODEL beside the entry file NAME.TXT.
std::filesystem::path ModelFilePathFor(const std::filesystem::path& entryFile);

enum class ModelFileState { kAbsent, kRead, kMalformed, kUnreadable, kNotRegular };

// The most a model file is read: a model is one short line.
inline constexpr std::size_t kMaxModelFileBytes = 4096;

struct ModelFile {
  ModelFileState state = ModelFileState::kAbsent;
  TypingModel model;  // spec unless kRead
  std::string text;   // the file's text when malformed, for the message
};

// Reads a model file: absent means spec; a malformed or unreadable file, one larger than
// kMaxModelFileBytes, or something that is no regular file (never opened so that it could block)
// reads as spec and says so.
ModelFile ReadModelFile(const std::filesystem::path& path);

// A short English message for a model file that is malformed or unreadable; empty otherwise.
std::string ModelFileProblem(const ModelFile& file, const std::filesystem::path& path);

// Writes `model` at `path` (one line, atomically), or removes that file for spec. True when the
// file now says what the model says.
bool WriteModelFile(const std::filesystem::path& path, const TypingModel& model);

// WriteModelFile for the contest folder's name + ".MODEL".
bool StoreModel(std::string_view gbkName, const TypingModel& model);

}  // namespace xuanshu
