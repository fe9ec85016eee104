/*
 * Evaluates normal and chi-square densities and distribution functions, and finds quantiles by
 * inverting a distribution function with bisect. quantnorm and quantkhi2 pass repnorm and repkhi2
 * to invdicho and invdichok, which fix the search interval and hand the function to bisect. Khi2
 * reduces its general case to a repnorm call.
 */
#include "numerics/distributions.hpp"

#include <cmath>
#include <limits>

#include "numerics/gamma.hpp"
#include "runtime/format.hpp"

namespace num {

namespace {

constexpr Real kTwoPi = 6.2831855f;
// Abramowitz and Stegun 26.2.17.
constexpr Real kP = 0.2316419f;
constexpr Real kB1 = 0.31938153f, kB2 = 0.356563782f, kB3 = 1.781477937f, kB4 = 1.821255978f,
               kB5 = 1.330274429f;
constexpr Real kThird = 0.33333334f;
constexpr Real kBisectionWidth = 1.0e-4f;
constexpr Real kLargest = 3.4028235e38f;

// The real power b^y as exp(y ln b): NaN for a negative b.
double real_power(double b, double y) { return std::exp(y * std::log(b)); }

// Bisection of an increasing F on [lo, hi] for F(x) = y; see invdicho.
template <class Function>
Real bisect(Function F, Real lo, Real hi, Real y) {
  // A NaN y would fail every comparison below and keep the loop running for ever.
  if (std::isnan(y)) return rt::kUndefinedReal;
  if (y < F(lo)) return -kLargest;
  if (y > F(hi)) return kLargest;
  for (;;) {
    // From a width of 20, 18 halvings reach about 7.6e-5, below the 1e-4 limit.
    if (double(hi) - lo < kBisectionWidth) return Real((double(hi) + lo) / 2.0);
    const Real mid = Real((double(hi) + lo) / 2.0);
    if (F(mid) == y) return mid;
    if (y < F(mid)) {
      hi = mid;
    } else if (y > F(mid)) {
      lo = mid;
    } else {
      return rt::kUndefinedReal;  // F(mid) is NaN: nothing would move the interval.
    }
  }
}

}  // namespace

Real densnorm(Real x) { return Real(std::exp(-(double(x) * x / 2.0)) / std::sqrt(double(kTwoPi))); }

Real repnorm(Real x) {
  // t and the series use |x|, so P is the value for |x|, and the last line mirrors it for negative
  // x.
  const Real t = Real(1.0 / (1.0 + double(kP) * std::fabs(x)));
  const Real z = Real(std::exp(-(double(x) * x * 0.5)) / std::sqrt(double(kTwoPi)));
  const double t2 = double(t) * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
  const Real s = Real(double(kB1) * t - double(kB2) * t2 + double(kB3) * t3 - double(kB4) * t4 + double(kB5) * t5);
  const Real P = Real(1.0 - double(z) * s);
  return x < 0.0f ? Real(1.0 - P) : P;
}

Real quantnorm(Real p) { return invdicho(repnorm, p); }

Real repkhi2(Real x, Integer k) {
  // Returns 0 before gammp is reached with a non-positive second argument.
  if (x <= 0.0f) return 0.0f;
  return gammp(Real(double(k) / 2.0), Real(double(x) / 2.0));
}

Real denskhi2(Real x, Integer k) {
  if (x <= 0.0f) return 0.0f;
  const Real h = Real(double(k) * 0.5);
  const Real e = Real(std::exp(-(double(x) / 2.0)));
  const Real g = fgamma(h);
  // Switches to logarithms when the Real exp(-x/2) falls below the normal range or Gamma(h)
  // overflowed.
  if (e < std::numeric_limits<Real>::min() || std::isinf(g))
    return Real(std::exp((double(h) - 1.0) * std::log(double(x)) - double(x) / 2.0 - double(lngamma(h)) -
                         double(h) * std::log(2.0)));
  return Real(double(e) * real_power(x, double(h) - 1.0) / (double(g) * real_power(2.0, h)));
}

Real Khi2(Real x, Integer k) {
  if (k < 1) {
    rt::write_free(rt::Unit::results, "pb dans Khi2");
    return rt::kUndefinedReal;
  }
  if (k == 1) {
    // For k = 1, P(N^2 <= x) = P(|N| <= sqrt x) = 2 repnorm(sqrt x) - 1.
    const Real r = Real(std::sqrt(double(x)));
    return Real(2.0 * repnorm(r) - 1.0);
  }
  if (k == 2) return Real(1.0 - std::exp(-(double(x) / 2.0)));
  // (x/k)^(1/3) is taken as normal with mean 1 - 2/(9k) and standard deviation 1/s; for k = x = 9,
  // s is about 6.364, c = 1 and z is about 0.157.
  const Real s = Real(std::sqrt(9.0 * k / 2.0));
  const Real q = Real(double(x) / k);
  const Real c = Real(real_power(q, kThird));
  const Real z = Real(double(s) * (double(c) + 2.0 / (9.0 * k) - 1.0));
  return repnorm(z);
}

Real quantkhi2(Real p, Integer k) { return invdichok(repkhi2, k, p); }

Real invdicho(RealFunction F, Real y) { return bisect(F, -10.0f, 10.0f, y); }

Real invdichok(RealFunctionK F, Integer k, Real y) {
  // The lambda fixes k so bisect sees a function of x alone.
  return bisect([F, k](Real x) { return F(x, k); }, -100.0f, 100.0f, y);
}

}  // namespace num
