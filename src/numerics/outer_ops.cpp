/*
 * Each entry point hands detail::outer one of the generic operators below, so result(i, j) = a(i)
 * op b(j) is formed in the wide type of the element type and narrowed when stored.
 */
#include "numerics/outer_ops.hpp"

namespace num {

namespace {

// Generic, so one lambda serves the Real, double and Integer instantiations.
const auto plus = [](auto x, auto y) { return x + y; };
const auto minus = [](auto x, auto y) { return x - y; };
const auto times = [](auto x, auto y) { return x * y; };
const auto over = [](auto x, auto y) { return x / y; };

}  // namespace

void outer_sum_r(rt::CRVec a, rt::CRVec b, rt::RMat result) { detail::outer<Real>(a, b, result, plus); }
void outer_difference_r(rt::CRVec a, rt::CRVec b, rt::RMat result) { detail::outer<Real>(a, b, result, minus); }
void outer_difference_d(CDVec a, CDVec b, DMat result) { detail::outer<double>(a, b, result, minus); }
void outer_difference_i(rt::CIVec a, rt::CIVec b, rt::MatrixView<Integer> result) {
  detail::outer<Integer>(a, b, result, minus);
}
void outer_product_d(CDVec a, CDVec b, DMat result) { detail::outer<double>(a, b, result, times); }
void outer_quotient_r(rt::CRVec a, rt::CRVec b, rt::RMat result) { detail::outer<Real>(a, b, result, over); }

}  // namespace num
