#include "analysis/keyboard_model.h"

#include <gtest/gtest.h>

#include <string>

namespace xuanshu {
namespace {

TEST(KeyboardModel, PlacesEveryKeyOnItsFingerHandAndRow) {
  struct Case {
    char key;
    Finger finger;
    Hand hand;
    int row;
  };
  const Case cases[] = {
      {'`', Finger::kL5, Hand::kLeft, 0},
      {'1', Finger::kL5, Hand::kLeft, 0},
      {'z', Finger::kL5, Hand::kLeft, 3},
      {'2', Finger::kL4, Hand::kLeft, 0},
      {'x', Finger::kL4, Hand::kLeft, 3},
      {'e', Finger::kL3, Hand::kLeft, 1},
      {'5', Finger::kL2, Hand::kLeft, 0},
      {'g', Finger::kL2, Hand::kLeft, 2},
      {'b', Finger::kL2, Hand::kLeft, 3},
      {'6', Finger::kR2, Hand::kRight, 0},
      {'m', Finger::kR2, Hand::kRight, 3},
      {',', Finger::kR3, Hand::kRight, 3},
      {'o', Finger::kR4, Hand::kRight, 1},
      {'.', Finger::kR4, Hand::kRight, 3},
      {'=', Finger::kR5, Hand::kRight, 0},
      {'\\', Finger::kR5, Hand::kRight, 1},
      {'\'', Finger::kR5, Hand::kRight, 2},
      {'/', Finger::kR5, Hand::kRight, 3},
      {'Q', Finger::kL5, Hand::kLeft, 1},
      {'_', Finger::kThumb, Hand::kThumb, 4},
      {'!', Finger::kOther, Hand::kOther, kOtherRow},
      {'\xB0', Finger::kOther, Hand::kOther, kOtherRow},
  };
  for (const Case& c : cases) {
    const KeyPlace place = PlaceOfKey(static_cast<unsigned char>(c.key));
    EXPECT_EQ(place.finger, c.finger) << c.key;
    EXPECT_EQ(place.hand, c.hand) << c.key;
    EXPECT_EQ(place.row, c.row) << c.key;
  }
  EXPECT_EQ(PlaceOfKey('Q').slot, PlaceOfKey('q').slot);
  EXPECT_EQ(PlaceOfKey('_').slot, kSpaceKeySlot);
  EXPECT_EQ(PlaceOfKey('!').slot, kOtherKeySlot);
  EXPECT_EQ(kKeyboardKeys.size(), 47u);
}

TEST(KeyboardModel, ClassifiesEveryTransitionAndItsMarks) {
  struct Case {
    const char* pair;
    TransitionRow row;
    bool little;
    bool awkward;
  };
  const Case cases[] = {
      {"_a", kSpaceTransition, false, false},
      {"a_", kSpaceTransition, false, false},
      {"__", kSpaceTransition, false, false},
      {"_\xB0", kSpaceTransition, false, false},  // the space bar wins over an other key
      {"a!", kOtherTransition, false, false},
      {"\xB0\xB0", kOtherTransition, false, false},  // never the same key
      {"aa", kSameKey, false, false},
      {"aA", kSameKey, false, false},  // a capital is its small letter's key
      {"qz", kSameFingerBigJump, false, false},
      {"1a", kSameFingerBigJump, false, false},
      {"/p", kSameFingerBigJump, false, false},
      {"/;", kSameFingerSmallJump, false, false},
      {"-p", kSameFingerSmallJump, false, false},
      {"de", kSameFingerSmallJump, false, false},
      {"rt", kSameFingerSameRow, false, false},
      {"p[", kSameFingerSameRow, false, false},
      {"bg", kSameFingerSmallJump, false, false},
      {"as", kSameHand, true, false},   // little and ring
      {"da", kSameHand, true, false},   // middle and little
      {"af", kSameHand, false, false},  // little and index: both short
      {"sd", kSameHand, false, false},  // ring and middle
      {"rx", kSameHand, false, true},   // upper short (index), lower long (ring)
      {"4c", kSameHand, false, true},   // three rows apart
      {"qc", kSameHand, true, true},    // both marks
      {"3v", kSameHand, false, false},  // upper long, lower short
      {"zr", kSameHand, false, false},  // both short
      {"ec", kSameFingerBigJump, false, false},
      {"pk", kSameHand, true, false},  // right little above right middle, one row apart
      {"8/", kSameHand, true, false},  // upper long: interference but not awkward
      {"p.", kSameHand, true, true},   // upper little (short), lower ring (long), two rows
      {"ak", kAlternate, false, false},
      {"Qp", kAlternate, false, false},
  };
  for (const Case& c : cases) {
    const TransitionKind kind = ClassifyTransition(static_cast<unsigned char>(c.pair[0]),
                                                   static_cast<unsigned char>(c.pair[1]));
    EXPECT_EQ(TransitionRowName(kind.row), TransitionRowName(c.row)) << c.pair;
    EXPECT_EQ(kind.littleFingerInterference, c.little) << c.pair;
    EXPECT_EQ(kind.awkward, c.awkward) << c.pair;
  }
}

}  // namespace
}  // namespace xuanshu
