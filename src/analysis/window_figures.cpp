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

// A window's value, num ÷ den (den > 0), counted `weight` times.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;
  std::int64_t weight = 1;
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

// An exact sum of values, each taken some number of times: the numerators summed per denominator
// (nearly every window has the same number of characters), then the few sums added as fractions.
class ExactSum {
 public:
  void Add(const Fraction& f, Wide times) {
    auto it =
        std::find_if(byDen_.begin(), byDen_.end(), [&](const auto& p) { return p.first == f.den; });
    if (it == byDen_.end()) {
      byDen_.emplace_back(f.den, 0);
      it = byDen_.end() - 1;
    }
    it->second += static_cast<Wide>(f.num) * times;
  }
  mpq_class Sum() const {
    mpq_class sum = 0;
    for (const auto& [den, num] : byDen_) {
      mpq_class part(BigInteger(num), mpz_class(static_cast<long>(den)));
      part.canonicalize();
      sum += part;
    }
    return sum;
  }

 private:
  std::vector<std::pair<std::int64_t, Wide>> byDen_;
};

// The value at 1-based `rank` of the values sorted ascending, each counted its weight times.
const Fraction& AtRank(const std::vector<Fraction>& sorted, Wide rank) {
  Wide seen = 0;
  for (const Fraction& f : sorted) {
    seen += f.weight;
    if (seen >= rank) return f;
  }
  return sorted.back();
}

WindowStats StatsOf(std::vector<Fraction> values) {
  WindowStats stats;
  if (values.empty()) return stats;
  std::sort(values.begin(), values.end(), Less);
  Wide n = 0;
  ExactSum all;
  for (const Fraction& f : values) {
    n += f.weight;
    all.Add(f, f.weight);
  }
  const mpz_class count = BigInteger(n);
  stats.mean = TenThousandths(all.Sum() / count);
  stats.median =
      n % 2 == 1
          ? TenThousandths(Exact(AtRank(values, (n + 1) / 2)))
          : TenThousandths((Exact(AtRank(values, n / 2)) + Exact(AtRank(values, n / 2 + 1))) / 2);
  stats.p90 = TenThousandths(Exact(AtRank(values, (9 * n + 9) / 10)));
  // The ⌈n/10⌉ highest values, the last one taken as many times as the tenth still needs.
  const Wide worst = (n + 9) / 10;
  Wide left = worst;
  ExactSum highest;
  for (auto it = values.rbegin(); it != values.rend() && left > 0; ++it) {
    const Wide taken = std::min<Wide>(left, it->weight);
    highest.Add(*it, taken);
    left -= taken;
  }
  stats.worstTenth = TenThousandths(highest.Sum() / BigInteger(worst));
  stats.min = TenThousandths(Exact(values.front()));
  stats.max = TenThousandths(Exact(values.back()));
  return stats;
}

}  // namespace

WindowFigures WindowFiguresOf(const std::vector<StreamWindow>& windows, bool equivalents) {
  WindowFigures figures;
  std::vector<Fraction> keysPerChar;
  std::vector<Fraction> equivalentPerChar;
  keysPerChar.reserve(windows.size());
  equivalentPerChar.reserve(windows.size());
  for (const StreamWindow& w : windows) {
    figures.count += w.weight;
    keysPerChar.push_back(Fraction{w.keys, w.chars, w.weight});
    equivalentPerChar.push_back(Fraction{w.equivalent, w.chars * 1000000, w.weight});
  }
  figures.keysPerChar = StatsOf(std::move(keysPerChar));
  if (equivalents) figures.equivalentPerChar = StatsOf(std::move(equivalentPerChar));
  return figures;
}

}  // namespace xuanshu
