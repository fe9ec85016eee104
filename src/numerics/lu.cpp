#include "numerics/lu.hpp"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include "numerics/errors.hpp"
#include "numerics/pivot.hpp"
#include "numerics/worker_pool.hpp"
#include "runtime/format.hpp"

namespace num {

using rt::Integer;

namespace {

// Replaces a pivot that is exactly zero, so that a singular matrix still
// completes its decomposition (its inverse then holds values near 1e20).
constexpr Real kTiny = 1.0e-20f;

// w (n x n, n = rows of a) = the leading n x n block of a. A matrix with
// fewer columns than rows leaves NaN in the columns it lacks instead of being
// read past its end.
void copy_leading_block(rt::CRMat a, rt::RMat w) {
  const Integer n = a.rows();
  const Integer nc = std::min(n, a.cols());
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = 1; i <= n; ++i) w(i, j) = j <= nc ? a(i, j) : std::numeric_limits<Real>::quiet_NaN();
}

rt::Matrix<Real> working_copy(rt::CRMat a) {
  rt::Matrix<Real> w(a.rows(), a.rows());
  copy_leading_block(a, w);
  return w;
}

// Inverses from this order on spread their column solves over the workers.
constexpr Integer kParallelInverseFrom = 128;

// Parity times the diagonal product, rounded after each multiplication.
Real diagonal_product(rt::CRMat lu, Real d) {
  for (Integer j = 1; j <= lu.rows(); ++j) d = Real(double(d) * lu(j, j));
  return d;
}

// ludcmp, counting in `zero_pivots` (when given) the pivots that were exactly
// zero and replaced by kTiny. Returns false, with a unchanged, when a has a
// row of zeros: the caller raises the stop.
bool decompose(rt::RMat a, rt::IVec indx, Real& d, Integer* zero_pivots) {
  const Integer n = assert_eq3(a.rows(), a.cols(), indx.size(), "ludcmp");
  d = 1.0f;

  // Implicit pivoting: each row is weighed by the reciprocal of its largest
  // magnitude. A row holding a NaN gets a NaN scale, so the NaN reaches the
  // results instead of passing for a row of zeros.
  rt::Vector<Real> vv(n);
  for (Integer i = 1; i <= n; ++i) {
    Real big = 0.0f;
    for (Integer j = 1; j <= n; ++j) {
      const Real m = std::fabs(a(i, j));
      if (std::isnan(m)) {
        big = m;
        break;
      }
      if (m > big) big = m;
    }
    vv(i) = big;
  }
  for (Integer i = 1; i <= n; ++i)
    if (vv(i) == 0.0f) return false;
  for (Integer i = 1; i <= n; ++i) vv(i) = Real(1.0 / vv(i));

  rt::Vector<Real> cand(n);
  for (Integer j = 1; j <= n; ++j) {
    for (Integer i = j; i <= n; ++i) cand(i) = Real(double(vv(i)) * std::fabs(a(i, j)));
    const Integer p = j - 1 + max_index_r(cand.section(j, n));
    if (p != j) {
      exchange_rv(a.row(p), a.row(j));
      d = -d;
      vv(p) = vv(j);
    }
    indx(j) = p;
    if (a(j, j) == 0.0f) {
      a(j, j) = kTiny;
      if (zero_pivots != nullptr) ++*zero_pivots;
    }
    const Real pivot = a(j, j);
    for (Integer i = j + 1; i <= n; ++i) a(i, j) = Real(double(a(i, j)) / pivot);
    // Rank-one update of the trailing block: each product is rounded to a
    // Real, then the difference.
    for (Integer k = j + 1; k <= n; ++k)
      for (Integer i = j + 1; i <= n; ++i) {
        const Real prod = Real(double(a(i, j)) * a(j, k));
        a(i, k) = Real(double(a(i, k)) - prod);
      }
  }
  return true;
}

[[noreturn]] void singular() { nrerror("singular matrix in ludcmp"); }

}  // namespace

void ludcmp(rt::RMat a, rt::IVec indx, Real& d) {
  if (!decompose(a, indx, d, nullptr)) singular();
}

void lubksb(rt::CRMat a, rt::CIVec indx, rt::RVec b) {
  const Integer n = assert_eq3(a.rows(), a.cols(), indx.size(), "lubksb");
  // A right-hand side shorter than the order would be read and written past
  // its end: that stops like the other checks.
  assert1(b.size() >= n ? 1 : 0, "lubksb");
  // Forward pass; leading zeros of the permuted right-hand side are skipped
  // (ii is the first non-zero position, 0 while there is none).
  Integer ii = 0;
  for (Integer i = 1; i <= n; ++i) {
    const Integer ll = indx(i);
    Real summ = b(ll);
    b(ll) = b(i);
    if (ii != 0) {
      double dot = 0.0;
      for (Integer k = ii; k <= i - 1; ++k) dot += double(a(i, k)) * b(k);
      summ = Real(double(summ) - dot);
    } else if (summ != 0.0f) {
      ii = i;
    }
    b(i) = summ;
  }
  for (Integer i = n; i >= 1; --i) {
    double dot = 0.0;
    for (Integer k = i + 1; k <= n; ++k) dot += double(a(i, k)) * b(k);
    b(i) = Real((double(b(i)) - dot) / a(i, i));
  }
}

