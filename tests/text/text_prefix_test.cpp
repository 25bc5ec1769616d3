#include "text/text_prefix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xuanshu {
namespace {

// What a text holds by ForEachGbkChar, read whole: its characters, and the characters and bytes
// of those that end within `limit` bytes.
struct Reading {
  std::int64_t characters = 0;
  std::int64_t keptCharacters = 0;
  std::size_t keptBytes = 0;
};

Reading ReadWhole(std::string_view text, std::size_t limit) {
  Reading r;
  std::size_t end = 0;
  ForEachGbkChar(text, [&](std::string_view ch) {
    end += ch.size();
    ++r.characters;
    if (end <= limit) {
      ++r.keptCharacters;
      r.keptBytes = end;
    }
  });
  return r;
}

struct PrefixCase {
  std::string text;
  std::size_t limit;
};

// Every way of giving the text in two or three pieces (a character, a four-byte one included,
// split anywhere) keeps the same head and counts as the text read whole: the head ends at the last
// character within the limit, or is the whole text when it fits.
TEST(TextPrefix, PiecesKeepTheHeadAndCountOfTheWholeText) {
  const std::vector<PrefixCase> cases = {
      {"a\xCE\xD2"
       "b",
       3},  // fits whole: not cut
      {"a\xCE\xD2"
       "b",
       4},  // exactly at the limit
      {"a\xCE\xD2"
       "b",
       2},                                              // limit inside 我
      {"\x95\x32\x82\x36z\xCE\xD2", 3},                 // inside a four-byte character
      {"\x95\x32\x82\x36z\xCE\xD2", 5},                 // just after it
      {"ab\x95\x32\x82", 2},                            // a cut-short sequence is two characters
      {"ab\xCE", 2},                                    // a lead byte at the very end
      {"\xCE\xD2\xCE\xD2\xCE\xD2\xCE\xD2\xCE\xD2", 7},  // two-byte characters only
      {"\x81\x30\x81\x30\x81\x30\x81\x30\x81\x30", 6},  // four-byte characters only
      {"\x95\x32\x7A\x36\x95\x32\x82\x41\xA9\xA6", 5},  // high bytes that open no four-byte one
      {"", 0},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " limit " + std::to_string(c.limit));
    const Reading want = ReadWhole(c.text, c.limit);
    const bool cut = c.text.size() > c.limit;
    std::vector<std::vector<std::string_view>> splits = {{c.text}};
    const std::string_view text = c.text;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      splits.push_back({text.substr(0, i), text.substr(i)});
      for (std::size_t j = i; j <= text.size(); ++j)
        splits.push_back({text.substr(0, i), text.substr(i, j - i), text.substr(j)});
    }
    for (const std::vector<std::string_view>& pieces : splits) {
      TextPrefix prefix(c.limit);
      for (std::string_view piece : pieces)
        prefix.Append(piece);
      prefix.Finish();
      EXPECT_EQ(prefix.cut(), cut);
      EXPECT_EQ(prefix.bytes(), text.size());
      EXPECT_EQ(prefix.characters(), want.characters);
      EXPECT_EQ(prefix.kept(), cut ? text.substr(0, want.keptBytes) : text);
      EXPECT_EQ(prefix.keptCharacters(), cut ? want.keptCharacters : want.characters);
    }
  }
}

// A text of many times the limit, given in pieces of every size, keeps no more than the limit.
TEST(TextPrefix, KeepsNoMoreThanItsLimitOfALongText) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += i % 3 == 0 ? "\x95\x32\x82\x36" : (i % 3 == 1 ? "\xCE\xD2" : "x");
  const Reading want = ReadWhole(text, 1001);
  TextPrefix prefix(1001);
  for (std::size_t at = 0, size = 1; at < text.size(); at += size, size = size % 7 + 1)
    prefix.Append(std::string_view(text).substr(at, size));
  prefix.Finish();
  EXPECT_TRUE(prefix.cut());
  EXPECT_LE(prefix.kept().size(), 1001u);
  EXPECT_GE(prefix.kept().size(), 998u);  // within one character of it
  EXPECT_EQ(prefix.kept(), text.substr(0, want.keptBytes));
  EXPECT_EQ(prefix.characters(), 5000);
  EXPECT_EQ(prefix.keptCharacters(), want.keptCharacters);
}

}  // namespace
}  // namespace xuanshu
