// The two heavy sums of the vector autoregressions: the lagged
// cross-covariance matrices of a multivariate series and the sum of the outer
// products of its rows.
//
// Both are evaluated with exactly the operations of the plain loops written in
// their comments below, element by element, with the terms of every element
// added in increasing time order; only the way the work is scheduled differs
// (rows taken in blocks for all lags at once, columns in vector registers).
// The results are therefore the same bits whichever kernel width runs, and
// whatever the number of workers (numerics/worker_pool.hpp) among which the
// sums are shared out, each sum whole on one worker.
//
// Kernel widths (numerics/kernel_width.hpp): `scalar` runs anywhere; `sse2`,
// `avx2` and `avx512` use the x86-64 vector units of that name and are chosen
// at run time when the processor has them. The vector kernels replace the
// division of each term by n with an exact two-term reciprocal product, valid
// for n < 2^24; beyond that the scalar kernel serves.
#pragma once

#include <span>
#include <vector>

#include "numerics/kernel_width.hpp"
#include "runtime/array.hpp"

namespace ident::detail {

using rt::Integer;
using rt::Real;

using num::available_kernel_widths;
using num::best_kernel_width;
using num::kernel_width_name;
using num::KernelWidth;  // the widths and their dispatch, shared with the matrix product

// Column means m(1..d) of the n x d matrix x: for each column the running sum
// over the rows in increasing order, rounded to a Real after each addition,
// then divided by n (NaN for n = 0).
void column_means(rt::CRMat x, rt::RVec m);

// c[k] (d x d each) = C[lo + k] of x for k = 0..hi-lo, 0 <= lo <= hi:
//   m = column_means(x); G = 0;
//   for t = 1..n-h:  u(i) = Real(x(t,i) - m(i)), v(j) = Real(x(t+h,j) - m(j)),
//                    P = Real(u(i) v(j)),  G(i,j) = Real(G(i,j) + double(P) / n)
// Row index i belongs to time t, column index j to time t+h; C[h] = 0 when
// h >= n.
void lagged_covariances(rt::CRMat x, Integer lo, Integer hi, std::span<const rt::RMat> c);
void lagged_covariances(rt::CRMat x, Integer lo, Integer hi, std::span<const rt::RMat> c, KernelWidth w);

// g (d x d) = the sum over t = 1..n of the outer product of row t with itself,
// uncentred: P = Real(x(t,i) x(t,j)), G(i,j) = Real(G(i,j) + P), t increasing.
void outer_product_sum(rt::CRMat x, rt::RMat g);
void outer_product_sum(rt::CRMat x, rt::RMat g, KernelWidth w);

// The pair (r1, r2) with P r1 + P r2, evaluated in double precision and
// rounded once, equal to double(P) / n for every Real P, 1 <= n < 2^24.
struct Reciprocal {
  double r1;
  double r2;
};
Reciprocal split_reciprocal(Integer n);

// q(k) = P(k) / n formed as the kernel of width w forms it, 1 <= n < 2^24
// (so that a test can hold every width's term against the quotient).
void reciprocal_terms(std::span<const Real> p, Integer n, std::span<double> q, KernelWidth w);

}  // namespace ident::detail
