#include "arena/word_race.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "arena/race.h"
#include "recording_race_view.h"
#include "registration/entry_table.h"
#include "session/session_state.h"
#include "test_support.h"
#include "text/number_format.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::U;

// 甲 乙 丙 丁 cost two keys each; 戊 is held by the champion only, so the scan sets it aside.
const char* const kChampionTable = "甲a_ 乙b_ 丙c_ 丁d_ 戊e_ ";
const char* const kChallengerTable = "甲a_ 乙b_ 丙c_ 丁d_ ";

struct PathCase {
  const char* name;
  const char* article;  // UTF-8; "\n" stands for the CR LF of the article box
  const char* words;    // the champion's word table (UTF-8)
  std::int64_t keys;
  std::int64_t steps;
  std::int64_t selections;
  std::int64_t wordCount;
  std::int64_t wordChars;
  const char* typed;
};

GbkText ArticleOf(std::string_view utf8) {
  return PrepareArticle(utf8).text;
}

TEST(WordRace, TakesTheCheapestPathNotTheGreedyOne) {
  const std::vector<PathCase> cases = {
      {"a long word costs more than two short ones", "甲乙丙丁", "甲乙丙丁abcdefgh 甲乙x_ 丙丁y_ ",
       4, 2, 0, 2, 4, "甲乙 x_│丙丁 y_│"},
      {"the word at the first character is not the cheapest start", "甲乙丙", "甲乙ab 乙丙q ", 3, 2,
       0, 1, 2, "甲 a_│乙丙 q│"},
      {"a word never crosses a character set aside", "甲戊乙", "甲乙z ", 4, 2, 0, 0, 0,
       "甲 a_│乙 b_│"},
      {"a word never crosses a removed line break", "甲\n乙", "甲乙z ", 4, 2, 0, 0, 0,
       "甲 a_│乙 b_│"},
      {"spaces are not line breaks", "甲 乙　丙", "甲乙丙z ", 1, 1, 0, 1, 3, "甲乙丙 z│"},
      {"a word with a selection digit", "甲乙丙1", "甲乙ab2 ", 6, 3, 1, 1, 2,
       "甲乙 ab2│丙 c_│1 1│"},
      {"equal keys: the fewer steps", "甲乙", "甲乙abcd ", 4, 1, 0, 1, 2, "甲乙 abcd│"},
      {"equal keys and steps: the longer step first", "甲乙丙", "乙丙zw 甲乙xy ", 4, 2, 0, 1, 2,
       "甲乙 xy│丙 c_│"},
      {"a word that costs more than its characters is not taken", "甲乙", "甲乙abcde ", 4, 2, 0, 0,
       0, "甲 a_│乙 b_│"},
      {"a word cut short by the end of the article", "甲乙丙", "甲乙丙丁x_ ", 6, 3, 0, 0, 0,
       "甲 a_│乙 b_│丙 c_│"},
  };
  const CodeIndex champion(G(kChampionTable));
  const CodeIndex challenger(G(kChallengerTable));
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WordIndex words(G(c.words));
    const WordRaceResult result =
        WordRace(champion, challenger, &words, nullptr, ArticleOf(c.article), 8);
    const WordRaceFigures& f = result.champion;
    EXPECT_TRUE(f.wordTable);
    EXPECT_EQ(f.keyCount, c.keys);
    EXPECT_EQ(f.stepCount, c.steps);
    EXPECT_EQ(f.selectCount, c.selections);
    EXPECT_EQ(f.wordCount, c.wordCount);
    EXPECT_EQ(f.wordChars, c.wordChars);
    EXPECT_EQ(U(f.typedList.kept()), c.typed);
    EXPECT_EQ(f.keysPerChar, RoundedHundredths(c.keys, f.raceChars));
    EXPECT_EQ(f.speed, DivTruncate(8 * 60 * f.raceChars, c.keys));
    // The challenger has no word table: characters only.
    EXPECT_FALSE(result.challenger.wordTable);
    EXPECT_EQ(result.challenger.wordCount, 0);
    EXPECT_EQ(result.challenger.stepCount, result.challenger.raceChars);
  }
}

