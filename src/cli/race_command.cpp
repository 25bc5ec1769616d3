// xuanshu-cli race: races two entries over an article file, as "鸣锣开赛" does, and prints the
// result report or every result as JSON; over a corpus (several articles, a list of them, a
// folder, frequency lists), each article's race and the pooled figures.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/bootstrap.h"
#include "arena/corpus_race.h"
#include "arena/pair_figures.h"
#include "arena/race.h"
#include "arena/result_report.h"
#include "arena/word_table.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/confidence_args.h"
#include "cli/corpus_args.h"
#include "cli/entry_arg.h"
#include "cli/json_writer.h"
#include "cli/race_args.h"
#include "cli/race_reports.h"
#include "cli/race_words.h"
#include "cli/result_output.h"
#include "platform/files.h"
#include "report/corpus_report.h"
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
               const SideConfidence& confidence, const TypingModel& model,
               const HanziFigures& hanzi, const HanziFigures& wordHanzi) {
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
  // A race's characters are those both sides type, so "common" equals "hanzi" here.
  WriteHanziFigures(json, hanzi, true);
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
  if (words) WriteWordFigures(json, *words, side, &wordHanzi);
  json.Key("confidence");
  WriteSideConfidence(json, confidence);
  json.EndObject();
}

// Each side's keys per hanzi and per other character as one line of the text report (UTF-8, ended
// by a line end); `mode` names the race ("按词组" or nothing).
std::string HanziLine(const SessionState& s, const std::array<HanziFigures, 2>& hanzi,
                      const std::string& mode) {
  const auto per = [](const ClassKeys& k) {
    return k.count > 0 ? FormatFixed(k.KeysPerChar(), 2) : std::string("-");
  };
  return mode + "每汉字按键：" + GbkToUtf8(s.championName) + " " + per(hanzi[0].hanzi) + "，" +
         GbkToUtf8(s.challengerName) + " " + per(hanzi[1].hanzi) + "（比赛字中的汉字 " +
         FormatInt(hanzi[0].hanzi.count) + " 个；标点、西文等 " + FormatInt(hanzi[0].other.count) +
         " 个另计，每字按键 " + per(hanzi[0].other) + "，" + per(hanzi[1].other) + "）\n";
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
ResultStamp RaceStamp(const ArticlePairRace& race, const ArticleDigest& article,
                      const RaceEntry& champion, const RaceEntry& challenger,
                      const BootstrapSettings& settings) {
  const SessionState& s = *race.s;
  ResultStamp stamp =
      MakeResultStamp(article.sha256, article.bytes, static_cast<std::int64_t>(s.raceChars.size()),
                      s.keysPerSecond, settings);
  const WordRaceResult* words = race.words ? &*race.words : nullptr;
  for (const auto& [entry, raced] :
       {std::pair{&champion, words != nullptr && words->champion.wordTable},
        std::pair{&challenger, words != nullptr && words->challenger.wordTable}}) {
    AddStampedEntry(stamp, entry->name, entry->table,
                    raced ? std::optional<std::string_view>(*entry->words) : std::nullopt);
  }
  return stamp;
}

// The members of a race's JSON after its stamp and rate: the race text, raceCharTotal, the
// result report, both sides and the pair's confidence.
void WriteRaceMembers(JsonWriter& json, const ArticlePairRace& race,
                      const PairRaceConfidence& confidence, const RaceArgs& args,
                      const RaceEntry& champion, const RaceEntry& challenger,
                      const KeyTimeTable& keyTimes) {
  SessionState& s = *race.s;
  const WordRaceResult* words = race.words ? &*race.words : nullptr;
  const std::array<HanziFigures, 2> hanzi = {HanziFiguresOf(race.charges[0], nullptr),
                                             HanziFiguresOf(race.charges[1], nullptr)};
  const std::array<HanziFigures, 2> wordHanzi = {HanziFiguresOf(race.wordCharges[0], nullptr),
                                                 HanziFiguresOf(race.wordCharges[1], nullptr)};
  // The champion's reports are worked out beside the writing of the race's fields: they read that
  // side's lists and write only that side's fields. The challenger's start once the champion's
  // are written and let go, so that the reports of only one side are held at a time.
  std::future<RaceReports> championReports = std::async(
      std::launch::async, [&] { return SideReports(s, Side::kChampion, args.reports, keyTimes); });
  json.GbkString("raceText", s.raceText);
  json.Int("raceCharTotal", s.raceCharTotal);
  json.GbkString("resultReport",
                 BuildResultReport(NameWithModel(s.championName, champion.model),
                                   Figures(race.view, Side::kChampion),
                                   NameWithModel(s.challengerName, challenger.model),
                                   Figures(race.view, Side::kChallenger)));
  json.Key("champion");
  WriteSide(json, s, race.view, Side::kChampion, championReports.get(), words, confidence.champion,
            champion.model, hanzi[0], wordHanzi[0]);
  json.Key("challenger");
  WriteSide(json, s, race.view, Side::kChallenger,
            SideReports(s, Side::kChallenger, args.reports, keyTimes), words, confidence.challenger,
            challenger.model, hanzi[1], wordHanzi[1]);
  json.Key("confidence");
  WritePairConfidence(json, confidence.pair);
}

// One article: the race as it always ran, its report or its JSON.
int RaceOneArticle(const RaceArgs& args, const ConfidenceArgs& confidence, const Entry& a,
                   const Entry& b) {
  ArticleDigest digest;
  int readStatus = 0;
  std::optional<GbkConversion> article = ReadRaceArticle(args, confidence, digest, readStatus, 2);
  if (!article) return readStatus;
  const RaceEntry champion = RaceEntryOf(a, args);
  const RaceEntry challenger = RaceEntryOf(b, args);
  PairRacer racer(champion, challenger,
                  PairRaceSettings{args.rateIndex, args.words, confidence.settings.block});
  ArticlePairRace race(args.rateIndex, confidence.settings.block);
  if (!racer.RaceArticle(article->text, race)) return Fail(GbkToUtf8(race.view.status()));
  // The races hold what they need of the article; its text is let go before the reports.
  article.reset();
  const SessionState& s = *race.s;
  const PairRaceConfidence pairConfidence =
      ConfidenceOfPair(race.keys.champion, race.keys.challenger, confidence.settings);
  if (!args.json) {
    const GbkText report = BuildResultReport(
        NameWithModel(s.championName, champion.model), Figures(race.view, Side::kChampion),
        NameWithModel(s.challengerName, challenger.model), Figures(race.view, Side::kChallenger));
    const std::array<HanziFigures, 2> hanzi = {HanziFiguresOf(race.charges[0], nullptr),
                                               HanziFiguresOf(race.charges[1], nullptr)};
    std::string wordLines = HanziLine(s, hanzi, "");
    if (race.words) {
      const std::array<HanziFigures, 2> wordHanzi = {HanziFiguresOf(race.wordCharges[0], nullptr),
                                                     HanziFiguresOf(race.wordCharges[1], nullptr)};
      wordLines += WordReportLines(s, *race.words) + HanziLine(s, wordHanzi, "按词组");
    }
    const std::string confidenceLine =
        ConfidenceLine(GbkToUtf8(s.championName), GbkToUtf8(s.challengerName), pairConfidence,
                       confidence.settings, args.words);
    // Names come from file names: their control characters never reach the terminal.
    return WriteOutputOrFail("-",
                             PrintableLines(GbkToUtf8(report) + "\n" + confidenceLine + wordLines));
  }
  const KeyTimeTable keyTimes = OpenReportKeyTimes(args.reports);
  // Written as it goes: the lists of a long article are never held twice.
  JsonWriter json(stdout);
  BeginResultJson(json, RaceStamp(race, digest, champion, challenger, confidence.settings),
                  s.keysPerSecond);
  WriteRaceMembers(json, race, pairConfidence, args, champion, challenger, keyTimes);
  return EndResultJson(json);
}

// Pooled figures of a pair: {"raceChars", "raceCharTotal", "champion", "challenger",
// "confidence"}.
void WritePooledPair(JsonWriter& json, const PooledPair& pair, const PairRaceConfidence& confidence,
                     const RaceEntry& champion, const RaceEntry& challenger, int keysPerSecond) {
  json.Int("raceChars", pair.raceChars);
  json.Int("raceCharTotal", pair.raceCharTotal);
  json.Key("champion");
  WritePooledSide(json, champion, pair, 0, &confidence.champion, keysPerSecond);
  json.Key("challenger");
  WritePooledSide(json, challenger, pair, 1, &confidence.challenger, keysPerSecond);
  json.Key("confidence");
  WritePairConfidence(json, confidence.pair);
}

// Several articles, a --corpus or frequency lists: every article's race as a race over it alone
// gives it, every list's figures, and the pooled figures.
int RaceCorpus(const RaceArgs& args, const ConfidenceArgs& confidence, const Entry& a,
               const Entry& b) {
  int status = 0;
  const std::optional<CorpusInput> input = ReadCorpusArgs(args, status);
  if (!input) return status;
  const RaceEntry champion = RaceEntryOf(a, args);
  const RaceEntry challenger = RaceEntryOf(b, args);
  const BootstrapSettings& settings = confidence.settings;
  PairRacer racer(champion, challenger,
                  PairRaceSettings{args.rateIndex, args.words, settings.block});
  const int keysPerSecond = std::clamp(args.rateIndex, 0, kFastRateIndex) + 1;

  CorpusRaceSummary summary;
  summary.championName = NameWithModel(champion.name, champion.model);
  summary.challengerName = NameWithModel(challenger.name, challenger.model);
  summary.words = args.words;
  summary.settings = settings;
  std::optional<KeyTimeTable> keyTimes;
  std::optional<JsonWriter> json;
  if (args.json) {
    keyTimes.emplace(OpenReportKeyTimes(args.reports));
    json.emplace(stdout);
    json->BeginObject();
    json->Int("rate", keysPerSecond);
    WriteCorpusManifestJson(*json, *input);
    json->BeginArray("articles");
  }
  std::optional<PairRaceConfidence> onlySource;
  const CorpusPairRace race =
      RaceCorpusPair(input->corpus, racer, args.encoding, [&](const CorpusRaceEvent& event) {
        const CorpusSource& source = input->corpus.sources[event.source];
        CorpusRaceRow row;
        static_cast<CorpusSourceLabel&>(row) = CorpusSourceLabelOf(source, PathText);
        row.figures = *event.figures;
        const PairRaceConfidence own =
            event.race != nullptr
                ? ConfidenceOfPair(event.race->keys.champion, event.race->keys.challenger, settings)
                : ConfidenceOfCorpusPair((*event.keys)[0], (*event.keys)[1], settings);
        row.confidence = own.pair;
        // A corpus of one source counted once resamples exactly as that source alone.
        if (input->corpus.sources.size() == 1 && (source.IsList() || source.weight == 1)) {
          onlySource = own;
        }
        summary.rows.push_back(std::move(row));
        if (!json) return;
        if (event.race != nullptr) {
          BeginResultJson(
              *json,
              RaceStamp(*event.race, input->digests[event.source], champion, challenger, settings),
              keysPerSecond);
          json->String("article", PathText(source.path));
          json->Int("weight", source.weight);
          WriteRaceMembers(*json, *event.race, own, args, champion, challenger, *keyTimes);
          json->EndObject();
          return;
        }
        json->BeginObject();
        json->String("article", PathText(source.path));
        json->String("kind", KindName(source));
        json->Int("weight", source.weight);
        json->Int("items", static_cast<std::int64_t>(source.items.size()));
        WritePooledPair(*json, *event.figures, own, champion, challenger, keysPerSecond);
        json->EndObject();
      });
  if (!race.ok()) {
    // Checked before the race: only a file changed meanwhile or a race too long gets here.
    return Fail(race.error ? CorpusErrorMessage(race.error) : GbkToUtf8(race.refusal));
  }
  summary.pooled = race.pooled;
  summary.confidence =
      onlySource ? *onlySource : ConfidenceOfCorpusPair(race.keys[0], race.keys[1], settings);
  summary.strata = input->corpus.sources.size();
  summary.lists = std::any_of(input->corpus.sources.begin(), input->corpus.sources.end(),
                              [](const CorpusSource& source) { return source.IsList(); });
  const bool overflow = race.pooled.Overflowed();
  if (!json) {
    if (overflow) return Fail(CorpusErrorMessage({CorpusProblem::kTooMuch, {}, 0, {}}));
    return WriteOutputOrFail("-", PrintableLines(GbkToUtf8(CorpusRaceText(summary))));
  }
  json->EndArray();
  if (overflow) {
    json->Null("pooled");
  } else {
    json->BeginObject("pooled");
    WritePooledPair(*json, race.pooled, summary.confidence, champion, challenger, keysPerSecond);
    json->EndObject();
  }
  json->Key("meta");
  WriteStampJson(*json, [&] {
    ResultStamp stamp = CorpusStamp(*input, race.pooled.raceChars, keysPerSecond, settings);
    for (const RaceEntry* entry : {&champion, &challenger}) {
      const bool raced = args.words && entry->words.has_value();
      AddStampedEntry(stamp, entry->name, entry->table,
                      raced ? std::optional<std::string_view>(*entry->words) : std::nullopt);
    }
    return stamp;
  }());
  const int written = EndResultJson(*json);
  if (overflow) return Fail(CorpusErrorMessage({CorpusProblem::kTooMuch, {}, 0, {}}));
  return written;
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
  if (!championArg || !challengerArg || race.sources.empty()) {
    return UsageError("race needs --champion, --challenger and --article");
  }
  if (race.folder) SetRunDirectory(*race.folder);

  const std::optional<Entry> champion = LoadRaceEntry(*championArg);
  if (!champion) return 1;
  const std::optional<Entry> challenger = LoadRaceEntry(*challengerArg);
  if (!challenger) return 1;
  if (race.IsCorpus()) return RaceCorpus(race, confidence, *champion, *challenger);
  return RaceOneArticle(race, confidence, *champion, *challenger);
}

}  // namespace xuanshu::cli
