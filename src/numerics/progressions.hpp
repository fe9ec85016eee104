// Arithmetic and geometric progressions, running sums and running products.
//
// Above a length threshold the terms are not formed by the plain recurrence
// but in blocks that double from pass to pass (progressions) or by pairing
// the elements and recursing (running sums and products); the order of
// operations fixes every rounding, and each stored work element is of the
// element type (a Real is rounded once when each pair sum, product or block
// term is formed). Integer arithmetic wraps around on overflow. Each routine
// fills the first n (or size(values)) elements of storage that the caller
// provides; n <= 0 or an empty input writes nothing. Only geom_seq_dv checks
// an argument.
#pragma once

#include "numerics/element_types.hpp"

namespace num {

// first, first + increment, ... (n terms). Up to 16 terms by the recurrence;
// above, terms 2..8 by the recurrence and then blocks: terms k+1..2k are
// terms 1..k plus step, step = 8 increment (rounded) doubling per block.
void arith_seq_r(Real first, Real increment, Integer n, rt::RVec result);
void arith_seq_d(double first, double increment, Integer n, DVec result);
void arith_seq_i(Integer first, Integer increment, Integer n, rt::IVec result);

// first, first factor, first factor^2, ... (n terms). Up to 4 terms by the
// recurrence; above, term 2 by the recurrence and then blocks: terms
// k+1..2k are step times terms 1..k, step = factor^2 squared per block.
void geom_seq_r(Real first, Real factor, Integer n, rt::RVec result);
void geom_seq_d(double first, double factor, Integer n, DVec result);
void geom_seq_i(Integer first, Integer factor, Integer n, rt::IVec result);
void geom_seq_c(Complex first, Complex factor, Integer n, CVec result);
// Column k of the size(first) x n result is first times factor^(k-1)
// element by element, by the same scheme on whole columns (threshold 4
// columns). Reads factor(1..size(first)) only. A factor shorter than first
// is a programming error: it stops through assert_eq2 with tag
// "geom_seq_dv" before anything is written.
void geom_seq_dv(CDVec first, CDVec factor, Integer n, DMat result);

// s(j) = seed + values(1) + ... + values(j). Below 16 elements the running
// recurrence; from 16 on the pair sums values(2k-1) + values(2k) are summed
// by this routine with the same seed, giving the even terms, and each odd
// term is the even term before it plus its own value.
void running_sum_r(rt::CRVec values, rt::RVec result, Real seed = 0.0f);
void running_sum_i(rt::CIVec values, rt::IVec result, Integer seed = 0);
// p(j) = seed values(1) ... values(j), the same scheme with products and
// the threshold 8.
void running_product_r(rt::CRVec values, rt::RVec result, Real seed = 1.0f);

}  // namespace num
