/*
 * Reads a corpus in three forms into CorpusSource values: a folder of .txt files, a list file that
 * names articles with optional weights, and a frequency list of texts and counts. It also reads
 * each article's text when asked. ReadCorpusPath and ReadFrequencyList open the files and pass the
 * bytes to ParseCorpusList and ParseFrequencyList. These go line by line through ForEachLine and
 * stop at the first bad line, leaving its problem, file, line number and detail in the caller's
 * CorpusError. CorpusErrorMessage turns that record into English. CheckCorpusArticles reads every
 * article once, one at a time, before a race.
 */
#include "arena/corpus.h"

#include <unordered_map>
#include <utility>

#include "arena/race.h"
#include "platform/files.h"
#include "platform/folder_files.h"
#include "text/gbk_converter.h"
#include "text/sha256.h"

namespace xuanshu {
namespace fs = std::filesystem;

namespace {

std::optional<std::int64_t> ParseWhole(std::string_view text) {
  // At most 13 digits keeps value * 10 far inside 64 bits. Signs and inner spaces are refused, and
  // leading zeros are accepted ("0007" is 7). "1000000000000" passes, while "1000000000001" fails
  // the range check.
  if (text.empty() || text.size() > 13) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxCorpusWeight) return std::nullopt;
  return value;
}

std::string_view TrimSpaces(std::string_view text) {
  // Trims only spaces, not tabs; a text of spaces alone gives empty, which ParseWhole refuses.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Calls f(line, number) for every line of `text` (LF or CR LF ends a line), without its end.
template <typename F>
bool ForEachLine(std::string_view text, F&& f) {
  std::int64_t number = 0;
  // Lines are numbered from 1. Empty text calls f never, and a final LF adds no empty line, so
  // "a\n\nb\n" gives three lines, the second one empty. The walk stops as soon as f returns false.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!f(line, ++number)) return false;
    start = end + 1;
  }
  return true;
}

bool IsBlankLine(std::string_view line) {
  // Spaces and tabs only; an empty line is blank.
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

CorpusError ErrorAt(CorpusProblem problem, const fs::path& path, std::int64_t line = 0,
                    std::string detail = {}) {
  return CorpusError{problem, path, line, std::move(detail)};
}

// A line of a file quoted in a message: cut after 60 bytes at a character boundary.
std::string Quoted(std::string_view utf8) {
  if (utf8.size() <= 60) return std::string(utf8);
  std::size_t cut = 60;
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls just before a lead byte
  // and no character is split. utf8[60] exists because the size is past 60.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(utf8.substr(0, cut)) + "...";
}

CorpusProblem CheckArticle(const fs::path& article, const fs::path& listPath) {
  switch (CheckReadableFile(article)) {
    case FileState::kUnreadable:
      return CorpusProblem::kUnreadable;
    case FileState::kNotAFile:
      return CorpusProblem::kNotAFile;
    case FileState::kReadable:
      break;
  }
  // The self-reference test runs only when a list path is given; ArticleSource and
  // ReadFrequencyList pass none.
  if (!listPath.empty() && SameFile(article, listPath)) return CorpusProblem::kNamesItself;
  return CorpusProblem::kNone;
}

std::optional<std::string> ReadFile(const fs::path& path, CorpusError& error) {
  ReadFailure failure = ReadFailure::kNone;
  std::optional<std::string> bytes = TryReadWholeFile(path, &failure);
  // `error` is written only on failure; a too-large file gets its own problem, and every other
  // failure counts as unreadable.
  if (!bytes) {
    error = ErrorAt(
        failure == ReadFailure::kTooLarge ? CorpusProblem::kTooLarge : CorpusProblem::kUnreadable,
        path);
  }
  return bytes;
}

}  // namespace

std::string CorpusErrorMessage(const CorpusError& e) {
  const std::string path = e.path.string();
  // The "path line N: " prefix appears only for problems tied to a line.
  const std::string at = e.line > 0 ? path + " line " + std::to_string(e.line) + ": " : "";
  switch (e.problem) {
    case CorpusProblem::kNone:
      return {};
    case CorpusProblem::kUnreadable:
      // With a detail, the line names what could not be read: an article path or "an empty path".
      return e.detail.empty() ? "cannot read " + path : at + "cannot read " + e.detail;
    case CorpusProblem::kTooLarge:
      return path + " is too large to read";
    case CorpusProblem::kNotAFile:
      return e.detail.empty() ? path + " is not a file"
                              : at + e.detail + " is a folder or no regular file";
    case CorpusProblem::kEmptyFolder:
      return "the folder " + path + " holds no .txt file";
    case CorpusProblem::kEmptyList:
      return path + " names no article";
    case CorpusProblem::kBadBytes:
      return at + "bytes that are no text in the list's encoding";
    case CorpusProblem::kNoTab:
      return at + "no TAB between the text and its count";
    case CorpusProblem::kExtraTab:
      return at + "more than one TAB";
    case CorpusProblem::kBadWeight:
      return at + "the weight \"" + Quoted(e.detail) +
             "\" is not a whole number from 1 to 1000000000000";
    case CorpusProblem::kBadCount:
      return at + "the count \"" + Quoted(e.detail) +
             "\" is not a whole number from 1 to 1000000000000";
    case CorpusProblem::kNamesItself:
      return at + "the list names itself";
    case CorpusProblem::kNotOneChar:
      return at + "\"" + Quoted(e.detail) + "\" is not one character";
    case CorpusProblem::kBlankItem:
      return at + "the text holds nothing to type";
    case CorpusProblem::kBlankArticle:
      return "the article " + path + " holds nothing to race";
    case CorpusProblem::kStandardInput:
      return "standard input (-) cannot be one of several articles";
    case CorpusProblem::kTooMuch:
      // With a line, the sum of one frequency-list text passed the cap; without one, the message
      // speaks of the whole corpus.
      return e.line > 0 ? at + "the counts of one text add up past 1000000000000"
                        : "the weighted totals of the corpus pass what 64 bits hold";
  }
  return {};
}

std::optional<std::vector<CorpusSource>> ParseCorpusList(std::string_view bytes,
                                                         const fs::path& listPath,
                                                         const ArticleChecker& check,
                                                         CorpusError& error) {
  const std::string_view stripped = StripUtf8Bom(bytes);
  // Paths are UTF-8; a list written in GBK is read as GBK.
  const std::string text = IsValidUtf8(stripped) ? std::string(stripped) : GbkToUtf8(stripped);
  const fs::path folder = listPath.parent_path();
  std::vector<CorpusSource> sources;
  const bool ok = ForEachLine(text, [&](std::string_view line, std::int64_t number) {
    if (IsBlankLine(line)) return true;
    CorpusSource source;
    const std::size_t tab = line.find('\t');
    // With no TAB the whole line is the path and the weight stays 1.
    std::string_view name = line.substr(0, tab);
    if (tab != std::string_view::npos) {
      const std::string_view rest = line.substr(tab + 1);
      if (rest.find('\t') != std::string_view::npos) {
        error = ErrorAt(CorpusProblem::kExtraTab, listPath, number);
        return false;
      }
      // The weight is trimmed of spaces before parsing, but the error quotes the text after the
      // TAB untrimmed.
      const std::optional<std::int64_t> weight = ParseWhole(TrimSpaces(rest));
      if (!weight) {
        error = ErrorAt(CorpusProblem::kBadWeight, listPath, number, std::string(rest));
        return false;
      }
      source.weight = *weight;
    }
    // Checked after the weight, so a line "\t5" reports an empty path rather than a weight
    // problem.
    if (IsBlankLine(name)) {
      error = ErrorAt(CorpusProblem::kUnreadable, listPath, number, "an empty path");
      return false;
    }
    const fs::path given(name);
    // A relative path joins the list's folder, not the working folder, and `check` sees that
    // joined path.
    source.path = given.is_absolute() ? given : folder / given;
    if (const CorpusProblem problem = check(source.path); problem != CorpusProblem::kNone) {
      error = ErrorAt(problem, listPath, number, source.path.string());
      return false;
    }
    // The same article named twice stays as two sources, each with its own weight.
    sources.push_back(std::move(source));
    return true;
  });
  if (!ok) return std::nullopt;
  // A file of blank lines alone ends here.
  if (sources.empty()) {
    error = ErrorAt(CorpusProblem::kEmptyList, listPath);
    return std::nullopt;
  }
  return sources;
}

std::optional<std::vector<CorpusSource>> ReadCorpusPath(const fs::path& path, CorpusError& error) {
  // Each file of a folder becomes a source of weight 1 without going through CheckArticle.
  if (IsFolder(path)) {
    const std::optional<std::vector<fs::path>> files = ListFolderFiles(path, ".txt");
    if (!files) {
      error = ErrorAt(CorpusProblem::kUnreadable, path);
      return std::nullopt;
    }
    if (files->empty()) {
      error = ErrorAt(CorpusProblem::kEmptyFolder, path);
      return std::nullopt;
    }
    std::vector<CorpusSource> sources;
    for (const fs::path& file : *files) {
      CorpusSource source;
      source.path = file;
      sources.push_back(std::move(source));
    }
    return sources;
  }
  const std::optional<std::string> bytes = ReadFile(path, error);
  if (!bytes) return std::nullopt;
  // The checker is bound to this list's path, so a line naming the list itself is refused.
  return ParseCorpusList(
      *bytes, path, [&](const fs::path& article) { return CheckArticle(article, path); }, error);
}

std::optional<CorpusSource> ArticleSource(const fs::path& path, CorpusError& error) {
  // "-" is refused before any file check is made.
  if (path == "-") {
    error = ErrorAt(CorpusProblem::kStandardInput, path);
    return std::nullopt;
  }
  if (const CorpusProblem problem = CheckArticle(path, {}); problem != CorpusProblem::kNone) {
    error = ErrorAt(problem, path);
    return std::nullopt;
  }
  CorpusSource source;
  source.path = path;
  return source;
}

std::optional<CorpusSource> ParseFrequencyList(std::string_view bytes, const fs::path& path,
                                               bool words, SourceEncoding encoding,
                                               CorpusError& error) {
  const std::string_view stripped = StripUtf8Bom(bytes);
  // kAuto settles the encoding once for the whole file; kUtf8 forces UTF-8, so each invalid line
  // is then refused.
  const bool utf8 = encoding == SourceEncoding::kUtf8 ||
                    (encoding == SourceEncoding::kAuto && IsValidUtf8(stripped));
  CorpusSource list;
  list.kind = words ? CorpusSourceKind::kWordList : CorpusSourceKind::kCharList;
  list.path = path;
  std::unordered_map<GbkText, std::size_t> indexOf;
  Utf8ToGbkConverter converter;
  const bool ok = ForEachLine(stripped, [&](std::string_view line, std::int64_t number) {
    if (IsBlankLine(line)) return true;
    GbkText gbk;
    if (utf8) {
      if (!IsValidUtf8(line)) {
        error = ErrorAt(CorpusProblem::kBadBytes, path, number);
        return false;
      }
      const GbkConversion converted = converter.Convert(line);
      // A line holding a character GBK cannot hold is skipped and counted, not refused.
      if (converted.unconvertible != 0) {
        ++list.skippedLines;
        return true;
      }
      gbk = converted.text;
    } else {
      if (InvalidGbkBytes(line, nullptr) != 0) {
        error = ErrorAt(CorpusProblem::kBadBytes, path, number);
        return false;
      }
      gbk = GbkText(line);
    }
    // The TAB is found in the GBK bytes; GBK trail bytes start at 0x40, so no byte inside a
    // two-byte character is taken for a TAB.
    const std::size_t tab = gbk.find('\t');
    if (tab == std::string::npos) {
      error = ErrorAt(CorpusProblem::kNoTab, path, number);
      return false;
    }
    const std::string_view rest = std::string_view(gbk).substr(tab + 1);
    if (rest.find('\t') != std::string_view::npos) {
      error = ErrorAt(CorpusProblem::kExtraTab, path, number);
      return false;
    }
    const std::optional<std::int64_t> count = ParseWhole(TrimSpaces(rest));
    if (!count) {
      // The detail is turned back into UTF-8, as CorpusError's detail is UTF-8.
      error = ErrorAt(CorpusProblem::kBadCount, path, number, GbkToUtf8(rest));
      return false;
    }
    // The text is normalised before the blank test and before merging, so lines whose texts
    // normalise to the same bytes become one item.
    const GbkText text = NormaliseArticle(std::string_view(gbk).substr(0, tab));
    if (text.empty()) {
      error = ErrorAt(CorpusProblem::kBlankItem, path, number);
      return false;
    }
    // In a character list the first character must span the whole text.
    if (!words && CharWidthAt(text, 0) != text.size()) {
      error = ErrorAt(CorpusProblem::kNotOneChar, path, number, GbkToUtf8(text));
      return false;
    }
    // Maps each text to the index of its first item, which keeps items in the order of their first
    // line.
    const auto [at, added] = indexOf.try_emplace(text, list.items.size());
    if (added) {
      list.items.push_back({text, *count});
      return true;
    }
    std::int64_t& total = list.items[at->second].count;
    // Written as a subtraction, so the sum is never formed past the cap. Example: a total of
    // 999999999999 and a new count of 2 give 999999999999 > 999999999998, so the line is refused.
    if (total > kMaxCorpusWeight - *count) {
      error = ErrorAt(CorpusProblem::kTooMuch, path, number);
      return false;
    }
    total += *count;
    return true;
  });
  if (!ok) return std::nullopt;
  // This is also reached when every line was skipped as unconvertible.
  if (list.items.empty()) {
    error = ErrorAt(CorpusProblem::kEmptyList, path);
    return std::nullopt;
  }
  return list;
}

std::optional<CorpusSource> ReadFrequencyList(const fs::path& path, bool words,
                                              SourceEncoding encoding, CorpusError& error) {
  if (const CorpusProblem problem = CheckArticle(path, {}); problem != CorpusProblem::kNone) {
    error = ErrorAt(problem, path);
    return std::nullopt;
  }
  const std::optional<std::string> bytes = ReadFile(path, error);
  if (!bytes) return std::nullopt;
  std::optional<CorpusSource> list = ParseFrequencyList(*bytes, path, words, encoding, error);
  if (list) {
    // The hash and size cover the raw file bytes, a BOM included, and are set only when parsing
    // succeeds.
    list->sha256 = Sha256Hex(*bytes);
    list->bytes = static_cast<std::int64_t>(bytes->size());
  }
  return list;
}

std::optional<CorpusArticleText> ReadCorpusArticle(const CorpusSource& article,
                                                   SourceEncoding encoding, CorpusError& error) {
  const std::optional<std::string> bytes = ReadFile(article.path, error);
  if (!bytes) return std::nullopt;
  CorpusArticleText out;
  // The hash and size come from the raw bytes, before PrepareArticle converts them; the blank test
  // looks at the prepared text.
  out.sha256 = Sha256Hex(*bytes);
  out.bytes = static_cast<std::int64_t>(bytes->size());
  out.prepared = PrepareArticle(*bytes, encoding);
  if (IsBlankArticle(out.prepared.text)) {
    error = ErrorAt(CorpusProblem::kBlankArticle, article.path);
    return std::nullopt;
  }
  return out;
}

CorpusError CheckCorpusArticles(
    const Corpus& corpus, SourceEncoding encoding,
    const std::function<void(std::size_t, const CorpusArticleText&)>& each) {
  for (std::size_t i = 0; i < corpus.sources.size(); ++i) {
    // Lists are skipped, since their items are already held in the source.
    if (corpus.sources[i].IsList()) continue;
    CorpusError error;
    const std::optional<CorpusArticleText> text =
        ReadCorpusArticle(corpus.sources[i], encoding, error);
    // Stops at the first article that fails and returns its error; articles after it are not read.
    if (!text) return error;
    // The text is passed to `each` while held and dropped at the end of the iteration, so only one
    // article is in memory at a time.
    if (each) each(i, *text);
  }
  return {};
}

}  // namespace xuanshu
