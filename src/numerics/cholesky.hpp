// Cholesky decomposition A = L L' of a symmetric positive-definite Real
// matrix: the loop form `choldc` on caller storage and the array forms that
// return L and its inverse.
//
// Each running sum is a Real, rounded after every multiply-add carried out in
// double precision. A diagonal sum that is 0 or negative writes the free-form
// line "choldc failed" on the results file and the decomposition goes on:
// p(i) becomes 0 or NaN and what is computed from it infinite or NaN; a NaN
// sum writes nothing. No status reaches the caller.
//
// An order below 1 or beyond the arrays given, a matrix that is not square
// where one is needed, or a result of the wrong shape stops through
// `assert_eq2` (tag: the routine's name) before anything is written.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

// In place on the leading n x n block of a (a and p at least n): reads the
// upper triangle and the diagonal, writes L's strict lower triangle below
// the diagonal of a and L's diagonal into p(1..n). The upper triangle and
// the diagonal of a are left as they were.
void choldc(rt::RMat a, Integer n, rt::RVec p);

// l (n x n) = L for the square matrix a, zeros above the diagonal. Reads a's
// upper triangle and diagonal only.
void chol_factor(rt::CRMat a, rt::RMat l);

// linv (n x n) = L^-1, lower triangular, zeros above the diagonal.
void chol_inv_factor(rt::CRMat a, rt::RMat linv);

}  // namespace num
