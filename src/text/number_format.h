// The one way numbers are rounded and written for the user.
//
// Every rounded figure is computed from integer counts: a fraction is held as a whole number of
// hundredths, never as a double that is multiplied and rounded afterwards. The helpers are exact
// for every 64-bit input: a result that a 64-bit integer cannot hold throws std::overflow_error,
// a division by zero (where no 0 is promised) std::domain_error. The figures of a race stay far
// inside the range.
#pragma once

#include <cstdint>
#include <string>

namespace xuanshu {

// num ÷ den rounded to the nearest whole number, a half away from zero.
std::int64_t DivRoundHalfAway(std::int64_t num, std::int64_t den);

// num ÷ den truncated toward zero.
std::int64_t DivTruncate(std::int64_t num, std::int64_t den);

// num ÷ den in hundredths, rounded to two decimals a half away from zero (0 when den is 0).
std::int64_t RoundedHundredths(std::int64_t num, std::int64_t den);

// part ÷ total × 100 rounded to two decimals, then its fraction dropped: 45.996 gives 46, 45.994
// gives 45. 0 when total is 0.
std::int64_t WholePercent(std::int64_t part, std::int64_t total);

// A whole number in plain decimal digits, "-" when negative.
std::string FormatInt(std::int64_t value);

// A value held in hundredths, in the shortest form with at most two decimals: 235 → "2.35",
// 240 → "2.4", 300 → "3", -50 → "-0.5".
std::string FormatHundredths(std::int64_t hundredths);

// A value held in millionths, in the shortest exact decimal form: 3100000 → "3.1",
// 1000000 → "1", -250 → "-0.00025".
std::string FormatMillionths(std::int64_t millionths);

// A value held in ten-thousandths, in the shortest form with at most four decimals: 15500 → "1.55",
// 9735 → "0.9735", 10000 → "1", -5 → "-0.0005".
std::string FormatTenThousandths(std::int64_t tenThousandths);

// A value held in units of 10^-decimals (decimals 0 … 6) written with exactly that many decimals:
// (350, 2) → "3.50", (973, 1) → "97.3", (-5, 2) → "-0.05", (7, 0) → "7".
std::string FormatFixed(std::int64_t value, int decimals);

// A count short enough for a small label: up to 9999 in digits; from 10000 in thousands with one
// decimal, rounded a half away from zero ("12.3k", "12k" when the decimal is 0); from 999950 in
// millions the same way ("1.2M"). Negative counts take a "-" before the same form.
std::string FormatCompactCount(std::int64_t count);

// A single-precision field that holds a two-decimal value (a selection rate): printed as that
// value, so 33.33f prints "33.33", not "33.3300018". NaN and values beyond the 64-bit range of
// hundredths throw.
std::string FormatTwoDecimalFloat(float value);

// The float a two-decimal value is held in (the selection-rate fields).
float HundredthsToFloat(std::int64_t hundredths);

}  // namespace xuanshu
