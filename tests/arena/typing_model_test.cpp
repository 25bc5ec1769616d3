#include "arena/typing_model.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "session/roster.h"
#include "test_support.h"

namespace xuanshu {
namespace {

using testing::G;
using testing::TempRunDirectory;

TypingModel Model(std::string_view text) {
  const std::optional<TypingModel> model = ParseTypingModel(text);
  EXPECT_TRUE(model.has_value()) << text;
  return model.value_or(TypingModel{});
}

TEST(TypingModelText, ParsesAndPrintsEveryForm) {
  struct Case {
    const char* text;
    const char* printed;  // nullptr: refused
  };
  const Case cases[] = {
      {"spec", "spec"},
      {"space", "space"},
      {"unique", "unique"},
      {"auto=1", "auto=1"},
      {"auto=8", "auto=8"},
      {"auto=3,topup", "auto=3,topup"},
      {"unique,topup", "unique,topup"},
      {"topup", "spec,topup"},
      {"spec,topup", "spec,topup"},
      {"  space\n", "space"},
      {"unique\r\n", "unique"},
      {"auto=0", nullptr},
      {"auto=9", nullptr},
      {"auto=", nullptr},
      {"auto=10", nullptr},
      {"auto=3 ,topup", nullptr},
      {"Space", nullptr},
      {"topup,topup", nullptr},
      {"topup,spec", nullptr},
      {",topup", nullptr},
      {"", nullptr},
      {"space\nunique", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TypingModel> model = ParseTypingModel(c.text);
    if (c.printed == nullptr) {
      EXPECT_FALSE(model.has_value());
      continue;
    }
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(TypingModelText(*model), c.printed);
    // What is printed reads back as the same model.
    EXPECT_EQ(ParseTypingModel(TypingModelText(*model)), model);
  }
  EXPECT_TRUE(Model("spec").IsSpec());
  EXPECT_FALSE(Model("topup").IsSpec());
  EXPECT_FALSE(Model("auto=3") == Model("auto=2"));
}

TEST(ShapeOfCode, KeySequenceDropsTheCommitAndTheSelectionSuffix) {
  struct Case {
    const char* code;
    const char* keys;
    bool selection;
    bool rewritable;
  };
  const Case cases[] = {
      {"wo_", "wo", false, true},
      {"abcd", "abcd", false, true},
      {"d2", "d", true, true},
      {"d=1", "d", true, true},
      {"aaaa==7", "aaaa", true, true},
      {"jc'_", "jc'", false, true},
      {",_", ",", false, false},
      {"====_", "====", false, false},
      {",", ",", false, false},
      {"abc0", "abc0", false, false},
      {"a_b_", "a_b", false, false},
      {"", "", false, false},
      {"ab\xce\xd2_", "ab\xce\xd2", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CodeShape shape = ShapeOfCode(c.code);
    EXPECT_EQ(shape.keySequence, c.keys);
    EXPECT_EQ(shape.selection, c.selection);
    EXPECT_EQ(shape.rewritable, c.rewritable);
  }
}

// A small table: 的 d_, 地 d2 (so "d" is held twice), 工 aaaa, 式 aaaa2, 我 wo_, 五 abcde
// (five keys), 三 abc_ and 巧 xyz_; the words 我们 wm_ and 工作 aaaw.
class TypingModelRewrite : public ::testing::Test {
 protected:
  const GbkText entry = G("的d_ 地d2 工aaaa 式aaaa2 我wo_ 五abcde 三abc_ 巧xyz_ ，,_ ≈====_ ");
  const GbkText words = G("我们wm_ 工作aaaw ");
  const ModelKeySet keys{entry, words};

  std::string Typed(std::string_view model, std::string_view code, int nextKey = -1,
                    bool item = true) {
    return ApplyTypingModel(Model(model), &keys, code, item, nextKey).Text();
  }
};

TEST_F(TypingModelRewrite, BaseRulesOnFirstCandidateCodes) {
  struct Case {
    const char* model;
    const char* code;
    const char* typed;
  };
  const Case cases[] = {
      {"spec", "abcde", "abcde"},
      {"space", "abcde", "abcde_"},  // 仓颉: five keys and still the space
      {"space", "wo_", "wo_"},
      {"auto=3", "xyz_", "xyz"},  // three keys commit themselves
      {"auto=3", "wo_", "wo_"},   // two keys do not
      {"auto=3", "abcd", "abcd"},
      {"auto=5", "abcd", "abcd_"},  // a four-key code gets a space under auto=5
      {"auto=4", "wo_", "wo_"},
      {"auto=4", "abcd", "abcd"},
      {"unique", "xyz_", "xyz"},   // nothing else begins with xyz
      {"unique", "abc_", "abc_"},  // abc begins abcde
      {"unique", "abcde", "abcde"},
      {"unique", "wo_", "wo"},      // w… is begun by the word wm, but wo is alone: commits
      {"unique", "d_", "d_"},       // 地 d2 holds the same key sequence
      {"unique", "aaaa", "aaaa_"},  // aaaa begins the word's aaaw and 式's aaaa2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.code);
    EXPECT_EQ(Typed(c.model, c.code), c.typed);
  }
}

TEST_F(TypingModelRewrite, UniqueFindsWordsAndCharactersAlike) {
  EXPECT_TRUE(keys.Unique("xyz"));
  EXPECT_FALSE(keys.Unique("abc"));
  EXPECT_FALSE(keys.Unique("w"));  // begins wo and wm
  EXPECT_TRUE(keys.Unique("wm"));  // the word itself
  EXPECT_FALSE(keys.Unique("aaa"));
  EXPECT_TRUE(keys.Continues("aaa", 'w'));
  EXPECT_FALSE(keys.Continues("aaaw", 'w'));
  EXPECT_FALSE(keys.Continues("wo", 'W'));  // case counts
  EXPECT_TRUE(keys.Continues("", 'x'));
}

TEST_F(TypingModelRewrite, SelectionCodesAndUnrewritableCodesStayUnderEveryModel) {
  for (const char* model :
       {"spec", "space", "auto=1", "auto=8", "unique", "topup", "space,topup", "unique,topup"}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(Typed(model, "d2", 'x'), "d2");
    EXPECT_EQ(Typed(model, "aaaa2", 'x'), "aaaa2");
    EXPECT_EQ(Typed(model, "d=1", 'x'), "d=1");
    EXPECT_EQ(Typed(model, ",_", 'x'), ",_");        // a punctuation code
    EXPECT_EQ(Typed(model, "====_", 'x'), "====_");  // a symbol code
    EXPECT_EQ(Typed(model, "", 'x'), "");
    // One-byte characters and whatever else the caller marks as no rewritable item.
    EXPECT_EQ(Typed(model, "wo_", 'x', false), "wo_");
  }
}

TEST_F(TypingModelRewrite, TopupDropsTheSpaceOnlyWhenTheNextKeyCannotContinue) {
  struct Case {
    const char* model;
    const char* code;
    int next;
    const char* typed;
  };
  const Case cases[] = {
      {"topup", "abc_", 'd', "abc_"},  // abcd… continues abc: the space is needed
      {"topup", "abc_", 'x', "abc"},   // abcx begins nothing: x commits abc and starts the next
      {"topup", "wo_", 'w', "wo"},           {"topup", "wo_", '2', "wo_"},  // a digit selects
      {"topup", "wo_", '=', "wo_"},                                         // "=" pages
      {"topup", "wo_", '_', "wo_"},  // the space is no next key
      {"topup", "wo_", ',', "wo"},   // punctuation commits
      {"topup", "wo_", 0xB5, "wo"},  // a byte no code continues with
      {"topup", "wo_", -1, "wo_"},   // the last item keeps its space
      {"topup", "abcde", 'x', "abcde"},      {"space,topup", "abcde", 'x', "abcde"},
      {"space,topup", "abcd", 'e', "abcd_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.code + " " + std::to_string(c.next));
    EXPECT_EQ(Typed(c.model, c.code, c.next), c.typed);
  }
  // "d" is held by 的 and 地; dx begins no key sequence, so x commits 的 (the first candidate).
  EXPECT_EQ(Typed("auto=4,topup", "d_", 'x'), "d");
  EXPECT_EQ(Typed("unique,topup", "d_", 'x'), "d");
}

TEST(ModelKeySet, ReadsEveryTokenOfBothFiles) {
  // One-byte tokens, a four-byte symbol pair, a code with case: each token's code counts once.
  const GbkText entry = G("//  [[ 中Ab_ 国ab2 ◢◣====_ 末xq");  // the last token lacks its space
  const ModelKeySet keys(entry, G("中国Abc "));
  EXPECT_TRUE(keys.Continues("Ab", 'c'));  // the word
  EXPECT_FALSE(keys.Unique("Ab"));
  EXPECT_TRUE(keys.Unique("ab"));  // 国's selection code is its only holder
  EXPECT_TRUE(keys.Continues("", '/'));
  EXPECT_TRUE(keys.Continues("x", 'q'));
  EXPECT_TRUE(keys.Unique("Abc"));
}

// Every prefix of every key sequence, worked out plainly.
std::map<std::string, ModelKeySet::Prefix> PlainPrefixes(const std::vector<std::string>& keys) {
  std::map<std::string, ModelKeySet::Prefix> prefixes;
  for (const std::string& k : keys) {
    for (std::size_t i = 0; i < k.size(); ++i)
      prefixes[k.substr(0, i)].next.set(static_cast<unsigned char>(k[i]));
    prefixes[k].exact += 1;
  }
  return prefixes;
}

TEST(ModelKeySet, AnswersForEveryPrefixAsThePlainSetOfAllPrefixes) {
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    // Codes over three keys, often prefixes of each other or equal, some long, some empty.
    std::vector<std::string> codes;
    GbkText entry;
    const std::size_t count = random() % 12;
    for (std::size_t i = 0; i < count; ++i) {
      std::string code(random() % 5 == 0 ? 30 + random() % 40 : random() % 5, 'a');
      for (char& c : code)
        c = static_cast<char>('a' + random() % 3);
      const bool space = random() % 2 == 0;
      // A token without a code has no key sequence.
      if (!code.empty() || space) codes.push_back(code);
      entry += G("我") + code + (space ? "_ " : " ");
    }
    SCOPED_TRACE(testing::U(entry));
    const ModelKeySet keys(entry, "");
    const auto plain = PlainPrefixes(codes);
    EXPECT_LE(keys.prefixCount(), 2 * codes.size() + 1);
    // Every prefix that is there, and one key more or less than each.
    std::vector<std::string> asked = {"", "b", "ccc", "abcabc"};
    for (const auto& [prefix, expected] : plain) {
      asked.push_back(prefix);
      asked.push_back(prefix + "c");
    }
    for (const std::string& k : asked) {
      const ModelKeySet::Prefix* found = keys.Find(k);
      const auto want = plain.find(k);
      ASSERT_EQ(found != nullptr, want != plain.end()) << k;
      if (found == nullptr) continue;
      EXPECT_EQ(found->exact, want->second.exact) << k;
      EXPECT_EQ(found->next, want->second.next) << k;
    }
  }
}

TEST(PairTyping, SidesOfOneTableShareOneKeySet) {
  const GbkText table = G("我ab_ 你ac_ 他b_ ");
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "absent.TXT";
  const std::filesystem::path other = std::filesystem::path(::testing::TempDir()) / "other.TXT";
  struct Case {
    const char* champion;
    const char* challenger;
    std::filesystem::path challengerFile;
    GbkText challengerTable;
    bool shared;
  };
  const Case cases[] = {
      {"unique", "spec,topup", file, table, true},
      {"unique", "unique", other, table, false},       // another entry file
      {"unique", "unique", file, G("我ab_ "), false},  // another table
      {"spec", "unique", file, table, false},          // only one side asks a key set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.champion) + " " + c.challenger);
    const PairTyping sides = MakePairTyping(Model(c.champion), table, file, Model(c.challenger),
                                            c.challengerTable, c.challengerFile);
    const ModelKeySet* keys = sides.challenger.typing.keys;
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys == sides.champion.typing.keys, c.shared);
    EXPECT_EQ(sides.challenger.typing.model, Model(c.challenger));
    // The challenger's key set is that of its own table.
    EXPECT_EQ(keys->Continues("a", 'c'), c.challengerTable == table);
    EXPECT_TRUE(keys->Continues("a", 'b'));
  }
}

TEST(ModelFile, AbsentMalformedAndWrittenFiles) {
  TempRunDirectory run;
  ASSERT_TRUE(CreateFolder(ContestFolderPath()));
  const std::filesystem::path entry = EntryFilePath(G("仓颉"));
  const std::filesystem::path path = ModelFilePathFor(entry);
  EXPECT_EQ(path.filename(), std::filesystem::u8path("仓颉.MODEL"));

  ModelFile absent = ReadModelFile(path);
  EXPECT_EQ(absent.state, ModelFileState::kAbsent);
  EXPECT_TRUE(absent.model.IsSpec());
  EXPECT_TRUE(ModelFileProblem(absent, path).empty());

  ASSERT_TRUE(StoreModel(G("仓颉"), Model("auto=3,topup")));
  EXPECT_EQ(ReadWholeFile(path), "auto=3,topup\n");
  ModelFile read = ReadModelFile(path);
  EXPECT_EQ(read.state, ModelFileState::kRead);
  EXPECT_EQ(read.model, Model("auto=3,topup"));

  { std::ofstream(path, std::ios::binary) << "fast\n"; }
  ModelFile bad = ReadModelFile(path);
  EXPECT_EQ(bad.state, ModelFileState::kMalformed);
  EXPECT_TRUE(bad.model.IsSpec());
  EXPECT_NE(ModelFileProblem(bad, path).find("not a typing model"), std::string::npos);

  // spec removes the file.
  ASSERT_TRUE(StoreModel(G("仓颉"), Model("spec")));
  EXPECT_FALSE(PathExists(path));
  EXPECT_TRUE(StoreModel(G("仓颉"), Model("spec")));  // nothing to remove is no failure
}

}  // namespace
}  // namespace xuanshu
