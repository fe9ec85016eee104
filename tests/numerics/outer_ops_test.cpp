/*
 * Tests the outer operations, which combine every element of one vector with every element of
 * another into a matrix of size(a) rows by size(b) columns. The helper outer sizes that matrix,
 * lets the operation fill it and returns its rows as nested vectors, so each expectation reads row
 * by row. Cases cover integer, Real and double elements, empty operands, zero divisors and integer
 * wraparound.
 */
#include "numerics/outer_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/array_values.hpp"

namespace {

using test::rows_of;
using test::vec;

using rt::Integer;
using rt::Real;

// Entry (i, j) combines a(i) with b(j), so the first difference case gives 1 - 2 = -1 at row 1,
// column 2.
template <class T, class F>
std::vector<std::vector<T>> outer(F f, const std::vector<T>& a, const std::vector<T>& b) {
  rt::Matrix<T> m(Integer(a.size()), Integer(b.size()));
  f(vec(a), vec(b), m);
  return rows_of(m);
}

TEST(Outer, EveryPair) {
  using RRows = std::vector<std::vector<Real>>;
  EXPECT_EQ(outer<Integer>(num::outer_difference_i, {1, 2, 3}, {1, 2}),
            (std::vector<std::vector<Integer>>{{0, -1}, {1, 0}, {2, 1}}));
  EXPECT_EQ(outer<Real>(num::outer_sum_r, {1, 2}, {10, 20, 30}), (RRows{{11, 21, 31}, {12, 22, 32}}));
  EXPECT_EQ(outer<Real>(num::outer_difference_r, {1}, {0.5f, -2}), (RRows{{0.5f, 3}}));
  EXPECT_EQ(outer<double>(num::outer_difference_d, {1, 2}, {3}), (std::vector<std::vector<double>>{{-2}, {-1}}));
  EXPECT_EQ(outer<double>(num::outer_product_d, {0.1, 2}, {3, -1}),
            (std::vector<std::vector<double>>{{0.1 * 3, -0.1}, {6, -2}}));
  EXPECT_EQ(outer<Real>(num::outer_quotient_r, {1, 3}, {3, 4}), (RRows{{Real(1.0 / 3), 0.25f}, {1, 0.75f}}));
  // An empty operand gives no rows or no columns.
  EXPECT_EQ(outer<Real>(num::outer_sum_r, {}, {1, 2}), RRows{});
  // With an empty b, each of the two rows is still returned, just without elements.
  EXPECT_EQ(outer<Real>(num::outer_sum_r, {1, 2}, {}), (RRows{{}, {}}));
  // A zero divisor gives an infinity or a NaN, without a message.
  rt::Matrix<Real> q(2, 1);
  num::outer_quotient_r(vec<Real>({1, 0}), vec<Real>({0}), q);
  EXPECT_EQ(q(1, 1), std::numeric_limits<Real>::infinity());
  EXPECT_TRUE(std::isnan(q(2, 1)));
  // Integer differences wrap around.
  EXPECT_EQ(outer<Integer>(num::outer_difference_i, {std::numeric_limits<Integer>::min()}, {1}),
            (std::vector<std::vector<Integer>>{{std::numeric_limits<Integer>::max()}}));
}

}  // namespace
