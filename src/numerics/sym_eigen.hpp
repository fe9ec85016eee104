// Eigen-decomposition A = V D V' of a symmetric Real matrix: Householder
// reduction to tridiagonal form with the transformations accumulated, then
// the QL iteration with implicit shifts; and the matrix functions V D^-1 V',
// V D^-1/2 V' and V D^1/2 V' built on it.
//
// Every running sum is a Real, rounded after each addition; expressions are
// evaluated in double precision and rounded when stored. Matrix products are
// num::matmul's (inner index in increasing order, Real running sum).
//
// An order of 0, a matrix that is not square, or an argument or result whose
// extents do not match the order stops through `assert_eq2` (tag: the
// routine's name) before anything is written.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

// In place, n = rows of the square matrix a: reduces a to tridiagonal form
// by Householder reflections read from its lower triangle; a becomes the
// orthogonal matrix Q of the reduction, d(1..n) the diagonal and e(1..n) the
// subdiagonal of Q' A Q (e(k) couples rows k-1 and k, e(1) = 0).
void tridiag_householder(rt::RMat a, rt::RVec d, rt::RVec e);

// QL iteration with implicit shifts on the tridiagonal matrix (d, e) as
// tridiag_householder leaves it (n = size of d; e of size n is shifted down
// by one on entry and used as work storage). d becomes the eigenvalues,
// unsorted; z (n x n) is multiplied on the right by the rotations, so that
// z = Q gives the eigenvectors of A as its columns. Nothing is done for n = 1.
// An eigenvalue that has taken 30 iterations without splitting off writes
// "too many iterations" on the results file once. The iteration then gets 30
// more steps for it; if it still has not split off, its value and its
// vector's entries stay as the last step left them, nothing more is written,
// and the iteration goes on with the next eigenvalue, so every run ends.
void tridiag_ql(rt::RVec d, rt::RVec e, rt::RMat z);

// v (n x n) receives the eigenvectors as columns and dm (n x n) the diagonal
// matrix of the eigenvalues (dm(k,k) belongs to column k of v, in the order
// the QL iteration leaves them), zeros elsewhere, so that a = v dm v'. Reads
// the lower triangle and the diagonal of a only.
void sym_eigen(rt::CRMat a, rt::RMat v, rt::RMat dm);

// result (n x n) = V f(D) V', formed as V (f(D) V'), for f(x) = 1/x,
// sqrt(1/x) and sqrt(x) respectively. A zero eigenvalue gives infinities
// and NaNs, a negative one NaNs (sym_inv_sqrt, sym_sqrt); nothing is
// reported.
void sym_inverse(rt::CRMat a, rt::RMat result);
void sym_inv_sqrt(rt::CRMat a, rt::RMat result);
void sym_sqrt(rt::CRMat a, rt::RMat result);

}  // namespace num
