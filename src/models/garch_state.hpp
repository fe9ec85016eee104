// The vector representation of a GARCH(p,q) noise
//   Z(t) = h(t)^(1/2) e(t),
//   h(t) = omega + alpha(1) Z(t-1)^2 + ... + alpha(q) Z(t-q)^2 + beta(1) h(t-1) + ... + beta(p) h(t-p),
// e(t) i.i.d., centred, symmetric, E e^2 = 1 and E e^4 = kappa.
//
// A GARCH noise (`modelegarch`) travels as the four arguments omega, alpha,
// beta, kappa, in that order: omega > 0, alpha(1..q) with q >= 1, beta(1..p)
// possibly empty, kappa >= 1; nothing here checks their signs. Its standard
// deviation `sigma` = sqrt(omega / (1 - sum alpha - sum beta)) is a plain
// Real that the model-entry dialogue computes.
//
// The state S(t) = (Z(t)^2, ..., Z(t-q+1)^2, h(t), ..., h(t-p+1)) of length
// m = q + p obeys S(t) = A(t) S(t-1) + b(t), A(t) = e(t)^2 matalea + matfixe.
// Kronecker products and their expectations have M = m^2 rows.
#pragma once

#include "runtime/array.hpp"

namespace models {

using rt::Integer;
using rt::Real;

// m x m (m = size(alpha) + size(beta)), numbered from 1: row 1 =
// (alpha, beta), every other element 0.
void matalea(rt::CRVec alpha, rt::CRVec beta, rt::RMat out);

// m x m, numbered from 1: row q+1 = (alpha, beta) when p > 0; 1.0 at
// (i+1, i) for i = 1..q-1 and at (q+j+1, q+j) for j = 1..p-1; 0 elsewhere.
void matfixe(rt::CRVec alpha, rt::CRVec beta, rt::RMat out);

// E[A (x) A] (M x M, numbered from 1) from ma = matalea and mf = matfixe
// (m x m): ma (x) mf + mf (x) ma + mf (x) mf + kappa ma (x) ma, each element
// summed in double precision in that order (every Kronecker element already a
// Real) and rounded once.
void expected_kron_square(rt::CRMat ma, rt::CRMat mf, Real kappa, rt::RMat out);

// 1 - sum alpha - sum beta in double precision, with the sum of alpha rounded
// to a Real and the sum of beta kept in double (each sum accumulated in
// double): the R of the moment routines.
double one_minus_sums(rt::CRVec alpha, rt::CRVec beta);

// m = size(alpha) + size(beta), the length of the state, and M = m^2, that
// of its Kronecker square; the memory failure when an Integer cannot count
// them (no M x M matrix could be held then).
Integer state_length(rt::CRVec alpha, rt::CRVec beta);
Integer kron_length(Integer m);

// The sum of v accumulated in double precision, not rounded.
double sum_of(rt::CRVec v);

}  // namespace models
