#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "test_support.h"

namespace xuanshu::cli {
namespace {

std::string Streamed(const std::function<void(JsonWriter&)>& write) {
  std::FILE* file = std::tmpfile();
  {
    JsonWriter json(file);
    write(json);
    EXPECT_TRUE(json.Finish());
  }
  std::rewind(file);
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    out.append(buffer, n);
  std::fclose(file);
  return out;
}

// A GBK string, streamed or kept, is the JSON literal of GbkToUtf8 of it: valid characters, bad
// bytes, a lone lead byte at the end, pieces longer than the writer's buffers.
TEST(JsonWriterTest, GbkStringEqualsTheConvertedLiteralForAnyBytes) {
  std::mt19937 rng(7);
  std::vector<std::string> texts = {"",
                                    "a\"b\\c\r\n\t\x01",
                                    testing::G("我的“码表”│a1 "),
                                    "\xB0\xA1\x81",
                                    "\xA2\xA0\xB0\xA1",
                                    "\x81\x20\xFF\xFF"};
  std::string big;
  while (big.size() < 300000)
    big += testing::G("字 abcd│") + "\xB0";
  texts.push_back(big);
  for (int i = 0; i < 200; ++i) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 64)(rng);
    for (int k = 0; k < length; ++k)
      text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::string expected = "[" + JsonString(GbkToUtf8(text)) + ", 7]";
    const auto write = [&](JsonWriter& json) {
      json.BeginArray();
      json.GbkString(text);
      json.Int(7);
      json.EndArray();
    };
    EXPECT_EQ(Streamed(write), expected);
    JsonWriter kept;
    write(kept);
    EXPECT_EQ(kept.text(), expected);
  }
}

TEST(JsonWriterTest, FourByteCharactersAreWrittenAsTheirUnicodeCharacters) {
  // 𠀀 (95 32 82 36) among two-byte characters, after a piece cut, and at the end of the text.
  std::string big = testing::G("風𠀀");
  while (big.size() < 70000)
    big += testing::G("字𠂇 a│");
  for (const std::string& text : {testing::G("𠀀"), testing::G("风風𠀀│𠂇"), big}) {
    JsonWriter kept;
    kept.GbkString(text);
    EXPECT_EQ(kept.text(), JsonString(GbkToUtf8(text)));
    EXPECT_EQ(kept.text().find("\xEF\xBF\xBD"), std::string::npos);
  }
  JsonWriter one;
  one.GbkString(testing::G("风風𠀀│𠂇"));
  EXPECT_EQ(one.text(), "\"风風𠀀│𠂇\"");
}

}  // namespace
}  // namespace xuanshu::cli
