// The conversion of a pasted code table: decoding in every encoding, then BuildEntryTable.
// Input: punctuation lines (LF-separated, up to 27), NUL, the code table bytes.
#include <set>

#include "fuzz_support.h"
#include "registration/entry_table.h"
#include "text/gbk.h"

namespace {

using namespace xuanshu;

class CountingProgress : public ConversionProgress {
 public:
  void OnCharacterAdded(std::string_view, std::string_view) override { ++added; }
  std::size_t added = 0;
};

void CheckDecoding(std::string_view bytes) {
  const std::string_view stripped = StripUtf8Bom(bytes);
  for (const SourceEncoding encoding :
       {SourceEncoding::kAuto, SourceEncoding::kUtf8, SourceEncoding::kGbk}) {
    const GbkConversion c = DecodeToGbk(bytes, encoding, true);
    FUZZ_CHECK(c.droppedBytes <= stripped.size());
    if (encoding != SourceEncoding::kAuto) FUZZ_CHECK(c.droppedBytes == 0);
    if (encoding == SourceEncoding::kGbk) FUZZ_CHECK(c.text == stripped);
  }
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
    if (automatic.readAs == SourceEncoding::kGbk) {
      FUZZ_CHECK(asGbk < asUtf8);
      FUZZ_CHECK(InvalidGbkBytes(automatic.text, nullptr) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 2);
  PunctuationCodes punctuation{};
  std::size_t row = 0;
  for (std::string_view rest = parts[0]; !rest.empty() && row < punctuation.size(); ++row) {
    const std::size_t lf = rest.find('\n');
    punctuation[row] = GbkText(rest.substr(0, lf));
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  }
  CheckDecoding(parts[1]);

  const GbkText table = DecodeToGbk(parts[1], SourceEncoding::kAuto, true).text;
  CountingProgress progress;
  const GbkText entry = BuildEntryTable(table, punctuation, progress);
  // Sections 2 to 4 depend on the punctuation only; the first section comes before them.
  const GbkText tail = BuildEntryTable("", punctuation);
  FUZZ_CHECK(entry.size() >= tail.size() && entry.ends_with(tail));
  const std::string_view first(entry.data(), entry.size() - tail.size());

  // Each character once, in tokens "character code " with a whole character of two or four
  // bytes and a code.
  std::set<std::string_view> seen;
  for (std::size_t pos = 0; pos < first.size();) {
    const std::size_t space = first.find(' ', pos);
    FUZZ_CHECK(space != std::string_view::npos);
    const std::string_view token = first.substr(pos, space - pos);
    FUZZ_CHECK(token.size() >= 3);
    const std::string_view ch = token.substr(0, CharWidthAt(token, 0));
    FUZZ_CHECK(ch.size() >= 2 && IsWholeCharacter(ch));
    FUZZ_CHECK(seen.insert(ch).second);
    FUZZ_CHECK(table.find(ch) != GbkText::npos);
    const std::string_view code = token.substr(2);
    FUZZ_CHECK(code.find_first_of("\r\n") == std::string_view::npos);
    pos = space + 1;
  }
  FUZZ_CHECK(progress.added == seen.size());
  return 0;
}
