// The word-aware race against the single-character race, both over the same 1 MB article of real
// prose between the same two tables of 100,000 entries with words. The tables are the Wubi and
// Erbi tables of Debian's openvanilla-imgeneric-data-zh-cn (their characters and words), filled
// up to 100,000 lines with words cut from the article itself (two to four characters, coded with
// the first keys of their characters), so that most positions of the article start several
// words, and then with words of two or three of its characters picked at random. The word race is
// timed with the building of its indexes; the single-character race at "快" with a view that throws
// everything away. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "arena/race.h"
#include "arena/word_race.h"
#include "arena/word_table.h"
#include "cin_table.h"
#include "platform/files.h"
#include "registration/entry_table.h"
#include "session/session_state.h"

namespace {

using namespace xuanshu;

constexpr std::size_t kTableLines = 100000;

class DiscardingView : public RaceView {
 public:
  void SetBoxText(Side, ResultBox, std::string_view) override {}
  void AppendBoxText(Side, ResultBox, std::string_view) override {}
  void SetMarked(MarkButton, bool) override {}
  void SetStatusText(std::string_view) override {}
  void SetPrecheckVisible(bool) override {}
  void CloseStatsWindows() override {}
  void Yield() override {}
  void Wait(int) override {}
  int RateIndex() override { return kFastRateIndex; }
};

struct Tables {
  GbkText entry;
  GbkText words;
  std::size_t lines = 0;
};

// The .cin table as pasted lines, then words of the article until there are kTableLines lines.
Tables MakeTables(const char* file, const GbkText& prose, int salt) {
  const std::string utf8 = testing::CinAsLines(testing::kOpenVanillaTables / file);
  GbkText paste = Utf8ToGbkSkippingLines(utf8).text;
  const CodeIndex characters(BuildEntryTable(paste, PunctuationCodes{}));
  std::size_t lines = static_cast<std::size_t>(std::count(paste.begin(), paste.end(), '\n'));
  std::unordered_set<GbkText> seen;
  for (std::size_t start = 0; start + 8 <= prose.size() && lines < kTableLines; start += 2) {
    if (!IsHighByte(prose[start])) {
      --start;  // step one byte to get back onto a character boundary
      continue;
    }
    const std::size_t chars = 2 + (start / 2 + static_cast<std::size_t>(salt)) % 3;
    GbkText word;
    GbkText code;
    for (std::size_t i = 0; i < chars; ++i) {
      const std::string_view ch = std::string_view(prose).substr(start + 2 * i, 2);
      if (ch.size() < 2 || !IsHighByte(ch[0]) || !characters.ContainsChar(ch)) break;
      word += ch;
      const std::string_view c = characters.CodeOf(ch);
      code += c.empty() ? 'z' : c[0];
    }
    if (word.size() / 2 != chars || !seen.insert(word).second) continue;
    paste += word + code + "\r\n";
    ++lines;
  }
  // The rest: words of two or three characters of the article picked at random.
  std::vector<std::string_view> articleChars;
  for (std::size_t pos = 0; pos + 1 < prose.size(); pos += IsHighByte(prose[pos]) ? 2 : 1) {
    const std::string_view ch = std::string_view(prose).substr(pos, 2);
    if (IsHighByte(ch[0]) && characters.ContainsChar(ch)) articleChars.push_back(ch);
  }
  std::uint64_t random = 88172645463325252ull + static_cast<std::uint64_t>(salt);
  auto next = [&](std::size_t n) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return static_cast<std::size_t>(random % n);
  };
  while (lines < kTableLines) {
    GbkText word;
    GbkText code;
    for (std::size_t i = 0, n = 2 + next(2); i < n; ++i) {
      const std::string_view ch = articleChars[next(articleChars.size())];
      word += ch;
      const std::string_view c = characters.CodeOf(ch);
      code += c.empty() ? 'z' : c[0];
      code += static_cast<char>('a' + next(26));
    }
    if (!seen.insert(word).second) continue;
    paste += word + code + "\r\n";
    ++lines;
  }
  Tables t;
  t.entry = BuildEntryTable(paste, PunctuationCodes{});
  t.words = BuildWordTable(paste);
  t.lines = lines;
  return t;
}

