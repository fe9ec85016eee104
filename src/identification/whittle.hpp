// Vector autoregressions fitted to a multivariate series by Whittle's
// recursion on its sample cross-covariance matrices, and the choice of their
// order by AIC or BIC.
//
// The series x is an n x d Matrix: rows are the times t = 1..n, columns the
// components. Its lag-h cross-covariance matrix is
//   C[h](i,j) = (1/n) sum over t = 1..n-h of (x(t,i) - m(i)) (x(t+h,j) - m(j)),
// m the column means over all n rows: the row index belongs to time t, the
// column index to time t+h, the divisor is n at every lag, C[h] = 0 for
// h >= n and C[-h] = C[h] (not its transpose).
//
// Three-dimensional arrays of d x d matrices indexed by lag are held as
// Matrices with one row per lag and d*d columns: the element (r, c) of the
// matrix of lag j stands at (j, r + (c-1) d), which is the column-major layout
// of an array A(lag, r, c) with the lag first.
//
// Large recursions (d of 64 and more) run the independent pieces of each
// step on the workers: the results and stops are those of the serial
// recursion, bit for bit.
//
// Stops: a matrix with a row of zeros that must be inverted or whose
// determinant is taken (C[0] of a series with a constant component, a single
// row or no row) stops through the LU decomposition with
// "singular matrix in ludcmp". Nothing else is checked or written.
#pragma once

#include <vector>

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// Column of the (r, c) element in a lag-by-row array of d x d matrices.
inline Integer lag_column(Integer r, Integer c, Integer d) { return r + (c - 1) * d; }

// g (d x d) = C[abs(h)] of x.
void autocovmv(rt::RMat g, rt::CRMat x, Integer h);

// Fits the autoregression of order p = a.rows() of x(t) on x(t+1), ...,
// x(t+p): a (p x d*d, lag by row) receives the coefficient matrices A[p,j],
// s (d x d) the residual covariance S[p]. The extents of a and s must match d;
// they are not checked. p = 0 gives s = C[0] and inverts nothing.
void whittle(rt::CRMat x, rt::RMat a, rt::RMat s);

// order = the order k minimising ln det S[k] + c d^2 k / n along the
// recursion, c = ln n for critere = 2 (BIC) and 2 otherwise (AIC), ln det
// taken in double precision from the LU factor (log_det) and the sum rounded
// to a Real. The candidates are 0 and the k in 1..max(rmax, 0) with
// k (d-1) <= n-d-1 and k (d+1) <= n-1 (largest_candidate_order): beyond, the
// fit is singular or has more coefficients than observations per equation,
// and the recursion is not carried there. Ties keep the lower order; a
// criterion that is not finite never wins (order 0 stays when no criterion is
// finite).
void ordrevar(rt::CRMat x, Integer& order, Integer rmax, Integer critere);

// t ((0..p) x d*d, lag by row, rows numbered from 0) = the raw lagged products
// of x summed over t = 1..n-h, divided by n, less the product of the column
// means: not C[h] for h >= 1.
void tabautocovmv(rt::RMat t, rt::CRMat x, Integer p);

namespace detail {

// The largest order k that ordrevar considers for n rows and d columns:
// k (d-1) <= n-d-1 and k (d+1) <= n-1; 0 when no k >= 1 qualifies.
Integer largest_candidate_order(Integer n, Integer d);

// The order that ordrevar chooses and the fit that whittle gives at that
// order, from one computation of the cross-covariances and one run of the
// recursion: the same bits as the two calls.
struct VarFit {
  Integer order = 0;
  rt::Matrix<Real> a;  // order x d*d, lag by row
  rt::Matrix<Real> s;  // d x d
};
VarFit fit_chosen_order(rt::CRMat x, Integer rmax, Integer critere);

}  // namespace detail

}  // namespace ident
