// Moment theory of a GARCH(p,q) noise (see garch_state.hpp for the model and
// its state recursion): the second-order stationarity and fourth-moment
// flags, and the exact second-order moments, autocovariances,
// autocorrelations and partial autocorrelations of the squared noise Z(t)^2,
// from the vector representation of the recursion.
//
// Notation: q = size(alpha), p = size(beta), m = q + p, M = m^2, and
// R = 1 - sum alpha - sum beta (see one_minus_sums), so that omega / R is the
// mean of Z(t)^2 and of h(t).
//
// Diagnostics are free-form lines on the results file; none stops the run and
// the caller is not told. An output a routine returns without filling keeps
// what it held: NaN in fresh storage. After autocov2 has reported R <= 0,
// autocor2 writes NaN into rho2 and variance2 (the autocovariances it divides
// were never computed), and autocorpar2 leaves r2 NaN whenever autocor2 filled
// nothing.
#pragma once

#include <array>
#include <string>

#include "models/garch_state.hpp"
#include "runtime/array.hpp"

namespace models {

// A three-character flag, "yes" or "no " (n, o, blank); readers compare all
// three characters with "yes".
using yesno = std::array<char, 3>;
inline constexpr yesno kYes{'y', 'e', 's'};
inline constexpr yesno kNo{'n', 'o', ' '};
inline bool is_yes(const yesno& flag) { return flag == kYes; }
inline std::string text_of(const yesno& flag) { return std::string(flag.begin(), flag.end()); }

// flag = "yes" when the model is second-order stationary: the sum of alpha
// rounded to a Real, plus the sum of beta in double, is strictly below 1
// ("no " also for NaN).
void statgarch(yesno& flag, rt::CRVec alpha, rt::CRVec beta);

// flag = "yes" when E Z(t)^4 is finite: the spectral radius of E[A (x) A]
// is strictly below 1 ("no " also for NaN, which an eigenvalue iteration that
// fails gives). An empty alpha gives "yes" at once.
void mom4garch(yesno& flag, rt::CRVec alpha, rt::CRVec beta, Real kappa);

// mom2(0..L) (numbered from 0 whatever the caller's numbering, L = size - 1)
// receives E[Z(t)^2 Z(t-h)^2]: mom2(0) by solving
//   (I - E[A (x) A]) v(0) = E[b (x) b] + (E[A (x) b] + E[b (x) A]) mu
// through matinv, then v(h) = (E A (x) I) v(h-1) + Eb (x) mu, mom2(h) = v(h)(1).
// Writes "pb dans calmom2: un-sum(alpha(1:q))-sum(beta(1:p))=" and R when
// R <= 0, else "pb dans calmom2: q=" and 0 for an empty alpha, and then fills
// nothing; an empty mom2 is left as it is. matinv stops the run with
// "singular matrix in ludcmp" when I - E[A (x) A] has a row of zeros.
void calmom2(rt::RVec mom2, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa);

// gamma2(0..L) (numbered from 0) receives mom2(h) - (omega/R)^2, and lagsuf
// the significant-lag count of gamma2; when no lag passes 1e-5, lagsuf keeps
// the value the caller set. An empty alpha writes "pb dans autocov2: q=" and
// 0 without calling calmom2; R <= 0 writes calmom2's line, then
// "pb dans autocov2: un-sum(alpha(1:q))-sum(beta(1:p))=" and R. Either way
// gamma2 and lagsuf are left as they were.
void autocov2(rt::RVec gamma2, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Integer& lagsuf);

// rho2(1..K) (numbered from 1) receives gamma2(h) / gamma2(0), variance2
// gamma2(0), lagsuf as autocov2 leaves it (over lags 0..K). An empty alpha
// writes "pb dans autocor2: q=" and 0 and changes nothing; K = 0 returns at
// once, silently; gamma2(0) = 0 writes "pb dans autocor2: mom2(0)=" and 0.0
// and leaves rho2 and variance2. After autocov2's R <= 0 lines, rho2 and
// variance2 receive NaN.
void autocor2(rt::RVec rho2, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Real& variance2,
              Integer& lagsuf);

// r2(1..K) receives the partial autocorrelations of Z(t)^2: autocor2, then
// the Durbin-Levinson recursion autocorpar. When autocor2 fills nothing (and
// writes its line), r2 receives NaN.
void autocorpar2(rt::RVec r2, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa);

// An entry point of the library that does nothing.
void procvide();

}  // namespace models
