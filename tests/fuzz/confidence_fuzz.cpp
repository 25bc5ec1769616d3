// The confidence figures of a tournament: two entry tables, a copy of the first under another name,
// and an article. Input: 8 bytes of seed, a byte of replicates (1 … 64), a byte of block length
// (1 … 16), a byte of flags (bit 0: word-aware, each table also its own word table), then the
// first table, NUL, the second table, NUL, the article (UTF-8 or GBK).
#include <cstring>

#include "analysis/bootstrap.h"
#include "arena/race.h"
#include "fuzz_support.h"
#include "tournament/tournament.h"

namespace {

using namespace xuanshu;

void CheckProbability(const std::optional<std::int64_t>& p) {
  if (p) FUZZ_CHECK(*p >= 0 && *p <= 10000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 11) return 0;
  BootstrapSettings settings;
  std::memcpy(&settings.seed, data, 8);
  settings.replicates = 1 + data[8] % 64;
  settings.block = 1 + data[9] % 16;
  const bool words = (data[10] & 1) != 0;
  const std::vector<std::string_view> parts = fuzz::SplitInput(data + 11, size - 11, 3);
  const GbkText a(parts[0]);
  const GbkText b(parts[1]);
  const GbkText article = PrepareArticle(parts[2], SourceEncoding::kAuto).text;
  std::vector<RaceEntry> entries = {{"a", a}, {"b", b}, {"a2", a}};
  if (words) {
    entries[0].words = a;
    entries[1].words = b;
    entries[2].words = a;
  }
  TournamentOptions options;
  options.rateIndex = kFastRateIndex;
  options.words = words;
  options.confidence = settings;
  // The key-time table of an empty folder, read once for the process.
  static const KeyTimeTable keyTimes = OpenKeyTimeTable(options.keytimeFolder);
  options.keyTimes = &keyTimes;
  const TournamentResult result = RunTournament(entries, article, options);
  if (!result.refusal.empty()) return 0;
  FUZZ_CHECK(result.confidence == settings);
  FUZZ_CHECK(result.races.size() == 3 && result.solos.size() == 3);
  for (const PairResult& race : result.races) {
    const PairConfidence& c = race.confidence;
    CheckProbability(c.championBetter);
    CheckProbability(c.challengerBetter);
    FUZZ_CHECK(c.championBetter.has_value() == (c.blocks > 0));
    FUZZ_CHECK(c.challengerBetter.has_value() == c.championBetter.has_value());
    if (c.championBetter) {
      // The two shares add up to one, but for rounding.
      const std::int64_t sum = *c.championBetter + *c.challengerBetter;
      FUZZ_CHECK(sum >= 9999 && sum <= 10001);
    }
  }
  // a against its copy: every replicate a tie.
  const PairConfidence& same = result.races[1].confidence;
  FUZZ_CHECK(result.races[1].champion == 0 && result.races[1].challenger == 2);
  if (same.championBetter)
    FUZZ_CHECK(*same.championBetter == 5000 && *same.challengerBetter == 5000);
  FUZZ_CHECK(result.solos[0].confidence == result.solos[2].confidence);
  for (const SoloResult& solo : result.solos) {
    const std::optional<KeysPerCharInterval>& interval = solo.confidence.keysPerChar;
    FUZZ_CHECK(interval.has_value() == (solo.confidence.blocks > 0));
    if (interval) FUZZ_CHECK(0 <= interval->low && interval->low <= interval->high);
  }
  return 0;
}
