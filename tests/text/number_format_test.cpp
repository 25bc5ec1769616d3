/*
 * Checks the integer number helpers: values kept as hundredths, ten-thousandths or millionths
 * print in their shortest exact decimal form, fixed decimals keep their zeroes, counts shrink to k
 * and M labels, and divisions either round half away from zero or truncate. Each test runs a table
 * of cases through one function and streams the input on failure. The last test pins the int64
 * ends: a result that fits comes back exact, and one that does not throws overflow_error, while a
 * zero divisor or NaN throws domain_error.
 */
#include "text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace xuanshu {
namespace {

// Trailing zeroes of the two decimals are dropped, and the point goes too when both are zero: 240
// is 2.40, printed "2.4"; 300 is "3".
TEST(NumberFormat, HundredthsInShortestForm) {
  const struct {
    std::int64_t hundredths;
    const char* text;
  } cases[] = {{0, "0"},        {235, "2.35"},   {240, "2.4"},     {300, "3"},
               {3333, "33.33"}, {-50, "-0.5"},   {-9000, "-90"},   {5, "0.05"},
               {-5, "-0.05"},   {1001, "10.01"}, {14563, "145.63"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatHundredths(c.hundredths), c.text) << c.hundredths;
}

// Up to six decimals with none rounded away: -250 millionths is -0.000250, printed "-0.00025".
TEST(NumberFormat, MillionthsInShortestExactForm) {
  const struct {
    std::int64_t millionths;
    const char* text;
  } cases[] = {{0, "0"},        {3100000, "3.1"},        {1000000, "1"},   {-250, "-0.00025"},
               {1, "0.000001"}, {12345678, "12.345678"}, {-2000000, "-2"}, {900000, "0.9"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatMillionths(c.millionths), c.text) << c.millionths;
}

TEST(NumberFormat, TenThousandthsInShortestForm) {
  const struct {
    std::int64_t tenThousandths;
    const char* text;
  } cases[] = {{0, "0"},        {15500, "1.55"},   {9735, "0.9735"}, {10000, "1"},
               {-5, "-0.0005"}, {10333, "1.0333"}, {-25000, "-2.5"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatTenThousandths(c.tenThousandths), c.text) << c.tenThousandths;
}

// The decimals count says how far the integer is shifted, so 1000 with one decimal is "100.0";
// seven decimals is refused.
TEST(NumberFormat, FixedDecimalsKeepTheirZeroes) {
  const struct {
    std::int64_t value;
    int decimals;
    const char* text;
  } cases[] = {{350, 2, "3.50"}, {354, 2, "3.54"},     {0, 2, "0.00"},
               {-5, 2, "-0.05"}, {973, 1, "97.3"},     {1000, 1, "100.0"},
               {7, 0, "7"},      {-1234, 3, "-1.234"}, {5, 6, "0.000005"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  // INT64_MIN has no positive counterpart in int64, yet its digits come out whole.
  EXPECT_EQ(FormatFixed(std::numeric_limits<std::int64_t>::min(), 2), "-92233720368547758.08");
  EXPECT_THROW(FormatFixed(1, 7), std::domain_error);
}

// From 10000 the count is scaled to thousands or millions and rounded half away to one decimal,
// dropping ".0": 12350 is 12.35k, printed "12.4k"; 999950 rounds to 1000.0k and moves up to "1M".
TEST(NumberFormat, CompactCountsFitASmallLabel) {
  const struct {
    std::int64_t count;
    const char* text;
  } cases[] = {{0, "0"},         {9999, "9999"},    {10000, "10k"},     {12345, "12.3k"},
               {12350, "12.4k"}, {12349, "12.3k"},  {99999, "100k"},    {999949, "999.9k"},
               {999950, "1M"},   {1250000, "1.3M"}, {-12345, "-12.3k"}, {123456789, "123.5M"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatCompactCount(c.count), c.text) << c.count;
  EXPECT_EQ(FormatCompactCount(std::numeric_limits<std::int64_t>::min()), "-9223372036854.8M");
}

// RoundedHundredths(a, b) gives a/b in hundredths: 41/40 is 102.5 hundredths, rounded to 103. A
// zero divisor gives 0 instead of throwing.
TEST(NumberFormat, RoundsHalfAwayFromZeroFromExactCounts) {
  EXPECT_EQ(RoundedHundredths(41, 40), 103);  // 1.025 → 1.03, not 1.02
  EXPECT_EQ(RoundedHundredths(4, 3), 133);    // 1.333…
  EXPECT_EQ(RoundedHundredths(1, 200), 1);    // 0.005 → 0.01
  EXPECT_EQ(RoundedHundredths(-1, 200), -1);  // -0.005 → -0.01
  EXPECT_EQ(RoundedHundredths(2, 3), 67);
  EXPECT_EQ(RoundedHundredths(5, 0), 0);
  EXPECT_EQ(DivRoundHalfAway(-7, 2), -4);
  EXPECT_EQ(DivTruncate(8 * 60 * 29, 30), 464);  // not 463
}

// The quotient is first rounded to hundredths of a percent, then cut to whole: 45996/100000 is
// 45.996, rounded to 46.00, so 46; 2/3 becomes 66.67, so 66.
TEST(NumberFormat, WholePercentRoundsThenDropsTheFraction) {
  EXPECT_EQ(WholePercent(45996, 100000), 46);  // 45.996
  EXPECT_EQ(WholePercent(45994, 100000), 45);  // 45.994
  EXPECT_EQ(WholePercent(1, 3), 33);
  EXPECT_EQ(WholePercent(2, 3), 66);  // 66.67 → 66
  EXPECT_EQ(WholePercent(7, 0), 0);
  EXPECT_EQ(WholePercent(-1, 3), -33);
}

TEST(NumberFormat, FloatFieldsPrintTheirTwoDecimalValue) {
  EXPECT_EQ(FormatTwoDecimalFloat(HundredthsToFloat(3333)), "33.33");
  EXPECT_EQ(FormatTwoDecimalFloat(HundredthsToFloat(5000)), "50");
  EXPECT_EQ(FormatTwoDecimalFloat(HundredthsToFloat(1)), "0.01");
  EXPECT_EQ(FormatTwoDecimalFloat(0.0f), "0");
  EXPECT_EQ(FormatInt(-42), "-42");
}

TEST(NumberFormat, ExactAtTheEndsOfTheRangeOrRefused) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Results that fit are exact, whatever the intermediate products.
  EXPECT_EQ(WholePercent(-1104165998943366424, 44), -2509468179416741872);
  EXPECT_EQ(WholePercent(kMax, kMax), 100);
  EXPECT_EQ(WholePercent(kMin, kMin), 100);
  EXPECT_EQ(RoundedHundredths(kMax, 100), kMax);
  // kMin * 100 would not fit, but kMin / -200 in hundredths is -kMin / 2, which does.
  EXPECT_EQ(RoundedHundredths(kMin, -200), -(kMin / 2));
  EXPECT_EQ(DivRoundHalfAway(kMax, kMax), 1);
  EXPECT_EQ(DivRoundHalfAway(kMin, 2), kMin / 2);
  EXPECT_EQ(DivRoundHalfAway(kMax, 2), kMax / 2 + 1);  // …3.5 rounds away from zero
  EXPECT_EQ(DivTruncate(kMin, 1), kMin);
  EXPECT_EQ(FormatHundredths(kMin), "-92233720368547758.08");
  EXPECT_EQ(FormatMillionths(kMin), "-9223372036854.775808");
  // Results that do not fit, and divisions by zero, are refused instead of wrapping.
  EXPECT_THROW(RoundedHundredths(kMax, 1), std::overflow_error);
  // -kMin is one more than INT64_MAX.
  EXPECT_THROW(DivTruncate(kMin, -1), std::overflow_error);
  EXPECT_THROW(DivRoundHalfAway(kMin, -1), std::overflow_error);
  EXPECT_THROW(WholePercent(kMax, 1), std::overflow_error);
  EXPECT_THROW(DivTruncate(1, 0), std::domain_error);
  EXPECT_THROW(DivRoundHalfAway(1, 0), std::domain_error);
  EXPECT_THROW(FormatTwoDecimalFloat(std::nanf("")), std::domain_error);
  EXPECT_THROW(FormatTwoDecimalFloat(1e30f), std::overflow_error);
}

}  // namespace
}  // namespace xuanshu
