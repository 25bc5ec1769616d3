// Which characters are hanzi: the denominator of the keys-per-hanzi figures.
#pragma once

#include <optional>
#include <string_view>

namespace xuanshu {

// Whether a Unicode code point is a hanzi: a CJK unified ideograph (U+3400–U+4DBF,
// U+4E00–U+9FFF, U+20000–U+323AF), a compatibility ideograph (U+F900–U+FAFF, U+2F800–U+2FA1F),
// or 〇 (U+3007).
bool IsHanziCodePoint(char32_t codePoint);

// The code point of one character of core text: a one-byte character, a two-byte GBK character
// or a four-byte GB18030 sequence, read with the platform's converter; nothing for bytes that are
// no character.
std::optional<char32_t> CodePointOf(std::string_view ch);

// Whether one character of core text is a hanzi. Two-byte characters are looked up once each and
// kept, so a call costs a table read after the first for that character; any thread may call.
bool IsHanzi(std::string_view ch);

}  // namespace xuanshu
