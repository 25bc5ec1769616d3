/*
 * Checks the stamp that records a result's inputs. MakeResultStamp takes the article's hash and
 * run figures, AddStampedEntry appends one entry per input, and StampFooterHtml renders the stamp
 * as HTML.
 */
#include "report/result_stamp.h"

#include <gtest/gtest.h>

#include "platform/version.h"
#include "test_support.h"
#include "text/sha256.h"

namespace xuanshu {
namespace {

using testing::G;

TEST(ResultStampTest, NamesTheInputsByTheirHashes) {
  ResultStamp stamp = MakeResultStamp(Sha256Hex("abc"), 3, 3, 14, {9, 500, 20});
  // A words argument gives the entry a wordsSha256; without one, as in the next call, that field
  // stays empty.
  AddStampedEntry(stamp, G("郑码"), "", std::string_view("x"));
  AddStampedEntry(stamp, G("五笔"), "abc");
  EXPECT_EQ(stamp.program, ProgramNameAndVersion());
  // SHA-256 of "abc" and of "", as published with the standard.
  EXPECT_EQ(stamp.articleSha256,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(stamp.articleBytes, 3);
  EXPECT_EQ(stamp.entries[0].sha256,
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_TRUE(stamp.entries[0].wordsSha256);
  EXPECT_FALSE(stamp.entries[1].wordsSha256);
  // An entry's hash is taken over its text argument, so "abc" matches the article's hash.
  EXPECT_EQ(stamp.entries[1].sha256, stamp.articleSha256);
}

TEST(ResultStampTest, TheFooterEscapesNamesAndShowsEveryInput) {
  ResultStamp stamp = MakeResultStamp(Sha256Hex("abc"), 3, 3, 14, {9, 500, 20});
  // The name carries markup characters so the footer's escaping can be seen.
  AddStampedEntry(stamp, G("<b>&码"), "", std::string_view("x"));
  const std::string html = StampFooterHtml(stamp);
  EXPECT_NE(html.find("&lt;b&gt;&amp;码"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
  // The three numbers of MakeResultStamp's last argument appear in the footer as seed, redraw
  // count and characters per block.
  for (const std::string& part :
       {stamp.articleSha256, stamp.entries[0].sha256, *stamp.entries[0].wordsSha256,
        std::string("种子 9"), std::string("重抽 500 次"), std::string("每块 20 字"),
        ProgramNameAndVersion()}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace xuanshu
