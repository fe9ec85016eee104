// Descriptive statistics of one series of Reals.
//
// Sums accumulate in double precision; every quotient, difference and square
// root is taken in double precision and the result is rounded to a Real once,
// when it is returned. An empty series gives NaN from every routine that
// divides by its length. The vectors of autocovariances and autocorrelations
// share their lags out among the workers, each lag's sum whole on one.
#include "identification/statistics.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "numerics/worker_pool.hpp"
#include "runtime/format.hpp"

namespace ident {

namespace {

// abs(k) without the overflow of abs(INT32_MIN): such a lag is past any series.
long long lag_of(Integer k) { return std::llabs(static_cast<long long>(k)); }

double sum_of(rt::CRVec x) {
  double s = 0;
  for (Integer i = 1; i <= x.size(); ++i) s += x(i);
  return s;
}

// autocovemp at lag h >= 0 about the mean m = moyenne(x).
Real autocov_about(rt::CRVec x, long long h, Real m) {
  const Integer n = x.size();
  double s = 0;
  for (long long i = 1; i <= n - h; ++i) {
    const Real a = Real(double(x(Integer(i))) - m);
    const Real b = Real(double(x(Integer(i + h))) - m);
    s += double(a) * b;
  }
  return Real(s / n);
}

// Below this many terms the lags are computed on the calling thread alone.
constexpr double kMinParallelTerms = double(1 << 18);

// Runs lags(first, last) over the lags 0..count-1 of a series of n values,
// shared out among the workers when there is enough work; each lag is
// computed whole by one call.
void over_lags(Integer count, Integer n, const std::function<void(std::int64_t, std::int64_t)>& lags) {
  if (double(count) * n < kMinParallelTerms) return lags(0, count);
  num::parallel_blocks(count, 1, 2 * std::int64_t(num::worker_count()), lags);
}

}  // namespace

Real moyenne(rt::CRVec x) { return Real(sum_of(x) / x.size()); }

// The variance is taken from the deviations about the double-precision mean
// S / n rather than as D / n - (S / n)^2: the difference form cancels badly
// when the mean is large against the spread, and can even go negative. A
// constant series gives exactly 0.
Real ecartype(rt::CRVec x) {
  const Integer n = x.size();
  const double mean = sum_of(x) / n;
  double d = 0;
  for (Integer i = 1; i <= n; ++i) {
    const double dev = double(x(i)) - mean;
    d += dev * dev;
  }
  return Real(std::sqrt(d / n));
}

// Centred on the Real mean of the whole series; the divisor is n at every
// lag. Each centred value is rounded to a Real before the products are taken.
Real autocovemp(rt::CRVec x, Integer k) { return autocov_about(x, lag_of(k), moyenne(x)); }

// The mean and the lag-0 term are the same bits at every lag: taken once.
void autocovariances(rt::CRVec x, rt::RVec g) {
  const Real m = moyenne(x);
  over_lags(g.size(), x.size(), [&](std::int64_t k0, std::int64_t k1) {
    for (Integer k = Integer(k0); k < Integer(k1); ++k) g(g.lbound() + k) = autocov_about(x, k, m);
  });
}

void autocorrelations(rt::CRVec x, rt::RVec rho) {
  const Real m = moyenne(x);
  const Real den = autocov_about(x, 0, m);
  over_lags(rho.size(), x.size(), [&](std::int64_t k0, std::int64_t k1) {
    for (Integer k = Integer(k0); k < Integer(k1); ++k)
      rho(rho.lbound() + k) = Real(double(autocov_about(x, k + 1, m)) / den);
  });
}

Real autocoremp(rt::CRVec x, Integer k) {
  const Real num = autocovemp(x, k);
  const Real den = autocovemp(x, 0);
  return Real(double(num) / den);
}

Real autocovnc(rt::CRVec x, Integer k) {
  const Integer n = x.size();
  const long long h = lag_of(k);
  double s = 0;
  for (long long i = 1; i <= n - h; ++i) s += double(x(Integer(i))) * x(Integer(i + h));
  return Real(s / n);
}

Real autocornc(rt::CRVec x, Integer k) {
  const Real num = autocovnc(x, k);
  const Real den = autocovnc(x, 0);
  return Real(double(num) / den);
}

void autocorvect(rt::CRVec x, Integer lag, rt::RVec rho) {
  const Integer n = x.size();
  if (lag >= n) {
    rt::write_free(rt::Unit::results, "lag trop grand:  lag,n", lag, n);
    return;
  }
  autocorrelations(x, rho.section(1, lag));
}

// Heap sort with a sift-down loop; comparisons are strict, so a NaN never
// moves past another value by comparison.
void tritas(rt::CRVec x, rt::RVec result) {
  const Integer n = x.size();
  rt::RVec y = result.with_lbound(1);
  for (Integer i = 1; i <= n; ++i) y(i) = x(i);
  if (n <= 1) return;
  Integer l = n / 2 + 1;
  Integer ir = n;
  for (;;) {
    Real v;
    if (l > 1) {
      --l;
      v = y(l);
    } else {
      v = y(ir);
      y(ir) = y(1);
      if (--ir == 1) {
        y(1) = v;
        return;
      }
    }
    Integer i = l;
    Integer j = 2 * l;
    while (j <= ir) {
      if (j < ir && y(j) < y(j + 1)) ++j;
      if (v < y(j)) {
        y(i) = y(j);
        i = j;
        j *= 2;
      } else {
        j = ir + 1;
      }
    }
    y(i) = v;
  }
}

// An empty series has no median: NaN.
Real mediane(rt::CRVec x) {
  const Integer n = x.size();
  if (n == 0) return rt::kUndefinedReal;
  rt::Vector<Real> y(n);
  tritas(x, y);
  const Integer m = n / 2;
  if (n % 2 == 0) return Real((double(y(m)) + y(m + 1)) / 2);
  return y(m + 1);
}

// With fewer than two values a half is empty and its quartile is NaN; an
// empty series gives NaN throughout.
void quartiles(rt::CRVec x, Real& minimum, Real& lower, Real& median, Real& upper, Real& maximum) {
  const Integer n = x.size();
  if (n == 0) {
    minimum = lower = median = upper = maximum = rt::kUndefinedReal;
    return;
  }
  rt::Vector<Real> y(n);
  tritas(x, y);
  minimum = y(1);
  maximum = y(n);
  median = mediane(y);
  const Integer m = n / 2;
  lower = mediane(y.section(1, m));
  upper = (n % 2 == 0) ? mediane(y.section(m + 1, n)) : mediane(y.section(m + 2, n));
}

}  // namespace ident