struct Data {
  GbkText article;
  Tables wubi;
  Tables erbi;
  Data() {
    const GbkText prose = PrepareArticle(ReadWholeFile(XUANSHU_ARTICLE)).text;
    while (article.size() < (1u << 20))
      article += prose;
    wubi = MakeTables("wubizixing2.cin", NormaliseArticle(prose), 0);
    erbi = MakeTables("fcitx-erbi.cin", NormaliseArticle(prose), 1);
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

double singleSeconds = 0;
double wordSeconds = 0;

void BM_SingleCharacterRace(benchmark::State& state) {
  const Data& data = TheData();
  std::int64_t runs = 0;
  double seconds = 0;
  for (auto _ : state) {
    SessionState session;
    session.championTable = data.wubi.entry;
    session.challengerTable = data.erbi.entry;
    DiscardingView view;
    const auto start = std::chrono::steady_clock::now();
    StartRace(session, view, data.article);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    benchmark::DoNotOptimize(session.championKeyCount);
  }
  singleSeconds = seconds / static_cast<double>(runs);
  state.counters["article_bytes"] = static_cast<double>(data.article.size());
  state.counters["champion_lines"] = static_cast<double>(data.wubi.lines);
  state.counters["challenger_lines"] = static_cast<double>(data.erbi.lines);
}
BENCHMARK(BM_SingleCharacterRace)->Unit(benchmark::kMillisecond);

void BM_WordRace(benchmark::State& state) {
  const Data& data = TheData();
  std::int64_t runs = 0;
  double seconds = 0;
  WordRaceResult result;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const CodeIndex championTable(data.wubi.entry);
    const CodeIndex challengerTable(data.erbi.entry);
    const WordIndex championWords(data.wubi.words);
    const WordIndex challengerWords(data.erbi.words);
    result = WordRace(championTable, challengerTable, &championWords, &challengerWords,
                      data.article, 14);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  wordSeconds = seconds / static_cast<double>(runs);
  state.counters["champion_words_typed"] = static_cast<double>(result.champion.wordCount);
  state.counters["challenger_words_typed"] = static_cast<double>(result.challenger.wordCount);
  state.counters["champion_keys_per_char"] = static_cast<double>(result.champion.keysPerChar) / 100;
}
BENCHMARK(BM_WordRace)->Unit(benchmark::kMillisecond);

// The worst tables the rules allow, over an article of one repeated character: 10,000 words on
// one code (the last with 1,428 page-down keys) and words of 2 to 50 characters of that one
// character, so that 49 words start at almost every position. Time per character must stay flat
// as the article grows (the fit is printed as BigO).
void BM_WordRaceWorstTables(benchmark::State& state) {
  static const auto tables = [] {
    const GbkText de = Utf8ToGbk("的").text;
    GbkText paste = de + "d\r\n";
    for (int i = 0; i < 10000; ++i) {
      const int lead = 0x81 + i / 94;
      paste += de + static_cast<char>(lead < 0xA1 ? lead : lead + 1) +
               static_cast<char>(0xA1 + i % 94) + "ab\r\n";
    }
    GbkText word = de;
    for (int length = 2; length <= 50; ++length) {
      word += de;
      paste += word + "w" + std::to_string(length) + "\r\n";
    }
    return std::pair(BuildEntryTable(paste, PunctuationCodes{}), BuildWordTable(paste));
  }();
  const CodeIndex table(tables.first);
  const WordIndex words(tables.second);
  // Lines of 100 characters: a removed line break ends every run of words.
  GbkText line;
  for (int i = 0; i < 100; ++i)
    line += Utf8ToGbk("的").text;
  line += "\r\n";
  GbkText article;
  while (article.size() < static_cast<std::size_t>(state.range(0)))
    article += line;
  for (auto _ : state) {
    const WordRaceResult result = WordRace(table, table, &words, &words, article, 14);
    benchmark::DoNotOptimize(result.champion.keyCount);
  }
  state.SetComplexityN(static_cast<std::int64_t>(article.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(article.size()));
}
BENCHMARK(BM_WordRaceWorstTables)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (singleSeconds > 0 && wordSeconds > 0) {
    std::printf(
        "1 MB article, two tables of %zu and %zu lines: single-character race %.1f ms, word race "
        "%.1f ms; word race / single-character race = %.2f (limit 3)\n",
        TheData().wubi.lines, TheData().erbi.lines, singleSeconds * 1000, wordSeconds * 1000,
        wordSeconds / singleSeconds);
  }
  return 0;
}
