/*
 * Computes Cholesky factors of Real matrices. choldc works in place on the caller's storage.
 * chol_factor and chol_inv_factor check shapes, run choldc on a private copy through factor_copy,
 * and then build L or its inverse from the copy's strict lower triangle and the separate diagonal
 * p.
 */
#include "numerics/cholesky.hpp"

#include <cmath>

#include "numerics/array_copy.hpp"
#include "numerics/order_checks.hpp"
#include "runtime/format.hpp"

namespace num {

namespace {

// The copy of a (n x n) that choldc works on, and L's diagonal.
struct Factor {
  // After choldc, the strict lower triangle of w holds L below its diagonal.
  rt::Matrix<Real> w;
  rt::Vector<Real> p;
};

// Both shapes are checked before the copy, so a mismatch stops with nothing written.
Factor factor_copy(rt::CRMat a, rt::CRMat result, std::string_view tag) {
  const Integer n = require_square(a, tag);
  require_shape(result, n, n, tag);
  Factor f{rt::Matrix<Real>(n, n), rt::Vector<Real>(n)};
  copy_matrix(a, f.w);
  choldc(f.w, n, f.p);
  return f;
}

}  // namespace

void choldc(rt::RMat a, Integer n, rt::RVec p) {
  require_order(a, n, "choldc");
  // p's length is checked by comparing a 0/1 flag with 1, so the failure still carries the tag
  // choldc.
  assert_eq2(p.size() >= n ? 1 : 0, 1, "choldc");
  // p0 maps position i onto p's own numbering: p(p0 + 1) is p's first element whatever its lower
  // bound.
  const Integer p0 = p.lbound() - 1;
  for (Integer i = 1; i <= n; ++i)
    for (Integer j = i; j <= n; ++j) {
      Real sum = a(i, j);
      // Subtracts L(i,k) L(j,k) using values already stored below the diagonal; for i = 1 there
      // are no terms.
      for (Integer k = i - 1; k >= 1; --k) sum = Real(double(sum) - double(a(i, k)) * a(j, k));
      if (j == i) {
        if (sum <= 0.0f) rt::write_free(rt::Unit::results, "choldc failed");
        p(p0 + i) = Real(std::sqrt(double(sum)));
      } else {
        // Writes L(j,i) below the diagonal, leaving a(i,j) above it for the sums of later rows.
        a(j, i) = Real(double(sum) / p(p0 + i));
      }
    }
}

void chol_factor(rt::CRMat a, rt::RMat l) {
  const Factor f = factor_copy(a, l, "chol_factor");
  const Integer n = a.rows();
  for (Integer j = 1; j <= n; ++j) {
    for (Integer k = 1; k <= j - 1; ++k) l(j, k) = f.w(j, k);
    l(j, j) = f.p(j);
    for (Integer k = j + 1; k <= n; ++k) l(j, k) = 0.0f;
  }
}

void chol_inv_factor(rt::CRMat a, rt::RMat linv) {
  Factor f = factor_copy(a, linv, "chol_inv_factor");
  const Integer n = a.rows();
  rt::Matrix<Real>& w = f.w;
  // Column i of L^-1 by forward substitution; it overwrites L's column i,
  // which no later column reads.
  for (Integer i = 1; i <= n; ++i) {
    // The diagonal of L^-1 is 1 / L(i,i).
    w(i, i) = Real(1.0 / f.p(i));
    for (Integer j = i + 1; j <= n; ++j) {
      Real sum = 0.0f;
      for (Integer k = i; k <= j - 1; ++k) sum = Real(double(sum) - double(w(j, k)) * w(k, i));
      w(j, i) = Real(double(sum) / f.p(j));
    }
  }
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = 1; i <= n; ++i) linv(i, j) = i >= j ? w(i, j) : 0.0f;
}

}  // namespace num
