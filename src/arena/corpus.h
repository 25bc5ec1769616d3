// A corpus: several articles raced one by one, and frequency lists.
//
// An article is raced on its own, as if it were the only one: no transition runs from one article
// into the next. Its figures count `weight` times in the pooled figures (arena/pooled_figures.h),
// exactly as if the article had been listed `weight` times.
//
// A frequency list (lines "text<TAB>count") is a corpus whose articles are its items: each item is
// typed alone, as an article of its own, and counts `count` times. Items of the same text (after
// the scan's normalisation) are one item whose count is the sum of theirs, so each distinct text
// is raced once, never written out `count` times.
//
// The corpus holds the articles' paths, not their texts: each article is read when it is raced
// (ReadCorpusArticle), so a race over many articles holds one article at a time. Frequency lists
// are held whole (their items are short).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/gbk.h"

namespace xuanshu {

// The largest weight of an article and the largest count of an item.
inline constexpr std::int64_t kMaxCorpusWeight = 1'000'000'000'000;

enum class CorpusSourceKind { kArticle, kCharList, kWordList };

// One item of a frequency list.
struct FrequencyItem {
  GbkText text;  // as the scan reads it (NormaliseArticle), typed as an article of its own
  std::int64_t count = 0;
};

// An article or a frequency list.
struct CorpusSource {
  CorpusSourceKind kind = CorpusSourceKind::kArticle;
  std::filesystem::path path;
  std::int64_t weight = 1;  // an article's; a list's items carry their counts instead
  // A list's distinct items, in the order of their first line, and what reading it set aside.
  std::vector<FrequencyItem> items;
  std::int64_t skippedLines = 0;  // lines holding a character GBK cannot hold
  // A list's file: the SHA-256 and the size of its bytes (an article's come with its text).
  std::string sha256;
  std::int64_t bytes = 0;

  bool IsList() const { return kind != CorpusSourceKind::kArticle; }
};

struct Corpus {
  std::vector<CorpusSource> sources;

  // One article of weight 1: a race over it is the race over that article alone.
  bool IsSingleArticle() const {
    return sources.size() == 1 && !sources[0].IsList() && sources[0].weight == 1;
  }
};

// Why a corpus could not be read.
enum class CorpusProblem {
  kNone,
  kUnreadable,     // a file or folder that cannot be read
  kTooLarge,       // a file past the read limit
  kNotAFile,       // an article that is a folder or no regular file
  kEmptyFolder,    // a folder holding no .txt file
  kEmptyList,      // a list naming no article, a frequency list holding no item
  kBadBytes,       // a frequency list's line that is no text in the list's encoding
  kNoTab,          // a frequency list's line without a TAB between text and count
  kExtraTab,       // a line with more than one TAB
  kBadWeight,      // a weight that is no whole number from 1 to kMaxCorpusWeight
  kBadCount,       // a count that is no whole number from 1 to kMaxCorpusWeight
  kNamesItself,    // a list naming itself
  kNotOneChar,     // an item of a character list that is not one character
  kBlankItem,      // an item holding nothing to type
  kBlankArticle,   // an article holding nothing to race
  kStandardInput,  // "-" among several articles
  kTooMuch,        // weighted totals past what 64 bits hold
};

struct CorpusError {
  CorpusProblem problem = CorpusProblem::kNone;
  std::filesystem::path path;  // the file the problem is in (or about)
  std::int64_t line = 0;       // 1-based line of `path`, 0 for none
  std::string detail;          // UTF-8: the offending text, or the article a line names

  explicit operator bool() const { return problem != CorpusProblem::kNone; }
};

// The error as one line of English (UTF-8), without a trailing line end.
std::string CorpusErrorMessage(const CorpusError& error);

// What a list file or a folder given as a corpus holds: a folder, every ".txt" file in it (letter
// case ignored; regular files and links to them, sub-folders not followed), in the byte order of
// their names, weight 1; a list file, one article path a line, optionally followed by a TAB and a
// positive whole weight (paths relative to the list's folder; blank lines skipped; UTF-8, or GBK
// when the file is not UTF-8). Every article named must be a readable regular file and not the
// list itself. Nothing, with `error` set, when anything is wrong.
std::optional<std::vector<CorpusSource>> ReadCorpusPath(const std::filesystem::path& path,
                                                        CorpusError& error);

// An article given alone (--article FILE): checked to be a readable regular file.
std::optional<CorpusSource> ArticleSource(const std::filesystem::path& path, CorpusError& error);

// Reads a frequency list: lines "text<TAB>count" in `encoding` (auto: UTF-8 when the file is
// valid UTF-8, else GBK), LF or CR LF; blank lines skipped, a line holding a character GBK cannot
// hold skipped and counted, a line of bytes that are no text refused. Each count is a whole number
// from 1 to kMaxCorpusWeight; each text holds something to type, and in a character list (`words`
// false) exactly one character.
std::optional<CorpusSource> ReadFrequencyList(const std::filesystem::path& path, bool words,
                                              SourceEncoding encoding, CorpusError& error);

// Parses a list file's text (the bytes of `listPath`); `check` tells whether an article (its path
// made absolute against the list's folder) can be raced: kNone, or kUnreadable, kNotAFile or
// kNamesItself. For tests and the fuzzer, which give a file system of their own.
using ArticleChecker = std::function<CorpusProblem(const std::filesystem::path& article)>;
std::optional<std::vector<CorpusSource>> ParseCorpusList(std::string_view bytes,
                                                         const std::filesystem::path& listPath,
                                                         const ArticleChecker& check,
                                                         CorpusError& error);

// Parses a frequency list's bytes (see ReadFrequencyList).
std::optional<CorpusSource> ParseFrequencyList(std::string_view bytes,
                                               const std::filesystem::path& path, bool words,
                                               SourceEncoding encoding, CorpusError& error);

// One article of a corpus as the race reads it.
struct CorpusArticleText {
  GbkConversion prepared;  // as PrepareArticle gives it
  std::string sha256;      // of the file's bytes
  std::int64_t bytes = 0;
};

// Reads an article of the corpus and prepares it for the race; nothing, with `error` set, when it
// cannot be read or holds nothing to race.
std::optional<CorpusArticleText> ReadCorpusArticle(const CorpusSource& article,
                                                   SourceEncoding encoding, CorpusError& error);

// Checks every article of the corpus as ReadCorpusArticle reads it, one at a time, so that a race
// over many articles does not fail in the middle: the first error, or none. `each` (when given)
// gets each article's index in corpus.sources and its text while it is held.
CorpusError CheckCorpusArticles(
    const Corpus& corpus, SourceEncoding encoding,
    const std::function<void(std::size_t, const CorpusArticleText&)>& each = {});

}  // namespace xuanshu