void LuFactor::factor(rt::CRMat a) {
  const Integer n = a.rows();
  if (lu_.rows() != n) {
    lu_ = rt::Matrix<Real>(n, n);
    indx_ = rt::Vector<Integer>(n);
  }
  copy_leading_block(a, lu_);
  zero_pivots_ = 0;
  singular_ = !decompose(lu_, indx_, parity_, &zero_pivots_);
}

void LuFactor::check() const {
  if (singular_) singular();
}

void LuFactor::inverse_columns(Integer c0, Integer c1, rt::RMat ainv) const {
  const Integer n = lu_.rows();
  if (c0 > c1) return;
  // Column j of the identity, solved in place, as matinv solves it.
  rt::Vector<Real> y(n);
  for (Integer j = c0; j <= c1; ++j) {
    y.fill(0.0f);
    y(j) = 1.0f;
    lubksb(lu_, indx_, y);
    for (Integer i = 1; i <= n; ++i) ainv(i, j) = y(i);
  }
}

LogDet LuFactor::log_det() const {
  LogDet out{0.0, parity_ < 0.0f ? -1 : 1};
  for (Integer j = 1; j <= lu_.rows(); ++j) {
    const Real u = lu_(j, j);
    out.log_abs += std::log(std::fabs(double(u)));
    if (u < 0.0f) out.sign = -out.sign;
    if (std::isnan(u)) out.sign = 0;
  }
  if (zero_pivots_ > 0) out = {-std::numeric_limits<double>::infinity(), 0};
  return out;
}

void matinv(rt::CRMat a, rt::RMat ainv) {
  const Integer n = a.rows();
  LuFactor lu;
  lu.factor(a);
  lu.check();
  // The columns are independent solves; each block writes its own columns.
  if (n < kParallelInverseFrom) return lu.inverse_columns(1, n, ainv);
  parallel_blocks(n, 8, 4 * std::int64_t(worker_count()),
                  [&](std::int64_t b, std::int64_t e) { lu.inverse_columns(Integer(b) + 1, Integer(e), ainv); });
}

Real det(rt::CRMat a) {
  rt::Matrix<Real> lu = working_copy(a);
  rt::Vector<Integer> indx(a.rows());
  Real d;
  ludcmp(lu, indx, d);
  return diagonal_product(lu, d);
}

double LogDet::value() const {
  if (sign > 0) return log_abs;
  if (sign == 0 && log_abs == -std::numeric_limits<double>::infinity()) return log_abs;
  return std::numeric_limits<double>::quiet_NaN();
}

LogDet log_det(rt::CRMat a) {
  LuFactor lu;
  lu.factor(a);
  lu.check();
  return lu.log_det();
}

void ludcmp_crout(rt::CRMat a, rt::RMat lu, Real& d) {
  const Integer n = lu.rows();
  // LU = A over the leading n x n block; what A lacks is NaN.
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = 1; i <= n; ++i)
      lu(i, j) = (i <= a.rows() && j <= a.cols()) ? a(i, j) : std::numeric_limits<Real>::quiet_NaN();
  d = 1.0f;

  // Row scales; a row of zeros is reported and gets an infinite scale.
  rt::Vector<Real> vv(n);
  for (Integer i = 1; i <= n; ++i) {
    Real big = 0.0f;
    for (Integer j = 1; j <= n; ++j)
      if (std::fabs(lu(i, j)) > big) big = std::fabs(lu(i, j));
    if (big == 0.0f) {
      rt::write_free(rt::Unit::results, "singular matrix.");
      vv(i) = std::numeric_limits<Real>::infinity();
    } else {
      vv(i) = Real(1.0 / big);
    }
  }

  // When no row of a column qualifies as pivot (every candidate is NaN), the
  // pivot row of the previous column is used again; at the first column
  // that is row 1, so nothing is exchanged.
  Integer imax = 1;
  for (Integer j = 1; j <= n; ++j) {
    for (Integer i = 2; i <= j - 1; ++i) {
      Real sum = lu(i, j);
      for (Integer k = 1; k <= i - 1; ++k) sum = Real(double(sum) - double(lu(i, k)) * lu(k, j));
      lu(i, j) = sum;
    }
    Real big = 0.0f;
    for (Integer i = j; i <= n; ++i) {
      Real sum = lu(i, j);
      for (Integer k = 1; k <= j - 1; ++k) sum = Real(double(sum) - double(lu(i, k)) * lu(k, j));
      lu(i, j) = sum;
      // ">=": on ties the last row examined wins; a NaN never qualifies.
      const double dum = double(vv(i)) * std::fabs(sum);
      if (dum >= big) {
        big = Real(dum);
        imax = i;
      }
    }
    if (j != imax) {
      for (Integer k = 1; k <= n; ++k) std::swap(lu(imax, k), lu(j, k));
      d = -d;
      vv(imax) = vv(j);
    }
    if (j != n) {
      if (lu(j, j) == 0.0f) lu(j, j) = kTiny;
      const Real dum = Real(1.0 / lu(j, j));
      for (Integer i = j + 1; i <= n; ++i) lu(i, j) = Real(double(lu(i, j)) * dum);
    }
  }
  if (n >= 1 && lu(n, n) == 0.0f) lu(n, n) = kTiny;
}

Real det_crout(rt::CRMat a) {
  const Integer n = a.rows();
  rt::Matrix<Real> lu(n, n);
  Real d;
  ludcmp_crout(a, lu, d);
  return diagonal_product(lu, d);
}

}  // namespace num
