/*
 * Races one champion and challenger pair over a corpus. PairRacer builds each side's code index,
 * typing and optional word index once. RaceArticle resets a caller-owned ArticlePairRace, runs the
 * session race and then, when words are on, the word-aware race. RaceList profiles a whole
 * frequency list once and tries the clock-free figures per item, falling back to a clock race.
 * RaceCorpusPair walks the sources in order, feeding each result into the source's own figures and
 * keys and into the corpus-wide ones weighted by the source, stopping at the first unreadable
 * article or refused race.
 */
#include "arena/corpus_race.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "arena/pair_figures.h"
#include "arena/race.h"

namespace xuanshu {
namespace {

std::unique_ptr<WordIndex> WordsOf(const RaceEntry& entry, bool words) {
  // Null when words are off or the entry has no word table; the word racer then races that side by
  // characters only.
  if (!words || !entry.words) return nullptr;
  return std::make_unique<WordIndex>(*entry.words);
}

}  // namespace

ArticlePairRace::ArticlePairRace(int rateIndex, std::int64_t block)
    : s(std::make_unique<SessionState>()), view(rateIndex), keys(block) {}

PairFigures ArticlePairRace::Figures() const {
  PairFigures f;
  f.raceCharTotal = s->raceCharTotal;
  f.sides = {FiguresOf(*s, true), FiguresOf(*s, false)};
  return f;
}

namespace {

// The challenger's typing: when both sides are one table (and word table) whose models both ask a
// key set, it points into the champion's key set, built once.
EntryTyping ChallengerTypingOf(const RaceEntry& champion, const RaceEntry& challenger,
                               const EntryTyping& championTyping) {
  // An entry without a word table compares as an empty view, so two such entries count as having
  // the same word table.
  const auto wordsOf = [](const RaceEntry& e) {
    return e.words ? std::string_view(*e.words) : std::string_view();
  };
  // Any difference in model need, table or word table gives the challenger a typing of its own.
  if (!champion.model.NeedsKeySet() || !challenger.model.NeedsKeySet() ||
      champion.table != challenger.table || wordsOf(champion) != wordsOf(challenger)) {
    return TypingOf(challenger);
  }
  EntryTyping out;
  out.typing.model = challenger.model;
  // Sharing relies on championTyping_ being declared, and so initialised, before challengerTyping_
  // in the class.
  out.typing.keys = championTyping.typing.keys;
  return out;
}

}  // namespace

// Initialisation follows declaration order: both typings precede typing_, and both word indexes
// precede wordRacer_, which is given their pointers.
PairRacer::PairRacer(const RaceEntry& champion, const RaceEntry& challenger,
                     const PairRaceSettings& settings)
    : champion_(champion),
      challenger_(challenger),
      settings_(settings),
      championIndex_(champion.table),
      challengerIndex_(challenger.table),
      championTyping_(TypingOf(champion)),
      challengerTyping_(ChallengerTypingOf(champion, challenger, championTyping_)),
      typing_{championTyping_.typing, challengerTyping_.typing},
      championWords_(WordsOf(champion, settings.words)),
      challengerWords_(WordsOf(challenger, settings.words)) {
  if (settings.words) {
    // Either pointer may be null, for a side without a word table.
    wordRacer_.emplace(championIndex_, challengerIndex_, championWords_.get(),
                       challengerWords_.get(), typing_.champion, typing_.challenger);
  }
}

PairRacer::~PairRacer() = default;

bool PairRacer::RaceArticle(std::string_view article, ArticlePairRace& race) {
  SessionState& s = *race.s;
  // Resetting the session first lets one ArticlePairRace be raced again over another article.
  InitSessionState(s);
  s.championName = champion_.name;
  s.challengerName = challenger_.name;
  s.championTable = champion_.table;
  s.challengerTable = challenger_.table;
  // The rate index is clamped into the selector's range, and keys per second is one more than it,
  // e.g. index 7 gives 8.
  const int rateIndex = std::clamp(settings_.rateIndex, 0, kFastRateIndex);
  s.keysPerSecond = rateIndex + 1;
  race.view.setRateIndex(rateIndex);
  race.keys = RaceKeyRecord(settings_.block);
  race.words.reset();
  race.steps = {};
  race.charges = {};
  race.wordCharges = {};
  // With words the kept keys are the word-aware race's; the race itself still charges its keys
  // per character.
  RaceKeyRecord charRecord(std::numeric_limits<std::int64_t>::max());
  // With words, the character race writes into a record whose block never fills, and that record
  // is then discarded; race.keys is left for the word-aware race to fill.
  RaceKeyRecord& record = settings_.words ? charRecord : race.keys;
  // The per-character charges always come from the character race, with or without words.
  record.championChars = &race.charges[0];
  record.challengerChars = &race.charges[1];
  if (!StartRaceOnTables(s, race.view, article, championIndex_, challengerIndex_, &record,
                         typing_)) {
    return false;
  }
  if (wordRacer_) {
    const bool steps = settings_.keepSteps;
    // The word-aware race writes its block keys into race.keys and its steps only when keepSteps
    // is set.
    race.words =
        wordRacer_->Race(article, s.keysPerSecond, &race.keys.champion, &race.keys.challenger,
                         steps ? &race.steps[0] : nullptr, steps ? &race.steps[1] : nullptr,
                         &race.wordCharges[0], &race.wordCharges[1]);
  }
  return true;
}

void PairRacer::RaceList(const CorpusSource& list,
                         const std::function<void(const ItemPairRace&)>& each) {
  // The normalised texts are kept because the clock fallback and the word race use them too.
  std::vector<GbkText> texts;
  texts.reserve(list.items.size());
  for (const FrequencyItem& item : list.items)
    texts.push_back(NormaliseArticle(item.text));
  // One profile over all items gives every item the same character ids, so each side's
  // EntryProfile is built once for the whole list.
  const ArticleProfile profile(texts);
  const EntryProfile champion(championIndex_, profile, typing_.champion);
  const EntryProfile challenger(challengerIndex_, profile, typing_.challenger);
  const int rateIndex = std::clamp(settings_.rateIndex, 0, kFastRateIndex);
  // Allocated only when the first item that needs the clock is reached.
  std::unique_ptr<SessionState> s;  // for the items the race clock runs
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    ItemPairRace item;
    item.count = list.items[i].count;
    if (const std::optional<PairFigures> figures =
            ShortcutItemFigures(profile, i, champion, challenger, rateIndex)) {
      item.figures = *figures;
      // The shortcut's typed count is the number of characters both sides race.
      item.raceChars = figures->sides[0].typedCount;
    } else {
      if (!s) s = std::make_unique<SessionState>();
      RaceRunOptions options;
      options.rateIndex = rateIndex;
      RunClockRace(*s, championIndex_, challengerIndex_, texts[i], options, nullptr, typing_);
      item.figures.raceCharTotal = s->raceCharTotal;
      item.figures.sides = {FiguresOf(*s, true), FiguresOf(*s, false)};
      item.raceChars = static_cast<std::int64_t>(s->raceChars.size());
    }
    // Keys default to the character race's and are replaced by the word-aware race's when words
    // are on.
    item.keys = {item.figures.sides[0].keyCount, item.figures.sides[1].keyCount};
    std::optional<WordRaceResult> wordRace;
    if (wordRacer_) {
      wordRace = wordRacer_->Race(texts[i], rateIndex + 1);
      // Points into a local optional, so it is valid only during the `each` call.
      item.words = &*wordRace;
      item.keys = {wordRace->champion.keyCount, wordRace->challenger.keyCount};
    }
    each(item);
  }
}

