/*
 * Computes portmanteau statistics for a series and the upper chi-square tail of each with K
 * degrees of freedom. portlb and portrob sum weighted squared empirical autocorrelations. portpac
 * and portpacrob use the partial autocorrelations from covautocorpar, which also fills covr.
 * varrobacf supplies the robust lag variances, built on robust_variance, that portrob's weights
 * and portpacrob's W use.
 */
#include "identification/portmanteau.hpp"

#include <cmath>

#include "identification/partial_autocorrelation.hpp"
#include "identification/statistics.hpp"
#include "numerics/distributions.hpp"
#include "numerics/errors.hpp"
#include "numerics/lu.hpp"
#include "numerics/matrix_helpers.hpp"
#include "numerics/matrix_product.hpp"

namespace ident {

namespace {

// The robust variance tau(h) of the lag-h autocorrelation of x (numbered
// from 1), from the uncentred products. A lag h >= n has no products: 0
// divided by n - h <= 0 gives NaN or -0.
Real robust_variance(rt::CRVec x, Integer h, Real gamma0) {
  const Integer n = x.size();
  double sum = 0;
  for (Integer t = 1; t <= n - h; ++t) {
    const double p = double(x(t)) * x(t + h);
    const Real square = Real(p * p);
    sum += square;
  }
  // The double sum is rounded to a Real before the division, e.g. n = 10, h = 2 divides it by 8.
  const Real mean_square = Real(double(Real(sum)) / (double(n) - h));
  return Real(double(mean_square) / (double(gamma0) * gamma0));
}

// The upper tail of the chi-square distribution with K degrees of freedom.
Real upper_tail(Real Q, Integer K) { return Real(1.0 - num::repkhi2(Q, K)); }

void check_length(bool fits, const char* tag) { num::assert1(fits ? 1 : 0, tag); }

}  // namespace

void portlb(rt::CRVec x_in, Integer K, rt::RVec rho_in, rt::RVec v_in, Real& Q, Real& pval) {
  // K must fit every output array, and this check runs before anything is written.
  check_length(K <= rho_in.size() && K <= v_in.size(), "portlb");
  const rt::CRVec x = x_in.with_lbound(1);
  const rt::RVec rho = rho_in.with_lbound(1), v = v_in.with_lbound(1);
  // n is a double so (n + 2) / (n - k) is a real quotient: n = 100, k = 1 weights rho(1)^2 by 100
  // * 102 / 99, about 103.03.
  const double n = x.size();
  Real q = 0.0f;
  for (Integer k = 1; k <= K; ++k) {
    rho(k) = autocoremp(x, k);
    // Each lag's variance entry is 1 here, where portrob stores tau(h).
    v(k) = 1.0f;
    q = Real(double(q) + n * ((n + 2.0) / (n - k)) * (double(rho(k)) * rho(k)));
  }
  Q = q;
  pval = upper_tail(Q, K);
}

void portrob(rt::CRVec x_in, Integer K, rt::RVec rho_in, rt::RVec tau_in, Real& Q, Real& pval) {
  check_length(K <= rho_in.size() && K <= tau_in.size(), "portrob");
  const rt::CRVec x = x_in.with_lbound(1);
  const rt::RVec rho = rho_in.with_lbound(1), tau = tau_in.with_lbound(1);
  // The lag-0 autocovariance is computed once and shared by every lag's robust variance.
  const Real gamma0 = autocovemp(x, 0);
  Real S = 0.0f;
  for (Integer h = 1; h <= K; ++h) {
    rho(h) = autocoremp(x, h);
    tau(h) = robust_variance(x, h, gamma0);
    S = Real(double(S) + double(rho(h)) * rho(h) / tau(h));
  }
  Q = Real(double(x.size()) * S);
  pval = upper_tail(Q, K);
}

void varrobacf(rt::CRVec x_in, Integer K, rt::RVec rho_in, rt::RMat W_in) {
  check_length(K <= rho_in.size() && K <= W_in.rows() && K <= W_in.cols(), "varrobacf");
  const rt::CRVec x = x_in.with_lbound(1);
  const rt::RVec rho = rho_in.with_lbound(1);
  const rt::RMat W = W_in.with_lbounds(1, 1);
  const Real gamma0 = autocovemp(x, 0);
  // Every element of W is zeroed, so only the diagonal entries h <= K end up nonzero.
  for (Integer j = 1; j <= W.cols(); ++j)
    for (Integer i = 1; i <= W.rows(); ++i) W(i, j) = 0.0f;
  for (Integer h = 1; h <= K; ++h) {
    rho(h) = autocoremp(x, h);
    W(h, h) = robust_variance(x, h, gamma0);
  }
}

void portpacrob(rt::CRVec x_in, rt::RVec r_in, Integer K, rt::RMat covr, Real& Q, Real& pval) {
  const Integer L = r_in.size();
  check_length(K <= L, "portpacrob");
  const rt::CRVec x = x_in.with_lbound(1);
  const rt::RVec r = r_in.with_lbound(1);
  rt::Vector<Real> rho(L);
  rt::Matrix<Real> W(L, L);
  // All L lags are filled so that r and covr cover L, while Q below uses only the first K.
  varrobacf(x, L, rho, W);
  covautocorpar(rho, W, r, covr);

  rt::Matrix<Real> Winv(K, K);
  // The inverted leading K x K block of W is diagonal, as varrobacf leaves it.
  num::matinv(W.view().block(1, K, 1, K), Winv);
  rt::Vector<Real> y(K), u(K);
  const double root_n = std::sqrt(double(x.size()));
  for (Integer h = 1; h <= K; ++h) y(h) = Real(root_n * r(h));
  num::matvec_by_columns(Winv, y, u);
  // The quadratic form y' Winv y is accumulated in double and rounded to a Real once.
  double dot = 0;
  for (Integer h = 1; h <= K; ++h) dot += double(y(h)) * u(h);
  Q = Real(dot);
  pval = upper_tail(Q, K);
}

void portpac(rt::CRVec x_in, rt::RVec r_in, rt::RMat covr, Real& Q, Real& pval) {
  const Integer K = r_in.size();
  const rt::CRVec x = x_in.with_lbound(1);
  const rt::RVec r = r_in.with_lbound(1);
  rt::Vector<Real> rho(K);
  for (Integer h = 1; h <= K; ++h) rho(h) = autocoremp(x, h);
  rt::Matrix<Real> W(K, K);
  // With W the identity, covr becomes J J'.
  num::identity_matrix(K, W);
  covautocorpar(rho, W, r, covr);
  const double n = x.size();
  Real q = 0.0f;
  for (Integer h = 1; h <= K; ++h) q = Real(double(q) + n * (double(r(h)) * r(h)));
  Q = q;
  pval = upper_tail(Q, K);
}

}  // namespace ident
