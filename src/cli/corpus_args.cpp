#include "cli/corpus_args.h"

#include <iostream>

#include "text/sha256.h"

namespace xuanshu::cli {

std::optional<CorpusInput> ReadCorpusArgs(const RaceArgs& race, int& status) {
  status = 1;
  CorpusInput input;
  CorpusError error;
  for (const ArticleArg& arg : race.sources) {
    if (arg.option == "--article") {
      std::optional<CorpusSource> source = ArticleSource(arg.value, error);
      if (!source) break;
      input.corpus.sources.push_back(std::move(*source));
    } else if (arg.option == "--corpus") {
      std::optional<std::vector<CorpusSource>> sources = ReadCorpusPath(arg.value, error);
      if (!sources) break;
      for (CorpusSource& source : *sources)
        input.corpus.sources.push_back(std::move(source));
    } else {
      std::optional<CorpusSource> list =
          ReadFrequencyList(arg.value, arg.option == "--word-freq", race.encoding, error);
      if (!list) break;
      if (list->skippedLines != 0) {
        std::cerr << "xuanshu-cli: " << list->skippedLines << " line(s) of "
                  << PrintableText(arg.value)
                  << " hold characters GBK cannot hold and were skipped\n";
      }
      input.corpus.sources.push_back(std::move(*list));
    }
  }
  if (error) {
    Fail(CorpusErrorMessage(error));
    return std::nullopt;
  }
  input.digests.resize(input.corpus.sources.size());
  for (std::size_t i = 0; i < input.corpus.sources.size(); ++i) {
    const CorpusSource& source = input.corpus.sources[i];
    if (source.IsList()) input.digests[i] = {source.sha256, source.bytes};
  }
  error = CheckCorpusArticles(
      input.corpus, race.encoding, [&](std::size_t i, const CorpusArticleText& text) {
        const std::string what = "the article " + input.corpus.sources[i].path.string();
        WarnDroppedBytes(text.prepared, what);
        if (text.prepared.unconvertible != 0) {
          std::cerr << "xuanshu-cli: " << text.prepared.unconvertible << " character(s) of "
                    << PrintableText(what) << " cannot be written in GBK and were dropped\n";
        }
        input.digests[i] = {text.sha256, text.bytes};
      });
  if (error) {
    Fail(CorpusErrorMessage(error));
    return std::nullopt;
  }
  status = 0;
  return input;
}

ResultStamp CorpusStamp(const CorpusInput& input, std::int64_t raceChars, std::int64_t rate,
                        const BootstrapSettings& settings) {
  std::string manifest;
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < input.digests.size(); ++i) {
    manifest +=
        input.digests[i].sha256 + "\t" + std::to_string(input.corpus.sources[i].weight) + "\n";
    bytes += input.digests[i].bytes;
  }
  return MakeResultStamp(Sha256Hex(manifest), bytes, raceChars, rate, settings);
}

}  // namespace xuanshu::cli
