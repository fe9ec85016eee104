// The standard normal and chi-square distributions: densities, distribution
// functions, an approximate chi-square distribution function and quantiles by
// bisection.
//
// Every intermediate is formed in double precision and every named variable
// of a computation is rounded to a Real when it is stored; the constants are
// Reals (2 pi is 6.2831855). The routines keep no state. `Khi2` writes its
// message as a free-form line on the results file; `repkhi2` and `quantkhi2`
// pass on those of `gammp` (see gamma.hpp); nothing stops.
#pragma once

#include "runtime/real.hpp"

namespace num {

using rt::Integer;
using rt::Real;

// A distribution function of one Real, and one of a Real and an Integer.
using RealFunction = Real (*)(Real);
using RealFunctionK = Real (*)(Real, Integer);

// The standard normal density exp(-x^2 / 2) / sqrt(2 pi).
Real densnorm(Real x);

// The standard normal distribution function by formula 26.2.17 of
// Abramowitz and Stegun (error below 7.5e-8 before the rounding to a Real);
// for x < 0 it is 1 - repnorm(-x) formed from the rounded upper value.
Real repnorm(Real x);

// The standard normal quantile: invdicho(repnorm, p).
Real quantnorm(Real p);

// The chi-square distribution function with k degrees of freedom:
// 0 when x <= 0, otherwise gammp(k / 2, x / 2); NaN for a NaN or an infinite
// x (see gammp).
Real repkhi2(Real x, Integer k);

// The chi-square density with k degrees of freedom: 0 when x <= 0, otherwise
// exp(-x/2) x^(h-1) / (Gamma(h) 2^h) with h = k / 2, the exponential rounded
// to a Real and Gamma(h) taken from fgamma. Where that form cannot be held in
// Reals (the Real exp(-x/2) below the normal range, from x of about 174 on,
// or Gamma(h) overflowing, from k = 71 on) the density is formed in
// logarithms instead, exp((h-1) ln x - x/2 - lngamma(h) - h ln 2), rather than
// returning 0 or NaN where the density is not small.
Real denskhi2(Real x, Integer k);

// An approximate chi-square distribution function: for k = 1 it is
// 2 repnorm(sqrt(x)) - 1, for k = 2 it is 1 - exp(-x/2), for k > 2 the
// approximation of Wilson and Hilferty (error below 0.02 / k). Left open and
// decided here: k < 1 writes "pb dans Khi2" and returns NaN; a negative x
// gives NaN, without a message, for k = 1 (the square root) and k > 2 (the
// real power of a negative quotient), and for k = 2 the formula's own
// negative value.
Real Khi2(Real x, Integer k);

// The chi-square quantile: invdichok(repkhi2, k, p). Quantiles above 100
// (e.g. p = 0.95 with k = 100) come out as the largest Real.
Real quantkhi2(Real p, Integer k);

// The x in [-10, 10] with F(x) = y for an increasing F, by bisection down to
// an interval narrower than 1e-4, whose midpoint is returned; a midpoint
// where F equals y exactly is returned at once. y below F(-10) gives
// -3.4028235e38 (the most negative Real), y above F(10) gives 3.4028235e38
// (the largest Real). Each comparison of the if / else-if chain
// "F(mid) = y, y < F(mid), y > F(mid)" evaluates F afresh. Decided here,
// since otherwise nothing would move the interval and the loop would never
// end: a NaN y returns NaN before F is called, and a NaN F(mid) returns NaN
// at once.
Real invdicho(RealFunction F, Real y);

// As invdicho on [-100, 100] with F(x, k).
Real invdichok(RealFunctionK F, Integer k, Real y);

}  // namespace num
