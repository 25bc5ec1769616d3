/*
 * Writes one entry's analysis as a JSON object through a JsonWriter. WriteAnalysisJson opens the
 * entry with BeginEntryJson, then writes the counts, hanzi figures, transitions, key load,
 * equivalents, tiers and drill lists in a fixed order, and closes the object that BeginEntryJson
 * left open. Most helpers in the unnamed namespace open and close their own unnamed object, so the
 * caller writes the Key first; CountShareGroup and DrillRows take the key and open a named object
 * or array themselves. Counts go out as integers, while shares and means go out as numbers already
 * formatted to fixed decimals.
 */
#include "cli/analysis_json.h"

#include <array>
#include <string>
#include <string_view>

#include "cli/result_output.h"
#include "report/analysis_report.h"
#include "text/number_format.h"

namespace xuanshu::cli {
namespace {

// A count with its share; the share is written as FormatHundredths gives it, not as a raw double.
void CountShareObject(JsonWriter& json, const CountShare& row) {
  json.BeginObject();
  json.Int("count", row.count);
  json.Number("share", FormatHundredths(row.share));
  json.EndObject();
}

// The rows as members, each under the name `nameOf` gives its index.
template <std::size_t N, typename NameOf>
void CountShareRows(JsonWriter& json, const std::array<CountShare, N>& rows, NameOf nameOf) {
  // The index is cast to int because the name functions (KeySlotName, RowName, TransitionRowName
  // and the others) take an int; members follow the array's order.
  for (std::size_t i = 0; i < N; ++i) {
    json.Key(nameOf(static_cast<int>(i)));
    CountShareObject(json, rows[i]);
  }
}

// "key": {the rows as members}
template <std::size_t N, typename NameOf>
void CountShareGroup(JsonWriter& json, std::string_view key, const std::array<CountShare, N>& rows,
                     NameOf nameOf) {
  json.BeginObject(key);
  CountShareRows(json, rows, nameOf);
  json.EndObject();
}

// Slots below kLetterKeyCount take the single character of kKeyboardKeys at that index, so slot 0
// is its first character. kSpaceKeySlot is "_", and every other slot is "other".
std::string_view KeySlotName(int slot) {
  if (slot < kLetterKeyCount) return kKeyboardKeys.substr(static_cast<std::size_t>(slot), 1);
  return slot == kSpaceKeySlot ? "_" : "other";
}

// A row is named by its number as FormatInt writes it; only kOtherRow is named "other".
std::string RowName(int row) {
  return row == kOtherRow ? std::string("other") : FormatInt(row);
}

// One member per transition row, named by TransitionRowName, then "total" after them inside the
// same object.
void Transitions(JsonWriter& json, const TransitionFigures& t) {
  json.BeginObject();
  CountShareRows(json, t.rows, TransitionRowName);
  json.Int("total", t.total);
  json.EndObject();
}

// The four load breakdowns each become a named object of count/share members, followed by the
// load's total.
void Load(JsonWriter& json, const LoadFigures& load) {
  json.BeginObject();
  CountShareGroup(json, "keys", load.keys, KeySlotName);
  CountShareGroup(json, "fingers", load.fingers, FingerName);
  CountShareGroup(json, "hands", load.hands, HandName);
  CountShareGroup(json, "rows", load.rows, RowName);
  json.Int("total", load.total);
  json.EndObject();
}

void Stats(JsonWriter& json, const WindowStats& s) {
  json.BeginObject();
  json.Number("mean", FormatTenThousandths(s.mean));
  json.Number("median", FormatTenThousandths(s.median));
  json.Number("p90", FormatTenThousandths(s.p90));
  json.Number("worstTenth", FormatTenThousandths(s.worstTenth));
  json.EndObject();
}

// The window figures travel inside the equivalents object under "windows". They are therefore
// written only when the equivalents are available; otherwise the caller writes null for the whole
// member. Coverage uses one decimal, and every other figure uses ten-thousandths.
void Equivalents(JsonWriter& json, const EquivalentFigures& eq, const WindowFigures& windows) {
  json.BeginObject();
  json.Number("sum", FormatTenThousandths(eq.sum));
  json.Int("transitions", eq.transitions);
  json.Int("missing", eq.missing);
  json.Number("mean", FormatTenThousandths(eq.mean));
  json.Number("perChar", FormatTenThousandths(eq.perChar));
  json.Number("coveredMean", FormatTenThousandths(eq.coveredMean));
  json.Number("coverage", FormatFixed(eq.coverage, 1));
  json.BeginObject("windows");
  json.Int("count", windows.count);
  json.Key("keysPerChar");
  Stats(json, windows.keysPerChar);
  json.Key("equivalentPerChar");
  Stats(json, windows.equivalentPerChar);
  json.EndObject();
  json.EndObject();
}

// The unranked tier gets no "static" object: only its name and "dynamic" are written. Every other
// tier also gets "static" with its code-length counts.
void Tier(JsonWriter& json, int t, const TierFigures& tier) {
  json.BeginObject();
  json.String("tier", TierName(t));
  if (t != kUnrankedTier) {
    const StaticTier& s = tier.fixed;
    json.BeginObject("static");
    json.Int("characters", s.characters);
    json.Int("held", s.held);
    json.Int("missing", s.missing);
    json.Int("selections", s.selections);
    WriteCodeLengthCounts(json, s.codeLengthCounts);
    json.Int("keys", s.keys);
    json.Number("keysPerChar", FormatHundredths(s.keysPerChar));
    json.EndObject();
  }
  const DynamicTier& d = tier.dynamic;
  json.BeginObject("dynamic");
  json.Int("occurrences", d.occurrences);
  json.Int("keys", d.keys);
  json.Int("selections", d.selections);
  json.Int("missing", d.missing);
  json.Number("keysPerChar", FormatHundredths(d.keysPerChar));
  json.Number("share", FormatHundredths(d.share));
  json.EndObject();
  json.EndObject();
}

// The flags choose the members and their order. With `pair`, the members pair, class and count
// come before text. Without it, count follows text and code. For example, sameFinger (code and
// pair, no keys) gives pair, class, count, text, code.
void DrillRows(JsonWriter& json, std::string_view key, const std::vector<DrillRow>& rows, bool code,
               bool keys, bool pair) {
  json.BeginArray(key);
  for (const DrillRow& row : rows) {
    json.BeginObject();
    if (pair) {
      json.GbkString("pair", row.pair);
      json.String("class", TransitionRowName(row.transitionRow));
      json.Int("count", row.count);
    }
    json.GbkString("text", row.text);
    if (code) json.GbkString("code", row.code);
    if (!pair) json.Int("count", row.count);
    if (keys) json.Int("keys", row.keys);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteAnalysisJson(JsonWriter& json, const EntryAnalysis& a) {
  BeginEntryJson(json, a.name, a.model);
  json.Int("raceCharTotal", a.raceCharTotal);
  json.Int("characters", a.characters);
  json.Int("keys", a.keys);
  WriteHanziFigures(json, a.hanzi, true);
  json.BeginObject("transitions");
  json.Key("all");
  Transitions(json, a.all);
  json.Key("within");
  Transitions(json, a.within);
  json.EndObject();
  json.Key("load");
  Load(json, a.load);
  json.Key("equivalents");
  // The "equivalents" key is always present, holding either the object or null when the figures
  // are not available.
  if (a.equivalents.available) {
    Equivalents(json, a.equivalents, a.windows);
  } else {
    json.Null();
  }
  json.BeginArray("tiers");
  // The tier index goes to Tier so that it can name the tier and recognize kUnrankedTier.
  for (int t = 0; t < kTierCount; ++t)
    Tier(json, t, a.tiers[static_cast<std::size_t>(t)]);
  json.EndArray();
  json.BeginObject("drill");
  DrillRows(json, "selections", a.drill.selections, true, false, false);
  DrillRows(json, "costliest", a.drill.costliest, true, true, false);
  DrillRows(json, "sameFinger", a.drill.sameFinger, true, false, true);
  DrillRows(json, "missing", a.drill.missing, false, false, false);
  // Without a comparison, "excess" is left out entirely rather than written as null or as an empty
  // array.
  if (a.drill.compared) {
    // The keys beyond the fewest any entry of the run types the character with.
    json.BeginArray("excess");
    for (const DrillRow& row : a.drill.excess) {
      json.BeginObject();
      json.GbkString("text", row.text);
      json.Int("count", row.count);
      json.Int("keys", row.keys);
      json.Int("fewestKeys", row.fewestKeys);
      json.Int("excess", row.excess);
      json.EndObject();
    }
    json.EndArray();
  }
  json.EndObject();
  // Closes the entry object that BeginEntryJson opened; "drill" was closed just above.
  json.EndObject();
}

}  // namespace xuanshu::cli
