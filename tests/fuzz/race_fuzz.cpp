// The whole race with every report: two entry tables and an article.
// Input: champion table, NUL, challenger table, NUL, article (UTF-8 or GBK).
#include <array>
#include <memory>
#include <string>

#include "arena/code_lookup.h"
#include "arena/race.h"
#include "arena/result_report.h"
#include "cli/json_writer.h"
#include "cli/race_reports.h"
#include "fuzz_support.h"
#include "session/session_state.h"
#include "stats/code_length_lists.h"
#include "text/number_format.h"

namespace {

using namespace xuanshu;

std::string Joined(const TextList& list) {
  return std::string(list.joined());
}

void CheckSide(SessionState& s, const HeadlessRaceView& view, Side side) {
  const bool champion = side == Side::kChampion;
  const std::int32_t index = champion ? s.championIndex : s.challengerIndex;
  const std::int32_t keyCount = champion ? s.championKeyCount : s.challengerKeyCount;
  const std::int32_t ascii = champion ? s.championAsciiCount : s.challengerAsciiCount;
  const std::int32_t selectCount = champion ? s.championSelectCount : s.challengerSelectCount;
  const TextList& selectChars = champion ? s.championSelectChars : s.challengerSelectChars;
  const GbkText& selectText = champion ? s.championSelectText : s.challengerSelectText;
  const GbkText typedList = (champion ? s.championTypedList : s.challengerTypedList).Text();
  const std::array<std::int32_t, 5> classes =
      champion ? std::array<std::int32_t, 5>{s.championOneCodeCount, s.championTwoCodeCount,
                                             s.championThreeCodeCount, s.championFourCodeCount,
                                             s.championFiveCodeCount}
               : std::array<std::int32_t, 5>{s.challengerOneCodeCount, s.challengerTwoCodeCount,
                                             s.challengerThreeCodeCount, s.challengerFourCodeCount,
                                             s.challengerFiveCodeCount};
  const auto count = static_cast<std::int64_t>(s.raceChars.size());
  FUZZ_CHECK(index >= 1 && index <= count + 1);
  const std::int64_t completed = index - 1;
  std::int64_t classified = ascii;
  for (std::int32_t c : classes)
    classified += c;
  FUZZ_CHECK(classified <= completed);
  FUZZ_CHECK(keyCount >= completed);
  FUZZ_CHECK(selectCount == static_cast<std::int32_t>(selectChars.size()));
  FUZZ_CHECK(selectText == Joined(selectChars));
  if (keyCount > 0) {
    FUZZ_CHECK(view.BoxText(side, ResultBox::kKeyCount) == FormatInt(keyCount));
  }
  // The typed list holds "character code│" for every completed character with a code, in race
  // order, and the typed-article box shows those characters.
  // The race's own index of the table (built once per table and kept).
  const std::shared_ptr<const CodeIndex> raceIndex =
      IndexForTable(champion ? s.championTable : s.challengerTable);
  const CodeIndex& table = *raceIndex;
  GbkText typedChars;
  GbkText expectedList;
  for (std::int64_t i = 0; i < completed; ++i) {
    const std::string_view c = s.raceChars[static_cast<std::size_t>(i)];
    const GbkText code = RaceCode(table, c);
    if (code.empty()) continue;
    typedChars += c;
    expectedList.append(c).append(" ").append(code).append(kBar);
  }
  FUZZ_CHECK(typedList == expectedList);
  FUZZ_CHECK(view.BoxText(side, ResultBox::kTypedArticle) == typedChars);
}

// Inputs are kept small so that the target runs hundreds of times a second: a table or an
// article of a few KB, and no run of bytes between two spaces longer than a short code.
constexpr std::size_t kMaxPart = 4096;
constexpr std::size_t kMaxRun = 24;

std::string Capped(std::string_view part, bool shortRuns) {
  part = part.substr(0, kMaxPart);
  if (!shortRuns) return std::string(part);
  std::string out;
  std::size_t run = 0;
  for (const char c : part) {
    run = c == ' ' ? 0 : run + 1;
    if (run <= kMaxRun) out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::SplitInput(data, size, 3);
  const std::array<std::string, 3> parts = {Capped(input[0], true), Capped(input[1], true),
                                            Capped(input[2], false)};
  SessionState s;
  InitSessionState(s);
  s.championName = "A";
  s.challengerName = "B";
  s.championTable = GbkText(parts[0]);
  s.challengerTable = GbkText(parts[1]);
  const int rateIndex = static_cast<int>(size % 14);
  s.keysPerSecond = rateIndex + 1;
  HeadlessRaceView view(rateIndex);
  const GbkConversion article = PrepareArticle(parts[2], SourceEncoding::kAuto);
  FUZZ_CHECK(StartRace(s, view, article.text));

  // Every article character is raced or set aside, once.
  FUZZ_CHECK(s.articleText == NormaliseArticle(article.text));
  std::size_t scanned = 0;
  for (std::size_t pos = 0; pos < s.articleText.size(); ++scanned)
    pos += CharWidthAt(s.articleText, pos);
  const std::shared_ptr<const CodeIndex> championIndex = IndexForTable(s.championTable);
  std::size_t challengerOnly = 0;
  for (std::string_view ch : s.challengerMissingChars)
    challengerOnly += championIndex->ContainsChar(ch) ? 1 : 0;
  FUZZ_CHECK(scanned == s.raceChars.size() + s.championMissingChars.size() + challengerOnly);
  FUZZ_CHECK(s.raceText == Joined(s.raceChars));
  FUZZ_CHECK(s.championMissingText == Joined(s.championMissingChars));
  FUZZ_CHECK(s.challengerMissingText == Joined(s.challengerMissingChars));
  FUZZ_CHECK(s.raceBusy == 0);
  FUZZ_CHECK(s.raceCharTotal == s.championOneCodeCount + s.championTwoCodeCount +
                                    s.championThreeCodeCount + s.championFourCodeCount +
                                    s.championFiveCodeCount);
  CheckSide(s, view, Side::kChampion);
  CheckSide(s, view, Side::kChallenger);

  // Every report of both sides.
  PanelFigures figures[2];
  for (int side = 0; side < 2; ++side) {
    for (std::size_t i = 0; i < kFigureBoxes.size(); ++i)
      figures[side][i] =
          view.BoxText(side == 0 ? Side::kChampion : Side::kChallenger, kFigureBoxes[i]);
  }
  const GbkText report =
      BuildResultReport(s.championName, figures[0], s.challengerName, figures[1]);
  FUZZ_CHECK(report.find(s.championName) != GbkText::npos);
  // The key-time table is read once for the fuzz run, as a run of the program reads it once.
  static const cli::RaceReportOptions options = [] {
    cli::RaceReportOptions o;
    o.keytimeFolder = XUANSHU_DATA_DIR;
    return o;
  }();
  static const KeyTimeTable keyTimes = cli::OpenReportKeyTimes(options);
  for (const Side side : {Side::kChampion, Side::kChallenger}) {
    const cli::RaceReports reports = cli::SideReports(s, side, options, keyTimes);
    FUZZ_CHECK(reports.size() == 4);
    // Reports are GBK; the JSON writer turns them into the same text GbkToUtf8 gives.
    for (const auto& [key, text] : reports) {
      FUZZ_CHECK(!text.kept().empty());
      cli::JsonWriter json;
      json.GbkString(text.kept());
      FUZZ_CHECK(json.text() == cli::JsonString(GbkToUtf8(text.kept())));
    }
    StatsSide stats = StatsSideOf(s, side);
    for (int n = 1; n <= 5; ++n)
      FUZZ_CHECK(ShowCodeLengthList(stats, n) == stats.codeLengthLists[n - 1]->Text());
  }
  return 0;
}
