// Coefficient matrices of the GARCH state recursion and E[A (x) A].
#include "models/garch_state.hpp"

#include "numerics/matrix_helpers.hpp"

namespace models {

namespace {

// Writes (alpha, beta) into row i of out.
void put_coefficients(rt::CRVec alpha, rt::CRVec beta, Integer i, rt::RMat out) {
  // Alpha fills columns 1..q and beta fills columns q+1..q+p, each read relative to its vector's
  // lower bound so either may be numbered from any index; with alpha = (0.1, 0.2) and beta =
  // (0.7), row i becomes (0.1, 0.2, 0.7).
  const Integer q = alpha.size();
  for (Integer j = 1; j <= q; ++j) out(i, j) = alpha(alpha.lbound() + j - 1);
  for (Integer j = 1; j <= beta.size(); ++j) out(i, q + j) = beta(beta.lbound() + j - 1);
}

}  // namespace

void matalea(rt::CRVec alpha, rt::CRVec beta, rt::RMat out) {
  num::zero_matrix(out);
  // A matrix with no rows has no row 1 to write.
  if (out.rows() > 0) put_coefficients(alpha, beta, 1, out);
}

void matfixe(rt::CRVec alpha, rt::CRVec beta, rt::RMat out) {
  num::zero_matrix(out);
  const Integer q = alpha.size(), p = beta.size();
  // With p = 0 the state has only q rows, so row q+1 does not exist and nothing is written.
  if (p > 0) put_coefficients(alpha, beta, q + 1, out);
  // The ones on the subdiagonal shift each lag down one place: for q = 2 and p = 2 they sit at
  // (2,1) and (4,3), with row 3 holding (alpha, beta).
  for (Integer i = 1; i <= q - 1; ++i) out(i + 1, i) = 1.0f;
  for (Integer j = 1; j <= p - 1; ++j) out(q + j + 1, q + j) = 1.0f;
}

void expected_kron_square(rt::CRMat ma, rt::CRMat mf, Real kappa, rt::RMat out) {
  const Integer big = kron_length(ma.rows());
  rt::Matrix<Real> af(big, big), fa(big, big), ff(big, big), aa(big, big);
  num::kron_mm(ma, mf, af);
  num::kron_mm(mf, ma, fa);
  num::kron_mm(mf, mf, ff);
  num::kron_mm(ma, ma, aa);
  for (Integer j = 1; j <= big; ++j)
    for (Integer i = 1; i <= big; ++i)
      out(i, j) = Real(double(af(i, j)) + fa(i, j) + ff(i, j) + double(kappa) * aa(i, j));
}

Integer state_length(rt::CRVec alpha, rt::CRVec beta) {
  return rt::extent(static_cast<long long>(alpha.size()) + beta.size());
}

Integer kron_length(Integer m) { return rt::extent(static_cast<long long>(m) * m); }

double sum_of(rt::CRVec v) {
  double s = 0;
  for (Integer i = v.lbound(); i <= v.ubound(); ++i) s += v(i);
  return s;
}

double one_minus_sums(rt::CRVec alpha, rt::CRVec beta) { return 1.0 - double(Real(sum_of(alpha))) - sum_of(beta); }

}  // namespace models
