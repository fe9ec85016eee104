// AR approximation by the Durbin-Levinson recursion with BIC, the Bartlett
// matrix of an ARMA model and the generalised Bartlett covariance of the
// sample autocorrelations.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// The whole estimator: rho(1..K), its covariance v (K x K), the order of the
// AR approximation, the order s of the AR fitted to the squared innovations
// and innov(ordre+1..n). methode = 1 takes the plain Bartlett matrix.
void bartlettgen(rt::CRVec x, rt::RMat v, rt::RVec rho, Integer lagmax, Integer ordremax, Integer& ordre,
                 Integer& s, rt::RVec innov, Integer methode);

// Durbin-Levinson recursion with BIC on g(0..M) (lower bound 0) of a series of
// length n_series; a(1..ordre) receives the chosen coefficients.
void ordrear(Integer n_series, rt::CRVec g, rt::RVec a, Integer& ordre);

}  // namespace ident
