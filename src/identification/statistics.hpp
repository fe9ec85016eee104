// Descriptive statistics of one series of Reals: mean, standard deviation,
// sample autocovariances and autocorrelations (centred and uncentred), the
// vector of autocorrelations, a heap sort, the median and quartiles.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

Real moyenne(rt::CRVec x);
// The standard deviation with divisor n, in two passes: the mean S / n in
// double precision, then the sum of the squared deviations from it in double
// precision, rounded to a Real once. The one-pass form sqrt(D / n - (S / n)^2)
// cancels when the mean is large against the spread and can go negative (a
// NaN); the two-pass form cannot: a constant series gives exactly 0. An empty
// series gives NaN.
Real ecartype(rt::CRVec x);
Real autocovemp(rt::CRVec x, Integer k);
Real autocoremp(rt::CRVec x, Integer k);
Real autocovnc(rt::CRVec x, Integer k);
Real autocornc(rt::CRVec x, Integer k);
// g(lb + k) = autocovemp(x, k) for k = 0..size-1 (lb the lower bound of g),
// the same bits as that loop.
void autocovariances(rt::CRVec x, rt::RVec g);
// rho(lb + h - 1) = autocoremp(x, h) for h = 1..size (lb the lower bound of
// rho), the same bits as that loop; lags of n or more give 0.
void autocorrelations(rt::CRVec x, rt::RVec rho);
// rho(1..lag) = autocoremp(x, h); "lag trop grand:  lag,n" when lag >= n.
void autocorvect(rt::CRVec x, Integer lag, rt::RVec rho);
// result(1..n) = x sorted ascending.
void tritas(rt::CRVec x, rt::RVec result);
Real mediane(rt::CRVec x);
void quartiles(rt::CRVec x, Real& minimum, Real& lower, Real& median, Real& upper, Real& maximum);

}  // namespace ident
