// Gauss-Jordan elimination with full pivoting: the array form `gaussj` and
// the loop-form routines with a soft failure on the auxiliary channel.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;

// a (n x n) becomes its inverse and b (n x m, m >= 0) becomes a^-1 b. Full
// pivoting; ties go to the first candidate in column-major order. Checks the
// extents (tag "gaussj"); stops through nrerror with "gaussj: singular matrix
// (2)" on an exactly zero pivot ("(1)" guards a column pivoted twice). At a
// stop a and b hold their partly reduced state.
void gaussj(rt::RMat a, rt::RMat b);

// Loop forms: order n and m right-hand columns given explicitly, elimination
// on the leading n x n block of A and n x m block of B; ties go to the last
// candidate in row-wise order. On an exactly zero pivot, or when no
// candidate qualifies (all NaN), they write "matrice singuliere" on the
// auxiliary channel and return. An n or m beyond the arrays given (or a
// result too small) stops through assert1 with the routine's name as tag,
// instead of reaching outside the arrays.
//
// result (shape of a): the inverse in its leading n x n block, the other
// elements copied from a. On the failure it is filled with NaN.
void gj_invert(rt::CRMat a, rt::CRMat b, Integer n, Integer m, rt::RMat result);
// result (n x n, n = rows of a): the inverse; NaN on the failure.
void gj_matinv(rt::CRMat a, rt::RMat result);
// result (n x m): a^-1 b; on the failure, b's working copy as reduced so far.
void gj_solve(rt::CRMat a, rt::CRMat b, Integer n, Integer m, rt::RMat result);
// In place: a^-1 in a's leading block, a^-1 b in b's; on the failure both
// keep their partly reduced state.
void gj_inplace(rt::RMat a, rt::RMat b, Integer n, Integer m);

}  // namespace num
