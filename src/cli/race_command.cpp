// xuanshu-cli race: races two entries over an article file, as "鸣锣开赛" does, and prints the
// result report or every result as JSON.
#include <filesystem>
#include <iostream>

#include "app/roster.h"
#include "app/session_state.h"
#include "arena/race.h"
#include "arena/result_report.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/race_reports.h"
#include "platform/files.h"

namespace xuanshu::cli {
namespace {

namespace fs = std::filesystem;

struct Entry {
  GbkText name;
  GbkText table;
};

// An entry file's path, or else an entry name of the contest folder. Prints the error itself.
std::optional<Entry> LoadEntry(const std::string& arg) {
  std::error_code ec;
  const fs::path path(arg);
  if (fs::is_regular_file(path, ec)) {
    const std::string fileName = path.filename().string();
    std::optional<GbkText> name = PathToGbkName(path.filename());
    if (!name) name = ArgToGbk(fileName).value_or(GbkText(fileName));
    name->resize(name->size() >= 4 ? name->size() - 4 : 0);
    const std::optional<std::string> table = TryReadWholeFile(path);
    if (!table) {
      Fail("cannot read " + arg);
      return std::nullopt;
    }
    return Entry{*name, *table};
  }
  const std::optional<GbkText> name = ArgToGbk(arg);
  if (!name) {
    Fail("no entry " + arg + " (the name cannot be written in GBK)");
    return std::nullopt;
  }
  const fs::path file = EntryFilePath(*name);
  const std::optional<std::string> table = PathExists(file) ? TryReadWholeFile(file) : std::nullopt;
  if (!table) {
    Fail("no entry file or entry named " + arg + " in " + ContestFolderPath().string());
    return std::nullopt;
  }
  return Entry{*name, *table};
}

// "1" … "13" → 0 … 12, "fast" → 13.
std::optional<int> ParseRate(const std::string& text) {
  if (text == "fast" || text == "快") return kFastRateIndex;
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int rate = std::stoi(text);
  if (rate < 1 || rate > 13) return std::nullopt;
  return rate - 1;
}

PanelFigures Figures(const HeadlessRaceView& view, Side side) {
  PanelFigures figures;
  for (std::size_t i = 0; i < kFigureBoxes.size(); ++i) {
    figures[i] = view.BoxText(side, kFigureBoxes[i]);
  }
  return figures;
}

void WriteSide(JsonWriter& json, SessionState& s, const HeadlessRaceView& view, Side side,
               const RaceReportOptions& reportOptions) {
  const bool champion = side == Side::kChampion;
  static constexpr const char* kDisplayKeys[] = {
      "keyCount", "keysPerChar", "speed",     "selectCount", "selectRate", "asciiCount",
      "oneCode",  "twoCode",     "threeCode", "fourCode",    "fiveCode"};
  json.BeginObject();
  json.Key("name");
  json.String(GbkToUtf8(champion ? s.championName : s.challengerName));
  json.Key("display");
  json.BeginObject();
  for (std::size_t i = 0; i < kFigureBoxes.size(); ++i) {
    json.Key(kDisplayKeys[i]);
    json.String(GbkToUtf8(view.BoxText(side, kFigureBoxes[i])));
  }
  json.EndObject();
  json.Key("keyCount");
  json.Int(champion ? s.championKeyCount : s.challengerKeyCount);
  json.Key("speed");
  json.Int(champion ? s.championSpeed : s.challengerSpeed);
  json.Key("selectCount");
  json.Int(champion ? s.championSelectCount : s.challengerSelectCount);
  json.Key("asciiCount");
  json.Int(champion ? s.championAsciiCount : s.challengerAsciiCount);
  const std::array<std::int32_t, 5> counts =
      champion ? std::array<std::int32_t, 5>{s.championOneCodeCount, s.championTwoCodeCount,
                                             s.championThreeCodeCount, s.championFourCodeCount,
                                             s.championFiveCodeCount}
               : std::array<std::int32_t, 5>{s.challengerOneCodeCount, s.challengerTwoCodeCount,
                                             s.challengerThreeCodeCount, s.challengerFourCodeCount,
                                             s.challengerFiveCodeCount};
  json.Key("codeLengthCounts");
  json.BeginArray();
  for (std::int32_t count : counts)
    json.Int(count);
  json.EndArray();
  json.Key("typedList");
  json.String(GbkToUtf8(champion ? s.championTypedList : s.challengerTypedList));
  json.Key("selectText");
  json.String(GbkToUtf8(champion ? s.championSelectText : s.challengerSelectText));
  json.Key("missingText");
  json.String(GbkToUtf8(champion ? s.championMissingText : s.challengerMissingText));
  const StatsSide stats = StatsSideOf(s, side);
  json.Key("codeLengthLists");
  json.BeginArray();
  for (const GbkText* list : stats.codeLengthLists)
    json.String(GbkToUtf8(*list));
  json.EndArray();
  const RaceReports reports = SideReports(s, side, reportOptions);
  if (!reports.empty()) {
    json.Key("reports");
    json.BeginObject();
    for (const auto& [key, text] : reports) {
      json.Key(key);
      json.String(text);
    }
    json.EndObject();
  }
  json.EndObject();
}

}  // namespace

int RunRace(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> championArg = args.TakeOption("--champion");
  const std::optional<std::string> challengerArg = args.TakeOption("--challenger");
  const std::optional<std::string> articleArg = args.TakeOption("--article");
  const std::optional<std::string> rateArg = args.TakeOption("--rate");
  const std::optional<std::string> encodingArg = args.TakeOption("--encoding");
  const std::optional<std::string> folder = args.TakeOption("--folder");
  const bool asJson = args.TakeFlag("--json");
  RaceReportOptions reportOptions;
  const std::string reportOptionError = TakeRaceReportOptions(args, reportOptions);
  if (!reportOptionError.empty()) return UsageError(reportOptionError);
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (!positionals.empty()) return UsageError("race takes no positional arguments");
  if (!championArg || !challengerArg || !articleArg) {
    return UsageError("race needs --champion, --challenger and --article");
  }
  const std::optional<int> rateIndex = rateArg ? ParseRate(*rateArg) : std::optional<int>(7);
  if (!rateIndex) return UsageError("--rate takes 1 to 13 or fast");
  SourceEncoding encoding = SourceEncoding::kAuto;
  if (encodingArg) {
    const std::optional<SourceEncoding> parsed = ParseEncoding(*encodingArg);
    if (!parsed) return UsageError("--encoding takes gbk, utf-8 or auto");
    encoding = *parsed;
  }
  if (folder) SetRunDirectory(*folder);

  const std::optional<Entry> champion = LoadEntry(*championArg);
  if (!champion) return 1;
  const std::optional<Entry> challenger = LoadEntry(*challengerArg);
  if (!challenger) return 1;
  const std::optional<std::string> articleBytes = ReadInputFile(*articleArg);
  if (!articleBytes) return Fail("cannot read " + *articleArg);
  const GbkConversion article = PrepareArticle(*articleBytes, encoding);
  WarnDroppedBytes(article, "the article " + *articleArg);
  if (article.unconvertible != 0) {
    std::cerr << "xuanshu-cli: " << article.unconvertible
              << " character(s) of the article cannot be written in GBK and were dropped\n";
  }

  SessionState s;
  InitSessionState(s);
  s.championName = champion->name;
  s.challengerName = challenger->name;
  s.championTable = champion->table;
  s.challengerTable = challenger->table;
  s.keysPerSecond = *rateIndex + 1;
  HeadlessRaceView view(*rateIndex);
  if (!StartRace(s, view, article.text)) return Fail(GbkToUtf8(view.status()));

  const GbkText report = BuildResultReport(s.championName, Figures(view, Side::kChampion),
                                           s.challengerName, Figures(view, Side::kChallenger));
  if (!asJson) {
    if (!WriteOutput("-", GbkToUtf8(report) + "\n")) return Fail("cannot write the output");
    return 0;
  }
  JsonWriter json;
  json.BeginObject();
  json.Key("rate");
  json.Int(s.keysPerSecond);
  json.Key("raceText");
  json.String(GbkToUtf8(s.raceText));
  json.Key("raceCharTotal");
  json.Int(s.raceCharTotal);
  json.Key("resultReport");
  json.String(GbkToUtf8(report));
  json.Key("champion");
  WriteSide(json, s, view, Side::kChampion, reportOptions);
  json.Key("challenger");
  WriteSide(json, s, view, Side::kChallenger, reportOptions);
  json.EndObject();
  if (!WriteOutput("-", json.text() + "\n")) return Fail("cannot write the output");
  return 0;
}

}  // namespace xuanshu::cli
