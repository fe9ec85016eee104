// Theoretical generalised Bartlett matrix of an ARMA model driven by GARCH
// noise: the asymptotic covariance of sqrt(n) times the sample
// autocorrelations of a realisation.
#pragma once

#include "runtime/array.hpp"

namespace models {

using rt::Integer;
using rt::Real;

// v (K x K, symmetric) = kappa_g WS + B for the ARMA model (a, b) (sign
// convention of ident::autocovarma) with GARCH noise (omega, alpha, beta,
// kappa):
//  - B, the Bartlett matrix of the ARMA part with its autocorrelations
//    rhomod(0..lagmax), from ident::bartlettarma, which sets lagsuf1;
//  - rho2(1..lagmax) and variance2 from autocor2, rho2(0) = 1, lagsuf2 the
//    count of the squared noise;
//  - kappa_g = variance2 / s2^2, s2 = omega / (1 - sum alpha - sum beta), the
//    two sums in double precision, s2 rounded to a Real;
//  - WS, the weighted Bartlett sum of rhomod with weights rho2, range
//    min(lagmax, max(lagsuf1, lagsuf2)) and bound lagmax.
// lagsuf1 and lagsuf2 start at lagmax + 1. When lagmax < K, bartlettarma and
// then this routine each write "lagmax trop petit:  lagmax,lag" with lagmax
// and K, and v is left as it was. The diagnostics of autocor2 and
// autocorarma are passed over: the autocorrelations or variance they leave
// unwritten are NaN and flow into v as NaN.
void bartlettgarch(rt::CRVec a, rt::CRVec b, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, rt::RMat v,
                   Integer lagmax, Integer& lagsuf1, Integer& lagsuf2);

}  // namespace models