TEST(WordRace, WordsOfFourByteCharacters) {
  // 𠀀 and 𠂇 are four-byte characters, 風 (EF 4C) has a second byte below 0x80; the challenger
  // lacks 𠂇, so the scan sets it aside and no word crosses it.
  const CodeIndex champion(G("𠀀a_ 風b_ 雨c_ 𠂇d_ "));
  const CodeIndex challenger(G("𠀀a_ 風b_ 雨c_ "));
  const WordIndex words(G("𠀀風x_ 風雨y_ 雨𠂇z_ "));
  EXPECT_EQ(words.wordCount(), 3u);
  const WordRaceResult result =
      WordRace(champion, challenger, &words, nullptr, ArticleOf("𠀀風雨𠂇風雨"), 8);
  const WordRaceFigures& f = result.champion;
  EXPECT_EQ(f.raceChars, 5);
  EXPECT_EQ(f.keyCount, 6);
  EXPECT_EQ(f.stepCount, 3);
  EXPECT_EQ(f.wordCount, 2);
  EXPECT_EQ(f.wordChars, 4);
  EXPECT_EQ(U(f.typedList.kept()), "𠀀風 x_│雨 c_│風雨 y_│");
  EXPECT_EQ(U(result.raceText), "𠀀風雨風雨");
}

TEST(WordRace, WithoutWordsEqualsTheSingleCharacterRace) {
  // The slash box was filled at registration, so the table lacks "//" and "/" is typed "/----":
  // five keys as the first race character, four later. 地 and 得 need selection digits; 们 is
  // missing for the challenger; ０ and ａ fold to one byte; a lone LF stays; a lead byte at the
  // very end is a one-byte race character.
  PunctuationCodes punctuation{};
  punctuation[2] = "?";
  const GbkText championTable = BuildEntryTable(G("我wo\n的d\n地d\n得d\n们m\n"), punctuation);
  const GbkText challengerTable = BuildEntryTable(G("我w\n的dd\n地d\n得d\n"), punctuation);
  const GbkText article = G("/我的地们得，\r\n我a／/０ａx\n[]得") + "\xB0";

  SessionState s;
  s.championTable = championTable;
  s.challengerTable = challengerTable;
  testing::RecordingRaceView view(kFastRateIndex);
  StartRace(s, view, article);

  const CodeIndex champion(championTable);
  const CodeIndex challenger(challengerTable);
  const WordRaceResult words = WordRace(champion, challenger, nullptr, nullptr, article, 14);
  EXPECT_EQ(words.raceText, s.raceText);
  for (const auto& [side, f, keyCount, selectCount, typedList] :
       {std::tuple{Side::kChampion, &words.champion, s.championKeyCount, s.championSelectCount,
                   &s.championTypedList},
        std::tuple{Side::kChallenger, &words.challenger, s.challengerKeyCount,
                   s.challengerSelectCount, &s.challengerTypedList}}) {
    SCOPED_TRACE(side == Side::kChampion ? "champion" : "challenger");
    EXPECT_EQ(f->keyCount, keyCount);
    EXPECT_EQ(WordKeysPerCharText(*f), view.Box(side, ResultBox::kKeysPerChar));
    EXPECT_EQ(WordSpeedText(*f), view.Box(side, ResultBox::kSpeed));
    EXPECT_EQ(f->selectCount, selectCount);
    EXPECT_EQ(U(f->typedList.kept()), U(typedList->Text()));
    EXPECT_EQ(f->wordCount, 0);
  }
  EXPECT_GT(s.championSelectCount, 0);
  EXPECT_NE(s.championTypedList.Text().find("/----"), GbkText::npos);
}

TEST(WordRace, EmptyArticleGivesEmptyFigures) {
  const CodeIndex table(G(kChampionTable));
  const WordIndex words(G("甲乙x_ "));
  for (const char* article : {"", " \r\n", "戊"}) {
    const WordRaceResult r =
        WordRace(table, CodeIndex(G(kChallengerTable)), &words, &words, ArticleOf(article), 8);
    EXPECT_EQ(r.champion.raceChars, 0);
    EXPECT_EQ(r.champion.keyCount, 0);
    EXPECT_EQ(WordKeysPerCharText(r.champion), "");
    EXPECT_EQ(WordSpeedText(r.challenger), "");
    EXPECT_EQ(r.champion.typedList.kept(), "");
  }
}

