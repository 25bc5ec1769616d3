#include "cli/analysis_json.h"

#include "cli/result_output.h"
#include "report/analysis_report.h"
#include "text/number_format.h"

namespace xuanshu::cli {
namespace {

void CountShareObject(JsonWriter& json, const CountShare& row) {
  json.BeginObject();
  json.Key("count");
  json.Int(row.count);
  json.Key("share");
  json.Number(FormatHundredths(row.share));
  json.EndObject();
}

void Transitions(JsonWriter& json, const TransitionFigures& t) {
  json.BeginObject();
  for (int row = 0; row < kTransitionRowCount; ++row) {
    json.Key(TransitionRowName(row));
    CountShareObject(json, t.rows[static_cast<std::size_t>(row)]);
  }
  json.Key("total");
  json.Int(t.total);
  json.EndObject();
}

void Stats(JsonWriter& json, const WindowStats& s) {
  json.BeginObject();
  json.Key("mean");
  json.Number(FormatTenThousandths(s.mean));
  json.Key("median");
  json.Number(FormatTenThousandths(s.median));
  json.Key("p90");
  json.Number(FormatTenThousandths(s.p90));
  json.Key("worstTenth");
  json.Number(FormatTenThousandths(s.worstTenth));
  json.EndObject();
}

void Load(JsonWriter& json, const LoadFigures& load) {
  json.BeginObject();
  json.Key("keys");
  json.BeginObject();
  for (int slot = 0; slot < kKeySlotCount; ++slot) {
    if (slot < kLetterKeyCount) {
      json.Key(kKeyboardKeys.substr(static_cast<std::size_t>(slot), 1));
    } else {
      json.Key(slot == kSpaceKeySlot ? "_" : "other");
    }
    CountShareObject(json, load.keys[static_cast<std::size_t>(slot)]);
  }
  json.EndObject();
  json.Key("fingers");
  json.BeginObject();
  for (int finger = 0; finger < kFingerCount; ++finger) {
    json.Key(FingerName(finger));
    CountShareObject(json, load.fingers[static_cast<std::size_t>(finger)]);
  }
  json.EndObject();
  json.Key("hands");
  json.BeginObject();
  for (int hand = 0; hand < kHandCount; ++hand) {
    json.Key(HandName(hand));
    CountShareObject(json, load.hands[static_cast<std::size_t>(hand)]);
  }
  json.EndObject();
  json.Key("rows");
  json.BeginObject();
  for (int row = 0; row < kRowCount; ++row) {
    json.Key(row == kOtherRow ? std::string("other") : FormatInt(row));
    CountShareObject(json, load.rows[static_cast<std::size_t>(row)]);
  }
  json.EndObject();
  json.Key("total");
  json.Int(load.total);
  json.EndObject();
}

void DrillRows(JsonWriter& json, const std::vector<DrillRow>& rows, bool code, bool keys,
               bool pair) {
  json.BeginArray();
  for (const DrillRow& row : rows) {
    json.BeginObject();
    if (pair) {
      json.Key("pair");
      json.GbkString(row.pair);
      json.Key("class");
      json.String(TransitionRowName(row.transitionRow));
      json.Key("count");
      json.Int(row.count);
    }
    json.Key("text");
    json.GbkString(row.text);
    if (code) {
      json.Key("code");
      json.GbkString(row.code);
    }
    if (!pair) {
      json.Key("count");
      json.Int(row.count);
    }
    if (keys) {
      json.Key("keys");
      json.Int(row.keys);
    }
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteAnalysisJson(JsonWriter& json, const EntryAnalysis& a) {
  BeginEntryJson(json, a.name, a.model);
  json.Key("raceCharTotal");
  json.Int(a.raceCharTotal);
  json.Key("characters");
  json.Int(a.characters);
  json.Key("keys");
  json.Int(a.keys);
  json.Key("transitions");
  json.BeginObject();
  json.Key("all");
  Transitions(json, a.all);
  json.Key("within");
  Transitions(json, a.within);
  json.EndObject();
  json.Key("load");
  Load(json, a.load);
  json.Key("equivalents");
  if (!a.equivalents.available) {
    json.Number("null");
  } else {
    const EquivalentFigures& eq = a.equivalents;
    json.BeginObject();
    json.Key("sum");
    json.Number(FormatTenThousandths(eq.sum));
    json.Key("transitions");
    json.Int(eq.transitions);
    json.Key("missing");
    json.Int(eq.missing);
    json.Key("mean");
    json.Number(FormatTenThousandths(eq.mean));
    json.Key("perChar");
    json.Number(FormatTenThousandths(eq.perChar));
    json.Key("windows");
    json.BeginObject();
    json.Key("count");
    json.Int(a.windows.count);
    json.Key("keysPerChar");
    Stats(json, a.windows.keysPerChar);
    json.Key("equivalentPerChar");
    Stats(json, a.windows.equivalentPerChar);
    json.EndObject();
    json.EndObject();
  }
  json.Key("tiers");
  json.BeginArray();
  for (int t = 0; t < kTierCount; ++t) {
    const TierFigures& tier = a.tiers[static_cast<std::size_t>(t)];
    json.BeginObject();
    json.Key("tier");
    json.String(TierName(t));
    if (t != kUnrankedTier) {
      const StaticTier& s = tier.fixed;
      json.Key("static");
      json.BeginObject();
      json.Key("characters");
      json.Int(s.characters);
      json.Key("held");
      json.Int(s.held);
      json.Key("missing");
      json.Int(s.missing);
      json.Key("selections");
      json.Int(s.selections);
      WriteCodeLengthCounts(json, s.codeLengthCounts);
      json.Key("keys");
      json.Int(s.keys);
      json.Key("keysPerChar");
      json.Number(FormatHundredths(s.keysPerChar));
      json.EndObject();
    }
    const DynamicTier& d = tier.dynamic;
    json.Key("dynamic");
    json.BeginObject();
    json.Key("occurrences");
    json.Int(d.occurrences);
    json.Key("keys");
    json.Int(d.keys);
    json.Key("selections");
    json.Int(d.selections);
    json.Key("missing");
    json.Int(d.missing);
    json.Key("keysPerChar");
    json.Number(FormatHundredths(d.keysPerChar));
    json.Key("share");
    json.Number(FormatHundredths(d.share));
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
  json.Key("drill");
  json.BeginObject();
  json.Key("selections");
  DrillRows(json, a.drill.selections, true, false, false);
  json.Key("costliest");
  DrillRows(json, a.drill.costliest, true, true, false);
  json.Key("sameFinger");
  DrillRows(json, a.drill.sameFinger, true, false, true);
  json.Key("missing");
  DrillRows(json, a.drill.missing, false, false, false);
  json.EndObject();
  json.EndObject();
}

}  // namespace xuanshu::cli
