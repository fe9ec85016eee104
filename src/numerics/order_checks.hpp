// The checks that the matrix routines make on their explicit orders and on
// the shapes of their arguments before they change anything. A violation is
// a programming error: it stops through `assert_eq2` with the routine's name
// as tag.
#pragma once

#include <string_view>

#include "numerics/errors.hpp"
#include "runtime/array.hpp"

namespace num {

// 1 <= n <= both extents of a.
inline void require_order(rt::CRMat a, Integer n, std::string_view tag) {
  assert_eq2(n >= 1 && n <= a.rows() && n <= a.cols() ? 1 : 0, 1, tag);
}

// a square of order at least 1; returns the order.
inline Integer require_square(rt::CRMat a, std::string_view tag) {
  const Integer n = assert_eq2(a.rows(), a.cols(), tag);
  assert_eq2(n >= 1 ? 1 : 0, 1, tag);
  return n;
}

// m has exactly rows x cols elements.
inline void require_shape(rt::CRMat m, Integer rows, Integer cols, std::string_view tag) {
  assert_eq2(m.rows(), rows, tag);
  assert_eq2(m.cols(), cols, tag);
}

}  // namespace num
