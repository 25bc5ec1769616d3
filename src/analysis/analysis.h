// The analysis of one entry over an article (方案分析): where its keys go. Transitions between
// successive keys with their classes and marks, the load of every key, finger, hand and row, the
// key-time equivalents over the whole stream and over windows of 100 characters, the frequency
// tiers of the table and of the article, and the items that cost the most.
//
// Every figure is computed here from counts (and the key-time table's exact decimals) and held as
// a whole number of hundredths or ten-thousandths, rounded a half away from zero; the text table,
// JSON, HTML page and window only render these structs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/key_pair_costs.h"
#include "analysis/keyboard_model.h"
#include "arena/char_charges.h"
#include "arena/typing_model.h"
#include "session/code_list.h"
#include "session/text_list.h"
#include "stats/key_time_table.h"
#include "text/gbk.h"

namespace xuanshu {

class CodeIndex;

// A count and its share of a total, in hundredths of a percent.
struct CountShare {
  std::int64_t count = 0;
  std::int64_t share = 0;
  bool operator==(const CountShare&) const = default;
};

// Transitions by class (TransitionRow: the eight classes, then the two marks).
struct TransitionFigures {
  std::array<CountShare, kTransitionRowCount> rows{};
  std::int64_t total = 0;
  bool operator==(const TransitionFigures&) const = default;
};

struct LoadFigures {
  std::array<CountShare, kKeySlotCount> keys{};  // kKeyboardKeys, then "_", then other
  std::array<CountShare, kFingerCount> fingers{};
  std::array<CountShare, kHandCount> hands{};
  std::array<CountShare, kRowCount> rows{};  // 0 … 4, other
  std::int64_t total = 0;
  bool operator==(const LoadFigures&) const = default;
};

// Statistics over the windows' values, in ten-thousandths. min and max are drawn in the
// distribution chart only.
struct WindowStats {
  std::int64_t mean = 0;
  std::int64_t median = 0;
  std::int64_t p90 = 0;
  std::int64_t worstTenth = 0;
  std::int64_t min = 0;
  std::int64_t max = 0;
  bool operator==(const WindowStats&) const = default;
};

struct WindowFigures {
  std::int64_t count = 0;
  WindowStats keysPerChar;
  WindowStats equivalentPerChar;  // all 0 when the key-time table is not available
  bool operator==(const WindowFigures&) const = default;
};

struct EquivalentFigures {
  // False when the key-time table could not be read: every figure below is 0 and `problem` says
  // why (UTF-8).
  bool available = false;
  std::string problem;
  std::int64_t sumMillionths = 0;  // exact
  std::int64_t sum = 0;            // ten-thousandths
  std::int64_t transitions = 0;
  std::int64_t missing = 0;
  std::int64_t mean = 0;     // ten-thousandths
  std::int64_t perChar = 0;  // ten-thousandths
  // What the equivalents cover: the mean over the transitions the table has a value for (sum ÷
  // (transitions − missing), ten-thousandths; 0 when none has), and their share of all
  // transitions in tenths of a percent (973: 97.3 %; 1000 when there is no transition).
  std::int64_t coveredMean = 0;
  std::int64_t coverage = 1000;
  bool operator==(const EquivalentFigures&) const = default;
};

struct StaticTier {
  std::int64_t characters = 0;
  std::int64_t held = 0;
  std::int64_t missing = 0;
  std::int64_t selections = 0;
  std::array<std::int64_t, 5> codeLengthCounts{};
  std::int64_t keys = 0;
  std::int64_t keysPerChar = 0;  // hundredths
  bool operator==(const StaticTier&) const = default;
};

struct DynamicTier {
  std::int64_t occurrences = 0;
  std::int64_t keys = 0;
  std::int64_t selections = 0;
  std::int64_t missing = 0;
  std::int64_t keysPerChar = 0;  // hundredths
  std::int64_t share = 0;        // hundredths of a percent of raceCharTotal
  bool operator==(const DynamicTier&) const = default;
};

// T1 ranks 1–500, T2 501–1500, T3 1501–3000, T4 3001–6763, then "unranked" (article only).
inline constexpr int kTierCount = 5;
inline constexpr int kUnrankedTier = 4;
std::string_view TierName(int tier);
// The tier of a rank (1 … 6763).
int TierOfRank(int rank);

struct TierFigures {
  StaticTier fixed;  // not for the unranked tier
  DynamicTier dynamic;
  bool operator==(const TierFigures&) const = default;
};

struct DrillRow {
  GbkText text;
  GbkText code;
  std::int64_t count = 0;
  std::int64_t keys = 0;  // costliest and excess only
  std::string pair;       // sameFinger only: two keys, small letters
  int transitionRow = 0;  // sameFinger only: a TransitionRow
  // excess only: the fewest keys any entry of the run charges the character with, and the keys
  // beyond them (keys − fewestKeys).
  std::int64_t fewestKeys = 0;
  std::int64_t excess = 0;
  bool operator==(const DrillRow&) const = default;
};

inline constexpr std::size_t kDrillRows = 20;

struct DrillDown {
  std::vector<DrillRow> selections;
  std::vector<DrillRow> costliest;
  std::vector<DrillRow> sameFinger;
  std::vector<DrillRow> missing;
  // In a run of several entries (FillExcessKeys): the characters this entry spends more keys on
  // than the entry of the run that spends the fewest; empty in a run of one.
  std::vector<DrillRow> excess;
  bool compared = false;  // excess was worked out (a run of several entries)
  bool operator==(const DrillDown&) const = default;
};

struct EntryAnalysis {
  GbkText name;
  TypingModel model;               // how the entry was typed
  std::int64_t raceCharTotal = 0;  // weighted over a corpus
  std::int64_t characters = 0;     // C
  std::int64_t keys = 0;
  std::int64_t keysPerChar = 0;  // keys ÷ C in hundredths
  bool words = false;            // the stream is the word-aware typed list
  bool wordTable = false;        // the entry had a word table to type with
  TransitionFigures all;
  TransitionFigures within;
  LoadFigures load;
  EquivalentFigures equivalents;
  WindowFigures windows;
  std::array<TierFigures, kTierCount> tiers{};
  DrillDown drill;
  // The stream's characters and keys per distinct character (an item's keys go to the character
  // it starts with), and the figures over them by kind: hanzi, the other characters and the hanzi
  // every entry of the run holds (CommonHanziOf; all of its hanzi until the run sets them).
  CharCharges charges;
  HanziFigures hanzi;
  bool operator==(const EntryAnalysis&) const = default;
};

// What the analysis reads of one entry's solo race.
struct AnalysisSource {
  // The stream: the typed list (the word-aware one with words), items "text code│".
  std::string_view stream;
  // The single-character typed list (the same as `stream` without words).
  std::string_view charTypedList;
  // When set, the same lists as the race keeps them, read in their place item by item (a list
  // given as text, as its text).
  const CodeList* streamList = nullptr;
  const CodeList* charList = nullptr;
  // The race's missing list of the entry, in article order.
  const TextList* missing = nullptr;
  std::int32_t raceCharTotal = 0;
  // The entry's table, for the static tiers.
  const CodeIndex* table = nullptr;
};

// The analysis of one entry over several streams, one per article of a corpus, each counted with
// its article's weight: every figure is the one an analysis of the articles listed weight times
// each would give, without a transition from one article into the next and without a window
// spanning two. Feed each article's source (every one alike: all with words or none), then Finish
// once. Between feeds it keeps what the exact figures need over the whole corpus: each distinct
// item with its counts, the crossings by their two keys, the same-finger pairs, the characters the
// table lacks, the tiers' sums and every window (equal windows once, with their weights summed).
class StreamAnalyzer {
 public:
  // `table` (when given) gives the static tiers.
  StreamAnalyzer(const GbkText& name, const KeyPairCosts& costs, const CodeIndex* table);
  ~StreamAnalyzer();
  StreamAnalyzer(StreamAnalyzer&&) noexcept;
  StreamAnalyzer& operator=(StreamAnalyzer&&) noexcept;

  // One article's stream, counted `weight` (≥ 1) times. The source's lists are read here only.
  void Feed(const AnalysisSource& source, std::int64_t weight = 1);
  // The figures over everything fed.
  EntryAnalysis Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The analysis of one stream. `name` is the entry's name (GBK).
EntryAnalysis AnalyzeStream(const GbkText& name, const AnalysisSource& source,
                            const KeyPairCosts& costs);

// Calls f(text, code) for every item of a typed list: the text before the item's first space and
// the code after it (the item's second piece, as the combined-speed report reads it); an item
// without a space is skipped.
template <typename F>
void ForEachTypedItem(std::string_view list, F&& f);

}  // namespace xuanshu

#include "stats/list_entries.h"

template <typename F>
void xuanshu::ForEachTypedItem(std::string_view list, F&& f) {
  ForEachListEntry(list, [&](const std::string_view entry) {
    const std::optional<std::string_view> code = SecondPiece(entry);
    if (!code) return;
    f(entry.substr(0, entry.find(' ')), *code);
  });
}
