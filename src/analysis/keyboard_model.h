// The keyboard the analysis types on: a standard ANSI QWERTY keyboard typed by touch. Every byte
// of a code is one key; a capital letter is the key of its small letter; "_" is the space bar;
// every other byte (another mark, a byte of a two-byte character) is an "other" key with no hand,
// finger or row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "stats/key_time_table.h"

namespace xuanshu {

// The 47 keys of the four rows, in the order the load lists them, then the space bar and "other".
inline constexpr std::string_view kKeyboardKeys =
    "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";
inline constexpr int kLetterKeyCount = 47;
inline constexpr int kSpaceKeySlot = 47;
inline constexpr int kOtherKeySlot = 48;
inline constexpr int kKeySlotCount = 49;

// L5 … L2, R2 … R5 (little, ring, middle, index), the thumb, other.
enum class Finger : std::uint8_t { kL5, kL4, kL3, kL2, kR2, kR3, kR4, kR5, kThumb, kOther };
inline constexpr int kFingerCount = 10;
enum class Hand : std::uint8_t { kLeft, kRight, kThumb, kOther };
inline constexpr int kHandCount = 4;
// Rows 0 (numbers) … 3 (bottom), 4 the space bar, 5 other.
inline constexpr int kRowCount = 6;
inline constexpr int kOtherRow = 5;

struct KeyPlace {
  int slot = kOtherKeySlot;  // index into kKeyboardKeys, kSpaceKeySlot or kOtherKeySlot
  Finger finger = Finger::kOther;
  Hand hand = Hand::kOther;
  int row = kOtherRow;
};

// Where a byte of a code is typed.
KeyPlace PlaceOfKey(unsigned char byte);

// The byte a key is looked up and named by: a capital letter becomes its small letter (the rule
// of the key-time table's lookups, KeyTimeKey).
inline unsigned char KeyByte(unsigned char byte) {
  return KeyTimeKey(byte);
}

// The transition classes, first match wins, then the two marks.
enum TransitionRow : int {
  kSpaceTransition,
  kOtherTransition,
  kSameKey,
  kSameFingerBigJump,
  kSameFingerSmallJump,
  kSameFingerSameRow,
  kSameHand,
  kAlternate,
  kLittleFingerInterference,
  kAwkward,
};
inline constexpr int kTransitionClassCount = 8;
inline constexpr int kTransitionRowCount = 10;

// The class of the transition from `first` to `next`, and its marks.
struct TransitionKind {
  TransitionRow row = kSpaceTransition;
  bool littleFingerInterference = false;
  bool awkward = false;
};
TransitionKind ClassifyTransition(unsigned char first, unsigned char next);

// Whether the class is 同键 or one of the 同指 classes.
inline bool IsSameFingerRow(int row) {
  return row >= kSameKey && row <= kSameFingerSameRow;
}

// JSON names: the classes and marks, the fingers, the hands; Chinese names of the classes.
std::string_view TransitionRowName(int row);
std::string_view TransitionRowChineseName(int row);
std::string_view FingerName(int finger);
std::string_view HandName(int hand);

// What a class or mark means (UTF-8, Chinese), for the legends and tooltips of every view that
// shows it, and how the classes are given (first match wins; the marks count on top).
std::string_view TransitionRowDefinition(int row);
inline constexpr std::string_view kTransitionClassRule =
    "击键组合是相邻两键（前键、后键）；每个组合按下表第一条符合的规则归入一类，"
    "小指干扰、错手在类别之外另计（只会落在同手异指上）。";

// Chinese names of the fingers (the eight, then thumb, other) and of the rows (0 … 4, other).
std::string_view FingerChineseName(int finger);
std::string_view RowChineseName(int row);

}  // namespace xuanshu