// The naive reference: every way to cut the race characters into steps, tried one by one. Only
// for articles of two-byte characters, CR LF pairs and characters set aside, without spaces.
std::pair<std::int64_t, std::int64_t> NaiveCheapest(
    const std::vector<GbkText>& chars, const std::vector<bool>& joins, std::size_t i,
    const CodeIndex& table, const std::vector<std::pair<GbkText, GbkText>>& words) {
  if (i == chars.size()) return {0, 0};
  auto [k, s] = NaiveCheapest(chars, joins, i + 1, table, words);
  std::pair<std::int64_t, std::int64_t> best{
      k + static_cast<std::int64_t>(LookupCode(table, chars[i]).size()), s + 1};
  for (std::size_t w = 0; w < words.size(); ++w) {
    const GbkText& text = words[w].first;
    bool earlier = false;  // a word counts at its first occurrence only
    for (std::size_t v = 0; v < w; ++v)
      earlier = earlier || words[v].first == text;
    if (earlier) continue;
    const std::size_t len = text.size() / 2;
    if (i + len > chars.size()) continue;
    bool matches = true;
    for (std::size_t j = 0; j < len && matches; ++j) {
      matches = chars[i + j] == text.substr(2 * j, 2) && (j == 0 || joins[i + j]);
    }
    if (!matches) continue;
    auto [wk, ws] = NaiveCheapest(chars, joins, i + len, table, words);
    best = std::min(best, {wk + static_cast<std::int64_t>(words[w].second.size()), ws + 1});
  }
  return best;
}

TEST(WordRace, AgreesWithEveryWayOfCuttingTheArticle) {
  const std::vector<GbkText> alphabet = {G("甲"), G("乙"), G("丙"), G("丁")};
  std::mt19937 random(20261213);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto code = [&](int maxLength) {
    GbkText c;
    const int length = 1 + pick(maxLength);
    for (int i = 0; i < length; ++i)
      c += static_cast<char>('a' + pick(26));
    if (pick(3) == 0) c.back() = static_cast<char>('1' + pick(7));
    return c;
  };
  for (int round = 0; round < 300; ++round) {
    GbkText entry;
    for (const GbkText& ch : alphabet)
      entry += ch + code(4) + " ";
    const CodeIndex table(entry);
    std::vector<std::pair<GbkText, GbkText>> wordList;
    GbkText wordTable;
    for (int w = 0, count = pick(8); w < count; ++w) {
      GbkText text;
      for (int j = 0, len = 2 + pick(3); j < len; ++j)
        text += alphabet[static_cast<std::size_t>(pick(4))];
      wordList.emplace_back(text, code(6));
      wordTable += text + wordList.back().second + " ";
    }
    // The article: race characters, with a CR LF or a character set aside now and then.
    GbkText article;
    std::vector<GbkText> chars;
    std::vector<bool> joins;
    bool barrier = false;
    for (int j = 0, len = pick(11); j < len; ++j) {
      const int r = pick(10);
      if (r == 0) {
        article += "\r\n";
        barrier = true;
        continue;
      }
      if (r == 1) {
        article += G("戊");  // in neither table
        barrier = true;
        continue;
      }
      chars.push_back(alphabet[static_cast<std::size_t>(pick(4))]);
      joins.push_back(!barrier);
      barrier = false;
      article += chars.back();
    }
    const WordIndex words(wordTable);
    BlockKeys charged(1);
    const WordRaceResult result = WordRace(table, table, &words, nullptr, article, 8, &charged);
    const auto [keys, steps] = NaiveCheapest(chars, joins, 0, table, wordList);
    SCOPED_TRACE(U(article) + " / " + U(entry) + " / " + U(wordTable));
    ASSERT_EQ(result.champion.keyCount, keys);
    ASSERT_EQ(result.champion.stepCount, steps);
    ASSERT_LE(result.champion.keyCount, result.challenger.keyCount);
    // The typed list holds the steps: their codes add up to the keys, their texts to the article.
    // Each step's keys are charged to the race character it starts with.
    std::int64_t listed = 0;
    GbkText typedText;
    std::vector<std::int64_t> perChar;
    const std::string_view list = result.champion.typedList.kept();
    for (std::size_t pos = 0; pos < list.size();) {
      const std::size_t bar = list.find(kBar, pos);
      const std::size_t space = list.find(' ', pos);
      ASSERT_LT(space, bar);
      typedText += list.substr(pos, space - pos);
      listed += static_cast<std::int64_t>(bar - space - 1);
      perChar.push_back(static_cast<std::int64_t>(bar - space - 1));
      perChar.resize(perChar.size() + (space - pos) / 2 - 1, 0);
      pos = bar + kBar.size();
    }
    EXPECT_EQ(listed, keys);
    EXPECT_EQ(typedText, result.raceText);
    EXPECT_EQ(charged.keys(), perChar);
  }
}

