/*
 * Fills caller-provided arrays with small dense-matrix constructions: identity and diagonal
 * matrices, outer and elementwise products, vec and vech, the transposed duplication and
 * elimination matrices, and Kronecker products, plus trace, magnitude sums and a fixed-format
 * printout. Each product of two Reals is formed in double and rounded once to Real.
 * half_vectorize, duplication_matrix_t and elimination_matrix all take the vech position of A(i,
 * j) from the shared vech_index, so they agree on the row order.
 */
#include "numerics/matrix_helpers.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/format.hpp"

namespace num {

namespace {

// Position of A(i, j), i >= j, in vech(A) for a matrix of order n.
Integer vech_index(Integer i, Integer j, Integer n) { return i + (j - 1) * (2 * n - j) / 2; }

}  // namespace

void zero_matrix(rt::RMat m) {
  for (Integer j = 1; j <= m.cols(); ++j)
    for (Integer i = 1; i <= m.rows(); ++i) m(i, j) = 0.0f;
}

void identity_matrix(Integer n, rt::RMat result) {
  if (n <= 0) return;
  // Only the leading n x n block is zeroed; elements of result beyond it keep their values.
  zero_matrix(result.block(1, n, 1, n));
  for (Integer i = 1; i <= n; ++i) result(i, i) = 1.0f;
}

void diag_matrix(rt::CRVec v, rt::RMat result) {
  const Integer n = v.size();
  if (n == 0) return;
  zero_matrix(result.block(1, n, 1, n));
  for (Integer i = 1; i <= n; ++i) result(i, i) = v(i);
}

void dyadic_product(rt::CRVec a, rt::CRVec b, rt::RMat result) {
  for (Integer j = 1; j <= b.size(); ++j)
    for (Integer i = 1; i <= a.size(); ++i) result(i, j) = Real(double(a(i)) * b(j));
}

void hadamard_v(rt::CRVec x, rt::CRVec y, rt::RVec result) {
  for (Integer i = 1; i <= x.size(); ++i) result(i) = Real(double(x(i)) * y(i));
}

void vectorize(rt::CRMat a, rt::RVec result) {
  const Integer m = a.rows();
  // Column-major stacking: with m = 2, A(1, 2) lands at (2-1)*2 + 1 = 3.
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= m; ++i) result((j - 1) * m + i) = a(i, j);
}

void half_vectorize(rt::CRMat a, rt::RVec result) {
  const Integer n = a.rows();
  // (j-1)(2n-j) is always even, so the division in vech_index is exact. For n = 3, A(2, 2) goes to
  // 2 + 4/2 = 4, after A(1..3, 1) at 1..3.
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = j; i <= n; ++i) result(vech_index(i, j, n)) = a(i, j);
}

// Row k(i, j) of the transpose of Dn holds ones at the positions of A(i, j)
// and A(j, i) in vec(A); the transpose is written directly.
void duplication_matrix_t(Integer n, rt::RMat result) {
  if (n <= 0) return;
  const Integer nh = n * (n + 1) / 2;
  zero_matrix(result.block(1, nh, 1, n * n));
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = j; i <= n; ++i) {
      const Integer k = vech_index(i, j, n);
      // For a diagonal element (i = j), both writes hit the same column, leaving a single one in
      // row k.
      result(k, (j - 1) * n + i) = 1.0f;
      result(k, (i - 1) * n + j) = 1.0f;
    }
}

void elimination_matrix(Integer n, rt::RMat result) {
  if (n <= 0) return;
  const Integer nh = n * (n + 1) / 2;
  zero_matrix(result.block(1, nh, 1, n * n));
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = j; i <= n; ++i) result(vech_index(i, j, n), (j - 1) * n + i) = 1.0f;
}

void kron_vv(rt::CRVec x, rt::CRVec y, rt::RVec result) {
  const Integer p = y.size();
  // Block i of length p holds x(i) y: with p = 3, x(2) y(1) goes to position 4.
  for (Integer i = 1; i <= x.size(); ++i)
    for (Integer r = 1; r <= p; ++r) result((i - 1) * p + r) = Real(double(x(i)) * y(r));
}

void kron_vm(rt::CRVec x, rt::CRMat b, rt::RMat result) {
  const Integer p = b.rows();
  for (Integer s = 1; s <= b.cols(); ++s)
    for (Integer i = 1; i <= x.size(); ++i)
      for (Integer r = 1; r <= p; ++r) result((i - 1) * p + r, s) = Real(double(x(i)) * b(r, s));
}

void kron_mv(rt::CRMat a, rt::CRVec y, rt::RMat result) {
  const Integer p = y.size();
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i)
      for (Integer r = 1; r <= p; ++r) result((i - 1) * p + r, j) = Real(double(a(i, j)) * y(r));
}

void kron_mm(rt::CRMat a, rt::CRMat b, rt::RMat result) {
  const Integer p = b.rows(), q = b.cols();
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer s = 1; s <= q; ++s)
      for (Integer i = 1; i <= a.rows(); ++i)
        for (Integer r = 1; r <= p; ++r)
          result((i - 1) * p + r, (j - 1) * q + s) = Real(double(a(i, j)) * b(r, s));
}

// A matrix that is not square is reported and yields NaN: no sum is formed.
Real trace(rt::CRMat a) {
  if (a.rows() != a.cols()) {
    rt::write_free(rt::Unit::aux, "erreur dans trace");
    return std::numeric_limits<Real>::quiet_NaN();
  }
  Real s = 0.0f;
  // Each addition is rounded back to Real, unlike the double accumulators of the magnitude sums
  // below.
  for (Integer i = 1; i <= a.rows(); ++i) s = Real(double(s) + a(i, i));
  return s;
}

Real abs_sum_m(rt::CRMat a) {
  double s = 0.0;
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i) s += std::fabs(double(a(i, j)));
  return Real(s);
}

Real abs_sum_v(rt::CRVec v) {
  double s = 0.0;
  for (Integer i = 1; i <= v.size(); ++i) s += std::fabs(double(v(i)));
  return Real(s);
}

void print_matrix(rt::CRMat a) {
  std::vector<rt::Item> items;
  for (Integer i = 1; i <= a.rows(); ++i) {
    // Cleared for each row, so each row is written as its own record.
    items.clear();
    for (Integer j = 1; j <= a.cols(); ++j) items.emplace_back(a(i, j));
    rt::write_fixed(rt::Unit::results, "(1x,40(f7.3,1x))", items);
  }
}

}  // namespace num
