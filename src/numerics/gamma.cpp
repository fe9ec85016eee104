#include "numerics/gamma.hpp"

#include <array>
#include <cmath>

#include "runtime/format.hpp"

namespace num {

namespace {

constexpr std::array<Real, 6> kLanczos = {76.18009173f,  -86.50532033f, 24.01409822f,
                                          -1.231739516f, 0.120858003e-2f, -0.536382e-5f};
constexpr Real kSqrtTwoPi = 2.50662827465f;
constexpr int kMaxSteps = 100;
constexpr Real kTolerance = 3.0e-7f;

// ln Gamma(x) = T + ln(sqrt(2 pi) S) by the Lanczos series, T and S Reals,
// the sum in double and not rounded.
double lanczos_sum(Real x) {
  Real y = Real(double(x) - 1.0);
  const Real T = Real((double(y) + 0.5) * std::log(double(y) + 5.5) - (double(y) + 5.5));
  Real S = 1.0f;
  for (const Real c : kLanczos) {
    y = Real(double(y) + 1.0);
    S = Real(double(S) + double(c) / y);
  }
  return double(T) + std::log(double(kSqrtTwoPi) * S);
}

void write_not_converged() { rt::write_free(rt::Unit::results, "a too large, itmax too small"); }

// exp(a ln x - x - L), the factor that turns the series or the fraction into
// P(a, x) or 1 - P(a, x).
double gamma_factor(Real a, Real x, Real L) {
  return std::exp(double(a) * std::log(double(x)) - double(x) - double(L));
}

// P = P(a, x) by its series; L = lngamma(a). x <= 0 gives P = 0, with
// "pb dans gser" when x < 0.
void gser(Real& P, Real a, Real x, Real& L) {
  L = lngamma(a);
  if (x <= 0.0f) {
    if (x < 0.0f) rt::write_free(rt::Unit::results, "pb dans gser");
    P = 0.0f;
    return;
  }
  Real b = a;
  Real S = Real(1.0 / a);
  Real d = S;
  bool stopped = false;
  for (int n = 1; n <= kMaxSteps && !stopped; ++n) {
    b = Real(double(b) + 1.0);
    d = Real(double(d) * x / b);
    S = Real(double(S) + d);
    // Written so that a NaN stops the loop as well.
    stopped = !(std::fabs(double(d)) >= std::fabs(double(S)) * kTolerance);
  }
  if (!stopped) write_not_converged();
  P = Real(double(S) * gamma_factor(a, x, L));
}

// G = 1 - P(a, x) by the continued fraction in its two-sequence form, the
// pair of numerators and denominators renormalised by f = 1 / A1 at each
// step; L = lngamma(a). g starts as NaN, so a fraction none of whose steps
// had a non-zero A1 gives NaN.
void gcfrac(Real& G, Real a, Real x, Real& L) {
  L = lngamma(a);
  Real h = 0.0f;
  Real A0 = 1.0f, A1 = x;
  Real B0 = 0.0f, B1 = 1.0f;
  Real f = 1.0f;
  Real g = rt::kUndefinedReal;
  bool stopped = false;
  for (int n = 1; n <= kMaxSteps && !stopped; ++n) {
    const Real e = Real(double(n) - a);
    A0 = Real((double(A1) + double(A0) * e) * f);
    B0 = Real((double(B1) + double(B0) * e) * f);
    A1 = Real(double(x) * A0 + double(n) * f * A1);
    B1 = Real(double(x) * B0 + double(n) * f * B1);
    if (A1 != 0.0f) {
      f = Real(1.0 / A1);
      g = Real(double(B1) * f);
      stopped = !(std::fabs((double(g) - h) / g) >= kTolerance);
      h = g;
    }
  }
  if (!stopped) write_not_converged();
  G = Real(gamma_factor(a, x, L) * g);
}

}  // namespace

Real lngamma(Real x) { return Real(lanczos_sum(x)); }

Real fgamma(Real x) { return Real(std::exp(lanczos_sum(x))); }

Real gammp(Real a, Real x) {
  if (x < 0.0f || a <= 0.0f) rt::write_free(rt::Unit::results, "pb dans gammp");
  Real L = 0.0f;
  if (double(x) < double(a) + 1.0) {
    Real P = 0.0f;
    gser(P, a, x, L);
    return P;
  }
  Real G = 0.0f;
  gcfrac(G, a, x, L);
  return Real(1.0 - G);
}

}  // namespace num
