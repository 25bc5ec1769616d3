/*
 * Builds the stamp that names what produced a result, and prints it as a page footer.
 * MakeResultStamp fills in the program's name and the article and settings passed to it.
 * MakeCorpusStamp turns a list of sources into one manifest and stamps that manifest's SHA-256 as
 * the article, so a corpus run gives a stamp of the same shape. AddStampedEntry appends each
 * entry's hashes to a made stamp, and StampFooterHtml turns the whole stamp into escaped HTML.
 */
#include "report/result_stamp.h"

#include "platform/version.h"
#include "report/charts.h"
#include "text/sha256.h"

namespace xuanshu {

ResultStamp MakeResultStamp(std::string articleSha256, std::int64_t articleBytes,
                            std::int64_t raceChars, std::int64_t rate,
                            const BootstrapSettings& bootstrap) {
  ResultStamp stamp;
  stamp.program = ProgramNameAndVersion();
  stamp.articleSha256 = std::move(articleSha256);
  stamp.articleBytes = articleBytes;
  stamp.raceChars = raceChars;
  stamp.rate = rate;
  stamp.bootstrap = bootstrap;
  return stamp;
}

ResultStamp MakeCorpusStamp(const std::vector<StampedSource>& sources, std::int64_t raceChars,
                            std::int64_t rate, const BootstrapSettings& bootstrap) {
  std::string manifest;
  std::int64_t bytes = 0;
  for (const StampedSource& source : sources) {
    // One line per source in the order given, so reordering the sources or changing one weight
    // changes the manifest's hash; two sources with weights 1 and 3 give "<sha>\t1\n<sha>\t3\n".
    manifest += source.sha256 + "\t" + std::to_string(source.weight) + "\n";
    bytes += source.bytes;
  }
  return MakeResultStamp(Sha256Hex(manifest), bytes, raceChars, rate, bootstrap);
}

void AddStampedEntry(ResultStamp& stamp, GbkText name, std::string_view entryFileBytes,
                     std::optional<std::string_view> wordFileBytes) {
  StampedFile file;
  file.name = std::move(name);
  file.sha256 = Sha256Hex(entryFileBytes);
  // Without a word file, wordsSha256 stays empty, and the footer then leaves out the word-table
  // hash for that entry.
  if (wordFileBytes) file.wordsSha256 = Sha256Hex(*wordFileBytes);
  stamp.entries.push_back(std::move(file));
}

std::string StampFooterHtml(const ResultStamp& stamp) {
  std::string out =
      "<div class=\"stamp\"><p>" + XmlEscape(stamp.program) + " · 每秒 " +
      std::to_string(stamp.rate) + " 键 · 置信区间：种子 " + std::to_string(stamp.bootstrap.seed) +
      "，重抽 " + std::to_string(stamp.bootstrap.replicates) + " 次，每块 " +
      std::to_string(stamp.bootstrap.block) + " 字</p>\n<p>赛文 SHA-256 <code>" +
      XmlEscape(stamp.articleSha256) + "</code>，" + std::to_string(stamp.articleBytes) +
      " 字节，" + std::to_string(stamp.raceChars) + " 字</p>\n<ul>";
  for (const StampedFile& entry : stamp.entries) {
    // Entry names are held as GBK, so each is converted to UTF-8 before it is escaped into the
    // page.
    out += "<li>" + XmlEscape(GbkToUtf8(entry.name)) + "：码表 SHA-256 <code>" +
           XmlEscape(entry.sha256) + "</code>";
    if (entry.wordsSha256) {
      out += "，词组表 SHA-256 <code>" + XmlEscape(*entry.wordsSha256) + "</code>";
    }
    out += "</li>";
  }
  out += "</ul></div>";
  return out;
}

}  // namespace xuanshu
