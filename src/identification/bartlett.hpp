// AR approximation by the Durbin-Levinson recursion with BIC, the Bartlett
// matrix of an ARMA model and the generalised Bartlett covariance of the
// sample autocorrelations.
//
// Every K x K result is symmetric: element (i, j), i <= j, is accumulated in
// the output element itself and copied to (j, i). Diagnostics are free-form
// lines on the results file; a routine that returns early leaves the outputs
// it did not reach as they were (NaN in fresh storage).
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// The whole estimator, on the centred series x(1..n): rho(1..K) receives the
// sample autocorrelations and v (K x K) the covariance of sqrt(n) times
// them; ordre and innov(ordre+1..n) the AR approximation chosen by BIC up to
// ordremax and its innovations; s the order of the AR fitted to the squared
// innovations. methode = 1 takes the plain Bartlett matrix of the
// approximation (v = B, s = 0). Early returns, each after its line:
// ordremax >= n ("ordremax trop grand: ordremax,n=", nothing written, ordre
// untouched); ordremax >= n - ordre + 1 (v and s not written); lagmax < K and
// a weight sequence still significant at lagmax (v not written).
void bartlettgen(rt::CRVec x, rt::RMat v, rt::RVec rho, Integer lagmax, Integer ordremax, Integer& ordre,
                 Integer& s, rt::RVec innov, Integer methode);

// Durbin-Levinson recursion with BIC on g(0..M) (lower bound 0), the
// autocovariances of a series of length n_series. ordre receives the order
// in 0..M with the smallest ln v(k) + k ln(N)/N (ties and NaN keep the lower
// order) and a(1..ordre) its coefficients; a(ordre+1..M) is not touched.
void ordrear(Integer n_series, rt::CRVec g, rt::RVec a, Integer& ordre);

// AR approximation of x(1..n) from its autocovariances gx(0..M): ordre and
// the coefficients by ordrear, b (K x K) the Bartlett matrix of the fitted AR
// with rhomod(0..lagmax) its autocorrelations and lagsuf their count, and
// innov(ordre+1..n). When lagsuf > lagmax it writes "Il Faudrait prendre
// lagmax>" and lagsuf, and still computes the innovations, which do not
// depend on lagmax.
void approxar(rt::CRVec x, rt::CRVec gx, rt::RMat b, Integer lagmax, Integer& ordre, rt::RVec innov,
              rt::RVec rhomod, Integer& lagsuf);

// Bartlett matrix w (K x K) of the ARMA model (a, b): rhomod(0..L) (lower
// bound 0) receives its autocorrelations, rhomod(0) = 1, and lagsuf their
// count; w is the Bartlett sum of rhomod with range min(L, lagsuf). When
// L < K it writes "lagmax trop petit:  lagmax,lag" with L and K and leaves w.
void bartlettarma(rt::CRVec a, rt::CRVec b, rt::RMat w, rt::RVec rhomod, Integer& lagsuf);

// As approxar, without comparing lagsuf with lagmax, and ending with the
// line "moyenne des carres des residus=" and the mean square of the
// innovations. When ordremax >= n it writes "ordremax trop grand:
// ordremax,n=" and returns without writing anything else.
void residusar(rt::CRVec x, rt::RMat b, Integer lagmax, Integer ordremax, Integer& ordre, rt::RVec innov,
               Integer& lagsuf);

// Bartlett matrix w (K x K) of the sample autocorrelations r(1..lagmax) of
// x, range lagmax. lagmax < K writes "lagmax trop petit:  lagmax,lag" and
// leaves w; lagmax >= n makes autocorvect write its own line, and the sum
// then runs on NaN autocorrelations.
void bartlettemp(rt::CRVec x, rt::RMat w, Integer lagmax);

// Bartlett sum of the autocorrelations r(0..L) (lower bound 0) with range
// P <= L, for the K x K matrix w (K <= L); every index is read as its
// absolute value. For i <= j it adds, for k = -P..P:
//   2 r(k)^2 r(i) r(j);  -2 r(k) r(i) r(k+j) if k+j <= P;
//   -2 r(k) r(j) r(k+i) if k+i <= P;  r(k) r(k+j-i) if |k+j-i| <= P;
//   r(k) r(k-j-i) if k-j-i >= -P;
// rounding the element to a Real after each term.
void bartlett_sum(rt::CRVec r, Integer range, rt::RMat w);

// Weighted Bartlett sum of h(0..U) with weights l(0..U) (lower bounds 0),
// range P <= U and bound U, for the K x K matrix w (K <= U). For i <= j it
// adds, for k = -P..P, l(k) times:
//   2 h(k)^2 h(i) h(j);  -2 h(k) h(i) h(k+j) if k+j <= U;
//   -2 h(k) h(j) h(k+i) if k+i <= U;  h(k+i) h(k+j) if k+i <= U and k+j <= U;
//   h(k+i) h(k-j) if k+i <= U and k-j >= -U;
// rounding the element to a Real after each term.
void weighted_bartlett_sum(rt::CRVec h, rt::CRVec l, Integer range, Integer bound, rt::RMat w);

}  // namespace ident
