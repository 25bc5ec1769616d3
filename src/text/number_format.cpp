/*
 * Integer division and rounding are done in 128-bit intermediates, then narrowed back to 64 bits
 * with a range check. Writers turn fixed-point integers (hundredths, ten-thousandths, millionths,
 * or a given number of decimals) into decimal text. DivRoundHalfAwayWide is the one rounding step
 * shared by RoundedHundredths, WholePercent and FormatCompactCount. Narrow is where any result
 * outside int64 throws.
 */
#include "text/number_format.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace xuanshu {
namespace {

// Every intermediate value below fits in 128 bits: the inputs are 64-bit and are multiplied by
// at most 20000.
__extension__ using Wide = __int128;

std::int64_t Narrow(Wide value) {
  if (value > std::numeric_limits<std::int64_t>::max() ||
      value < std::numeric_limits<std::int64_t>::min()) {
    throw std::overflow_error("number out of the 64-bit range");
  }
  return static_cast<std::int64_t>(value);
}

Wide DivRoundHalfAwayWide(Wide num, Wide den) {
  if (den == 0) throw std::domain_error("division by zero");
  // A negative divisor is moved onto the numerator, so the rounding below only has to handle the
  // numerator's sign.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Rounding by doubling: with den positive, (2·num + den) / (2·den) truncates to the nearest
  // integer, a half going up. For 5 / 2 that is (10 + 2) / 4 = 3; -5 / 2 is mirrored to -3.
  const Wide twice = num * 2;
  return num >= 0 ? (twice + den) / (2 * den) : -((-twice + den) / (2 * den));
}

}  // namespace

std::int64_t DivRoundHalfAway(std::int64_t num, std::int64_t den) {
  return Narrow(DivRoundHalfAwayWide(num, den));
}

std::int64_t DivTruncate(std::int64_t num, std::int64_t den) {
  if (den == 0) throw std::domain_error("division by zero");
  // The 128-bit division keeps INT64_MIN / -1 from overflowing; its result 2^63 is then caught by
  // Narrow.
  return Narrow(static_cast<Wide>(num) / den);
}

std::int64_t RoundedHundredths(std::int64_t num, std::int64_t den) {
  if (den == 0) return 0;
  return Narrow(DivRoundHalfAwayWide(static_cast<Wide>(num) * 100, den));
}

std::int64_t WholePercent(std::int64_t part, std::int64_t total) {
  if (total == 0) return 0;
  // Rounds to hundredths of a percent first, then truncates. 45.996 % is 4599.6, which rounds to
  // 4600 and gives 46; 45.994 % gives 4599 and then 45.
  return Narrow(DivRoundHalfAwayWide(static_cast<Wide>(part) * 10000, total) / 100);
}

std::string FormatInt(std::int64_t value) {
  return std::to_string(value);
}

std::string FormatHundredths(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negating through unsigned arithmetic gives the magnitude even for INT64_MIN, whose negation
  // does not fit in int64.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                           : static_cast<std::uint64_t>(hundredths);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 100);
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    // The second decimal is written only when it is nonzero: 240 gives "2.4", while 205 gives
    // "2.05".
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

std::string FormatTenThousandths(std::int64_t tenThousandths) {
  // One ten-thousandth is a hundred millionths, so 15500 becomes 1550000 and prints as "1.55".
  return FormatMillionths(tenThousandths * 100);
}

std::string FormatMillionths(std::int64_t millionths) {
  const bool negative = millionths < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(millionths)
                                           : static_cast<std::uint64_t>(millionths);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 1000000);
  std::string fraction = std::to_string(magnitude % 1000000);
  if (fraction != "0") {
    // Left-pads the remainder to six digits, then strips trailing zeros: 250 becomes "000250" and
    // then "00025".
    fraction.insert(0, 6 - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += '.';
    text += fraction;
  }
  return text;
}

std::string FormatFixed(std::int64_t value, int decimals) {
  if (decimals < 0 || decimals > 6) throw std::domain_error("decimals out of range");
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t unit = 1;
  for (int i = 0; i < decimals; ++i)
    unit *= 10;
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    // Left-pads the remainder to exactly `decimals` digits. For (-5, 2) the magnitude is 5 and the
    // remainder "5" becomes "05", giving "-0.05".
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += '.';
    text += fraction;
  }
  return text;
}

std::string FormatCompactCount(std::int64_t count) {
  const bool negative = count < 0;
  // The magnitude is taken in 128 bits so that INT64_MIN can be negated.
  const Wide magnitude = negative ? -static_cast<Wide>(count) : static_cast<Wide>(count);
  std::string text = negative ? "-" : "";
  if (magnitude < 10000) return text + std::to_string(static_cast<std::int64_t>(magnitude));
  // In tenths of a thousand, or of a million once the thousands would round to 1000k.
  Wide tenths = DivRoundHalfAwayWide(magnitude, 100);
  const char* unit = "k";
  // 12345 gives 123 tenths, written "12.3k". 999950 rounds to 10000 tenths of a thousand, so it
  // switches to millions: 999950 / 100000 rounds to 10 tenths, written "1M".
  if (tenths >= 10000) {
    tenths = DivRoundHalfAwayWide(magnitude, 100000);
    unit = "M";
  }
  text += std::to_string(static_cast<std::int64_t>(tenths / 10));
  if (tenths % 10 != 0) text += '.' + std::to_string(static_cast<int>(tenths % 10));
  return text + unit;
}

std::string FormatTwoDecimalFloat(float value) {
  // Rounding value × 100 in double absorbs the float's error: 33.33f, held as 33.3300018, rounds
  // to 3333 hundredths.
  const double hundredths = std::round(static_cast<double>(value) * 100.0);
  if (std::isnan(hundredths)) throw std::domain_error("not a number");
  // 2^63 is exactly representable as a double; anything from there on is out of range.
  if (hundredths >= 9223372036854775808.0 || hundredths < -9223372036854775808.0) {
    throw std::overflow_error("number out of the 64-bit range");
  }
  return FormatHundredths(static_cast<std::int64_t>(hundredths));
}

float HundredthsToFloat(std::int64_t hundredths) {
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace xuanshu
