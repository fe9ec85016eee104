// Locating the first true element, the largest or the smallest element of a
// vector. Each gives the first such element: a later element replaces the
// current choice only when it is strictly better. The real-vector maximum
// `max_index_r` is with the pivoting helpers (pivot.hpp).
#pragma once

#include "numerics/element_types.hpp"

namespace num {

// Position of the first non-zero element; size(mask) + 1 when there is none
// (1 for an empty mask).
Integer first_true_index(rt::CLVec mask);
// Position of the first largest element; 0 for an empty vector.
Integer max_index_i(rt::CIVec v);
// Position of the first smallest element; 0 for an empty vector. NaN
// elements are passed over: the result is the first smallest element that
// is not a NaN, and 1 when every element is a NaN.
Integer min_index_r(rt::CRVec v);

}  // namespace num
