// The race under typing models: an entry table, its word table and an article.
// Input: one byte choosing the model, the entry table, NUL, the word table, NUL, the article.
// Under spec the race is the race without a model, byte for byte; under space no side types
// fewer keys than under spec; under every model the keys are those of the rewritten codes, the
// code-length classes and selections are those of the race under `spec`, and the race ends.
#include "arena/code_lookup.h"
#include "arena/race.h"
#include "arena/typing_model.h"
#include "fuzz_support.h"
#include "session/session_state.h"

namespace {

using namespace xuanshu;

constexpr const char* kModels[] = {"space",        "auto=1", "auto=3",       "unique",
                                   "unique,topup", "topup",  "auto=2,topup", "space,topup"};

struct Race {
  SessionState s;
  HeadlessRaceView view{kFastRateIndex};
};

void Run(Race& race, const GbkText& table, std::string_view article, const RaceTyping& typing) {
  InitSessionState(race.s);
  race.s.championTable = table;
  race.s.challengerTable = table;
  race.s.keysPerSecond = 14;
  FUZZ_CHECK(StartRace(race.s, race.view, article, nullptr, typing));
  FUZZ_CHECK(race.s.raceBusy == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const TypingModel model = *ParseTypingModel(kModels[data[0] % std::size(kModels)]);
  const auto parts = fuzz::SplitInput(data + 1, size - 1, 3);
  const GbkText table(parts[0]);
  const GbkText words(parts[1]);
  const GbkConversion article = PrepareArticle(parts[2], SourceEncoding::kAuto);
  const ModelKeySet keys(table, words);

  Race plain;
  Run(plain, table, article.text, RaceTyping{});
  Race spec;
  Run(spec, table, article.text,
      RaceTyping{SideTyping{TypingModel{}, &keys}, SideTyping{TypingModel{}, &keys}});
  FUZZ_CHECK(spec.s.championKeyCount == plain.s.championKeyCount);
  FUZZ_CHECK(spec.s.championTypedList.Text() == plain.s.championTypedList.Text());
  FUZZ_CHECK(spec.s.championFourCodeList.Text() == plain.s.championFourCodeList.Text());

  const SideTyping typing{model, &keys};
  Race modelled;
  Run(modelled, table, article.text, RaceTyping{typing, SideTyping{}});
  const SessionState& m = modelled.s;
  const SessionState& p = plain.s;
  FUZZ_CHECK(m.raceText == p.raceText);
  // A side finishes unless it runs out of ticks: an empty code costs a key that the race's tick
  // count does not hold, and the ticks follow the longer side, so that a side short of ticks
  // types as far as the other side's model takes it. What follows holds of sides that finish.
  const auto count = p.raceChars.size();
  const auto finished = [&](std::int32_t index) {
    return index > static_cast<std::int64_t>(count);
  };
  // The challenger types spec and is untouched.
  if (finished(m.challengerIndex) && finished(p.challengerIndex)) {
    FUZZ_CHECK(m.challengerKeyCount == p.challengerKeyCount);
    FUZZ_CHECK(m.challengerTypedList.Text() == p.challengerTypedList.Text());
  }
  // What the model does not touch.
  if (finished(m.championIndex) && finished(p.championIndex)) {
    FUZZ_CHECK(m.championSelectCount == p.championSelectCount);
    FUZZ_CHECK(m.championOneCodeCount == p.championOneCodeCount);
    FUZZ_CHECK(m.championTwoCodeCount == p.championTwoCodeCount);
    FUZZ_CHECK(m.championThreeCodeCount == p.championThreeCodeCount);
    FUZZ_CHECK(m.championFourCodeCount == p.championFourCodeCount);
    FUZZ_CHECK(m.championFiveCodeCount == p.championFiveCodeCount);
    FUZZ_CHECK(m.championFiveCodeList.Text() == p.championFiveCodeList.Text());
  }

  // The keys are those of every race character's code, rewritten against the next one's.
  const CodeIndex index(table);
  std::int64_t keysWanted = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view ch = p.raceChars[i];
    const GbkText code = RaceCode(index, ch);
    int next = -1;
    if (i + 1 < count) next = FirstKeyOf(RaceCode(index, p.raceChars[i + 1]));
    const auto length = static_cast<std::int64_t>(typing.Apply(code, ch.size() >= 2, next).size());
    // A one-byte character after the first starts with one key counted; an empty code costs one.
    keysWanted += ch.size() == 1 && i > 0 ? std::max<std::int64_t>(length - 1, 1)
                                          : std::max<std::int64_t>(length, 1);
  }
  // Both sides finish when every raced code has a key (the clock runs for the longer side).
  if (m.championIndex > static_cast<std::int64_t>(count)) {
    FUZZ_CHECK(m.championKeyCount == keysWanted);
  }
  if (model.base == ModelBase::kSpace && !model.topup) {
    FUZZ_CHECK(m.championKeyCount >= p.championKeyCount);
  }
  return 0;
}
