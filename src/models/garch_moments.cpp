// Second-order moments of the squared GARCH noise through the state
// recursion, and the stationarity flag.
#include "models/garch_moments.hpp"

#include <utility>

#include "identification/arma_moments.hpp"
#include "identification/partial_autocorrelation.hpp"
#include "numerics/lu.hpp"
#include "numerics/matrix_helpers.hpp"
#include "numerics/matrix_product.hpp"
#include "runtime/format.hpp"

namespace models {

namespace {

constexpr const char* kCalmom2Sum = "pb dans calmom2: un-sum(alpha(1:q))-sum(beta(1:p))=";
constexpr const char* kAutocov2Sum = "pb dans autocov2: un-sum(alpha(1:q))-sum(beta(1:p))=";

}  // namespace

void statgarch(yesno& flag, rt::CRVec alpha, rt::CRVec beta) {
  const double total = double(Real(sum_of(alpha))) + sum_of(beta);
  flag = total < 1.0 ? kYes : kNo;
}

void calmom2(rt::RVec mom2_out, Real omega, rt::CRVec alpha_in, rt::CRVec beta_in, Real kappa) {
  rt::RVec mom2 = mom2_out.with_lbound(0);
  rt::CRVec alpha = alpha_in.with_lbound(1);
  rt::CRVec beta = beta_in.with_lbound(1);
  const Integer L = mom2.size() - 1;
  const double r = one_minus_sums(alpha, beta);
  if (r <= 0) {
    rt::write_free(rt::Unit::results, kCalmom2Sum, Real(r));
    return;
  }
  const Integer q = alpha.size(), p = beta.size();
  if (q == 0) {
    rt::write_free(rt::Unit::results, "pb dans calmom2: q=", q);
    return;
  }
  if (L < 0) return;
  const Real big_r = Real(r);
  const Integer m = state_length(alpha, beta), big_m = kron_length(m);

  rt::Matrix<Real> ma(m, m), mf(m, m), ea(m, m);
  matalea(alpha, beta, ma);
  matfixe(alpha, beta, mf);
  for (Integer j = 1; j <= m; ++j)
    for (Integer i = 1; i <= m; ++i) ea(i, j) = Real(double(ma(i, j)) + mf(i, j));

  rt::Vector<Real> mu(m), eb(m);
  mu.fill(Real(double(omega) / big_r));
  eb.fill(0.0f);
  eb(1) = omega;
  if (p > 0) eb(q + 1) = omega;

  // E[b (x) b]: only the first element carries e(t)^4.
  rt::Vector<Real> ebb(big_m);
  num::kron_vv(eb, eb, ebb);
  ebb(1) = Real(double(ebb(1)) * kappa);

  rt::Matrix<Real> eaa(big_m, big_m);
  expected_kron_square(ma, mf, kappa, eaa);

  // E[A (x) b]: row 1 pairs the e(t)^2 of A with the one of b.
  rt::Matrix<Real> eab(big_m, m);
  num::kron_mv(ea, eb, eab);
  for (Integer j = 1; j <= m; ++j) eab(1, j) = Real(double(eab(1, j)) * kappa);

  // E[b (x) A]: rows 1..m are Eb(1) matalea, which carry e(t)^4.
  rt::Matrix<Real> eba(big_m, m), eb_mf(big_m, m);
  num::kron_vm(eb, ma, eba);
  for (Integer j = 1; j <= m; ++j)
    for (Integer i = 1; i <= m; ++i) eba(i, j) = Real(double(eba(i, j)) * kappa);
  num::kron_vm(eb, mf, eb_mf);
  for (Integer j = 1; j <= m; ++j)
    for (Integer i = 1; i <= big_m; ++i) eba(i, j) = Real(double(eba(i, j)) + eb_mf(i, j));

  // Stationary second moment v(0) = (I - E[A (x) A])^-1 (E[b (x) b] + (E[A (x) b] + E[b (x) A]) mu).
  rt::Matrix<Real> sys(big_m, big_m), inv(big_m, big_m);
  num::identity_matrix(big_m, sys);
  for (Integer j = 1; j <= big_m; ++j)
    for (Integer i = 1; i <= big_m; ++i) sys(i, j) = Real(double(sys(i, j)) - eaa(i, j));
  num::matinv(sys, inv);
  rt::Matrix<Real> cross(big_m, m);
  for (Integer j = 1; j <= m; ++j)
    for (Integer i = 1; i <= big_m; ++i) cross(i, j) = Real(double(eab(i, j)) + eba(i, j));
  rt::Vector<Real> rhs(big_m), v(big_m), next(big_m);
  num::matvec_by_columns(cross, mu, rhs);
  for (Integer i = 1; i <= big_m; ++i) rhs(i) = Real(double(rhs(i)) + ebb(i));
  num::matvec_by_columns(inv, rhs, v);
  mom2(0) = v(1);

  // v(h) = (E A (x) I) v(h-1) + Eb (x) mu: A(t) and b(t) are independent of
  // S(t-h) for h >= 1.
  rt::Matrix<Real> im(m, m), step(big_m, big_m);
  num::identity_matrix(m, im);
  num::kron_mm(ea, im, step);
  rt::Vector<Real> ebmu(big_m);
  num::kron_vv(eb, mu, ebmu);
  for (Integer h = 1; h <= L; ++h) {
    num::matvec_by_columns(step, v, next);
    for (Integer i = 1; i <= big_m; ++i) next(i) = Real(double(next(i)) + ebmu(i));
    std::swap(v, next);
    mom2(h) = v(1);
  }
}

void autocov2(rt::RVec gamma2_out, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Integer& lagsuf) {
  rt::RVec gamma2 = gamma2_out.with_lbound(0);
  const Integer L = gamma2.size() - 1;
  if (alpha.size() == 0) {
    rt::write_free(rt::Unit::results, "pb dans autocov2: q=", alpha.size());
    return;
  }
  rt::Vector<Real> mom2(L + 1, 0);
  calmom2(mom2, omega, alpha, beta, kappa);
  const double r = one_minus_sums(alpha, beta);
  if (r <= 0) {
    rt::write_free(rt::Unit::results, kAutocov2Sum, Real(r));
    return;
  }
  const Real mean = Real(double(omega) / Real(r));
  for (Integer h = 0; h <= L; ++h) gamma2(h) = Real(double(mom2(h)) - double(mean) * mean);
  ident::significant_lags(gamma2, lagsuf);
}

void autocor2(rt::RVec rho2_out, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Real& variance2,
              Integer& lagsuf) {
  rt::RVec rho2 = rho2_out.with_lbound(1);
  if (alpha.size() == 0) {
    rt::write_free(rt::Unit::results, "pb dans autocor2: q=", alpha.size());
    return;
  }
  const Integer K = rho2.size();
  if (K == 0) return;
  // When autocov2 reports R <= 0, gamma2 stays NaN and so do the quotients.
  rt::Vector<Real> gamma2(rt::extent(K + 1LL), 0);
  autocov2(gamma2, omega, alpha, beta, kappa, lagsuf);
  if (gamma2(0) == 0.0f) {
    rt::write_free(rt::Unit::results, "pb dans autocor2: mom2(0)=", gamma2(0));
    return;
  }
  for (Integer h = 1; h <= K; ++h) rho2(h) = Real(double(gamma2(h)) / gamma2(0));
  variance2 = gamma2(0);
}

void autocorpar2(rt::RVec r2, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa) {
  // rho2 starts NaN, so a recursion on autocorrelations that autocor2 did not
  // write gives NaN throughout.
  rt::Vector<Real> rho2(r2.size());
  Real variance2 = rt::kUndefinedReal;
  Integer lagsuf = 0;
  autocor2(rho2, omega, alpha, beta, kappa, variance2, lagsuf);
  ident::autocorpar(rho2, r2.with_lbound(1));
}

void procvide() {}

}  // namespace models
