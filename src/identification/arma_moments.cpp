// Weights, autocovariances and autocorrelations of an ARMA(p,q) model.
//
// The two polynomials are held with their leading terms: phi(0) = -1,
// phi(j) = a(j); theta(0) = 1, theta(j) = -b(j), theta(s) = 0 beyond q.
#include "identification/arma_moments.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/gauss_jordan.hpp"
#include "runtime/format.hpp"

namespace ident {

namespace {

Real theta_of(rt::CRVec b, Integer s) {
  if (s == 0) return 1.0f;
  if (s <= b.size()) return -b(s);
  return 0.0f;
}

Real phi_of(rt::CRVec a, Integer j) { return j == 0 ? -1.0f : a(j); }

}  // namespace

void psiarma(rt::RVec psi_out, rt::CRVec a_in, rt::CRVec b_in) {
  rt::RVec psi = psi_out.with_lbound(0);
  rt::CRVec a = a_in.with_lbound(1);
  rt::CRVec b = b_in.with_lbound(1);
  const Integer k_max = psi.size() - 1;
  if (k_max < 0) return;
  if (k_max == 0) {
    psi(0) = 1.0f;
    return;
  }
  const Integer p = a.size();
  for (Integer s = 0; s <= k_max; ++s) {
    // Each product is rounded to a Real before the double-precision sum.
    double sum = 0;
    for (Integer j = 1; j <= std::min(s, p); ++j) sum += Real(double(a(j)) * psi(s - j));
    psi(s) = Real(sum + theta_of(b, s));
  }
}

void autocovarma(rt::CRVec a_in, rt::CRVec b_in, Real sigma, rt::RVec gamma_out, Integer& lagsuf) {
  rt::CRVec a = a_in.with_lbound(1);
  rt::CRVec b = b_in.with_lbound(1);
  rt::RVec gamma = gamma_out.with_lbound(0);
  const Integer p = a.size();
  const Integer q = b.size();
  const Integer L = gamma.size() - 1;
  lagsuf = L + 1;

  rt::Vector<Real> psi(q + 1, 0);
  psiarma(psi, a, b);

  // Right-hand side c(0..max(p,q)): sigma^2 sum theta(m+i) psi(m), zero beyond q.
  const Integer r = std::max(p, q);
  rt::Vector<Real> c(r + 1, 0);
  const double variance = double(sigma) * sigma;
  for (Integer i = 0; i <= r; ++i) {
    double sum = 0;
    for (Integer m = 0; m <= q - i; ++m) sum += Real(double(theta_of(b, m + i)) * psi(m));
    c(i) = Real(variance * sum);
  }

  // Row i states gamma(i) - sum_j a(j) gamma(|i-j|) = c(i), i = 0..p.
  rt::Matrix<Real> sys(p + 1, p + 1);
  sys.fill(0.0f);
  for (Integer i = 0; i <= p; ++i)
    for (Integer j = 0; j <= p; ++j) {
      Real& e = sys(i + 1, std::abs(i - j) + 1);
      e = Real(double(e) - phi_of(a, j));
    }
  rt::Matrix<Real> rhs(p + 1, 1);
  for (Integer i = 0; i <= p; ++i) rhs(i + 1, 1) = c(i);
  num::gaussj(sys, rhs);

  // Lags up to max(p, q) are formed in work storage, so that a short gamma
  // receives the values a longer one would hold at the same lags.
  rt::Vector<Real> g(std::max(L, r) + 1, 0);
  for (Integer k = 0; k <= p; ++k) g(k) = rhs(k + 1, 1);
  for (Integer k = p + 1; k <= q; ++k) {
    double sum = 0;
    for (Integer j = 1; j <= p; ++j) sum += Real(double(a(j)) * g(k - j));
    g(k) = Real(sum + c(k));
  }
  // The AR recursion from max(p, q+1) on; when p > q it recomputes gamma(p).
  for (Integer k = std::max(p, q + 1); k <= L; ++k) {
    double sum = 0;
    for (Integer j = 1; j <= p; ++j) sum += double(a(j)) * g(k - j);
    g(k) = Real(sum);
  }
  for (Integer k = 0; k <= L; ++k) gamma(k) = g(k);

  significant_lags(gamma, lagsuf);
}

void significant_lags(rt::CRVec gamma_in, Integer& lagsuf) {
  // The threshold is the Real nearest to 1e-5.
  constexpr Real kSignificant = 1e-5f;
  rt::CRVec gamma = gamma_in.with_lbound(0);
  for (Integer k = gamma.size() - 1; k >= 0; --k)
    if (std::fabs(gamma(k)) > kSignificant) {
      lagsuf = k + 1;
      return;
    }
}

void autocorarma(rt::CRVec a, rt::CRVec b, rt::RVec rho_out, Integer& lagsuf) {
  rt::RVec rho = rho_out.with_lbound(1);
  const Integer L = rho.size();
  lagsuf = L + 1;
  rt::Vector<Real> gamma(L + 1, 0);
  autocovarma(a, b, 1.0f, gamma, lagsuf);
  // Written as a positive test so that a NaN gamma(0) takes the diagnostic.
  if (gamma(0) > 0) {
    for (Integer k = 1; k <= L; ++k) rho(k) = Real(double(gamma(k)) / gamma(0));
  } else {
    rt::write_free(rt::Unit::results, "pb dans autocorarma: gamma(0)=", gamma(0));
  }
}

}  // namespace ident
