// The text and number helpers: exact arithmetic over the whole 64-bit range (or a refusal),
// formatted figures that parse back, and the GBK/UTF-8 conversions and checks.
// Input: 16 bytes of two numbers, then text bytes.
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "arena/race.h"
#include "fuzz_support.h"
#include "text/gbk.h"
#include "text/number_format.h"
#include "text/printable.h"

namespace {

using namespace xuanshu;
__extension__ using Wide = __int128;

constexpr Wide kMin = std::numeric_limits<std::int64_t>::min();
constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();

// num ÷ den rounded half away from zero, by remainder rather than by doubling.
Wide RoundHalfAway(Wide num, Wide den) {
  Wide q = num / den;
  const Wide r = num % den;
  const Wide absR = r < 0 ? -r : r;
  const Wide absDen = den < 0 ? -den : den;
  if (absR * 2 >= absDen) q += ((num < 0) == (den < 0)) ? 1 : -1;
  return q;
}

template <typename F>
void CheckExact(F&& f, bool defined, Wide exact) {
  const bool fits = exact >= kMin && exact <= kMax;
  try {
    const std::int64_t value = f();
    FUZZ_CHECK(defined && fits && value == exact);
  } catch (const std::overflow_error&) {
    FUZZ_CHECK(defined && !fits);
  } catch (const std::domain_error&) {
    FUZZ_CHECK(!defined);
  }
}

// Reads a figure written with at most `decimals` decimals back into an integer of that scale.
std::optional<Wide> ParseScaled(std::string_view text, int decimals) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (whole.size() > 1 && whole[0] == '0')) return std::nullopt;
  if (point != std::string_view::npos &&
      (fraction.empty() || fraction.size() > static_cast<std::size_t>(decimals) ||
       fraction.back() == '0')) {
    return std::nullopt;
  }
  Wide value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  for (int i = 0; i < decimals; ++i) {
    const char c =
        static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative && value == 0) return std::nullopt;  // no "-0"
  return negative ? -value : value;
}

void CheckNumbers(std::int64_t a, std::int64_t b) {
  CheckExact([&] { return DivRoundHalfAway(a, b); }, b != 0, b != 0 ? RoundHalfAway(a, b) : 0);
  CheckExact([&] { return DivTruncate(a, b); }, b != 0, b != 0 ? Wide(a) / b : 0);
  CheckExact([&] { return RoundedHundredths(a, b); }, true,
             b != 0 ? RoundHalfAway(Wide(a) * 100, b) : 0);
  CheckExact([&] { return WholePercent(a, b); }, true,
             b != 0 ? RoundHalfAway(Wide(a) * 10000, b) / 100 : 0);

  FUZZ_CHECK(ParseScaled(FormatHundredths(a), 2) == Wide(a));
  FUZZ_CHECK(ParseScaled(FormatMillionths(a), 6) == Wide(a));
  FUZZ_CHECK(ParseScaled(FormatInt(a), 0) == Wide(a));
  const std::int64_t hundredths = a % 1000000;  // the range of a rate held in a float
  FUZZ_CHECK(FormatTwoDecimalFloat(HundredthsToFloat(hundredths)) == FormatHundredths(hundredths));
}

void CheckText(std::string_view text) {
  const std::string utf8 = GbkToUtf8(text);
  FUZZ_CHECK(IsValidUtf8(utf8));
  if (RoundTripsThroughUtf8(text)) FUZZ_CHECK(Utf8ToGbk(utf8).text == text);

  std::string valid;
  const std::size_t badGbk = InvalidGbkBytes(text, &valid);
  FUZZ_CHECK(valid.size() + badGbk == text.size());
  FUZZ_CHECK(InvalidGbkBytes(valid, nullptr) == 0);
  valid.clear();
  const std::size_t badUtf8 = InvalidUtf8Bytes(text, &valid);
  FUZZ_CHECK(valid.size() + badUtf8 == text.size());
  FUZZ_CHECK(IsValidUtf8(valid) && (badUtf8 == 0) == IsValidUtf8(text));

  const GbkText crlf = LfToCrLf(text);
  std::string back;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\n') FUZZ_CHECK(i > 0 && crlf[i - 1] == '\r');
  }
  for (std::size_t i = 0, j = 0; i < text.size(); ++i, ++j) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++j;  // the CR put before it
    FUZZ_CHECK(j < crlf.size() && crlf[j] == text[i]);
  }

  const GbkText article = NormaliseArticle(text);
  FUZZ_CHECK(article.find(' ') == GbkText::npos && article.size() <= text.size());

  // Error lines: nothing a terminal would act on, and a quoted line of bounded length.
  const std::string shown = PrintableText(text);
  FUZZ_CHECK(IsValidUtf8(shown));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    if (c == 0xC2 && i + 1 < shown.size()) {
      FUZZ_CHECK(static_cast<unsigned char>(shown[i + 1]) >= 0xA0);
    }
  }
  // A quote holds at most kQuotedChars characters of the input, each at most four bytes as it
  // stands or \xNN, and the ellipsis; it begins as the whole text shown does.
  const std::string quoted = QuotedText(text);
  FUZZ_CHECK(IsValidUtf8(quoted) && quoted.size() <= kQuotedChars * 4 + 3);
  const bool cut = quoted.size() >= 3 && quoted.compare(quoted.size() - 3, 3, "…") == 0 &&
                   quoted.size() - 3 <= shown.size() &&
                   shown.compare(0, quoted.size() - 3, quoted, 0, quoted.size() - 3) == 0;
  FUZZ_CHECK(quoted == shown || cut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 16) {
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::memcpy(&a, data, 8);
    std::memcpy(&b, data + 8, 8);
    CheckNumbers(a, b);
    CheckNumbers(b, a);
    CheckNumbers(a, static_cast<std::int64_t>(static_cast<std::int8_t>(b)));
    data += 16;
    size -= 16;
  }
  CheckText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
