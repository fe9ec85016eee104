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
//
// The product runs on the widest vector unit of the processor: several rows
// of a column advance together, each lane by its own step in the order above,
// with no fused multiply-add, so every width gives the bits of the plain loop
// (the `scalar` width), NaN payloads aside: when two different NaNs meet in
// a sum, which one it keeps follows the operand order the compiler chose, in
// the plain loop as in the kernels.
//
// A large product shares whole columns of its result out among the workers
// (numerics/worker_pool.hpp), so its bits do not depend on their number.
#pragma once

#include "numerics/kernel_width.hpp"
#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

// out (m x p) = x (m x n) y (n x p), on the widest kernel width.
void matmul(rt::CRMat x, rt::CRMat y, rt::RMat out);
// The same on kernel width w (the plain loop for `scalar`, and for a width
// this processor lacks). Works on packed copies of x and y.
void matmul(rt::CRMat x, rt::CRMat y, rt::RMat out, KernelWidth w);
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
