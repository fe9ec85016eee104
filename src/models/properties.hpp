// The printout of the theoretical properties of an ARMA(p,q) model driven by
// a GARCH(P,Q) noise, for a caller of the model library (typically with what
// the model-entry dialogue returned).
#pragma once

#include "runtime/array.hpp"

namespace models {

using rt::Integer;
using rt::Real;

// Writes on the results file, in this order: whether the noise has a finite
// fourth moment (mom4garch); the infinite MA and AR forms up to lag 9
// (psiarma, then psiarma with a and b exchanged); the autocovariances
// gamma(0..K) (autocovarma with sigma), autocorrelations and partial
// autocorrelations of X; those of the squared noise (autocov2, autocor2,
// calautocorpar); the generalised Bartlett matrix (bartlettgarch with lagmax,
// print_matrix) with its two significant-lag counts; and the 95% intervals
// that a realisation of length n would give the autocorrelations and, with
// covautocorpar, the partial autocorrelations. Each block is computed where
// it stands, so the diagnostics of its routine come just before it.
//
// Preconditions: alpha not empty and K >= 1 (as the dialogue ensures), and
// those of the routines called. Every work array starts as NaN, so a block
// whose routine reported a failure and filled nothing prints NaN.
//
// Stops the run early (rt::stop, one-blank stop text): when the fourth moment is not finite,
// after an empty line and "Le bruit possede des moments à l'ordre 2 mais pas
// à l'ordre 4" or "Le bruit ne possede pas de moments d'ordre 2" (statgarch);
// when n <= 0, after the heading of the first interval table, with
// "n doit etre >= 0". Returns normally after a complete printout.
//
// The work storage (K + 1 autocovariances, K x K matrices) is obtained on
// entry: a K it cannot hold ends the run with the memory failure before
// anything is written.
void ecrproprietes(rt::CRVec a, rt::CRVec b, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Integer k,
                   Real sigma, Integer n, Integer lagmax);

}  // namespace models
