// Second-order moments of an ARMA(p,q) model
//   X(t) - a(1) X(t-1) - ... - a(p) X(t-p) = Z(t) - b(1) Z(t-1) - ... - b(q) Z(t-q),
// Z a white noise of standard deviation sigma: the weights of its infinite
// moving-average form, its autocovariances and its autocorrelations.
//
// `lagsuf` is the significant-lag count of an autocovariance sequence
// gamma(0..L): 1 + the largest lag whose |gamma| exceeds 1e-5 (as a Real,
// strictly), scanned from lag L down; L + 1 when no lag passes.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// psi(0..K) (lower bound 0, K = size - 1) receives the weights of
// X(t) = sum psi(s) Z(t-s); psi(0) = 1. Only lags 0..K are computed.
void psiarma(rt::RVec psi, rt::CRVec a, rt::CRVec b);

// gamma(0..L) (lower bound 0) receives the autocovariances for a noise of
// standard deviation sigma, and lagsuf their significant-lag count. Solves
// a (p+1) x (p+1) system with gaussj, which stops the run with its
// singular-matrix error when the AR polynomial has a root at 1 or -1.
void autocovarma(rt::CRVec a, rt::CRVec b, Real sigma, rt::RVec gamma, Integer& lagsuf);

// Scans gamma(0..L) (lower bound 0) from lag L down and sets lagsuf to
// k + 1 at the first lag k with |gamma(k)| > 1e-5; when no lag passes,
// lagsuf keeps the value it had on entry.
void significant_lags(rt::CRVec gamma, Integer& lagsuf);

// rho(1..L) receives gamma(k) / gamma(0) for a noise of unit variance, and
// lagsuf the count of gamma(0..L). When gamma(0) is not positive (a
// non-stationary AR part) it writes "pb dans autocorarma: gamma(0)=" and the
// value on the results file and leaves rho untouched.
void autocorarma(rt::CRVec a, rt::CRVec b, rt::RVec rho, Integer& lagsuf);

}  // namespace ident