// Every path over the race characters (as lists of step codes), by brute force.
void EveryPath(const std::vector<GbkText>& chars, const std::vector<bool>& joins, std::size_t i,
               const CodeIndex& table, const std::vector<std::pair<GbkText, GbkText>>& words,
               std::vector<GbkText>& path, const std::function<void()>& done) {
  if (i == chars.size()) return done();
  path.push_back(LookupCode(table, chars[i]));
  EveryPath(chars, joins, i + 1, table, words, path, done);
  path.pop_back();
  for (std::size_t w = 0; w < words.size(); ++w) {
    const GbkText& text = words[w].first;
    bool earlier = false;
    for (std::size_t v = 0; v < w; ++v)
      earlier = earlier || words[v].first == text;
    const std::size_t len = text.size() / 2;
    if (earlier || i + len > chars.size()) continue;
    bool matches = true;
    for (std::size_t j = 0; j < len && matches; ++j)
      matches = chars[i + j] == text.substr(2 * j, 2) && (j == 0 || joins[i + j]);
    if (!matches) continue;
    path.push_back(words[w].second);
    EveryPath(chars, joins, i + len, table, words, path, done);
    path.pop_back();
  }
}

// Under every model the path is the cheapest of all paths, each costed by rewriting every step's
// code against the first key of the next step; the typed list holds the rewritten codes.
TEST(WordRace, UnderEveryModelTakesTheCheapestRewrittenPath) {
  const std::vector<GbkText> alphabet = {G("甲"), G("乙"), G("丙")};
  std::mt19937 random(20261219);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto code = [&](int maxLength) {
    GbkText c;
    const int length = 1 + pick(maxLength);
    for (int i = 0; i < length; ++i)
      c += static_cast<char>('a' + pick(3));
    if (pick(4) == 0)
      c += static_cast<char>('1' + pick(7));
    else if (c.size() < 4)
      c += '_';
    return c;
  };
  for (const char* modelText :
       {"space", "auto=2", "unique", "topup", "unique,topup", "auto=3,topup", "space,topup"}) {
    const SideTyping typingWithoutKeys{*ParseTypingModel(modelText), nullptr};
    for (int round = 0; round < 150; ++round) {
      GbkText entry;
      for (const GbkText& ch : alphabet)
        entry += ch + code(4) + " ";
      std::vector<std::pair<GbkText, GbkText>> wordList;
      GbkText wordTable;
      for (int w = 0, count = pick(6); w < count; ++w) {
        GbkText text;
        for (int j = 0, len = 2 + pick(2); j < len; ++j)
          text += alphabet[static_cast<std::size_t>(pick(3))];
        wordList.emplace_back(text, code(5));
        wordTable += text + wordList.back().second + " ";
      }
      GbkText article;
      std::vector<GbkText> chars;
      std::vector<bool> joins;
      bool barrier = false;
      for (int j = 0, len = pick(9); j < len; ++j) {
        if (pick(8) == 0) {
          article += G("戊");  // set aside; top-up still reaches across it
          barrier = true;
          continue;
        }
        chars.push_back(alphabet[static_cast<std::size_t>(pick(3))]);
        joins.push_back(!barrier);
        barrier = false;
        article += chars.back();
      }
      const CodeIndex table(entry);
      const WordIndex words(wordTable);
      const ModelKeySet keys(entry, wordTable);
      const SideTyping typing{typingWithoutKeys.model, &keys};
      std::int64_t cheapest = -1;
      std::vector<GbkText> path;
      EveryPath(chars, joins, 0, table, wordList, path, [&] {
        std::int64_t cost = 0;
        for (std::size_t p = 0; p < path.size(); ++p) {
          const int next = p + 1 < path.size() ? FirstKeyOf(path[p + 1]) : -1;
          cost += static_cast<std::int64_t>(typing.Apply(path[p], true, next).size());
        }
        if (cheapest < 0 || cost < cheapest) cheapest = cost;
      });
      const WordRaceResult result =
          WordRace(table, table, &words, nullptr, article, 8, typing, typing);
      SCOPED_TRACE(std::string(modelText) + ": " + U(article) + " / " + U(entry) + " / " +
                   U(wordTable));
      ASSERT_EQ(result.champion.keyCount, std::max<std::int64_t>(cheapest, 0));
      // The challenger types characters only, each against the next character's code.
      std::int64_t characterKeys = 0;
      for (std::size_t p = 0; p < chars.size(); ++p) {
        const int next = p + 1 < chars.size() ? FirstKeyOf(LookupCode(table, chars[p + 1])) : -1;
        characterKeys +=
            static_cast<std::int64_t>(typing.Apply(LookupCode(table, chars[p]), true, next).size());
      }
      ASSERT_EQ(result.challenger.keyCount, characterKeys);
      // The typed list holds the rewritten codes: they add up to the keys.
      std::int64_t listed = 0;
      const std::string_view list = result.champion.typedList.kept();
      for (std::size_t pos = 0; pos < list.size();) {
        const std::size_t bar = list.find(kBar, pos);
        listed += static_cast<std::int64_t>(bar - list.find(' ', pos) - 1);
        pos = bar + kBar.size();
      }
      ASSERT_EQ(listed, result.champion.keyCount);
    }
  }
}

