// Small dense-matrix helpers, vec/vech with the duplication and elimination
// matrices, Kronecker products and the matrix printout. Every routine that
// returns an array fills storage of the stated shape that the caller provides.
//
// vec(A) stacks the columns of A; vech(A) the parts on and below the diagonal,
// column by column, A(i, j) (i >= j) at i + (j-1)(2n-j)/2. Dn vech(A) = vec(A)
// for symmetric A, Ln vec(A) = vech(A). A (x) B is made of the blocks
// A(i, j) B; a Vector operand counts as one column. Every product of two
// Reals is rounded once to a Real.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

void zero_matrix(rt::RMat m);                                       // every element 0
void identity_matrix(Integer n, rt::RMat result);                   // n x n; n <= 0 writes nothing
void diag_matrix(rt::CRVec v, rt::RMat result);                     // n x n
void dyadic_product(rt::CRVec a, rt::CRVec b, rt::RMat result);     // m x p
void hadamard_v(rt::CRVec x, rt::CRVec y, rt::RVec result);         // length of x
void vectorize(rt::CRMat a, rt::RVec result);                       // m n
void half_vectorize(rt::CRMat a, rt::RVec result);                  // n(n+1)/2
void duplication_matrix_t(Integer n, rt::RMat result);              // n(n+1)/2 x n^2
void elimination_matrix(Integer n, rt::RMat result);                // n(n+1)/2 x n^2
void kron_vv(rt::CRVec x, rt::CRVec y, rt::RVec result);
void kron_vm(rt::CRVec x, rt::CRMat b, rt::RMat result);
void kron_mv(rt::CRMat a, rt::CRVec y, rt::RMat result);
void kron_mm(rt::CRMat a, rt::CRMat b, rt::RMat result);
// Sum of the diagonal with a running Real sum. A matrix that is not square
// writes "erreur dans trace" on the auxiliary channel and yields NaN.
Real trace(rt::CRMat a);
// Sums of magnitudes, accumulated in double and rounded once; 0 when empty.
Real abs_sum_m(rt::CRMat a);
Real abs_sum_v(rt::CRVec v);
// Writes a on the results file, one record "(1x,40(f7.3,1x))" per row: a row
// of more than 40 values goes on over further lines without the leading
// blank; a row without columns is an empty line.
void print_matrix(rt::CRMat a);

}  // namespace num
