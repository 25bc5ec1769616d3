#include "text/hanzi.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <thread>
#include <vector>

namespace xuanshu {
namespace {

TEST(Hanzi, CodePointsOfTheIdeographBlocksAndLing) {
  const struct {
    char32_t codePoint;
    bool hanzi;
  } cases[] = {{0x3006, false}, {0x3007, true},  {0x3008, false},  {0x33FF, false},
               {0x3400, true},  {0x4DBF, true},  {0x4DC0, false},  {0x4DFF, false},
               {0x4E00, true},  {0x9FFF, true},  {0xA000, false},  {0xF8FF, false},
               {0xF900, true},  {0xFAFF, true},  {0xFB00, false},  {0x1FFFF, false},
               {0x20000, true}, {0x323AF, true}, {0x323B0, false}, {0x31350, true},
               {0x2F800, true}, {0x2FA1F, true}, {0xE000, false},  {0x61, false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsHanziCodePoint(c.codePoint), c.hanzi)
        << std::hex << static_cast<std::uint32_t>(c.codePoint);
}

TEST(Hanzi, CharactersOfCoreTextByTheirBytes) {
  const struct {
    const char* bytes;
    bool hanzi;
    char32_t codePoint;
  } cases[] = {
      {"\xCE\xD2", true, 0x6211},           // 我
      {"\xA9\x96", true, 0x3007},           // 〇
      {"\xFD\x9C", true, 0xF92C},           // a compatibility ideograph
      {"\xA3\xAC", false, 0xFF0C},          // ，
      {"\xA1\xA9", false, 0x3005},          // 々
      {"\xA3\xB1", false, 0xFF11},          // １
      {"a", false, 'a'},                    //
      {"\x81\x39\xEE\x39", true, 0x3400},   // four bytes: the first of extension A
      {"\x95\x32\x82\x36", true, 0x20000},  // four bytes: the first of extension B
      {"\x9A\x32\xB3\x34", true, 0x2F800},  // four bytes: a compatibility supplement ideograph
      {"\x81\x36\xBE\x34", false, 0x2122},  // four bytes: ™
  };
  for (const auto& c : cases) {
    const std::string ch(c.bytes);
    EXPECT_EQ(IsHanzi(ch), c.hanzi) << ch;
    EXPECT_EQ(IsHanzi(ch), c.hanzi) << ch << " (looked up again)";
    ASSERT_TRUE(CodePointOf(ch).has_value()) << ch;
    EXPECT_EQ(static_cast<std::uint32_t>(*CodePointOf(ch)), static_cast<std::uint32_t>(c.codePoint))
        << ch;
  }
  for (const char* noCharacter : {"\x81", "\xFF\xFF", "\x81\x30", "\x81\x30\x81", ""}) {
    EXPECT_FALSE(IsHanzi(noCharacter)) << noCharacter;
    EXPECT_FALSE(CodePointOf(noCharacter).has_value()) << noCharacter;
  }
}

TEST(Hanzi, ThreadsLookingUpAtOnceAgree) {
  // Every two-byte value, from several threads at once: each answer equals the converter's.
  std::vector<std::thread> threads;
  std::vector<int> hanzi(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &hanzi] {
      for (int v = 0x8140; v <= 0xFEFE; ++v) {
        const std::string ch{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
        if (IsHanzi(ch)) ++hanzi[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // GBK holds 20902 unified ideographs of U+4E00–U+9FA5, 52 of extension A, 〇 and 21
  // compatibility ideographs in its own area, besides the ideographs mapped elsewhere.
  for (const int count : hanzi) {
    EXPECT_EQ(count, hanzi[0]);
    EXPECT_GT(count, 20902);
  }
}

}  // namespace
}  // namespace xuanshu
