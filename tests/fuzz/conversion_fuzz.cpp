// The conversion of a pasted code table: decoding in every encoding, then BuildEntryTable, and
// the cheapest reduction of the same lines against a naive reference written from its rules.
// Input: punctuation lines (LF-separated, up to 27), NUL, the code table bytes.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "arena/table_registration.h"
#include "fuzz_support.h"
#include "registration/cheapest_reduction.h"
#include "registration/entry_table.h"
#include "text/gbk.h"

namespace {

using namespace xuanshu;

// Counts each OnCharacterAdded call so that the total can be compared with the number of distinct
// characters found in the first section of the entry table.
class CountingProgress : public ConversionProgress {
 public:
  void OnCharacterAdded(std::string_view, std::string_view) override { ++added; }
  std::size_t added = 0;
};

// Decodes the same bytes under each encoding and checks the byte accounting. A forced encoding
// drops nothing, and forced GBK returns the BOM-stripped bytes unchanged.
void CheckDecoding(std::string_view bytes) {
  const std::string_view stripped = StripUtf8Bom(bytes);
  for (const SourceEncoding encoding :
       {SourceEncoding::kAuto, SourceEncoding::kUtf8, SourceEncoding::kGbk}) {
    const GbkConversion c = DecodeToGbk(bytes, encoding, true);
    FUZZ_CHECK(c.droppedBytes <= stripped.size());
    if (encoding != SourceEncoding::kAuto) FUZZ_CHECK(c.droppedBytes == 0);
    if (encoding == SourceEncoding::kGbk) FUZZ_CHECK(c.text == stripped);
  }
  // Automatic reading prefers valid UTF-8, then valid GBK. When both are invalid, it drops exactly
  // the smaller count of invalid bytes.
  const GbkConversion automatic = DecodeToGbk(bytes, SourceEncoding::kAuto, false);
  if (IsValidUtf8(stripped)) {
    FUZZ_CHECK(automatic.droppedBytes == 0);
    FUZZ_CHECK(automatic.text == Utf8ToGbk(stripped).text);
  } else if (InvalidGbkBytes(stripped, nullptr) == 0) {
    FUZZ_CHECK(automatic.droppedBytes == 0 && automatic.text == stripped);
  } else {
    // The closer encoding: the fewer invalid bytes, all of them dropped and counted.
    const std::size_t asUtf8 = InvalidUtf8Bytes(stripped, nullptr);
    const std::size_t asGbk = InvalidGbkBytes(stripped, nullptr);
    FUZZ_CHECK(automatic.droppedBytes == std::min(asUtf8, asGbk));
    // GBK is chosen only when it has strictly fewer invalid bytes than UTF-8, so a tie is never
    // read as GBK.
    if (automatic.readAs == SourceEncoding::kGbk) {
      FUZZ_CHECK(asGbk < asUtf8);
      FUZZ_CHECK(InvalidGbkBytes(automatic.text, nullptr) == 0);
    }
  }
}

// Pads a code shorter than four bytes with '_' and lowercases ASCII letters, so "Ab" and "ab_"
// both fold to "ab_" and count as one code.
std::string Folded(std::string_view code) {
  std::string out(code);
  if (out.size() < 4) out += '_';
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Returns true for an empty code too, since all_of holds on an empty range.
bool OnlyLetters(std::string_view code) {
  return std::all_of(code.begin(), code.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The cheapest reduction as its rules say it, with lists and linear searches.
struct NaiveChoice {
  std::string text;
  std::string code;  // the chosen code as the text's line writes it
  std::string form;
  // Key count of the chosen form, the smallest value in costs.
  std::size_t cost = 0;
  std::vector<std::size_t> costs;  // of every form of the text
  // Index of the chosen code among the text's codes, deduplicated by fold and kept in line order;
  // 0 is the first code.
  std::size_t rank = 0;
  // One-based place of the text among the texts that share the chosen code's folded form.
  std::size_t position = 0;
};
// Gathers the entry lines and lists texts per folded code in order of first appearance. For each
// text, it builds one form per code and keeps the cheapest.
std::vector<NaiveChoice> NaiveReduction(std::string_view table, const FormKeys& keysOf,
                                        bool characters) {
  std::vector<std::pair<std::string, std::string>> lines;
  ForEachCodeTableLine(table, [&](std::string_view line) {
    CodeTableLine read;
    if (ReadCodeTableLine(line, read) == CodeTableLineKind::kEntry)
      lines.emplace_back(std::string(read.text), std::string(read.code));
  });
  const auto isCharacter = [](const std::string& text) { return IsOneWideChar(text); };
  std::map<std::string, std::vector<std::string>> candidates;  // folded code → texts
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> codesOf;  // text → its codes, as written
  for (const auto& line : lines) {
    const std::string& text = line.first;
    const std::string& code = line.second;
    // In the character pass, words never enter the candidate lists, so they cannot push a
    // character to a later position. In the word pass, characters do enter them.
    if (characters && !isCharacter(text)) continue;
    std::vector<std::string>& list = candidates[Folded(code)];
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    if (!codesOf.contains(text)) order.push_back(text);
    std::vector<std::string>& codes = codesOf[text];
    if (std::none_of(codes.begin(), codes.end(),
                     [&](const std::string& c) { return Folded(c) == Folded(code); })) {
      codes.push_back(code);
    }
  }
  std::vector<NaiveChoice> out;
  for (const std::string& text : order) {
    // order also holds texts of the other kind, which are skipped here.
    if (isCharacter(text) != characters) continue;
    NaiveChoice choice;
    choice.text = text;
    std::string keys;
    for (std::size_t rank = 0; rank < codesOf[text].size(); ++rank) {
      const std::string& code = codesOf[text][rank];
      const std::vector<std::string>& list = candidates[Folded(code)];
      const std::size_t p =
          static_cast<std::size_t>(std::find(list.begin(), list.end(), text) - list.begin()) + 1;
      std::string form;
      // Position 1 keeps the code, padded to four with '_'. A later position drops the underscores
      // and appends (p-1)/7 '=' marks and the digit '1'+(p-1)%7: p=2 gives "ab2", p=8 gives "ab=1"
      // and p=9 gives "ab=2".
      if (p == 1) {
        form = code.size() < 4 ? code + "_" : code;
      } else {
        for (const char c : code) {
          if (c != '_') form += c;
        }
        form += std::string((p - 1) / 7, '=') + static_cast<char>('1' + (p - 1) % 7);
      }
      keysOf(text, form, keys);
      choice.costs.push_back(keys.size());
      // Rank 0 always seeds the choice; a later code replaces it only with strictly fewer keys, so
      // a tie keeps the earlier code.
      if (rank == 0 || keys.size() < choice.cost) {
        choice.code = code;
        choice.form = form;
        choice.cost = keys.size();
        choice.rank = rank;
        choice.position = p;
      }
    }
    out.push_back(std::move(choice));
  }
  return out;
}

// Compares ReduceToCheapest with the naive version: the "text form " tokens of characters and
// words, the count of texts whose chosen code is not their first, and the count whose chosen form
// needs a selection suffix.
void CheckCheapestReduction(std::string_view table, const FormKeys& keysOf) {
  ConversionProgress none;
  const ReducedTable reduced = ReduceToCheapest(table, keysOf, {true, false}, none);
  const std::vector<NaiveChoice> chars = NaiveReduction(table, keysOf, true);
  std::string expected;
  std::size_t later = 0;
  std::size_t selection = 0;
  std::map<std::string, const NaiveChoice*> byForm;
  for (const NaiveChoice& c : chars) {
    expected += c.text + c.form + " ";
    later += c.rank != 0 ? 1 : 0;
    selection += c.position > 1 ? 1 : 0;
    FUZZ_CHECK(c.cost == *std::min_element(c.costs.begin(), c.costs.end()));
    // Forms of codes made of letters alone never meet: no two characters share one.
    const auto [other, fresh] = byForm.emplace(Folded(c.form), &c);
    FUZZ_CHECK(fresh || !OnlyLetters(c.code) || !OnlyLetters(other->second->code));
  }
  FUZZ_CHECK(reduced.characters == expected);
  FUZZ_CHECK(reduced.counts.laterCode == later);
  FUZZ_CHECK(reduced.counts.selection == selection);
  std::string expectedWords;
  for (const NaiveChoice& w : NaiveReduction(table, keysOf, false))
    expectedWords += w.text + w.form + " ";
  FUZZ_CHECK(reduced.words == expectedWords);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 2);
  PunctuationCodes punctuation{};
  std::size_t row = 0;
  // Reads at most punctuation.size() lines; a last line without LF takes the rest of the part.
  for (std::string_view rest = parts[0]; !rest.empty() && row < punctuation.size(); ++row) {
    const std::size_t lf = rest.find('\n');
    punctuation[row] = GbkText(rest.substr(0, lf));
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  }
  // Decoding is checked on the raw bytes, BOM included.
  CheckDecoding(parts[1]);

  const GbkText table = DecodeToGbk(parts[1], SourceEncoding::kAuto, true).text;
  CountingProgress progress;
  const GbkText entry = BuildEntryTable(table, punctuation, progress);
  // Sections 2 to 4 depend on the punctuation only; the first section comes before them.
  const GbkText tail = BuildEntryTable("", punctuation);
  FUZZ_CHECK(entry.size() >= tail.size() && entry.ends_with(tail));
  // The first section is whatever precedes the punctuation-only sections.
  const std::string_view first(entry.data(), entry.size() - tail.size());

  // Each character once, in tokens "character code " with a whole character of two or four
  // bytes and a code.
  std::set<std::string_view> seen;
  // Every token must end in a space, so the section cannot end in the middle of a token.
  for (std::size_t pos = 0; pos < first.size();) {
    const std::size_t space = first.find(' ', pos);
    FUZZ_CHECK(space != std::string_view::npos);
    const std::string_view token = first.substr(pos, space - pos);
    FUZZ_CHECK(token.size() >= 3);
    const std::string_view ch = token.substr(0, CharWidthAt(token, 0));
    FUZZ_CHECK(ch.size() >= 2 && IsWholeCharacter(ch));
    FUZZ_CHECK(seen.insert(ch).second);
    // Each character written must occur somewhere in the decoded table.
    FUZZ_CHECK(table.find(ch) != GbkText::npos);
    const std::string_view code = token.substr(2);
    FUZZ_CHECK(code.find_first_of("\r\n") == std::string_view::npos);
    pos = space + 1;
  }
  // The progress callback fires once per distinct character written.
  FUZZ_CHECK(progress.added == seen.size());

  // Checked with two key measures, the form's own keys and the "space" typing model, so the
  // cheapest choice is tested under differing costs.
  CheckCheapestReduction(table, FormOwnKeys);
  CheckCheapestReduction(table, FormKeysOf(*ParseTypingModel("space")));
  return 0;
}
