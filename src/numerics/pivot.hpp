// Pivoting and rank-one helpers of the array-form factorisations.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;

// u and v exchange their contents element by element (equal lengths).
void exchange_rv(rt::RVec u, rt::RVec v);
// 1-based position of the first largest element; 0 for an empty vector.
Integer max_index_r(rt::CRVec v);
// result(i, j) = u(i) v(j), each product rounded to a Real.
void outer_product_r(rt::CRVec u, rt::CRVec v, rt::RMat result);
// result(i, j) = u(i) and v(j), bitwise on the stored words.
void outer_and(rt::CLVec u, rt::CLVec v, rt::LMat result);

}  // namespace num
