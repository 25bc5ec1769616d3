/*
 * Races a champion (side 0, A) and a challenger (side 1, B) over each article, or each item of a
 * frequency list, and charges both sides' keys and key-pair equivalents to the race characters in
 * weighted per-character tallies. AddArticle and AddList both go through State::Race. Race runs
 * the PairRacer and sets each side's codes at race positions, then Charge updates the tallies and
 * the side totals, and each side's keys are fed to its resampling input. Finish copies the totals
 * out, keeps only characters the two sides treat differently, sorts them and resamples for
 * confidence. Every weighted sum goes through Add, whose shared overflow flag Finish reports as an
 * error.
 */
#include "analysis/head_to_head.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "analysis/analysis.h"
#include "arena/code_lookup.h"
#include "arena/pooled_figures.h"
#include "stats/frequency_rank.h"

namespace xuanshu {
namespace {

// Marks a slot or map entry that has no tally yet. Tally indices are 32-bit, so a valid index is
// always below this value.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// What one side typed at each race position, and what it was charged there.
struct SideStream {
  std::vector<std::string_view> codes;  // K(j): the code of the step starting at j, or empty
  std::vector<std::int64_t> keys;       // keys charged to j
};

// The codes of the single-character race's typed list set at their race positions: the list holds
// one item per race character with a code, in race order (a character's code is the same at every
// occurrence, so an item belongs to the next race character that is its character).
void PlaceTypedList(const CodeList& typed, const TextList& raceChars, SideStream& out) {
  // Every position starts empty. A race character that never gets an item keeps an empty code,
  // which Charge treats as a step with no keys.
  out.codes.assign(raceChars.size(), std::string_view());
  std::size_t item = 0;
  // The loop stops when the list runs out; later positions stay empty.
  for (std::size_t j = 0; j < raceChars.size() && item < typed.size(); ++j) {
    const CodeListItem it = typed[item];
    // A race character that differs from the waiting item had no code in the list, so it is
    // skipped. For example, race x,y,x with items x,x: j=0 takes item 0, y is skipped, and j=2
    // takes item 1.
    if (it.ch != std::string_view(raceChars[j])) continue;
    out.codes[j] = it.code;
    ++item;
  }
}

// The codes of the word-aware race's steps set at the positions they start at.
void PlaceSteps(const WordPathSteps& steps, std::size_t raceChars, SideStream& out) {
  out.codes.assign(raceChars, std::string_view());
  std::size_t j = 0;
  for (std::size_t i = 0; i < steps.size() && j < raceChars; ++i) {
    // Positions inside a multi-character step stay empty. For example, step lengths 2,1 over three
    // characters put codes at 0 and 2 and leave 1 empty. A step that would start past the end is
    // dropped.
    out.codes[j] = steps.Code(i);
    j += steps.lengths[i];
  }
}

}  // namespace

struct HeadToHeadRun::State {
  // slots holds 256 entries for one-byte characters followed by 65536 for two-byte ones, addressed
  // as TallyOf addresses them, and every entry starts at kNone.
  State(const RaceEntry& a, const RaceEntry& b, int rateIndex, bool useWords,
        const KeyPairCosts& keyCosts, const BootstrapSettings& bootstrap)
      : racer(a, b, PairRaceSettings{rateIndex, useWords, 1, true}),
        costs(keyCosts),
        settings(bootstrap),
        words(useWords),
        slots(256 + 65536, kNone) {}

  // One character's weighted figures. text is kept so that Finish can look up both codes and the
  // frequency rank.
  struct Tally {
    GbkText text;
    std::int64_t occurrences = 0;
    std::int64_t keysA = 0;
    std::int64_t keysB = 0;
    std::int64_t deltaEquivalent = 0;
  };

  PairRacer racer;
  // Held by reference, so the KeyPairCosts must outlive the run.
  const KeyPairCosts& costs;
  BootstrapSettings settings;
  bool words;
  // The resampling input of each side, with index 0 for A and 1 for B as everywhere in State.
  std::array<CorpusKeys, 2> keys;
  std::vector<Tally> tallies;
  std::vector<std::uint32_t> slots;  // one- and two-byte characters → tally
  // Characters that are neither one nor two bytes long are indexed through this map instead of
  // slots.
  std::unordered_map<GbkText, std::uint32_t> others;
  std::int64_t raceChars = 0;
  std::array<std::int64_t, 2> keyTotals{};
  std::array<std::int64_t, 2> equivalents{};
  std::array<std::int64_t, 2> missing{};
  // Sticky: true once any word-aware race reports a word table for that side.
  std::array<bool, 2> wordTables{};
  // Counts the calls to AddArticle and AddList, including those whose race is refused.
  std::size_t strata = 0;
  bool lists = false;
  bool overflow = false;
  std::string error;

