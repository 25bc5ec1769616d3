/*
 * Maps each race character to one number and keeps the key charges per character in order of first
 * meeting: one- and two-byte characters through a paged table, longer ones through a hash map.
 * Both store the entry's position plus one, so zero marks a character not met yet. HanziFiguresOf
 * then sorts the entries into hanzi, other and common.
 */
#include "arena/char_charges.h"

#include "text/hanzi.h"
#include "text/number_format.h"

namespace xuanshu {
std::int64_t ClassKeys::KeysPerChar() const {
  return RoundedHundredths(keys, count);
}

std::int64_t ClassKeys::KeysPerCharWithoutSpace() const {
  // Space keys are taken out before dividing: 250 keys, 50 of them spaces, over 100 characters
  // gives 200 hundredths.
  return RoundedHundredths(keys - spaceKeys, count);
}

std::uint32_t CharValue(std::string_view ch) {
  std::uint32_t value = 0;
  for (const char c : ch)
    value = value << 8 | static_cast<unsigned char>(c);
  // Two-byte characters start with a high byte, so their values lie above every one-byte one;
  // four-byte ones start with a high byte too and lie above every two-byte one.
  return value;
}

GbkText CharOfValue(std::uint32_t value) {
  if (value < 0x100) return GbkText(1, static_cast<char>(value));
  if (value < 0x10000) return GbkText{static_cast<char>(value >> 8), static_cast<char>(value)};
  return GbkText{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                 static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::int64_t SpaceKeysIn(std::string_view code) {
  std::int64_t n = 0;
  for (const char c : code)
    n += c == '_' ? 1 : 0;
  return n;
}

ClassKeys& CharCharges::At(std::string_view ch) {
  const std::uint32_t value = CharValue(ch);
  std::uint32_t* slot = nullptr;
  if (ch.size() <= 2) {
    // Two-byte values are shifted past the 256 one-byte slots, so the two never share a slot; the
    // table holds 256 + 65536.
    slot = &slots_.At(ch.size() == 1 ? value : 256 + value);
  } else {
    slot = &others_[value];
  }
  if (*slot == 0) {
    entries_.push_back(Entry{value, {}});
    *slot = static_cast<std::uint32_t>(entries_.size());
  }
  return entries_[*slot - 1].keys;
}

const ClassKeys* CharCharges::Find(std::string_view ch) const {
  const std::uint32_t value = CharValue(ch);
  std::uint32_t index = 0;
  if (ch.size() <= 2) {
    index = slots_[ch.size() == 1 ? value : 256 + value];
  } else if (const auto it = others_.find(value); it != others_.end()) {
    index = it->second;
  }
  return index == 0 ? nullptr : &entries_[index - 1].keys;
}

HanziFigures HanziFiguresOf(const CharCharges& charges, const CharSet* common) {
  HanziFigures f;
  for (const CharCharges::Entry& entry : charges.entries()) {
    const GbkText ch = CharOfValue(entry.value);
    // The text is rebuilt from its value so IsHanzi can judge it.
    if (!IsHanzi(ch)) {
      f.other += entry.keys;
      continue;
    }
    f.hanzi += entry.keys;
    // With no common set, every hanzi counts as common.
    if (common == nullptr || common->ContainsValue(entry.value)) f.common += entry.keys;
  }
  return f;
}

}  // namespace xuanshu