CorpusPairRace RaceCorpusPair(const Corpus& corpus, PairRacer& racer, SourceEncoding encoding,
                              const std::function<void(const CorpusRaceEvent&)>& each) {
  CorpusPairRace out;
  const PairRaceSettings& settings = racer.settings();
  for (std::size_t i = 0; i < corpus.sources.size(); ++i) {
    const CorpusSource& source = corpus.sources[i];
    PooledPair figures;
    std::array<CorpusKeys, 2> keys;
    CorpusRaceEvent event;
    event.source = i;
    event.figures = &figures;
    event.keys = &keys;
    if (source.IsList()) {
      // The list becomes one stratum in both the source's keys and the corpus-wide keys.
      for (CorpusKeys* k : {&keys[0], &keys[1], &out.keys[0], &out.keys[1]})
        k->BeginList();
      racer.RaceList(source, [&](const ItemPairRace& item) {
        for (PooledPair* pooled : {&figures, &out.pooled}) {
          // Each item counts `count` times in both the source's figures and the corpus pool.
          pooled->Add(item.figures, item.raceChars, item.count);
          if (item.words != nullptr) pooled->AddWords(*item.words, item.count);
        }
        for (std::size_t k = 0; k < 2; ++k) {
          keys[k].AddItem(item.keys[k], item.raceChars, item.count);
          out.keys[k].AddItem(item.keys[k], item.raceChars, item.count);
        }
      });
      if (each) each(event);
      continue;
    }
    // An unreadable article ends the whole run, returning what was pooled before it.
    std::optional<CorpusArticleText> text = ReadCorpusArticle(source, encoding, out.error);
    if (!text) return out;
    // A fresh race object for each article; it is destroyed once the event has been delivered.
    ArticlePairRace race(settings.rateIndex, settings.block);
    if (!racer.RaceArticle(text->prepared.text, race)) {
      out.refusal = race.view.status();
      return out;
    }
    // The race holds what it needs of the article; its text is let go before anything is shown.
    GbkText().swap(text->prepared.text);
    // The article's own figures, then its share of the pooled ones.
    const PairFigures pair = race.Figures();
    // The source's own figures take the article once; the corpus pool takes it `source.weight`
    // times.
    for (const auto& [pooled, weight] :
         {std::pair{&figures, std::int64_t{1}}, std::pair{&out.pooled, source.weight}}) {
      pooled->Add(pair, race.RaceChars(), weight);
      if (race.words) pooled->AddWords(*race.words, weight);
    }
    // The per-source keys likewise use weight 1 and the corpus keys the source weight.
    keys[0].AddArticle(race.keys.champion, 1);
    keys[1].AddArticle(race.keys.challenger, 1);
    out.keys[0].AddArticle(race.keys.champion, source.weight);
    out.keys[1].AddArticle(race.keys.challenger, source.weight);
    // The event's pointers refer to locals of this iteration and are valid only during `each`.
    event.article = &*text;
    event.race = &race;
    if (each) each(event);
  }
  return out;
}

}  // namespace xuanshu
