/*
 * Eigen-decomposes a symmetric Real matrix and builds three matrix functions from it. sym_eigen
 * copies a into v. tridiag_householder turns v into the reduction's orthogonal matrix and fills d
 * and e. tridiag_ql rotates v into the eigenvectors and d into the eigenvalues, and d then goes
 * onto dm's diagonal. The three matrix functions decompose into fresh matrices, change dm's
 * diagonal in place and write result only in the final product.
 */
#include "numerics/sym_eigen.hpp"

#include <cmath>

#include "numerics/array_copy.hpp"
#include "numerics/matrix_helpers.hpp"
#include "numerics/matrix_product.hpp"
#include "numerics/order_checks.hpp"
#include "runtime/format.hpp"

namespace num {

namespace {

// Iterations for one eigenvalue before the message, and the further ones
// allowed after it.
constexpr Integer kIterationsBeforeMessage = 30;
constexpr Integer kIterationsAfterMessage = 30;

// The eigenvalues as a diagonal matrix (n x n) and the eigenvectors.
struct Decomposition {
  rt::Matrix<Real> v, dm;
};

// Shapes are checked first, so a mismatch stops under the caller's tag and before any work is
// done.
Decomposition decompose(rt::CRMat a, rt::CRMat result, std::string_view tag) {
  const Integer n = require_square(a, tag);
  require_shape(result, n, n, tag);
  Decomposition dec{rt::Matrix<Real>(n, n), rt::Matrix<Real>(n, n)};
  sym_eigen(a, dec.v, dec.dm);
  return dec;
}

// result = v (s v'), the inner product first.
void v_s_vt(rt::CRMat v, rt::CRMat s, rt::RMat result) {
  const rt::Matrix<Real> svt = matmul(s, transpose(v));
  matmul(v, svt, result);
}

// Every element of m (the zeros off the diagonal included) replaced by its
// square root.
void sqrt_elements(rt::RMat m) {
  for (Integer j = 1; j <= m.cols(); ++j)
    for (Integer i = 1; i <= m.rows(); ++i) m(i, j) = Real(std::sqrt(double(m(i, j))));
}

void invert_diagonal(rt::RMat m) {
  for (Integer k = 1; k <= m.rows(); ++k) m(k, k) = Real(1.0 / m(k, k));
}

}  // namespace

void tridiag_householder(rt::RMat a, rt::RVec d_in, rt::RVec e_in) {
  const Integer n = require_square(a, "tridiag_householder");
  assert_eq2(d_in.size(), n, "tridiag_householder");
  assert_eq2(e_in.size(), n, "tridiag_householder");
  const rt::RVec d = d_in.with_lbound(1), e = e_in.with_lbound(1);

  // Rows n down to 3 each get a reflection that clears row i left of a(i, i-1), acting on the
  // leading l x l block only.
  for (Integer i = n; i >= 2; --i) {
    const Integer l = i - 1;
    Real h = 0.0f;
    if (l > 1) {
      Real scale = 0.0f;
      for (Integer k = 1; k <= l; ++k) scale = Real(double(scale) + std::fabs(a(i, k)));
      if (scale == 0.0f) {
        e(i) = a(i, l);
      } else {
        // Dividing by the absolute sum keeps every element at most 1 in magnitude; h is the
        // squared length of the scaled row.
        for (Integer k = 1; k <= l; ++k) {
          a(i, k) = Real(double(a(i, k)) / scale);
          h = Real(double(h) + double(a(i, k)) * a(i, k));
        }
        Real f = a(i, l);
        const Real root = Real(std::sqrt(double(h)));
        // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling; the
        // reflection vector u is left in row i.
        Real g = f >= 0.0f ? -root : root;
        e(i) = Real(double(scale) * g);
        h = Real(double(h) - double(f) * g);
        a(i, l) = Real(double(f) - g);
        f = 0.0f;
        for (Integer j = 1; j <= l; ++j) {
          // u(j)/h is kept in column i for the accumulation; e(j) gets (A u)(j)/h from the lower
          // triangle alone, and f gathers u'e.
          a(j, i) = Real(double(a(i, j)) / h);
          g = 0.0f;
          for (Integer k = 1; k <= j; ++k) g = Real(double(g) + double(a(j, k)) * a(i, k));
          for (Integer k = j + 1; k <= l; ++k) g = Real(double(g) + double(a(k, j)) * a(i, k));
          e(j) = Real(double(g) / h);
          f = Real(double(f) + double(e(j)) * a(i, j));
        }
        // e(j) becomes q = e(j) - hh u(j), and the lower triangle becomes A - q u' - u q'.
        const Real hh = Real(double(f) / (2.0 * h));
        for (Integer j = 1; j <= l; ++j) {
          f = a(i, j);
          g = Real(double(e(j)) - double(hh) * f);
          e(j) = g;
          for (Integer k = 1; k <= j; ++k) a(j, k) = Real(double(a(j, k)) - double(f) * e(k) - double(g) * a(i, k));
        }
      }
    } else {
      e(i) = a(i, l);
    }
    // d(i) keeps h as a flag for the accumulation: it is 0 when row i built no reflection, as for
    // rows 1 and 2 and for a zero row.
    d(i) = h;
  }
  d(1) = 0.0f;
  e(1) = 0.0f;

  // Accumulate the transformations; a NaN in d(i) counts as not 0.
  for (Integer i = 1; i <= n; ++i) {
    const Integer l = i - 1;
    if (!(d(i) == 0.0f)) {
      // g is u' times column j of the l x l part built so far, with u taken from row i; the column
      // then loses g times u/h, read from column i.
      for (Integer j = 1; j <= l; ++j) {
        Real g = 0.0f;
        for (Integer k = 1; k <= l; ++k) g = Real(double(g) + double(a(i, k)) * a(k, j));
        for (Integer k = 1; k <= l; ++k) a(k, j) = Real(double(a(k, j)) - double(g) * a(k, i));
      }
    }
    // The diagonal is read before row and column i are reset to the identity's, on which the next
    // pass builds.
    d(i) = a(i, i);
    a(i, i) = 1.0f;
    for (Integer j = 1; j <= l; ++j) a(j, i) = a(i, j) = 0.0f;
  }
}

void tridiag_ql(rt::RVec d_in, rt::RVec e_in, rt::RMat z) {
  const Integer n = d_in.size();
  assert_eq2(n >= 1 ? 1 : 0, 1, "tridiag_ql");
  assert_eq2(e_in.size(), n, "tridiag_ql");
  require_shape(z, n, n, "tridiag_ql");
  if (n <= 1) return;
  const rt::RVec d = d_in.with_lbound(1), e = e_in.with_lbound(1);

  // After the shift, e(k) couples rows k and k+1.
  for (Integer i = 2; i <= n; ++i) e(i - 1) = e(i);
  e(n) = 0.0f;
  for (Integer l = 1; l <= n; ++l) {
    Integer iter = 0;
    for (;;) {
      // The first negligible off-diagonal element from l on (a NaN counts as
      // negligible).
      Integer m;
      // Without a negligible element, m reaches n; e(m) is negligible when adding it to |d(m)| +
      // |d(m+1)| changes nothing.
      for (m = l; m <= n - 1; ++m) {
        const double dd = std::fabs(double(d(m))) + std::fabs(double(d(m + 1)));
        const double test = std::fabs(double(e(m))) + dd;
        if (test == dd || std::isnan(test)) break;
      }
      if (m == l) break;
      if (iter == kIterationsBeforeMessage) rt::write_free(rt::Unit::results, "too many iterations");
      // Left as the last step left it; see the header.
      if (iter == kIterationsBeforeMessage + kIterationsAfterMessage) break;
      ++iter;

      // The shift is the eigenvalue of the block (d(l), e(l); e(l), d(l+1)) nearer d(l), and g
      // becomes d(m) minus it. For example, d(l) = 1, d(l+1) = 3, e(l) = 1 give g = 1, r = sqrt 2
      // and a shift of 1 - 1/2.414 = 0.586, the smaller of 2 ± sqrt 2.
      Real g = Real((double(d(l + 1)) - d(l)) / (2.0 * e(l)));
      Real r = Real(std::sqrt(double(g) * g + 1.0));
      const double signed_r = g >= 0.0f ? std::fabs(double(r)) : -std::fabs(double(r));
      g = Real(double(d(m)) - d(l) + double(e(l)) / (double(g) + signed_r));
      Real s = 1.0f, c = 1.0f, p = 0.0f;
      // Plane rotations from row m-1 up to l chase the bulge the shift creates; p carries the
      // change to the diagonal from one rotation to the next.
      for (Integer i = m - 1; i >= l; --i) {
        Real f = Real(double(s) * e(i));
        const Real b = Real(double(c) * e(i));
        // Dividing by the larger of f and g keeps c or s at most 1 in magnitude and the square
        // root's argument between 1 and 2.
        if (std::fabs(f) >= std::fabs(g)) {
          c = Real(double(g) / f);
          r = Real(std::sqrt(double(c) * c + 1.0));
          e(i + 1) = Real(double(f) * r);
          s = Real(1.0 / r);
          c = Real(double(c) * s);
        } else {
          s = Real(double(f) / g);
          r = Real(std::sqrt(double(s) * s + 1.0));
          e(i + 1) = Real(double(g) * r);
          c = Real(1.0 / r);
          s = Real(double(s) * c);
        }
        g = Real(double(d(i + 1)) - p);
        r = Real((double(d(i)) - g) * s + 2.0 * c * b);
        p = Real(double(s) * r);
        d(i + 1) = Real(double(g) + p);
        g = Real(double(c) * r - b);
        // Each rotation also turns columns i and i+1 of z, which accumulates the eigenvectors.
        for (Integer k = 1; k <= n; ++k) {
          f = z(k, i + 1);
          z(k, i + 1) = Real(double(s) * z(k, i) + double(c) * f);
          z(k, i) = Real(double(c) * z(k, i) - double(s) * f);
        }
      }
      d(l) = Real(double(d(l)) - p);
      e(l) = g;
      e(m) = 0.0f;
    }
  }
}

void sym_eigen(rt::CRMat a, rt::RMat v, rt::RMat dm) {
  const Integer n = require_square(a, "sym_eigen");
  require_shape(v, n, n, "sym_eigen");
  require_shape(dm, n, n, "sym_eigen");
  // The reduction works in place, so it runs on a copy; d and e are its work vectors.
  copy_matrix(a, v);
  rt::Vector<Real> d(n), e(n);
  tridiag_householder(v, d, e);
  tridiag_ql(d, e, v);
  diag_matrix(d, dm);
}

void sym_inverse(rt::CRMat a, rt::RMat result) {
  Decomposition dec = decompose(a, result, "sym_inverse");
  invert_diagonal(dec.dm);
  v_s_vt(dec.v, dec.dm, result);
}

void sym_inv_sqrt(rt::CRMat a, rt::RMat result) {
  Decomposition dec = decompose(a, result, "sym_inv_sqrt");
  invert_diagonal(dec.dm);
  sqrt_elements(dec.dm);
  v_s_vt(dec.v, dec.dm, result);
}

void sym_sqrt(rt::CRMat a, rt::RMat result) {
  Decomposition dec = decompose(a, result, "sym_sqrt");
  sqrt_elements(dec.dm);
  v_s_vt(dec.v, dec.dm, result);
}

}  // namespace num
