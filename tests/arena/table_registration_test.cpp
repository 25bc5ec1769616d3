/*
 * Tests how a pasted or imported code table becomes a registered entry. They cover how each typing
 * model prices a code form, which code a character keeps when it has several, whether the table's
 * own punctuation lines are set aside or kept, how words are reduced along with the characters,
 * and which model registration falls back to. The helpers parse models, build requests and strip
 * the punctuation tail, so that most checks compare only the character tokens.
 */
#include "arena/table_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/code_lookup.h"
#include "arena/word_table.h"
#include "platform/files.h"
#include "session/roster.h"
#include "test_support.h"

namespace xuanshu {
namespace {
using testing::G;
using testing::U;

// A model text that fails to parse fails the test, and the helper returns a default TypingModel so
// the case can still run.
TypingModel Model(std::string_view text) {
  const std::optional<TypingModel> model = ParseTypingModel(text);
  EXPECT_TRUE(model.has_value()) << text;
  return model.value_or(TypingModel{});
}

// Converts the UTF-8 lines to GBK and runs the conversion with an empty punctuation set by
// default; the progress object is never inspected.
RegisteredTable Convert(std::string_view utf8Lines, RegistrationRequest request,
                        const PunctuationCodes& punctuation = {}) {
  ConversionProgress none;
  return ConvertForRegistration(G(utf8Lines), punctuation, request, none);
}

RegistrationRequest Imported(std::string_view model = "spec") {
  RegistrationRequest request;
  request.imported = true;
  request.model = Model(model);
  return request;
}

// The entry's first section: its tokens before the punctuation section.
std::string FirstSection(const RegisteredTable& t, const PunctuationCodes& punctuation = {}) {
  // Builds the tail that AppendEntryTableTail gives for the same punctuation and checks the entry
  // ends with it. The rest is returned, so "甲a_ " plus the tail gives "甲a_ ".
  GbkText tail;
  AppendEntryTableTail(tail, punctuation);
  EXPECT_TRUE(t.entry.ends_with(tail));
  return U(t.entry.substr(0, t.entry.size() - tail.size()));
}

TEST(BaseTypedForm, PricesAFormByTheModelsBase) {
  struct Case {
    const char* model;
    const char* form;
    const char* keys;
  };
  // Under space a full form gains the space: "abcd" becomes "abcd_", five keys. A form ending in a
  // selection digit, such as "pcru2", is kept. Under auto=3, "abc_" drops its space because three
  // keys commit, while "ab_" keeps it.
  const std::vector<Case> cases = {
      {"spec", "abcd", "abcd"},         {"spec", "ab_", "ab_"},       {"unique", "abcd", "abcd"},
      {"unique", "ab_", "ab_"},         {"space", "abcd", "abcd_"},   {"space", "xpcru", "xpcru_"},
      {"space", "pcru2", "pcru2"},      {"space", "a=1", "a=1"},      {"auto=3", "ab_", "ab_"},
      {"auto=3", "abc_", "abc"},        {"auto=3", "abcd", "abcd"},   {"auto=3", "ab2", "ab2"},
      {"space,topup", "abcd", "abcd_"}, {"spec,topup", "ab_", "ab_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.form);
    EXPECT_EQ(BaseTypedForm(Model(c.model), G("悦"), c.form).Text(), c.keys);
    // Starting from a non-empty string shows that FormKeysOf replaces its output rather than
    // appending to it.
    std::string keys = "left over";
    FormKeysOf(Model(c.model))(G("悦"), c.form, keys);
    EXPECT_EQ(keys, c.keys);
  }
  // Words are rewritten as characters are; other items keep their forms.
  EXPECT_EQ(BaseTypedForm(Model("space"), G("喜悦"), "abcd").Text(), "abcd_");
  EXPECT_EQ(BaseTypedForm(Model("space"), "a", "abcd").Text(), "abcd");
}

TEST(ConvertForRegistration, ASelectionAgainstALongerUniqueCodeDependsOnTheModel) {
  struct Case {
    const char* lines;
    const char* model;
    const char* first;
  };
  // Under auto=5 both xpcru and pcru2 cost five keys, so the tie goes to whichever code the table
  // lists first.
  const std::vector<Case> cases = {
      // 悦: the second candidate of "pcru" (five keys) against the unique "xpcru": a tie under
      // spec goes to the code the table gives first; under space "xpcru_" is six keys.
      {"兑pcru\n悦pcru\n悦xpcru\n", "spec", "兑pcru 悦pcru2 "},
      {"兑pcru\n悦pcru\n悦xpcru\n", "space", "兑pcru 悦pcru2 "},
      {"兑pcru\n悦xpcru\n悦pcru\n", "spec", "兑pcru 悦xpcru "},
      {"兑pcru\n悦xpcru\n悦pcru\n", "space", "兑pcru 悦pcru2 "},
      {"兑pcru\n悦xpcru\n悦pcru\n", "auto=5", "兑pcru 悦xpcru "},
      // unique prices the form as it stands.
      {"兑pcru\n悦xpcru\n悦pcru\n", "unique", "兑pcru 悦xpcru "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines) + c.model);
    EXPECT_EQ(FirstSection(Convert(c.lines, Imported(c.model))), c.first);
  }
}

// These tables hold a CR-only line end, several codes on one line, and characters sharing codes. A
// default request must reproduce BuildEntryTable and BuildWordTable exactly, with the first-code
// rule, no counts and no explanation.
TEST(ConvertForRegistration, PastedAndNativeTablesConvertAsTheyAlwaysDid) {
  const std::vector<std::string> tables = {
      "的d\n地d\n得d\n地dd\n的de\n内容n\n工aaaa\n式aaaa\n",
      "甲ab\n乙ab\n丙ab\n甲abc\n乙abc\n丙abc\n工人ab\n，zzbd3\n",
      "为w 发f\r\n要yxn\r要yx\n",
  };
  PunctuationCodes punctuation{};
  // A non-empty punctuation set makes the tail non-empty, so the comparison with BuildEntryTable
  // covers it too.
  punctuation[0] = ",";
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    const RegisteredTable t = Convert(table, RegistrationRequest{}, punctuation);
    EXPECT_EQ(t.entry, BuildEntryTable(G(table), punctuation));
    EXPECT_EQ(t.words, BuildWordTable(G(table)));
    EXPECT_EQ(t.rule, ReductionRule::kFirst);
    EXPECT_FALSE(t.counts.has_value());
    EXPECT_EQ(t.explanation, "");
  }
}

TEST(ConvertForRegistration, RulesCanBeChosenForEitherOrigin) {
  const std::string table = "甲ab\n乙ab\n丙ab\n甲abc\n乙abc\n丙abc\n，zzbd3\n";
  RegistrationRequest request = Imported();
  request.rules.rule = ReductionRule::kFirst;
  RegisteredTable t = Convert(table, request);
  // The registration rule, the comma set aside.
  EXPECT_EQ(t.entry, BuildEntryTable(G("甲ab\n乙ab\n丙ab\n甲abc\n乙abc\n丙abc\n"), {}));
  ASSERT_TRUE(t.counts.has_value());
  EXPECT_EQ(t.counts->laterCode, 2u);
  EXPECT_EQ(t.counts->selection, 0u);
  EXPECT_EQ(t.counts->punctuationSetAside, 1u);

  // A pasted request with a chosen rule also gets counts, and keeps the comma's line in the first
  // section rather than setting it aside.
  request = RegistrationRequest{};
  request.rules.rule = ReductionRule::kCheapest;
  request.explanation = true;
  t = Convert(table, request);
  // Under the cheapest rule 甲 keeps ab_, three keys against abc_'s four, and 乙 and 丙 take ab as
  // second and third candidates; that gives the two selections counted below.
  EXPECT_EQ(FirstSection(t), "甲ab_ 乙ab2 丙ab3 ，zzbd3 ");
  ASSERT_TRUE(t.counts.has_value());
  EXPECT_EQ(t.counts->selection, 2u);
  EXPECT_EQ(t.counts->punctuationSetAside, 0u);
  EXPECT_EQ(t.explanation.substr(0, t.explanation.find('\n')), "甲\tab_\tab_\tabc\t1\tabc_\tabc_");
}

TEST(ConvertForRegistration, TablePunctuationIsSetAsideOrKept) {
  const auto& rows = PunctuationRows();
  // Row i's typed value is "p". The first check expects the table's line removed and the mark
  // found as "p_"; the second, with keepTablePunctuation, expects the table's zzbd3 to come first.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const GbkText& mark : rows[i].marks) {
      if (!IsHighByte(mark[0])) continue;  // no table line has an ASCII text
      SCOPED_TRACE(U(mark));
      const std::string table = "甲a\n" + U(mark) + "zzbd3\n";
      PunctuationCodes punctuation{};
      punctuation[i] = "p";
      // Set aside: the punctuation section types the mark with the typed value.
      RegisteredTable t = Convert(table, Imported(), punctuation);
      EXPECT_EQ(FirstSection(t, punctuation), "甲a_ ");
      EXPECT_EQ(LookupCode(CodeIndex(t.entry), mark), "p_");
      EXPECT_EQ(t.counts->punctuationSetAside, 1u);
      // Kept: the table's code comes first and counts.
      RegistrationRequest keep = Imported();
      keep.rules.keepTablePunctuation = true;
      t = Convert(table, keep, punctuation);
      EXPECT_EQ(FirstSection(t, punctuation), "甲a_ " + U(mark) + "zzbd3 ");
      EXPECT_EQ(LookupCode(CodeIndex(t.entry), mark), "zzbd3");
      EXPECT_EQ(t.counts->punctuationSetAside, 0u);
    }
  }
}

