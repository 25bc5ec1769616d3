/*
 * Builds once, on first use, the place of every byte and the transition class of every ordered
 * byte pair, then answers lookups from those arrays. The name functions index fixed arrays laid
 * out in enum order.
 */
#include "analysis/keyboard_model.h"

#include <cstdlib>

namespace xuanshu {
namespace {

struct KeyboardTable {
  std::array<KeyPlace, 256> places{};
  // Indexed first * 256 + next, as ClassifyTransition reads it.
  std::array<TransitionKind, 256 * 256> kinds{};

  KeyboardTable() {
    // The keys of each finger, row by row.
    struct FingerKeys {
      Finger finger;
      std::array<std::string_view, 4> rows;
    };
    // Rows run from 0 (numbers) to 3 (bottom). The index fingers each cover two columns.
    static constexpr std::array<FingerKeys, 8> kFingers = {{
        {Finger::kL5, {"`1", "q", "a", "z"}},
        {Finger::kL4, {"2", "w", "s", "x"}},
        {Finger::kL3, {"3", "e", "d", "c"}},
        {Finger::kL2, {"45", "rt", "fg", "vb"}},
        {Finger::kR2, {"67", "yu", "hj", "nm"}},
        {Finger::kR3, {"8", "i", "k", ","}},
        {Finger::kR4, {"9", "o", "l", "."}},
        {Finger::kR5, {"0-=", "p[]\\", ";'", "/"}},
    }};
    for (const FingerKeys& f : kFingers) {
      for (int row = 0; row < 4; ++row) {
        for (const char key : f.rows[static_cast<std::size_t>(row)]) {
          KeyPlace& place = places[static_cast<unsigned char>(key)];
          place.slot = static_cast<int>(kKeyboardKeys.find(key));
          place.finger = f.finger;
          // L5 … L2 precede R2 in Finger, so `<= kL2` picks the left hand.
          place.hand = f.finger <= Finger::kL2 ? Hand::kLeft : Hand::kRight;
          place.row = row;
        }
      }
    }
    // Capitals copy the small letter's place and slot, so 'Q' is typed as 'q' and the pair 'Q','q'
    // classifies as the same key.
    for (int c = 'A'; c <= 'Z'; ++c)
      places[static_cast<std::size_t>(c)] = places[static_cast<std::size_t>(c - 'A' + 'a')];
    places['_'] = KeyPlace{kSpaceKeySlot, Finger::kThumb, Hand::kThumb, 4};
    // Classify reads places, so all places must be final before this loop.
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b)
        kinds[static_cast<std::size_t>(a * 256 + b)] = Classify(a, b);
    }
  }

  static bool IsShort(Finger f) {
    return f == Finger::kL5 || f == Finger::kL2 || f == Finger::kR2 || f == Finger::kR5;
  }
  static bool IsLittle(Finger f) { return f == Finger::kL5 || f == Finger::kR5; }

  TransitionKind Classify(int a, int b) const {
    const KeyPlace& x = places[static_cast<std::size_t>(a)];
    const KeyPlace& y = places[static_cast<std::size_t>(b)];
    TransitionKind kind;
    // Space is tested first, so a pair of '_' with an other-key byte is a space transition.
    // Neither mark is set on these early returns.
    if (x.slot == kSpaceKeySlot || y.slot == kSpaceKeySlot) {
      kind.row = kSpaceTransition;
      return kind;
    }
    if (x.slot == kOtherKeySlot || y.slot == kOtherKeySlot) {
      kind.row = kOtherTransition;
      return kind;
    }
    const int rowGap = std::abs(x.row - y.row);
    if (x.slot == y.slot) {
      kind.row = kSameKey;
    } else if (x.finger == y.finger) {
      // With the left little finger, 'q'→'z' (rows 1, 3) is a big jump, 'a'→'z' a small jump, and
      // 'r'→'t' is the same row for the left index finger.
      kind.row = rowGap >= 2   ? kSameFingerBigJump
                 : rowGap == 1 ? kSameFingerSmallJump
                               : kSameFingerSameRow;
    } else if (x.hand == y.hand) {
      kind.row = kSameHand;
    } else {
      kind.row = kAlternate;
    }
    // The marks are only set on same-hand, different-finger pairs.
    if (x.hand == y.hand && x.finger != y.finger) {
      const bool longX = !IsShort(x.finger);
      const bool longY = !IsShort(y.finger);
      // For example, 'a' (L5) with 'd' (L3) is marked.
      kind.littleFingerInterference =
          (IsLittle(x.finger) && longY) || (IsLittle(y.finger) && longX);
      if (rowGap >= 2) {
        const KeyPlace& upper = x.row < y.row ? x : y;
        const KeyPlace& lower = x.row < y.row ? y : x;
        // For example, 'r' (row 1, L2, short) with 'c' (row 3, L3, long) is awkward.
        kind.awkward = IsShort(upper.finger) && !IsShort(lower.finger);
      }
    }
    return kind;
  }
};