TEST(WordRace, AWordStepUnderTopupCommitsWithTheNextKey) {
  // 我们 wm_ then 的 d_: d continues no code that begins wm, so d commits the word; 的 is the
  // last step and keeps its space. Under spec the word costs its three keys.
  const CodeIndex table(G("我wo_ 们men 的d_ "));
  const GbkText wordTable = G("我们wm_ ");
  const WordIndex words(wordTable);
  const ModelKeySet keys(table.table(), wordTable);
  const SideTyping topup{*ParseTypingModel("topup"), &keys};
  const WordRaceResult r =
      WordRace(table, table, &words, &words, ArticleOf("我们的"), 8, topup, SideTyping{});
  EXPECT_EQ(r.champion.keyCount, 4);
  EXPECT_EQ(U(r.champion.typedList.kept()), "我们 wm│的 d_│");
  EXPECT_EQ(r.challenger.keyCount, 5);
  EXPECT_EQ(U(r.challenger.typedList.kept()), "我们 wm_│的 d_│");
  // Characters only: "wo" then m begins no code, so m commits 我; men has no space to drop.
  const WordRaceResult chars =
      WordRace(table, table, nullptr, nullptr, ArticleOf("我们的"), 8, topup, topup);
  EXPECT_EQ(U(chars.champion.typedList.kept()), "我 wo│们 men│的 d_│");
}

TEST(WordRace, EveryModelBreaksTiesAlike) {
  // Nothing can be topped up or committed otherwise here: every model types the codes as the
  // table gives them, and the path is the one of the fewest keys, then the fewest steps, then
  // the longest step first at each place.
  const GbkText entryTable = G("六bbbb ");
  const GbkText wordTable = G("六六cccc ");
  const CodeIndex table(entryTable);
  const WordIndex words(wordTable);
  const ModelKeySet keys(entryTable, wordTable);
  for (const char* model : {"spec", "topup", "unique", "unique,topup", "auto=4", "auto=4,topup"}) {
    SCOPED_TRACE(model);
    const SideTyping typing{*ParseTypingModel(model), &keys};
    const WordRaceResult r =
        WordRace(table, table, &words, &words, ArticleOf("六六六六六"), 8, typing, typing);
    EXPECT_EQ(U(r.champion.typedList.kept()), "六六 cccc│六六 cccc│六 bbbb│");
    EXPECT_EQ(r.champion.keyCount, 12);
    EXPECT_EQ(r.champion.stepCount, 3);
    // The tournament's path over the same characters.
    const WordRaceArticle article(ArticleOf("六六六六六"));
    WordRaceEntry entry(article, table, &words, true, typing);
    BlockKeys charged(1);
    const WordRaceFigures own = entry.Against(entry, 8, &charged);
    EXPECT_EQ(own.keyCount, 12);
    EXPECT_EQ(charged.keys(), (std::vector<std::int64_t>{4, 0, 4, 0, 4}));
  }
}

