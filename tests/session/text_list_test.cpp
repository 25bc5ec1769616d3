#include "session/text_list.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "session/session_state.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XUANSHU_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define XUANSHU_ASAN 1
#endif
#ifdef XUANSHU_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace xuanshu {
namespace {

std::size_t HeapInUse() {
#ifdef XUANSHU_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // large blocks are mapped on their own
#endif
}

TEST(TextList, ReadsLikeAListOfStrings) {
  TextList list = {"a", "\xCE\xD2", ""};
  list.push_back(std::string("bc"));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], "a");
  EXPECT_EQ(list[1], "\xCE\xD2");
  EXPECT_EQ(list[2], "");
  EXPECT_EQ(list.front(), "a");
  EXPECT_EQ(list.back(), "bc");
  const std::string copied = list[1];
  EXPECT_EQ(copied, "\xCE\xD2");
  std::vector<std::string> seen;
  for (const std::string& item : list)
    seen.push_back(item);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "\xCE\xD2", "", "bc"}));
  EXPECT_EQ(list.joined(),
            "a\xCE\xD2"
            "bc");
  EXPECT_EQ(list, (TextList{"a", "\xCE\xD2", "", "bc"}));
  EXPECT_NE(list, (TextList{"a\xCE", "\xD2", "", "bc"}));  // same bytes, other items
  list.clear();
  EXPECT_TRUE(list.empty());
  list.assign(3, "x");
  EXPECT_EQ(list, (TextList{"x", "x", "x"}));
}

TEST(TextList, HoldsACharacterInAFewBytes) {
  // The race keeps one item per article character: a million two-byte characters.
  constexpr std::size_t kItems = 1'000'000;
  SessionState s;
  const std::size_t before = HeapInUse();
  for (std::size_t i = 0; i < kItems; ++i)
    s.raceChars.push_back("\xCE\xD2");
  const std::size_t used = HeapInUse() - before;
  // Two bytes of text and four of offset, with room for growth.
  EXPECT_LT(used, kItems * 13) << used;
  EXPECT_GT(used, kItems * 5) << used;  // the measure sees the list
  ReleaseSessionState(s);
  EXPECT_EQ(s.raceChars.capacity(), 0u);
}

}  // namespace
}  // namespace xuanshu
