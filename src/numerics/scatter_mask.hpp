// Scattering a vector into another through an index vector, triangular
// Logical masks and the Euclidean length of a vector.
#pragma once

#include "numerics/element_types.hpp"

namespace num {

// For j = 1..size(source) in increasing order, with i = dest_index(j) in
// 1..size(dest): dest(i) = dest(i) + source(j) (several j with one index add
// up in that order). Other indices are skipped without a message.
// Stops: assert_eq2 with the routine's name as tag when size(dest_index)
// differs from size(source), before anything changes.
void scatter_add_r(rt::RVec dest, rt::CRVec source, rt::CIVec dest_index);
void scatter_add_d(DVec dest, CDVec source, rt::CIVec dest_index);
// As above, dest(i) keeping its value only when dest(i) > source(j);
// otherwise (ties, a larger source(j), a NaN on either side) it becomes
// source(j).
void scatter_max_r(rt::RVec dest, rt::CRVec source, rt::CIVec dest_index);
void scatter_max_d(DVec dest, CDVec source, rt::CIVec dest_index);

// The j x k mask (storage of max(j,0) x max(k,0) from the caller) with
// element (r, c) 1 when r - c < extra (`upper_mask`) or r - c > -extra
// (`lower_mask`), 0 otherwise: by default strictly above (below) the
// diagonal, with extra = 1 the diagonal as well.
void upper_mask(Integer j, Integer k, rt::LMat result, Integer extra = 0);
void lower_mask(Integer j, Integer k, rt::LMat result, Integer extra = 0);

// sqrt(v(1)^2 + ... + v(n)^2), accumulated and rooted in double precision
// and rounded once; 0 for an empty vector.
Real euclid_norm(rt::CRVec v);

}  // namespace num
