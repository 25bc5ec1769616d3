// xuanshu-cli race: races two entries over an article file, as "鸣锣开赛" does, and prints the
// result report or every result as JSON.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <vector>

#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/result_report.h"
#include "arena/word_table.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/confidence_args.h"
#include "cli/entry_arg.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/race_reports.h"
#include "cli/race_words.h"
#include "cli/result_output.h"
#include "platform/files.h"
#include "session/roster.h"
#include "session/session_state.h"

namespace xuanshu::cli {
namespace {

// A list as a JSON string, written in pieces of whole entries when its items read back as its
// text, so that its text is never held whole.
// Writes a list as its text, cut after kMaxJsonTextBytes at an item boundary (see
// WriteCutGbkString); says how when it was cut.
std::optional<TextCut> WriteList(JsonWriter& json, const CodeList& list) {
  if (!list.ReadsBackAsItems()) return WriteCutGbkString(json, list.Text());
  constexpr std::size_t kPiece = 1 << 16;
  json.BeginGbkString();
  GbkText piece;
  std::size_t written = 0;
  TextCut cut;
  bool full = false;  // once an item does not fit, none after it is written
  list.ForEachItem([&](const CodeListItem& item) {
    const std::size_t size = item.ch.size() + 1 + item.code.size() + kBar.size();
    full = full || written + size > kMaxJsonTextBytes;
    if (full) return;
    written += size;
    ++cut.shown;
    piece.append(item.ch).append(" ").append(item.code).append(kBar);
    if (piece.size() >= kPiece) {
      json.GbkStringPiece(piece);
      piece.clear();
    }
  });
  cut.whole = static_cast<std::int64_t>(list.size());
  if (cut.shown < cut.whole) piece += "\xA1\xAD";  // "…"
  json.GbkStringPiece(piece);
  json.EndGbkString();
  if (cut.shown == cut.whole) return std::nullopt;
  return cut;
}

PanelFigures Figures(const HeadlessRaceView& view, Side side) {
  PanelFigures figures;
  for (std::size_t i = 0; i < kFigureBoxes.size(); ++i) {
    figures[i] = view.BoxText(side, kFigureBoxes[i]);
  }
  return figures;
}

void WriteSide(JsonWriter& json, SessionState& s, const HeadlessRaceView& view, Side side,
               const RaceReports& reports, const WordRaceResult* words,
               const SideConfidence& confidence, const TypingModel& model) {
  const bool champion = side == Side::kChampion;
  static constexpr const char* kDisplayKeys[] = {
      "keyCount", "keysPerChar", "speed",     "selectCount", "selectRate", "asciiCount",
      "oneCode",  "twoCode",     "threeCode", "fourCode",    "fiveCode"};
  BeginEntryJson(json, champion ? s.championName : s.challengerName, model);
  json.BeginObject("display");
  const PanelFigures display = Figures(view, side);
  for (std::size_t i = 0; i < display.size(); ++i)
    json.GbkString(kDisplayKeys[i], display[i]);
  json.EndObject();
  WriteRaceCounts(json, FiguresOf(s, champion));
  json.Key("typedList");
  if (const std::optional<TextCut> cut =
          WriteList(json, champion ? s.championTypedList : s.challengerTypedList)) {
    json.Key("typedListCut");
    WriteTextCut(json, *cut, true);
  }
  json.GbkString("selectText", champion ? s.championSelectText : s.challengerSelectText);
  json.GbkString("missingText", champion ? s.championMissingText : s.challengerMissingText);
  const StatsSide stats = StatsSideOf(s, side);
  std::vector<std::optional<TextCut>> cuts;
  json.BeginArray("codeLengthLists");
  for (const CodeList* list : stats.codeLengthLists)
    cuts.push_back(WriteList(json, *list));
  json.EndArray();
  if (std::any_of(cuts.begin(), cuts.end(), [](const auto& cut) { return cut.has_value(); })) {
    json.BeginArray("codeLengthListsCut");
    for (const std::optional<TextCut>& cut : cuts) {
      if (cut) {
        WriteTextCut(json, *cut, true);
      } else {
        json.Null();
      }
    }
    json.EndArray();
  }
  WriteReportsJson(json, reports);
  if (words) WriteWordFigures(json, *words, side);
  json.Key("confidence");
  WriteSideConfidence(json, confidence);
  json.EndObject();
}

// The confidence figures as one line of the text report (UTF-8, ended by a line end).
std::string ConfidenceLine(const std::string& champion, const std::string& challenger,
                           const PairRaceConfidence& c, const BootstrapSettings& settings,
                           bool words) {
  std::string line = words ? "按词组置信：" : "置信：";
  if (!c.pair.championBetter) return line + ResamplingNote(0, settings) + "\n";
  line += "擂主更优的概率 " + FormatTenThousandths(*c.pair.championBetter) +
          "  平均每字 95% 区间 " + champion + " " + FormatInterval(c.champion.keysPerChar) + "，" +
          challenger + " " + FormatInterval(c.challenger.keysPerChar) + "（" +
          ResamplingNote(c.pair.blocks, settings) + "）\n";
  return line;
}

// What produced the race: the article, both entries' files (and their word files when they raced
// with them), the rate and the resampling.
ResultStamp RaceStamp(const SessionState& s, const ArticleDigest& article, const Entry& champion,
                      const Entry& challenger, const WordRaceResult* words,
                      const BootstrapSettings& settings) {
  ResultStamp stamp =
      MakeResultStamp(article.sha256, article.bytes, static_cast<std::int64_t>(s.raceChars.size()),
                      s.keysPerSecond, settings);
  for (const auto& [entry, raced] :
       {std::pair{&champion, words != nullptr && words->champion.wordTable},
        std::pair{&challenger, words != nullptr && words->challenger.wordTable}}) {
    std::optional<std::string> wordFile;
    if (raced) wordFile = ReadWordFile(WordFilePathFor(entry->file), entry->table).text;
    AddStampedEntry(stamp, entry->name, entry->table,
                    wordFile ? std::optional<std::string_view>(*wordFile) : std::nullopt);
  }
  return stamp;
}

}  // namespace

int RunRace(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> championArg = args.TakeOption("--champion");
  const std::optional<std::string> challengerArg = args.TakeOption("--challenger");
  RaceArgs race;
  ConfidenceArgs confidence;
  std::vector<std::string> positionals;
  if (const std::string error = TakeRaceArgs(args, race, confidence, positionals); !error.empty())
    return UsageError(error);
  if (!positionals.empty()) return UsageError("race takes no positional arguments");
  if (!championArg || !challengerArg || !race.article) {
    return UsageError("race needs --champion, --challenger and --article");
  }
  if (race.folder) SetRunDirectory(*race.folder);

  const std::optional<Entry> champion = LoadRaceEntry(*championArg);
  if (!champion) return 1;
  const std::optional<Entry> challenger = LoadRaceEntry(*challengerArg);
  if (!challenger) return 1;
  ArticleDigest digest;
  int readStatus = 0;
  std::optional<GbkConversion> article = ReadRaceArticle(race, confidence, digest, readStatus, 2);
  if (!article) return readStatus;

  SessionState s;
  InitSessionState(s);
  s.championName = champion->name;
  s.challengerName = challenger->name;
  s.championTable = champion->table;
  s.challengerTable = challenger->table;
  s.keysPerSecond = race.rateIndex + 1;
  HeadlessRaceView view(race.rateIndex);
  // Each entry is typed under its own model unless --model names one for both.
  const TypingModel championModel = race.model.value_or(champion->model);
  const TypingModel challengerModel = race.model.value_or(challenger->model);
  const PairTyping sides = MakePairTyping(championModel, champion->table, champion->file,
                                          challengerModel, challenger->table, challenger->file);
  const RaceTyping typing{sides.champion.typing, sides.challenger.typing};
  // The confidence figures come from the keys of each race character: of the word-aware race with
  // --words, else of the race itself.
  RaceKeyRecord keys(confidence.settings.block);
  if (!StartRace(s, view, article->text, race.words ? nullptr : &keys, typing)) {
    return Fail(GbkToUtf8(view.status()));
  }
  const std::optional<WordRaceResult> words =
      race.words ? std::optional(RunWordRace(champion->file, challenger->file, s, article->text,
                                             s.keysPerSecond, &keys, typing))
                 : std::nullopt;
  // The races hold what they need of the article; its text is let go before the reports.
  article.reset();
  const PairRaceConfidence pairConfidence =
      ConfidenceOfPair(keys.champion, keys.challenger, confidence.settings);

  const GbkText report = BuildResultReport(
      NameWithModel(s.championName, championModel), Figures(view, Side::kChampion),
      NameWithModel(s.challengerName, challengerModel), Figures(view, Side::kChallenger));
  if (!race.json) {
    const std::string wordLines = words ? WordReportLines(s, *words) : std::string();
    const std::string confidenceLine =
        ConfidenceLine(GbkToUtf8(s.championName), GbkToUtf8(s.challengerName), pairConfidence,
                       confidence.settings, race.words);
    // Names come from file names: their control characters never reach the terminal.
    return WriteOutputOrFail("-",
                             PrintableLines(GbkToUtf8(report) + "\n" + confidenceLine + wordLines));
  }
  // The champion's reports are worked out beside the writing of the race's fields: they read that
  // side's lists and write only that side's fields. The challenger's start once the champion's
  // are written and let go, so that the reports of only one side are held at a time.
  const KeyTimeTable keyTimes = OpenReportKeyTimes(race.reports);
  std::future<RaceReports> championReports = std::async(
      std::launch::async, [&] { return SideReports(s, Side::kChampion, race.reports, keyTimes); });
  // Written as it goes: the lists of a long article are never held twice.
  JsonWriter json(stdout);
  BeginResultJson(
      json,
      RaceStamp(s, digest, *champion, *challenger, words ? &*words : nullptr, confidence.settings),
      s.keysPerSecond);
  json.GbkString("raceText", s.raceText);
  json.Int("raceCharTotal", s.raceCharTotal);
  json.GbkString("resultReport", report);
  json.Key("champion");
  WriteSide(json, s, view, Side::kChampion, championReports.get(), words ? &*words : nullptr,
            pairConfidence.champion, championModel);
  json.Key("challenger");
  WriteSide(json, s, view, Side::kChallenger,
            SideReports(s, Side::kChallenger, race.reports, keyTimes), words ? &*words : nullptr,
            pairConfidence.challenger, challengerModel);
  json.Key("confidence");
  WritePairConfidence(json, pairConfidence.pair);
  return EndResultJson(json);
}

}  // namespace xuanshu::cli
