#include "numerics/gauss_jordan.hpp"

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "numerics/errors.hpp"
#include "numerics/pivot.hpp"
#include "runtime/format.hpp"

namespace num {

using rt::Real;

namespace {

void exchange_columns(rt::RMat a, Integer n, Integer c1, Integer c2) {
  for (Integer k = 1; k <= n; ++k) std::swap(a(k, c1), a(k, c2));
}

// Row k of x loses factor(k) times row c of x over columns 1..ncols, for
// the rows k in [k0, k1]; each product is rounded to a Real before the
// subtraction.
void eliminate_rows(rt::RMat x, Integer ncols, Integer c, rt::CRVec factor, Integer k0, Integer k1) {
  for (Integer l = 1; l <= ncols; ++l) {
    const double xcl = x(c, l);
    for (Integer k = k0; k <= k1; ++k) {
      const Real prod = Real(double(factor(k)) * xcl);
      x(k, l) = Real(double(x(k, l)) - prod);
    }
  }
}

void singular_message() { rt::write_free(rt::Unit::aux, "matrice singuliere"); }

// The loop-form elimination on the leading n x n block of a and n x m block
// of b. Returns false after writing "matrice singuliere" when a pivot is
// exactly zero or no candidate qualifies (every candidate a NaN); a and b
// then keep their partly reduced state. The columns are unscrambled when
// `unscramble` is set.
bool gj_eliminate(rt::RMat a, rt::RMat b, Integer n, Integer m, bool unscramble) {
  rt::Vector<Integer> ipiv(n), indxr(n), indxc(n);
  for (Integer i = 1; i <= n; ++i) ipiv(i) = 0;
  for (Integer i = 1; i <= n; ++i) {
    // Row-wise search with ">=": ties go to the last candidate (largest
    // row, then largest column); a NaN magnitude never qualifies.
    Real big = 0.0f;
    Integer irow = 0, icol = 0;
    for (Integer j = 1; j <= n; ++j) {
      if (ipiv(j) == 1) continue;
      for (Integer k = 1; k <= n; ++k) {
        if (ipiv(k) == 0) {
          if (std::fabs(a(j, k)) >= big) {
            big = std::fabs(a(j, k));
            irow = j;
            icol = k;
          }
        } else if (ipiv(k) > 1) {
          singular_message();
          return false;
        }
      }
    }
    if (icol == 0) {
      singular_message();
      return false;
    }
    ++ipiv(icol);
    if (irow != icol) {
      for (Integer l = 1; l <= n; ++l) std::swap(a(irow, l), a(icol, l));
      for (Integer l = 1; l <= m; ++l) std::swap(b(irow, l), b(icol, l));
    }
    indxr(i) = irow;
    indxc(i) = icol;
    if (a(icol, icol) == 0.0f) {
      singular_message();
      return false;
    }
    const Real pivinv = Real(1.0 / a(icol, icol));
    a(icol, icol) = 1.0f;
    for (Integer l = 1; l <= n; ++l) a(icol, l) = Real(double(a(icol, l)) * pivinv);
    for (Integer l = 1; l <= m; ++l) b(icol, l) = Real(double(b(icol, l)) * pivinv);
    for (Integer ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const double dum = a(ll, icol);
      a(ll, icol) = 0.0f;
      for (Integer l = 1; l <= n; ++l) a(ll, l) = Real(double(a(ll, l)) - double(a(icol, l)) * dum);
      for (Integer l = 1; l <= m; ++l) b(ll, l) = Real(double(b(ll, l)) - double(b(icol, l)) * dum);
    }
  }
  if (unscramble)
    for (Integer l = n; l >= 1; --l)
      if (indxr(l) != indxc(l)) exchange_columns(a, n, indxr(l), indxc(l));
  return true;
}

// The loop forms take their order and column count from the caller; an order
// or count beyond the arrays given would reach outside them, so it stops the
// program through the library's assertion check (tag: the routine's name).
void require_fit(rt::CRMat a, rt::CRMat b, Integer n, Integer m, std::string_view tag) {
  const bool fits = n >= 0 && m >= 0 && n <= a.rows() && n <= a.cols() && n <= b.rows() && m <= b.cols();
  assert1(fits ? 1 : 0, tag);
}

void require_result(rt::CRMat result, Integer rows, Integer cols, std::string_view tag) {
  assert1(result.rows() >= rows && result.cols() >= cols ? 1 : 0, tag);
}

void fill_nan(rt::RMat x) {
  for (Integer j = 1; j <= x.cols(); ++j)
    for (Integer i = 1; i <= x.rows(); ++i) x(i, j) = std::numeric_limits<Real>::quiet_NaN();
}

}  // namespace

void gaussj(rt::RMat a, rt::RMat b) {
  const Integer n = assert_eq3(a.rows(), a.cols(), b.rows(), "gaussj");
  const Integer m = b.cols();
  rt::Vector<Integer> ipiv(n), indxr(n), indxc(n);
  rt::Vector<Real> dumc(n);
  for (Integer i = 1; i <= n; ++i) ipiv(i) = 0;
  for (Integer i = 1; i <= n; ++i) {
    // Full pivoting over the unpivoted rows and columns, column-major with a
    // strict ">": ties go to the first candidate (smallest column, then
    // smallest row). A NaN never replaces the choice; when every candidate
    // is a NaN the first one is taken.
    Real big = -1.0f;
    Integer irow = 0, icol = 0;
    for (Integer c = 1; c <= n; ++c) {
      if (ipiv(c) != 0) continue;
      for (Integer r = 1; r <= n; ++r) {
        if (ipiv(r) != 0) continue;
        const Real mag = std::fabs(a(r, c));
        if (icol == 0 || mag > big) {
          irow = r;
          icol = c;
        }
        if (mag > big) big = mag;
      }
    }
    ++ipiv(icol);
    if (ipiv(icol) > 1) nrerror("gaussj: singular matrix (1)");
    if (irow != icol) {
      exchange_rv(a.row(irow), a.row(icol));
      exchange_rv(b.row(irow), b.row(icol));
    }
    indxr(i) = irow;
    indxc(i) = icol;
    if (a(icol, icol) == 0.0f) nrerror("gaussj: singular matrix (2)");
    const Real pivinv = Real(1.0 / a(icol, icol));
    a(icol, icol) = 1.0f;
    for (Integer l = 1; l <= n; ++l) a(icol, l) = Real(double(a(icol, l)) * pivinv);
    for (Integer l = 1; l <= m; ++l) b(icol, l) = Real(double(b(icol, l)) * pivinv);
    for (Integer k = 1; k <= n; ++k) {
      dumc(k) = a(k, icol);
      a(k, icol) = 0.0f;
    }
    a(icol, icol) = pivinv;
    // Row icol is not changed by the updates, so their order (A above, B
    // above, A below, B below) does not matter for the values.
    eliminate_rows(a, n, icol, dumc, 1, icol - 1);
    eliminate_rows(b, m, icol, dumc, 1, icol - 1);
    eliminate_rows(a, n, icol, dumc, icol + 1, n);
    eliminate_rows(b, m, icol, dumc, icol + 1, n);
  }
  for (Integer l = n; l >= 1; --l)
    if (indxr(l) != indxc(l)) exchange_columns(a, n, indxr(l), indxc(l));
}

void gj_invert(rt::CRMat a, rt::CRMat b, Integer n, Integer m, rt::RMat result) {
  require_fit(a, b, n, m, "gj_invert");
  require_result(result, a.rows(), a.cols(), "gj_invert");
  rt::Matrix<Real> wa(a.rows(), a.cols()), wb(b.rows(), b.cols());
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i) wa(i, j) = a(i, j);
  for (Integer j = 1; j <= b.cols(); ++j)
    for (Integer i = 1; i <= b.rows(); ++i) wb(i, j) = b(i, j);
  if (!gj_eliminate(wa, wb, n, m, true)) {
    fill_nan(result.block(1, a.rows(), 1, a.cols()));
    return;
  }
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i) result(i, j) = wa(i, j);
}

void gj_matinv(rt::CRMat a, rt::RMat result) {
  const Integer n = a.rows();
  rt::Matrix<Real> zero(n, 1);
  zero.fill(0.0f);
  gj_invert(a, zero, n, 1, result);
}

void gj_solve(rt::CRMat a, rt::CRMat b, Integer n, Integer m, rt::RMat result) {
  require_fit(a, b, n, m, "gj_solve");
  require_result(result, n, m, "gj_solve");
  rt::Matrix<Real> wa(n, n), wb(n, m);
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = 1; i <= n; ++i) wa(i, j) = a(i, j);
  for (Integer j = 1; j <= m; ++j)
    for (Integer i = 1; i <= n; ++i) wb(i, j) = b(i, j);
  gj_eliminate(wa, wb, n, m, false);
  for (Integer j = 1; j <= m; ++j)
    for (Integer i = 1; i <= n; ++i) result(i, j) = wb(i, j);
}

void gj_inplace(rt::RMat a, rt::RMat b, Integer n, Integer m) {
  require_fit(a, b, n, m, "gj_inplace");
  gj_eliminate(a, b, n, m, true);
}

}  // namespace num
