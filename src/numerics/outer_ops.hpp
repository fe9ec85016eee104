// Outer sums, differences, products and quotients of two vectors.
//
// Element (i, j) of the size(a) x size(b) result is a(i) op b(j), formed in
// double precision from the two operands and rounded to the element type
// when stored (Integers wrap around on overflow). The result fills storage
// of that shape that the caller provides; no argument is checked. The outer
// product of two Real Vectors and the outer logical and are with the
// pivoting helpers (pivot.hpp) and use the same template.
#pragma once

#include "numerics/element_types.hpp"

namespace num {

void outer_sum_r(rt::CRVec a, rt::CRVec b, rt::RMat result);
void outer_difference_r(rt::CRVec a, rt::CRVec b, rt::RMat result);
void outer_difference_d(CDVec a, CDVec b, DMat result);
void outer_difference_i(rt::CIVec a, rt::CIVec b, rt::MatrixView<Integer> result);
void outer_product_d(CDVec a, CDVec b, DMat result);
// A zero b(j) gives an infinity or a NaN in column j, without a message.
void outer_quotient_r(rt::CRVec a, rt::CRVec b, rt::RMat result);

namespace detail {

// result(i, j) = op(a(i), b(j)) evaluated in Wide<T> and rounded to T.
template <class T, class Op>
void outer(rt::VectorView<const T> a, rt::VectorView<const T> b, rt::MatrixView<T> result, Op op) {
  for (Integer j = 1; j <= b.size(); ++j) {
    const Wide<T> bj = Wide<T>(b(j));
    for (Integer i = 1; i <= a.size(); ++i) result(i, j) = narrow<T>(op(Wide<T>(a(i)), bj));
  }
}

}  // namespace detail
}  // namespace num
