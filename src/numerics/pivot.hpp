// Pivoting and rank-one helpers of the array-form factorisations.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;

// u and v exchange their contents element by element (equal lengths; with
// unequal ones only the common length is exchanged). Rows of a matrix are
// passed as strided views.
void exchange_rv(rt::RVec u, rt::RVec v);
// 1-based position of the first largest element; 0 for an empty vector. The
// running maximum starts at -FLT_MAX with position 1 and only a strictly
// greater element replaces it, so NaNs are passed over.
Integer max_index_r(rt::CRVec v);
// result(i, j) = u(i) v(j), each product rounded to a Real.
void outer_product_r(rt::CRVec u, rt::CRVec v, rt::RMat result);
// result(i, j) = u(i) and v(j), bitwise on the stored words.
void outer_and(rt::CLVec u, rt::CLVec v, rt::LMat result);

}  // namespace num