// The shared work of a tournament gives every side of every pair the figures WordRace gives it:
// entries that lack different characters (so each pair sets aside its own), words across them,
// line breaks, one-byte, full-width and four-byte characters, a race that starts at a one-byte
// character only for some pairs, and entries typed under models (under top-up a side's path runs
// across the characters the other side sets aside).
TEST(WordRaceEntry, EveryPairEqualsWordRace) {
  const char* const models[] = {"spec", "spec", "unique", "topup", "unique,topup", "auto=2"};
  const std::vector<GbkText> alphabet = {G("甲"), G("乙"), G("丙"), G("丁"),
                                         G("戊"), G("己"), G("𠀀"), G("𠂇")};
  const std::vector<GbkText> oneByte = {"a", "1", "/", G("１"), G("ａ"), "\r\n", "\r\n\r\n", " "};
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto code = [&](int maxLength) {
    GbkText c;
    const int length = 1 + pick(maxLength);
    for (int i = 0; i < length; ++i)
      c += static_cast<char>('a' + pick(26));
    if (pick(3) == 0) c.back() = static_cast<char>('1' + pick(7));
    return c;
  };
  auto compare = [](const WordRaceFigures& got, const WordRaceFigures& want) {
    EXPECT_EQ(got.wordTable, want.wordTable);
    EXPECT_EQ(got.raceChars, want.raceChars);
    EXPECT_EQ(got.keyCount, want.keyCount);
    EXPECT_EQ(got.keysPerChar, want.keysPerChar);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.selectCount, want.selectCount);
    EXPECT_EQ(got.wordCount, want.wordCount);
    EXPECT_EQ(got.wordChars, want.wordChars);
    EXPECT_EQ(got.stepCount, want.stepCount);
    EXPECT_TRUE(got.typedList.kept().empty());
  };
  for (int round = 0; round < 200; ++round) {
    GbkText article;
    for (int j = 0, len = pick(40); j < len; ++j) {
      if (pick(4) == 0) {
        article += oneByte[static_cast<std::size_t>(pick(static_cast<int>(oneByte.size())))];
      } else {
        article += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
      }
    }
    if (pick(10) == 0) article += "\xB0";  // a lead byte without its trail
    std::vector<std::unique_ptr<CodeIndex>> tables;
    std::vector<std::unique_ptr<WordIndex>> words;
    std::vector<std::unique_ptr<ModelKeySet>> keySets;
    std::vector<SideTyping> typings;
    std::string where = U(article);
    for (int e = 0; e < 4; ++e) {
      GbkText entry;
      for (const GbkText& ch : alphabet) {
        if (pick(5) != 0) entry += ch + code(4) + " ";
      }
      tables.push_back(std::make_unique<CodeIndex>(entry));
      GbkText wordTable;
      for (int w = 0, count = pick(8); w < count; ++w) {
        GbkText text;
        for (int j = 0, len = 2 + pick(3); j < len; ++j)
          text += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        wordTable += text + code(5) + " ";
      }
      words.push_back(wordTable.empty() || pick(5) == 0 ? nullptr
                                                        : std::make_unique<WordIndex>(wordTable));
      const char* model = models[pick(6)];
      keySets.push_back(std::make_unique<ModelKeySet>(entry, wordTable));
      typings.push_back(SideTyping{*ParseTypingModel(model), keySets.back().get()});
      where += " / " + U(entry) + " | " + U(wordTable) + " | " + model;
    }
    SCOPED_TRACE(where);
    const WordRaceArticle shared(article);
    std::vector<WordRaceEntry> entries;
    for (std::size_t e = 0; e < tables.size(); ++e)
      entries.emplace_back(shared, *tables[e], words[e].get(), round % 3 == 0, typings[e]);
    for (std::size_t a = 0; a < entries.size(); ++a) {
      for (std::size_t b = a; b < entries.size(); ++b) {
        SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
        if (round % 2 == 0) {
          const WordRaceResult want = WordRace(*tables[a], *tables[b], words[a].get(),
                                               words[b].get(), article, 9, typings[a], typings[b]);
          compare(entries[a].Against(entries[b], 9), want.champion);
          compare(entries[b].Against(entries[a], 9), want.challenger);
          continue;
        }
        // The keys charged per race character as well (each entry's own path kept from the
        // first such call on).
        BlockKeys wantKeys[2] = {BlockKeys(1), BlockKeys(1)};
        const WordRaceResult want =
            WordRace(*tables[a], *tables[b], words[a].get(), words[b].get(), article, 9, typings[a],
                     typings[b], &wantKeys[0], &wantKeys[1]);
        BlockKeys gotKeys[2] = {BlockKeys(1), BlockKeys(1)};
        compare(entries[a].Against(entries[b], 9, &gotKeys[0]), want.champion);
        compare(entries[b].Against(entries[a], 9, &gotKeys[1]), want.challenger);
        for (int k = 0; k < 2; ++k) {
          EXPECT_EQ(gotKeys[k].keys(), wantKeys[k].keys());
          EXPECT_EQ(gotKeys[k].raceChars(), want.champion.raceChars);
        }
        EXPECT_EQ(wantKeys[0].keyTotal(), want.champion.keyCount);
        EXPECT_EQ(wantKeys[1].keyTotal(), want.challenger.keyCount);
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// A long code typed many times makes the typed list as long as the keystrokes: the list keeps its
// head, cut at a character boundary, and counts the whole; a short list is kept whole.
TEST(WordRace, TypedListOfLongCodesKeepsItsHead) {
  const std::string longCode(300000, 'k');
  const CodeIndex table(G("我" + longCode + "_ 们m_ "));
  const GbkText wordTable = G("我们" + longCode + " ");
  const WordIndex words(wordTable);
  std::string article;
  for (int i = 0; i < 6; ++i)
    article += "我们我";
  const CodeIndex shortCodes(G("我w_ 们m_ "));
  const WordRaceResult r = WordRace(table, shortCodes, &words, nullptr, ArticleOf(article), 8);
  // Per repeat: the word 我们 then 我, each "text code│".
  const std::string word = "我们 " + longCode + "│";
  const std::string single = "我 " + longCode + "_│";
  std::string whole;
  for (int i = 0; i < 6; ++i)
    whole += word + single;
  const TextPrefix& list = r.champion.typedList;
  EXPECT_TRUE(list.cut());
  EXPECT_EQ(list.bytes(), G(whole).size());
  EXPECT_LE(list.kept().size(), kMaxKeptTextBytes);
  EXPECT_TRUE(G(whole).starts_with(list.kept()));
  EXPECT_EQ(list.characters(), 6 * (2 + 1 + 300000 + 1 + 1 + 1 + 300001 + 1));
  // "我们 …│我 …│我们 …│" fit whole and the next "我 …" is cut within its code, at the limit:
  // each two-byte character of the head (我们│ 我│ 我们│ 我) is one byte more than it counts.
  EXPECT_EQ(list.kept().size(), kMaxKeptTextBytes);
  EXPECT_EQ(list.keptCharacters(), static_cast<std::int64_t>(kMaxKeptTextBytes) - (3 + 2 + 3 + 1));
  // The short list of the other side is kept whole.
  std::string shortList;
  for (int i = 0; i < 6; ++i)
    shortList += "我 w_│们 m_│我 w_│";
  EXPECT_FALSE(r.challenger.typedList.cut());
  EXPECT_EQ(U(r.challenger.typedList.kept()), shortList);
  EXPECT_EQ(r.challenger.typedList.characters(), 18 * 5);
}

}  // namespace
}  // namespace xuanshu