const KeyboardTable& Table() {
  // A function-local static, built on first call; C++11 makes its initialisation run once even
  // across threads.
  static const KeyboardTable table;
  return table;
}

}  // namespace

KeyPlace PlaceOfKey(unsigned char byte) {
  return Table().places[byte];
}

TransitionKind ClassifyTransition(unsigned char first, unsigned char next) {
  return Table().kinds[std::size_t{first} * 256 + next];
}

std::string_view TransitionRowName(int row) {
  static constexpr std::array<std::string_view, kTransitionRowCount> kNames = {
      "space",
      "other",
      "sameKey",
      "sameFingerBigJump",
      "sameFingerSmallJump",
      "sameFingerSameRow",
      "sameHand",
      "alternate",
      "littleFingerInterference",
      "awkward"};
  // Each name array follows TransitionRow's order, so the two must change together.
  return kNames[static_cast<std::size_t>(row)];
}

std::string_view TransitionRowChineseName(int row) {
  static constexpr std::array<std::string_view, kTransitionRowCount> kNames = {
      "含空格",   "其他",     "同键",     "同指大跨排", "同指小跨排",
      "同指同排", "同手异指", "左右互击", "小指干扰",   "错手"};
  return kNames[static_cast<std::size_t>(row)];
}

std::string_view TransitionRowDefinition(int row) {
  static constexpr std::array<std::string_view, kTransitionRowCount> kDefinitions = {
      "两键之一是空格“_”",
      "两键之一是其他键（键盘模型之外的字节：别的符号、双字节字符的字节）",
      "两键是同一个键",
      "同一手指，两键相隔两排或更多",
      "同一手指，两键相隔一排",
      "同一手指、同一排、不同的键（如 r→t）",
      "同一只手，不同手指",
      "两键分属左右手",
      "同一只手，一键用小指，另一键用无名指或中指",
      "同一只手，两键相隔两排或更多，上排（排号较小）的键用短指（食指、小指），下排的键用长指"
      "（中指、无名指）"};
  return kDefinitions[static_cast<std::size_t>(row)];
}

std::string_view FingerChineseName(int finger) {
  static constexpr std::array<std::string_view, kFingerCount> kNames = {
      "左小指", "左无名指", "左中指", "左食指", "右食指",
      "右中指", "右无名指", "右小指", "拇指",   "其他键"};
  // Ordered as the Finger enum, with thumb and other last.
  return kNames[static_cast<std::size_t>(finger)];
}

std::string_view RowChineseName(int row) {
  static constexpr std::array<std::string_view, kRowCount> kNames = {
      "数字排", "上排", "中排（基准排）", "下排", "空格", "其他键"};
  return kNames[static_cast<std::size_t>(row)];
}

std::string_view FingerName(int finger) {
  static constexpr std::array<std::string_view, kFingerCount> kNames = {
      "L5", "L4", "L3", "L2", "R2", "R3", "R4", "R5", "thumb", "other"};
  return kNames[static_cast<std::size_t>(finger)];
}

std::string_view HandName(int hand) {
  static constexpr std::array<std::string_view, kHandCount> kNames = {"left", "right", "thumb",
                                                                      "other"};
  return kNames[static_cast<std::size_t>(hand)];
}

}  // namespace xuanshu
