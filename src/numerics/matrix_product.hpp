// The matrix products every routine of the libraries shares, so that one
// order of operations serves all of them.
//
// Each element of a product is accumulated over the inner index in increasing
// order, starting from 0, the running sum rounded to a Real after each
// multiply-add carried out in double precision. The matrix-vector product
// goes column by column in the same way and passes over the columns whose
// vector element is zero. Transposes are exact copies. Operands may carry any
// lower bounds and leading dimensions; the result must not share storage with
// an operand. Mismatched extents are a programming error: they stop through
// `assert_eq2` with the routine's name as tag before anything is written.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

// out (m x p) = x (m x n) y (n x p).
void matmul(rt::CRMat x, rt::CRMat y, rt::RMat out);
// out (n x m) = x' for x (m x n).
void transpose(rt::CRMat x, rt::RMat out);
// out (m) = a (m x n) v (n): out starts at 0 and, for each column j with
// v(j) != 0 in increasing order, every out(i) becomes out(i) + a(i, j) v(j),
// rounded to a Real.
void matvec_by_columns(rt::CRMat a, rt::CRVec v, rt::RVec out);

// Owning-result forms, numbered from 1.
rt::Matrix<Real> matmul(rt::CRMat x, rt::CRMat y);
rt::Matrix<Real> transpose(rt::CRMat x);

}  // namespace num
