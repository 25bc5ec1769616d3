#include "text/number_format.h"

#include <cmath>

namespace xuanshu {
namespace {

__extension__ using Wide = __int128;

std::int64_t DivRoundHalfAwayWide(Wide num, Wide den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const Wide twice = num * 2;
  return static_cast<std::int64_t>(num >= 0 ? (twice + den) / (2 * den)
                                            : -((-twice + den) / (2 * den)));
}

}  // namespace

std::int64_t DivRoundHalfAway(std::int64_t num, std::int64_t den) {
  return DivRoundHalfAwayWide(num, den);
}

std::int64_t DivTruncate(std::int64_t num, std::int64_t den) {
  return num / den;
}

std::int64_t RoundedHundredths(std::int64_t num, std::int64_t den) {
  if (den == 0) return 0;
  return DivRoundHalfAwayWide(static_cast<Wide>(num) * 100, den);
}

std::int64_t WholePercent(std::int64_t part, std::int64_t total) {
  if (total == 0) return 0;
  return DivRoundHalfAwayWide(static_cast<Wide>(part) * 10000, total) / 100;
}

std::string FormatInt(std::int64_t value) {
  return std::to_string(value);
}

std::string FormatHundredths(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                           : static_cast<std::uint64_t>(hundredths);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 100);
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

std::string FormatMillionths(std::int64_t millionths) {
  const bool negative = millionths < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(millionths)
                                           : static_cast<std::uint64_t>(millionths);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 1000000);
  std::string fraction = std::to_string(magnitude % 1000000);
  if (fraction != "0") {
    fraction.insert(0, 6 - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += '.';
    text += fraction;
  }
  return text;
}

std::string FormatTwoDecimalFloat(float value) {
  return FormatHundredths(std::llround(static_cast<double>(value) * 100.0));
}

float HundredthsToFloat(std::int64_t hundredths) {
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace xuanshu
