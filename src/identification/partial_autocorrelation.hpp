// Partial autocorrelations by the Durbin-Levinson recursion and their
// covariance by the delta method.
//
// rho(1..K) are autocorrelations at lags 1..K (rho(0) = 1 implied); the
// partial autocorrelation of lag k is phi(k,k), the last coefficient of the
// best linear predictor of order k. A sequence that is not positive definite
// (a zero denominator) gives infinities or NaN, which propagate; nothing is
// reported.
#pragma once

#include "runtime/array.hpp"

namespace ident {

// r(1..h), h = size(r), from rho(1..h) (rho may be longer). h = 0 reads and
// writes nothing.
void autocorpar(rt::CRVec rho, rt::RVec r);

// j (K x K, K = size(rho)) receives the Jacobian dr(k)/drho(m), lower
// triangular, by differentiating the recursion.
void jacautocorpar(rt::CRVec rho, rt::RMat j);

// r(1..K) and covr = J covrho J', J = dr/drho, K = size(rho).
void covautocorpar(rt::CRVec rho, rt::CRMat covrho, rt::RVec r, rt::RMat covr);

// r(1..K), K = size(rho).
void calautocorpar(rt::CRVec rho, rt::RVec r);

}  // namespace ident