TEST(ConvertForRegistration, WordsAreReducedWithTheCharacters) {
  RegistrationRequest request = Imported("space");
  // Only one form of 工人 survives, a2, ranked after 工 on the shared code a; the later aw is
  // dropped.
  const RegisteredTable t = Convert("工a\n工人a\n工人aw\n式aa\n", request);
  EXPECT_EQ(U(t.words), "工人a2 ");
  // With words turned off, the word table comes out empty.
  request.words = false;
  EXPECT_EQ(Convert("工a\n工人a\n", request).words, "");
}

TEST(ModelForRegistration, ChosenElseStoredElseSpec) {
  // The model comes from the explicit choice first, then from a model file stored for the table's
  // name, then the default. A stored file that does not parse also gives the default.
  testing::TempRunDirectory run;
  EnsureContestFolder();
  EXPECT_EQ(ModelForRegistration(std::nullopt, G("五笔")), TypingModel{});
  ASSERT_TRUE(StoreModel(G("五笔"), Model("space")));
  EXPECT_EQ(ModelForRegistration(std::nullopt, G("五笔")), Model("space"));
  EXPECT_EQ(ModelForRegistration(Model("auto=3"), G("五笔")), Model("auto=3"));
  ASSERT_TRUE(WriteFileAtomic(ContestFolderPath() / "郑码.MODEL", "nonsense\n"));
  EXPECT_EQ(ModelForRegistration(std::nullopt, G("郑码")), TypingModel{});
}

}  // namespace
}  // namespace xuanshu
