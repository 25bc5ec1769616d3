// The stamp of a result: what produced it (the program, the article, the entries' files, the rate
// and the resampling settings), so that anyone can run it again and cite it. The race, the
// tournament and the analysis carry the same stamp in their JSON, and the HTML pages print it in
// their footer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/bootstrap.h"
#include "text/gbk.h"

namespace xuanshu {

struct StampedFile {
  GbkText name;                            // the entry's name
  std::string sha256;                      // of the entry file's bytes
  std::optional<std::string> wordsSha256;  // of the word file's bytes, when one was used
};

struct ResultStamp {
  std::string program;  // "玄枢 2.65" (UTF-8)
  std::string articleSha256;
  std::int64_t articleBytes = 0;
  std::int64_t raceChars = 0;
  std::vector<StampedFile> entries;
  std::int64_t rate = 0;  // keys per second (14 at "快")
  BootstrapSettings bootstrap;
};

// The stamp's program, article and settings; the article as the SHA-256 and the size of its
// file's bytes.
ResultStamp MakeResultStamp(std::string articleSha256, std::int64_t articleBytes,
                            std::int64_t raceChars, std::int64_t rate,
                            const BootstrapSettings& bootstrap);

// A source of a corpus as its stamp names it: the SHA-256 and size of its file's bytes and its
// weight (1 for a frequency list).
struct StampedSource {
  std::string sha256;
  std::int64_t bytes = 0;
  std::int64_t weight = 1;
};

// The stamp of a run over a corpus: its "article" is the corpus's manifest, one line per source
// "SHA-256<TAB>weight<LF>", its SHA-256, the sources' bytes summed and `raceChars`, so that the
// stamp names every file and weight the run rests on.
ResultStamp MakeCorpusStamp(const std::vector<StampedSource>& sources, std::int64_t raceChars,
                            std::int64_t rate, const BootstrapSettings& bootstrap);

// Adds an entry from the bytes of its file and of its word file (when one was used).
void AddStampedEntry(ResultStamp& stamp, GbkText name, std::string_view entryFileBytes,
                     std::optional<std::string_view> wordFileBytes = std::nullopt);

// The stamp as the footer of an HTML page (UTF-8, every outside text escaped).
std::string StampFooterHtml(const ResultStamp& stamp);

}  // namespace xuanshu
