// Simulated paths: an ARMA filter, an AR path, a GARCH noise, an ARMA path
// driven by a GARCH noise and a finite Markov chain.
//
// The ARMA model is X(t) - a(1) X(t-1) - ... - a(p) X(t-p)
//   = Z(t) - b(1) Z(t-1) - ... - b(q) Z(t-q),
// the GARCH noise Z(t) = sqrt(h(t)) e(t) with e standard normal and
//   h(t) = omega + alpha(1) Z(t-1)^2 + ... + alpha(Q) Z(t-Q)^2
//               + beta(1) h(t-1) + ... + beta(P) h(t-P).
// Coefficient arrays are numbered from 1 and may be empty. Every path starts
// from zero pre-sample values and draws from the one uniform sequence of
// random_variates.hpp, so equal calls from equal generator states give equal
// paths. Work storage is obtained and released by each call.
//
// Outputs are written only where the caller's storage exists: an n beyond
// size(X) fills X completely and drops the rest of the path.
#pragma once

#include "runtime/array.hpp"

namespace models {

using rt::Integer;
using rt::Real;

// X(1..N), N = size(X), receives the ARMA filter of e with noise scale sigma
// around the level mu: for t = 1..N, X(t) = sigma e(t), then + a(i) X(t-i)
// for i = 1..p and - b(j) sigma e(t-j) for j = 1..q, leaving out terms before
// t = 1; each term is added to the Real X(t) as it comes. mu is added to
// every X(t) after the whole recursion. Needs size(e) >= N; when e is shorter
// only X(1..size(e)) is computed and the rest of X is left untouched. Draws
// nothing.
void filtarma(rt::CRVec a, rt::CRVec b, Real sigma, Real mu, rt::CRVec e, rt::RVec X);

// Z(1..n) receives a GARCH noise path: tirbruit(e, flag, n + 5000), then h(t)
// and Z(t) for t = 1..n + 5000 (h(t) summed in double precision, omega, the
// alpha terms in increasing i, then the beta terms), and the first 5000
// values dropped. A non-zero flag gives a path of zeros and draws nothing.
void simgarch(rt::RVec Z, Real omega, rt::CRVec alpha, rt::CRVec beta, Integer flag, Integer n);

// X(1..n) receives an AR(p) path with unit normal noise: for t = 1..n + 500,
// Y(t) = tirnorm() + sum a(i) Y(t-i) (in double precision), and the first 500
// values dropped.
void simar(rt::RVec X, rt::CRVec a, Integer n);

// X(1..n) receives an ARMA path driven by a GARCH noise: simgarch draws
// nburn + n noise values (after its own 5000 dropped ones), filtarma filters
// them with sigma = 1 and mu = 0, and the first nburn values are dropped.
// kappa (the noise's fourth moment in the model's description) is not read.
// A negative nburn gives X(i) = 0, the pre-sample value, for nburn + i < 1.
void simmodele(rt::CRVec a, rt::CRVec b, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Integer nburn,
               Integer n, rt::RVec X);

// X(-49..n) receives a path of the Markov chain with states 1..S, transition
// matrix P (row = current state, column = next state) and initial
// distribution pi0(1..S). Each state takes one draw U, compared as a Real with
// the Real running sum of the probabilities of its row: the first k with
// U < sum(1..k) is the next state, S when none is. X(-49..0) are the 50
// burn-in states. Needs S >= 1, P at least S x S and pi0 at least S long;
// probabilities beyond the extents count as 0, and a state outside the rows
// of P (only when S < 1) is followed by S, one draw each time. X is numbered
// from -49 whatever the caller's numbering; only the elements that it holds
// are written.
void simmarkov(rt::CRMat P, rt::CRVec pi0, Integer S, Integer n, rt::IVec X);

}  // namespace models
