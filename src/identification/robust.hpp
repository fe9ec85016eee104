// Very robust covariance of the sample autocorrelations through the spectral
// density at frequency zero of a vector autoregression of the lagged products,
// and the autocorrelations of an AR approximation of a series.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// rho(1..K) = the sample autocorrelations of x (whole-series mean, divisor
// n), covrho (K x K) = their covariance (of sqrt(n) times the estimates) by
// the delta method from the long-run covariance of the lagged products
// x(t) x(t+h), h = 0..K, t = 1..n-K, given by a vector autoregression of
// order p in 0..max(rmax, 0) chosen by BIC (critere = 2) or AIC (any other
// value) among the orders whose fit can be regular (see ordrevar). K is the size of rho; covrho must be K x K (not checked). x is used
// as it is: it is neither centred nor scaled.
// Writes "rmax trop petit" on the console when rmax is negative and goes on
// with p = 0. A series of at most K+1 values, or one whose lagged products are
// constant, stops with "singular matrix in ludcmp" (through nrerror) before
// anything is written.
void covacfrob(rt::CRVec x, Integer& p, Integer rmax, rt::RMat covrho, rt::RVec rho, Integer critere);

// omega (d x d) = the long-run covariance of the rows of the N x d matrix y
// through the autoregression of order p fitted to them by Whittle's recursion
// (its spectral density at frequency zero): (I - sum A_j)^-1 S (I - sum A_j)^-T. For p <= 0 it is the mean of
// the outer products of the rows of y, which are not centred here. Stops as
// whittle and matinv do.
void densspec0(rt::CRMat y, Integer p, rt::RMat omega);

// rho(1..L) = the autocorrelations of the autoregression fitted to x by the
// Durbin-Levinson recursion with BIC, of order at most min(n/2, 30). When the
// fitted model is not stationary, autocorarma writes its diagnostic and rho is
// left as it was.
void autocorapprox(rt::CRVec x, rt::RVec rho);

}  // namespace ident
