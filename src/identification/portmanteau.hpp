// Portmanteau tests of whiteness from the first K sample autocorrelations or
// partial autocorrelations: Ljung-Box, a Box-Pierce test with
// heteroscedasticity-robust variances, and the same two ideas on the partial
// autocorrelations.
//
// x is the series (n = size(x)), left unchanged. The autocorrelations rho(h)
// = autocoremp(x, h) centre it on its mean; the robust variance of lag h does
// not:
//   tau(h) = [sum over t = 1..n-h of (x(t) x(t+h))^2] / (n - h) / gamma(0)^2,
// gamma(0) = autocovemp(x, 0), each square rounded to a Real, the sum taken
// in double and rounded, the quotient by n - h rounded, then divided by
// gamma(0)^2 (formed in double). So shifting x by a constant leaves rho
// unchanged and changes tau.
//
// Every p-value is 1 - repkhi2(Q, K), the upper tail of the chi-square
// distribution with K degrees of freedom. Outputs go into the caller's
// storage, numbered as the caller's views are; each routine writes elements
// 1..K (or 1..L) of them and nothing else.
//
// The caller keeps 1 <= K < n. A zero gamma(0) or tau(h) gives infinities or
// NaN in Q and pval without a message. An output shorter than the routine
// writes is a programming error: the routine stops through assert1, with its
// own name as tag, before anything is written.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// Ljung-Box: rho(1..K); v(1..K) all 1; Q = sum of n (n+2)/(n-k) rho(k)^2
// over k = 1..K, each term in double, the running sum rounded after each
// addition; pval.
void portlb(rt::CRVec x, Integer K, rt::RVec rho, rt::RVec v, Real& Q, Real& pval);

// Robust Box-Pierce: rho(1..K); tau(1..K); S = sum of rho(h)^2 / tau(h),
// rounded after each addition; Q = n S; pval.
void portrob(rt::CRVec x, Integer K, rt::RVec rho, rt::RVec tau, Real& Q, Real& pval);

// rho(1..K), and W (at least K x K): every element 0 except W(h, h) =
// tau(h), h = 1..K.
void varrobacf(rt::CRVec x, Integer K, rt::RVec rho, rt::RMat W);

// Robust test on the partial autocorrelations, L = size(r) >= K: r(1..L)
// the partial autocorrelations of rho(1..L) and covr (L x L) = J W J', J
// their Jacobian, W the robust variances of varrobacf; Q = y' Winv y with
// y = sqrt(n) r(1..K) and Winv the inverse of W's leading K x K block, i.e.
// n times the sum of r(h)^2 / tau(h); pval. A tau(h) of 0 with h <= K makes
// that block singular: the stop "singular matrix in ludcmp" of matinv. The
// statistic weighs r by the robust variances of the autocorrelations, not by
// covr, which is returned for the caller's use.
void portpacrob(rt::CRVec x, rt::RVec r, Integer K, rt::RMat covr, Real& Q, Real& pval);

// Box-Pierce on the partial autocorrelations, K = size(r): r(1..K) and covr
// (K x K) = J J'; Q = sum of n r(h)^2, rounded after each addition; pval.
void portpac(rt::CRVec x, rt::RVec r, rt::RMat covr, Real& Q, Real& pval);

}  // namespace ident
