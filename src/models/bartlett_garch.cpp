// Generalised Bartlett matrix of an ARMA-GARCH model.
#include "models/bartlett_garch.hpp"

#include <algorithm>

#include "identification/bartlett.hpp"
#include "models/garch_moments.hpp"
#include "models/garch_state.hpp"
#include "runtime/format.hpp"

namespace models {

void bartlettgarch(rt::CRVec a, rt::CRVec b, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, rt::RMat v_in,
                   Integer lagmax, Integer& lagsuf1, Integer& lagsuf2) {
  // Rebases v so that it is indexed from (1, 1) whatever the caller's numbering, as the loops
  // below assume.
  rt::RMat v = v_in.with_lbounds(1, 1);
  const Integer K = v.rows();
  // Lags 0..lagmax, and the ARMA routines' lags 0..max(p, q).
  const Integer lags = rt::extent(lagmax + 1LL);
  rt::extent(std::max(a.size(), b.size()) + 1LL);
  // Both counts start at lagmax + 1; the moment routines may lower them, and keep this start when
  // no lag is significant.
  lagsuf1 = lags;
  lagsuf2 = lags;

  rt::Matrix<Real> bmat(K, K);
  rt::Vector<Real> rhomod(lags, 0);
  ident::bartlettarma(a, b, bmat, rhomod, lagsuf1);

  rt::Vector<Real> rho2(lags, 0);
  Real variance2 = rt::kUndefinedReal;
  autocor2(rho2.section(1, lagmax), omega, alpha, beta, kappa, variance2, lagsuf2);
  // autocor2 fills only lags 1..lagmax, so lag 0 is set here; the test skips it when there is no
  // lag 0.
  if (lagmax >= 0) rho2(0) = 1.0f;

  const Real s2 = Real(double(omega) / (1.0 - sum_of(alpha) - sum_of(beta)));
  const Real kappa_g = Real(double(variance2) / (double(s2) * s2));

  // Checked only after both moment routines have run, so their diagnostics come first and v stays
  // untouched.
  if (lagmax < K) {
    rt::write_free(rt::Unit::results, "lagmax trop petit:  lagmax,lag", lagmax, K);
    return;
  }
  // For example, lagmax = 20, lagsuf1 = 5 and lagsuf2 = 12 give a range of 12.
  const Integer range = std::min(lagmax, std::max(lagsuf1, lagsuf2));
  ident::weighted_bartlett_sum(rhomod, rho2, range, lagmax, v);
  for (Integer j = 1; j <= K; ++j)
    for (Integer i = 1; i <= K; ++i) v(i, j) = Real(double(kappa_g) * v(i, j) + bmat(i, j));
}

}  // namespace models
