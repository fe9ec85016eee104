// Corner tables of the autocorrelations rho(1..K).
//
// With rho(0) = 1 and rho(-h) = rho(h), R(i,j) is the i x i Toeplitz matrix
// whose element (k,l) is rho(|j + k - l|). The corner table D, rows i = 1..K
// (the order) and columns j = 0..K (the lag offset, numbered from 0), holds
// D(i,j) = det R(i,j) on the triangle j <= K - i + 1, which uses the lags
// 0..K only. For an ARMA(p,q) series D(i,j) vanishes for i > p and j > q: the
// table shows a corner of zeros.
//
// `tabcoin` and `gradcoin` obtain the whole triangle, and its gradient with
// respect to rho, from one table by the Sylvester identity
//   D(i+1,j) D(i-1,j) = D(i,j)^2 - D(i,j+1) D(i,j-1),  D(0,j) = 1, D(i,-1) = D(i,1).
// They work and return their tables in double precision: in the region of
// zeros the determinants of a long series are tiny, and their squares and
// those of their gradients would underflow in 4-byte storage once K nears 20.
// No division is guarded: a zero divisor gives an infinity or a NaN that
// spreads to the later orders of that region, and nothing stops.
//
// `tabcoincrout` and `tabcoindet` obtain the same triangle with one
// factorisation per element; nothing in the program calls them.
#pragma once

#include <cstddef>
#include <limits>

#include "runtime/array.hpp"
#include "runtime/failure.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// The gradient table G(i,j,m) = dD(i,j)/drho(m), i = 1..K, j = 0..K,
// m = 1..K, in double precision, column-major (i fastest). Created zero.
class GradientTable {
 public:
  explicit GradientTable(Integer order) : order_(order < 0 ? 0 : order), values_(element_count(order_)) {}

  Integer order() const { return order_; }
  double& operator()(Integer i, Integer j, Integer m) { return values_(index(i, j, m)); }
  double operator()(Integer i, Integer j, Integer m) const { return values_(index(i, j, m)); }
  // g = G(i,j,1..K) as a vector numbered from 1.
  rt::VectorView<const double> gradient(Integer i, Integer j) const {
    return rt::VectorView<const double>(values_.data() + index(i, j, 1) - 1, order_,
                                        static_cast<std::ptrdiff_t>(order_) * (order_ + 1));
  }

 private:
  // K^2 (K+1) elements; a table too large to index is a memory failure.
  static Integer element_count(Integer order) {
    long long count = static_cast<long long>(order) * (order + 1) * order;
    if (count > std::numeric_limits<Integer>::max()) rt::memory_failure();
    return static_cast<Integer>(count);
  }
  Integer index(Integer i, Integer j, Integer m) const {
    rt::detail::check_index("gradient order", i, 1, order_);
    rt::detail::check_index("gradient offset", j, 0, order_ + 1);
    rt::detail::check_index("gradient lag", m, 1, order_);
    return 1 + (i - 1) + j * order_ + (m - 1) * order_ * (order_ + 1);
  }

  Integer order_;
  rt::Vector<double> values_;
};

// Fills all of D (K x K+1, rows from 1, columns from 0, K = size(rho)) by the
// Sylvester recurrence: the determinants on the triangle, 0.0 elsewhere.
// For K = 2: D(1,.) = 1, rho(1), rho(2); D(2,.) = 1 - rho(1)^2, rho(1)^2 - rho(2), 0.
void tabcoin(rt::CRVec rho, rt::MatrixView<double> D);

// Fills all of G (order K = size(rho)) by the differentiated recurrence: the
// gradients of the triangle of D, 0.0 elsewhere.
void gradcoin(rt::CRVec rho, GradientTable& G);

// Fill the triangle of D (K x K+1, rows from 1, columns from 0) with the
// determinant of each R(i,j), by `num::det_crout` ("singular matrix." on the
// results file for a row of zeros) or by `num::det` (stops with "singular
// matrix in ludcmp" on a row of zeros). The rest of D is left as it was.
void tabcoincrout(rt::CRVec rho, rt::RMat D);
void tabcoindet(rt::CRVec rho, rt::RMat D);

// The studentised corner table of rho(1..K) whose estimates, times sqrt(n),
// have the covariance covrho (at least K x K):
//   t(i,j) = D(i,j) / sqrt(v(i,j) / n),  v(i,j) = g' covrho g,  g = G(i,j,1..K),
// for i = 1..K and j = 1..K-i+1 only; the other elements of t (K x K+1,
// columns from 0) are left as they were. D, G, covrho g and v are carried in
// double precision; only t is rounded to a Real. A zero or negative v gives
// an infinite or NaN t. The rows are formed one by one as the recurrence
// reaches them, so G is never held whole (its work storage is about 8 K^2
// doubles), and large tables are spread over the workers; the values are
// those of tabcoin and gradcoin, bit for bit.
void studentised_corner_table(rt::CRVec rho, rt::CRMat covrho, Integer n, rt::RMat t);

}  // namespace ident
