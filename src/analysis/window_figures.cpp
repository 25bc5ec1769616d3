#include "analysis/window_figures.h"

#include <gmpxx.h>

#include <algorithm>
#include <utility>

namespace xuanshu {
namespace {

// q rounded to four decimals, a half away from zero, in ten-thousandths.
std::int64_t TenThousandths(const mpq_class& q) {
  const mpz_class scaled = q.get_num() * 10000;
  const mpz_class& den = q.get_den();
  mpz_class magnitude = abs(scaled);
  magnitude = (2 * magnitude + den) / (2 * den);
  const std::int64_t value = magnitude.get_si();
  return sgn(scaled) < 0 ? -value : value;
}

__extension__ using Wide = __int128;
__extension__ using WideUnsigned = unsigned __int128;

// A window's value: num ÷ den, den > 0.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;
};

bool Less(const Fraction& a, const Fraction& b) {
  return static_cast<Wide>(a.num) * b.den < static_cast<Wide>(b.num) * a.den;
}

mpz_class BigInteger(Wide v) {
  const bool negative = v < 0;
  const WideUnsigned magnitude =
      negative ? -static_cast<WideUnsigned>(v) : static_cast<WideUnsigned>(v);
  mpz_class out(static_cast<unsigned long>(magnitude >> 64));
  out <<= 64;
  out += mpz_class(static_cast<unsigned long>(magnitude & 0xFFFFFFFFFFFFFFFFu));
  return negative ? mpz_class(-out) : out;
}

mpq_class Exact(const Fraction& f) {
  mpq_class q(mpz_class(static_cast<long>(f.num)), mpz_class(static_cast<long>(f.den)));
  q.canonicalize();
  return q;
}

// The exact sum of values[first, last): the numerators summed per denominator (nearly every
// window has the same number of characters), then the few sums added as fractions.
mpq_class ExactSum(const std::vector<Fraction>& values, std::size_t first, std::size_t last) {
  std::vector<std::pair<std::int64_t, Wide>> byDen;
  for (std::size_t i = first; i < last; ++i) {
    auto it = std::find_if(byDen.begin(), byDen.end(),
                           [&](const auto& p) { return p.first == values[i].den; });
    if (it == byDen.end()) {
      byDen.emplace_back(values[i].den, 0);
      it = byDen.end() - 1;
    }
    it->second += values[i].num;
  }
  mpq_class sum = 0;
  for (const auto& [den, num] : byDen) {
    mpq_class part(BigInteger(num), mpz_class(static_cast<long>(den)));
    part.canonicalize();
    sum += part;
  }
  return sum;
}

WindowStats StatsOf(std::vector<Fraction> values) {
  WindowStats stats;
  const std::size_t n = values.size();
  if (n == 0) return stats;
  std::sort(values.begin(), values.end(), Less);
  stats.mean = TenThousandths(ExactSum(values, 0, n) / static_cast<long>(n));
  stats.median = n % 2 == 1 ? TenThousandths(Exact(values[n / 2]))
                            : TenThousandths((Exact(values[n / 2 - 1]) + Exact(values[n / 2])) / 2);
  stats.p90 = TenThousandths(Exact(values[(9 * n + 9) / 10 - 1]));
  const std::size_t worst = (n + 9) / 10;
  stats.worstTenth = TenThousandths(ExactSum(values, n - worst, n) / static_cast<long>(worst));
  stats.min = TenThousandths(Exact(values.front()));
  stats.max = TenThousandths(Exact(values.back()));
  return stats;
}

}  // namespace

WindowFigures WindowFiguresOf(const std::vector<StreamWindow>& windows, bool equivalents) {
  WindowFigures figures;
  figures.count = static_cast<std::int64_t>(windows.size());
  std::vector<Fraction> keysPerChar;
  std::vector<Fraction> equivalentPerChar;
  keysPerChar.reserve(windows.size());
  equivalentPerChar.reserve(windows.size());
  for (const StreamWindow& w : windows) {
    keysPerChar.push_back(Fraction{w.keys, w.chars});
    equivalentPerChar.push_back(Fraction{w.equivalent, w.chars * 1000000});
  }
  figures.keysPerChar = StatsOf(std::move(keysPerChar));
  if (equivalents) figures.equivalentPerChar = StatsOf(std::move(equivalentPerChar));
  return figures;
}

}  // namespace xuanshu
