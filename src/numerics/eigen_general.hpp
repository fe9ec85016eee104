// Eigenvalues of a general real matrix: balancing by powers of 2, reduction
// to upper Hessenberg form by stabilised elimination, and the Francis
// double-shift QR iteration, with the spectral radius and the vector of
// eigenvalues on top.
//
// Every named quantity is a Real (but in the second attempt of
// `spectral_radius`, below); each expression is evaluated in double precision
// and rounded when stored. `balance_matrix`, `hessenberg_form` and
// `hqr` work on the leading n x n block of their argument (n given) and never
// change the argument; their matrix results have the argument's full shape,
// elements outside the leading block copied unchanged.
//
// An order n outside 1..min(rows, cols), a matrix that is not square where
// one is needed, or a result of the wrong shape is a programming error: it
// stops through `assert_eq2` (tag: the routine's name) before anything is
// written.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

// result (shape of a) = a with its leading n x n block balanced: sweeps over
// i = 1..n rescale row i by 1/f and column i by f (f a power of 2, radix 2,
// acceptance 0.95) until a sweep rescales nothing, so the block keeps its
// eigenvalues. The off-diagonal sums of a row and its column are Real running
// sums. A row or column whose sum is 0, infinite or NaN is left alone (an
// infinite column sum could never be brought into range).
void balance_matrix(rt::CRMat a, Integer n, rt::RMat result);

// result (shape of a) = a balanced, then reduced on its leading block to
// upper Hessenberg form by elimination with partial pivoting (the first
// largest magnitude wins). The multipliers stay below the subdiagonal; `hqr`
// never reads them.
void hessenberg_form(rt::CRMat a, Integer n, rt::RMat result);

// The eigenvalues of the upper Hessenberg leading n x n block of h by the
// double-shift QR iteration on a work copy. result (length rows(h)): entry i
// the eigenvalue (or one of a complex pair) split off at diagonal position i,
// unsorted; entries n+1..rows(h) are (NaN, NaN).
// When 30 double-shift steps at one position split nothing off, it writes
// "hqr fails: too many iterations" on the auxiliary channel and returns: the
// eigenvalues found so far stand in entries e+1..n and the entries 1..e not
// found are (NaN, NaN).
void hqr(rt::CRMat h, Integer n, rt::VectorView<rt::Complex> result);

// The largest modulus of the eigenvalues of the square matrix a (hqr on
// hessenberg_form(a)); each modulus is rounded to a Real. When `hqr` gives up
// (its message on the auxiliary channel is the only one), the radius is
// computed again from a by the same balancing, elimination and double-shift
// QR iteration carried out in double precision, with a bound of 300 steps at
// one position, and rounded to a Real once at the end. NaN when a modulus is
// NaN (a matrix holding a NaN) or when the second attempt gives up too, so a
// caller comparing the result with 1 reads "not below 1".
Real spectral_radius(rt::CRMat a);

// result (length rows(a)) = the eigenvalues of the square matrix a in hqr's
// order, with hqr's failure handling.
void eigenvalues_general(rt::CRMat a, rt::VectorView<rt::Complex> result);

}  // namespace num
