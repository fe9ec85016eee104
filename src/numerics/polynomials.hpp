// Polynomial values, partial Horner sums and the powers of a root of unity.
//
// Coefficients are numbered from 1, coeffs(1) the constant term and coeffs(k)
// the coefficient of degree k-1; an empty coefficient vector is the zero
// polynomial. Above a length threshold (8 coefficients or elements) the
// values are formed by halving the coefficient vector, or by pairing terms
// and recursing, rather than by the plain recurrence: the order of operations
// fixes every rounding, and each stored work element is of the element type.
// Each routine that returns an array fills storage of the stated size that
// the caller provides; work arrays are obtained per call. None of them
// checks its arguments unless said below, and none stops.
#pragma once

#include "numerics/element_types.hpp"

namespace num {

// c(1) + c(2) x + ... + c(n) x^(n-1); 0 for no coefficients. Below 8
// coefficients Horner's rule, rounded at each step; from 8 on the halving
// scheme: w = c with a trailing 0, w(i) = w(2i-1) + pow w(2i) while the
// vector halves, pow squared between passes. `poly_eval_rc` takes Real
// coefficients into Complex arithmetic.
Real poly_eval_r(Real x, rt::CRVec coeffs);
double poly_eval_d(double x, CDVec coeffs);
Complex poly_eval_rc(Complex x, rt::CRVec coeffs);
Complex poly_eval_c(Complex x, CCVec coeffs);

// result(j) = the polynomial at x(j), j = 1..size(x). With fewer than 8
// coefficients, or fewer coefficients than points, Horner's rule over the
// whole vector; otherwise the single-point routine at each point.
void poly_eval_rv(rt::CRVec x, rt::CRVec coeffs, rt::RVec result);
void poly_eval_dv(CDVec x, CDVec coeffs, DVec result);

// The polynomial at the x(j) whose mask(j) is non-zero, evaluated as one
// packed vector (so the choice above follows the packed length), and 0
// elsewhere. A mask whose length differs from size(x) is a programming
// error: it stops through assert_eq2 with the routine's name as tag before
// anything is written.
void poly_eval_masked_rv(rt::CRVec x, rt::CRVec coeffs, rt::CLVec mask, rt::RVec result);
void poly_eval_masked_dv(CDVec x, CDVec coeffs, rt::CLVec mask, DVec result);

// u(j) = a(1) b^(j-1) + ... + a(j), j = 1..size(a): with a(1) the leading
// coefficient, u(1..n-1) is the quotient of the division by (z - b) and u(n)
// the remainder. Below 8 elements u(j) = a(j) + b u(j-1); from 8 on the pair
// terms a(2k) + a(2k-1) b are divided by b^2 recursively and the odd terms
// filled in. `result` must not overlap `a`.
void synthetic_division_r(rt::CRVec a, Real b, rt::RVec result);
void synthetic_division_c(CCVec a, Complex b, CVec result);

// r(j) = exp(2 pi i (j-1) / n) for j = 1..nn (nothing for nn <= 0): r(1) =
// (1, 0), the elements 2, 3, 5, 9, ... from the cosine and sine of k theta
// with theta = 6.2831855 / n rounded to a Real, every other one as a product
// of two earlier ones. nn > n goes on around the circle; a negative n turns
// the other way. n = 0 has no roots: every element is (NaN, NaN).
void roots_of_unity(Integer n, Integer nn, CVec result);

}  // namespace num
