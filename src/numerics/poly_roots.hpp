// Every root of a polynomial with complex coefficients, by Laguerre's method
// with deflation, and the index sorts that order the roots.
//
// Coefficients are numbered from 1: coefs(1) is the constant term and
// coefs(m+1) the leading coefficient of a polynomial of degree m. Complex
// values are pairs of Reals; every expression is evaluated in double
// precision and rounded to a Real when stored.
#pragma once

#include "numerics/element_types.hpp"

namespace num {

// Fills roots(1..m) with the m roots of the polynomial coefs(1..m+1) in
// increasing order of their real parts (ties among at most 15 roots keep the
// order in which deflation stored them). Each root is found by laguer from 0
// on the polynomial deflated by the roots found before; a root whose
// imaginary part is at most 1.9999999920083944e-12 times its real part in
// modulus has its imaginary part set to +0 (a purely imaginary root keeps
// it). When polish equals 1 (any other value counts as false), every root
// is then refined by laguer against the undeflated polynomial, without the
// real-root cleaning. The leading coefficient must be non-zero.
// The cleaning tolerance is far below Real rounding: a real root of a real
// polynomial comes out with imaginary part +0 when laguer reaches it along
// the real axis (always so when every root is real), but once a complex root
// has been divided out the quotient is complex, and later real roots keep
// imaginary parts of rounding size.
// Work storage: a copy of coefs, the quotient sums and the sort keys.
// Stops: assert_eq2 with tag "zroots" when size(roots) != size(coefs) - 1;
// nrerror "laguer: too many iterations" when a root is not reached (for
// instance with a NaN coefficient).
void zroots(CCVec coefs, CVec roots, Logical polish);

// Improves the root x of the polynomial a(1..m+1), m >= 1, by Laguerre's
// method: at most 80 iterations, every 10th taking the fraction 0.5, 0.25,
// 0.75, 0.13, 0.38, 0.62, 0.88, 1.0 of its step. Returns when |p(x)| is
// within the rounding bound 2^-23 sum |b(k)| |x|^(k-1) or when a step leaves
// x unchanged; its is the number of the last iteration. Where both Laguerre
// denominators vanish the step has modulus 1 + |x| and argument iter.
// Fewer than two coefficients: nothing to improve, x is left and its = 0.
// Complex quotients and the principal square root are those of the C++
// library in double precision; every modulus (|x|, |b(k)|, |gp|, |gm|) is
// sqrt(Re^2 + Im^2) in double precision stored as a Real.
// Stops: nrerror "laguer: too many iterations" after the 80th iteration.
void laguer(CCVec a, Complex& x, Integer& its);

// index(1..n) becomes the permutation of 1..n that orders arr: arr(index(1))
// <= ... <= arr(index(n)) for keys that are not NaN. Quicksort with
// median-of-three partitioning, subarrays of at most 15 elements by straight
// insertion (stable), the larger part of each partition put on a stack of 50
// bounds. A NaN key stops every comparison scan, so NaNs end up somewhere
// but never cause a read outside the arrays.
// Stops: assert_eq2 with tag "indexx_sp" when size(index) != size(arr)
// (for both routines); nrerror "indexx: NSTACK too small" when more than 25
// subarrays are pending, which needs at least 570425343 keys (see the .cpp).
void indexx_sp(rt::CRVec arr, rt::IVec index);
void indexx_int(rt::CIVec arr, rt::IVec index);

namespace detail {
// The index sort with a stack of `nstack` bounds (50 in the routines above).
template <class Key>
void indexx(rt::VectorView<const Key> arr, rt::IVec index, Integer nstack);
}  // namespace detail

}  // namespace num
