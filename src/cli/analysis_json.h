// The JSON of an entry's analysis (analyze --json, tournament --analysis).
#pragma once

#include "analysis/analysis.h"
#include "cli/json_writer.h"

namespace xuanshu::cli {

// One ANALYSIS object: name, raceCharTotal, characters, keys, transitions, load, equivalents
// (null when the key-time table could not be read), tiers and drill.
void WriteAnalysisJson(JsonWriter& json, const EntryAnalysis& a);

}  // namespace xuanshu::cli