  void Add(std::int64_t& total, std::int64_t value, std::int64_t weight) {
    // A failed AddWeighted does not stop the run; it only raises the sticky overflow, which Finish
    // turns into a kTooMuch error.
    if (!AddWeighted(total, value, weight)) overflow = true;
  }

  Tally& TallyOf(std::string_view ch) {
    std::uint32_t* slot = nullptr;
    if (ch.size() == 1) slot = &slots[static_cast<unsigned char>(ch[0])];
    if (ch.size() == 2) slot = &slots[256 + CharKey(ch)];
    if (slot == nullptr) slot = &others.try_emplace(GbkText(ch), kNone).first->second;
    // On first sight of a character a Tally is appended and its index stored, so tallies stay in
    // first-seen order. The returned reference only lasts until the next append, since push_back
    // may reallocate; Charge uses it before calling TallyOf again.
    if (*slot == kNone) {
      *slot = static_cast<std::uint32_t>(tallies.size());
      tallies.push_back(Tally{GbkText(ch)});
    }
    return tallies[*slot];
  }

  // The equivalent of the key pair (x, y) in millionths, 0 when either is absent (-1) or the
  // key-time table lacks it.
  std::int64_t Cost(int x, int y) const {
    // -1 means no key on that side of the pair, as at the start of a stream or with nothing after.
    if (x < 0 || y < 0) return 0;
    // An absent pair costs 0 here; StreamEquivalent alone counts such pairs as missing.
    return costs.Cost(static_cast<unsigned char>(x), static_cast<unsigned char>(y)).value_or(0);
  }
  // Sums adjacent pairs inside one code: "abc" gives C(a,b)+C(b,c), and a code of zero or one key
  // gives 0.
  std::int64_t Within(std::string_view code) const {
    std::int64_t sum = 0;
    for (std::size_t i = 1; i < code.size(); ++i)
      sum += Cost(static_cast<unsigned char>(code[i - 1]), static_cast<unsigned char>(code[i]));
    return sum;
  }
  // J(p, K, f) of the header.
  std::int64_t Junction(int p, std::string_view code, int f) const {
    // With no keys of its own, the code leaves p to join f directly.
    if (code.empty()) return Cost(p, f);
    return Cost(p, static_cast<unsigned char>(code.front())) +
           Cost(static_cast<unsigned char>(code.back()), f);
  }

  // A side's equivalent total over its stream, and its pairs of keys without an equivalent.
  std::pair<std::int64_t, std::int64_t> StreamEquivalent(const SideStream& side) const {
    std::int64_t sum = 0;
    std::int64_t lacking = 0;
    // last carries over code boundaries, so pairs spanning two codes count. Starting at -1 means
    // the article's first key pairs with nothing, which keeps each article's stream apart.
    int last = -1;
    for (const std::string_view code : side.codes) {
      for (const char c : code) {
        const int key = static_cast<unsigned char>(c);
        if (last >= 0) {
          const std::optional<std::int64_t> cost =
              costs.Cost(static_cast<unsigned char>(last), static_cast<unsigned char>(key));
          sum += cost.value_or(0);
          // A pair the table lacks adds 0 to sum and 1 to lacking.
          if (!cost) ++lacking;
        }
        last = key;
      }
    }
    return {sum, lacking};
  }

  // Charges one race (its streams and keys) to the characters, counted `weight` times.
  void Charge(const TextList& chars, const std::array<SideStream, 2>& side, std::int64_t weight) {
    // Requires both sides' codes and keys to have n entries, as Race sizes them.
    const std::size_t n = chars.size();
    const bool equivalentsOn = costs.available();
    // f: the first key A types after each position.
    std::vector<int> nextA(n, -1);
    // Walks backwards so that nextA[j-1] is the first key of A's code at j, or else nextA[j], and
    // nextA[n-1] stays -1. For example, A codes "ab","","cd","" give nextA = c, c, -1, -1.
    for (std::size_t j = n; j-- > 1;) {
      const std::string_view code = side[0].codes[j];
      nextA[j - 1] = code.empty() ? nextA[j] : static_cast<unsigned char>(code.front());
    }
    // p of the header: B's last typed key before position j.
    int lastB = -1;
    for (std::size_t j = 0; j < n; ++j) {
      Tally& tally = TallyOf(chars[j]);
      Add(tally.occurrences, 1, weight);
      Add(tally.keysA, side[0].keys[j], weight);
      Add(tally.keysB, side[1].keys[j], weight);
      const std::string_view a = side[0].codes[j];
      const std::string_view b = side[1].codes[j];
      // Positions typed alike are charged nothing. When the table is unavailable every
      // deltaEquivalent stays 0.
      if (equivalentsOn && a != b) {
        const std::int64_t delta =
            Within(b) - Within(a) + Junction(lastB, b, nextA[j]) - Junction(lastB, a, nextA[j]);
        Add(tally.deltaEquivalent, delta, weight);
      }
      // An empty B code leaves lastB alone, so p reaches back to B's last real key.
      if (!b.empty()) lastB = static_cast<unsigned char>(b.back());
    }
    for (std::size_t k = 0; k < 2; ++k) {
      // Each side's raw key total is summed first and then added once, weighted.
      std::int64_t total = 0;
      for (const std::int64_t key : side[k].keys)
        total += key;
      Add(keyTotals[k], total, weight);
      if (equivalentsOn) {
        const auto [sum, lacking] = StreamEquivalent(side[k]);
        Add(equivalents[k], sum, weight);
        Add(missing[k], lacking, weight);
      }
    }
    // raceChars counts weighted race positions over every race charged.
    Add(raceChars, static_cast<std::int64_t>(n), weight);
  }

