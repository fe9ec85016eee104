// The fourth-moment flag of a GARCH noise: E Z(t)^4 is finite when the
// spectral radius of E[A (x) A] is below 1.
#include "models/garch_moments.hpp"
#include "models/garch_state.hpp"
#include "numerics/eigen_general.hpp"

namespace models {

void mom4garch(yesno& flag, rt::CRVec alpha, rt::CRVec beta, Real kappa) {
  if (alpha.size() == 0) {
    flag = kYes;
    return;
  }
  const Integer m = state_length(alpha, beta), big_m = kron_length(m);
  rt::Matrix<Real> ma(m, m), mf(m, m), eaa(big_m, big_m);
  matalea(alpha, beta, ma);
  matfixe(alpha, beta, mf);
  expected_kron_square(ma, mf, kappa, eaa);
  // Written as a positive test so that a NaN radius gives "no ".
  flag = num::spectral_radius(eaa) < 1.0f ? kYes : kNo;
}

}  // namespace models
