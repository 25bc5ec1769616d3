// Corpus lists and frequency lists: whatever the bytes, a list is refused with one line naming its
// file, or read into what the race relies on: a list of articles, each with a weight from 1 to the
// largest, none the list itself; a frequency list of distinct items, each something to type (one
// character in a character list) with a count from 1 to the largest.
// Input: a byte (bits 0–1: a list of articles, a character list or a word list; bits 2–3: the
// encoding), then the list's bytes. An article whose name holds "bad" cannot be read, one holding
// "dir" is a folder.
#include <set>

#include "arena/corpus.h"
#include "fuzz_support.h"

namespace {

using namespace xuanshu;
namespace fs = std::filesystem;

void CheckError(const CorpusError& error) {
  FUZZ_CHECK(static_cast<bool>(error));
  const std::string message = CorpusErrorMessage(error);
  FUZZ_CHECK(!message.empty());
  // One line: a line of the list never holds a line feed (a carriage return it may quote is made
  // printable where the message is shown).
  FUZZ_CHECK(message.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] & 3;
  const SourceEncoding encoding = (data[0] >> 2 & 3) == 1   ? SourceEncoding::kGbk
                                  : (data[0] >> 2 & 3) == 2 ? SourceEncoding::kUtf8
                                                            : SourceEncoding::kAuto;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path listPath = "/lists/list.txt";
  CorpusError error;
  if (kind == 0) {
    const ArticleChecker check = [&](const fs::path& article) {
      const std::string name = article.string();
      if (article == listPath) return CorpusProblem::kNamesItself;
      if (name.find("bad") != std::string::npos) return CorpusProblem::kUnreadable;
      if (name.find("dir") != std::string::npos) return CorpusProblem::kNotAFile;
      return CorpusProblem::kNone;
    };
    const std::optional<std::vector<CorpusSource>> sources =
        ParseCorpusList(bytes, listPath, check, error);
    if (!sources) {
      CheckError(error);
      return 0;
    }
    FUZZ_CHECK(!error);
    FUZZ_CHECK(!sources->empty());
    for (const CorpusSource& source : *sources) {
      FUZZ_CHECK(source.kind == CorpusSourceKind::kArticle);
      FUZZ_CHECK(source.weight >= 1 && source.weight <= kMaxCorpusWeight);
      FUZZ_CHECK(check(source.path) == CorpusProblem::kNone);
    }
    return 0;
  }
  const bool words = kind != 1;
  const std::optional<CorpusSource> list =
      ParseFrequencyList(bytes, "/lists/freq.txt", words, encoding, error);
  if (!list) {
    CheckError(error);
    return 0;
  }
  FUZZ_CHECK(!error);
  FUZZ_CHECK(list->IsList());
  FUZZ_CHECK(!list->items.empty());
  std::set<GbkText> seen;
  for (const FrequencyItem& item : list->items) {
    FUZZ_CHECK(item.count >= 1 && item.count <= kMaxCorpusWeight);
    FUZZ_CHECK(!item.text.empty());
    FUZZ_CHECK(seen.insert(item.text).second);
    if (!words) FUZZ_CHECK(CharWidthAt(item.text, 0) == item.text.size());
  }
  return 0;
}