  // Races one article (or item) and charges it; `item`: resampled as one block of a list.
  bool Race(std::string_view article, std::int64_t weight, bool item) {
    ArticlePairRace race(racer.settings().rateIndex, 1);
    // On refusal the race status, converted from GBK to UTF-8, becomes the run's error, and
    // nothing of this article is charged.
    if (!racer.RaceArticle(article, race)) {
      error = GbkToUtf8(race.view.status());
      return false;
    }
    const TextList& chars = race.s->raceChars;
    std::array<SideStream, 2> side;
    const std::array<const BlockKeys*, 2> charged = {&race.keys.champion, &race.keys.challenger};
    for (std::size_t k = 0; k < 2; ++k) {
      side[k].keys = charged[k]->keys();
      // Pads with 0 or truncates to the race length so that Charge can index every position.
      side[k].keys.resize(chars.size(), 0);
      if (race.words) {
        PlaceSteps(race.steps[k], chars.size(), side[k]);
      } else {
        PlaceTypedList(k == 0 ? race.s->championTypedList : race.s->challengerTypedList, chars,
                       side[k]);
      }
    }
    if (race.words) {
      // Sticky OR over every word-aware race of the run.
      wordTables[0] = wordTables[0] || race.words->champion.wordTable;
      wordTables[1] = wordTables[1] || race.words->challenger.wordTable;
    }
    Charge(chars, side, weight);
    for (std::size_t k = 0; k < 2; ++k) {
      // A list item goes in whole, as its key total and length counted `weight` times. An article
      // is cut into BlockKeys of settings.block keys.
      if (item) {
        std::int64_t total = 0;
        for (const std::int64_t key : side[k].keys)
          total += key;
        keys[k].AddItem(total, static_cast<std::int64_t>(chars.size()), weight);
        continue;
      }
      BlockKeys blocks(settings.block);
      for (const std::int64_t key : side[k].keys)
        blocks.Add(key);
      keys[k].AddArticle(blocks, weight);
    }
    return true;
  }
};

HeadToHeadRun::HeadToHeadRun(const RaceEntry& champion, const RaceEntry& challenger, int rateIndex,
                             bool words, const KeyPairCosts& costs,
                             const BootstrapSettings& settings)
    : state_(std::make_unique<State>(champion, challenger, rateIndex, words, costs, settings)) {}

HeadToHeadRun::~HeadToHeadRun() = default;

bool HeadToHeadRun::AddArticle(std::string_view article, std::int64_t weight) {
  // strata is counted before the race, so a refused article still counts.
  ++state_->strata;
  return state_->Race(article, weight, false);
}

void HeadToHeadRun::AddList(const CorpusSource& list) {
  ++state_->strata;
  state_->lists = true;
  // Both sides open the list before its items so the items are grouped under it.
  state_->keys[0].BeginList();
  state_->keys[1].BeginList();
  for (const FrequencyItem& item : list.items) {
    // The first refused item ends the list, and its error stays in the state; the caller goes on
    // to the next source.
    if (!state_->Race(item.text, item.count, true)) return;
  }
}

HeadToHead HeadToHeadRun::Finish() {
  State& st = *state_;
  HeadToHead out;
  const RaceEntry& a = st.racer.champion();
  const RaceEntry& b = st.racer.challenger();
  out.championName = a.name;
  out.challengerName = b.name;
  out.championModel = a.model;
  out.challengerModel = b.model;
  out.words = st.words;
  out.wordTables = st.wordTables;
  // The rate index is clamped at 0 from below and at kFastRateIndex from above, then one is added,
  // so a negative rateIndex gives 1.
  out.keysPerSecond = std::clamp(st.racer.settings().rateIndex, 0, kFastRateIndex) + 1;
  out.settings = st.settings;
  out.strata = st.strata;
  out.lists = st.lists;
  out.error = st.error;
  out.raceChars = st.raceChars;
  out.keysA = st.keyTotals[0];
  out.keysB = st.keyTotals[1];
  out.deltaKeys = out.keysB - out.keysA;
  out.equivalentsAvailable = st.costs.available();
  out.equivalentsProblem = st.costs.problem();
  out.equivalentA = st.equivalents[0];
  out.equivalentB = st.equivalents[1];
  out.deltaEquivalent = out.equivalentB - out.equivalentA;
  out.missingA = st.missing[0];
  out.missingB = st.missing[1];
  // Each tally's text is moved out, leaving the State's texts moved-from.
  for (State::Tally& tally : st.tallies) {
    CharacterDelta c;
    c.text = std::move(tally.text);
    c.occurrences = tally.occurrences;
    c.keysA = tally.keysA;
    c.keysB = tally.keysB;
    c.deltaEquivalent = tally.deltaEquivalent;
    c.codeA = RaceCode(st.racer.championIndex(), c.text);
    c.codeB = RaceCode(st.racer.challengerIndex(), c.text);
    // Summed over every tally, including those dropped next, so these equal deltaKeys and
    // deltaEquivalent.
    st.Add(out.sumOfDeltaKeys, c.DeltaKeys(), 1);
    st.Add(out.sumOfDeltaEquivalent, c.deltaEquivalent, 1);
    // A character is dropped only when keys, equivalent delta and both codes all agree.
    if (c.keysA == c.keysB && c.deltaEquivalent == 0 && c.codeA == c.codeB) continue;
    const std::optional<int> rank = LookupRank(c.text);
    c.tier = rank ? TierOfRank(*rank) : kUnrankedTier;
    out.characters.push_back(std::move(c));
  }
  // Larger |DeltaKeys| comes first and ties are broken by text. For example, -5 sorts before +3.
  std::sort(out.characters.begin(), out.characters.end(),
            [](const CharacterDelta& x, const CharacterDelta& y) {
              const std::int64_t dx = x.DeltaKeys() < 0 ? -x.DeltaKeys() : x.DeltaKeys();
              const std::int64_t dy = y.DeltaKeys() < 0 ? -y.DeltaKeys() : y.DeltaKeys();
              if (dx != dy) return dx > dy;
              return x.text < y.text;
            });
  const ReplicateSums sums = ResampleCorpus({&st.keys[0], &st.keys[1]}, st.settings);
  out.confidence = {ChampionBetter(sums, 0, 1), ChampionBetter(sums, 1, 0), sums.blocks};
  out.deltaInterval = DifferenceInterval(sums, 0, 1);
  // Overflow is reported only when no race error was recorded first.
  if (st.overflow && out.error.empty()) {
    out.corpusError = CorpusError{CorpusProblem::kTooMuch, {}, 0, {}};
    out.error = CorpusErrorMessage(out.corpusError);
  }
  return out;
}

std::optional<HeadToHead> RunHeadToHead(const Corpus& corpus, SourceEncoding encoding,
                                        const RaceEntry& champion, const RaceEntry& challenger,
                                        int rateIndex, bool words, const KeyPairCosts& costs,
                                        const BootstrapSettings& settings,
                                        const HeadToHeadProgress& progress) {
  HeadToHeadRun run(champion, challenger, rateIndex, words, costs, settings);
  const std::size_t total = corpus.sources.size();
  for (std::size_t done = 0; done < total; ++done) {
    const CorpusSource& source = corpus.sources[done];
    if (source.IsList()) {
      run.AddList(source);
    } else {
      CorpusError error;
      const std::optional<CorpusArticleText> text = ReadCorpusArticle(source, encoding, error);
      // An unreadable article ends the run early. The partial result carries the corpus error,
      // which replaces any earlier race error.
      if (!text) {
        HeadToHead out = run.Finish();
        out.error = CorpusErrorMessage(error);
        out.corpusError = error;
        return out;
      }
      // A refused race skips the remaining sources and the progress call for this one; Finish
      // carries the race error.
      if (!run.AddArticle(text->prepared.text, source.weight)) break;
    }
    // The callback sees the count of sources done. A false answer discards the whole run.
    if (progress && !progress(done + 1, total)) return std::nullopt;
  }
  return run.Finish();
}

HeadToHead RunHeadToHead(const Corpus& corpus, SourceEncoding encoding, const RaceEntry& champion,
                         const RaceEntry& challenger, int rateIndex, bool words,
                         const KeyPairCosts& costs, const BootstrapSettings& settings) {
  // An empty progress never stops the run, so the optional always holds a value here.
  return *RunHeadToHead(corpus, encoding, champion, challenger, rateIndex, words, costs, settings,
                        {});
}

}  // namespace xuanshu
