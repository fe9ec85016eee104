// The corner method: studentised corner tables and candidate ARMA and GARCH
// orders written on the results file.
//
// Both methods studentise the corner table of rho(1..K) (corner_table.hpp),
// write its triangle, and for ten significance levels, from 0.2 down to
// 0.00001, write the corners (p,q) beyond which every studentised
// determinant is insignificant. The ARMA method lists the corners as
// ARMA(P,Q) orders. The GARCH method runs on the autocorrelations of the
// squared series, whose GARCH(p,q) noise is an ARMA(max(p,q), p) series: it
// keeps the corners (P,Q) with P >= 1 and Q <= P, and translates a corner (P,Q) into GARCH(Q,P) when Q < P and into
// GARCH(P,1), ..., GARCH(P,P) when Q = P.
//
// A studentised table t is K x K+1 with rows numbered from 1 and columns from
// 0; only its triangle 1 <= j <= K-i+1 is read. A search matrix S is K x K,
// numbered from 1, holding columns 1..K of t and 0 outside i + j <= K + 1.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

// The whole ARMA method: studentised table of rho (covariance covrho of
// sqrt(n) times the estimates, at least K x K), the table and the ten lists.
void coinarma(rt::CRVec rho, rt::CRMat covrho, Integer n);
// The whole GARCH method on the autocorrelations of the squared series.
void coingarch(rt::CRVec rho, rt::CRMat covrho, Integer n);

// Write the triangle of t: a header of column labels 1..K and one row per
// order i with t(i,1..K-i+1), the ARMA and the GARCH headings.
void ecrcoin(rt::CRMat t);
void ecrcoin2(rt::CRMat t);

// Write the title, the column heading and the ten model lists of T, columns
// 1..K of a studentised table (K x K, numbered from 1; only the triangle
// i + j <= K + 1 is read).
void listecoin(rt::CRMat T);
void listecoin2(rt::CRMat T);

// The corners of the search matrix S at the bound crit: count pairs
// (P(k), Q(k)), k = 1..count, in increasing P and strictly decreasing Q
// (P, Q of length at least K). A block S(p+1..K, q+1..K) is significant when
// crit < its largest absolute value; NaN elements are passed over when that
// maximum is formed, so they never make a block significant nor hide a
// significant element beside them. For each p the scan runs q down from a
// start h while the blocks are insignificant, appending (p,q) at the first
// one and lowering Q(count) at the next; h = min(K-1-p, qbound-1) with
// p = 0..K-1 for ARMA, h = min(p, qbound-1) with p = 1..K-1 for GARCH, where
// qbound is the last q accepted (K at first).
void ordrescoin(rt::CRMat S, Real crit, rt::IVec P, rt::IVec Q, Integer& count);
void ordrescoin2(rt::CRMat S, Real crit, rt::IVec P, rt::IVec Q, Integer& count);

}  // namespace ident
