#include "numerics/pivot.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using rt::Real;

constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();
constexpr Real kMax = std::numeric_limits<Real>::max();
constexpr Real kInf = std::numeric_limits<Real>::infinity();

TEST(MaxIndex, FirstLargestElement) {
  struct Case {
    int line;
    std::vector<Real> v;
    rt::Integer expected;
  };
  const Case cases[] = {
      {__LINE__, {2, 5, 5}, 2},
      {__LINE__, {1, 3, 3, 2}, 2},
      {__LINE__, {0, 0, 0}, 1},
      {__LINE__, {7}, 1},
      {__LINE__, {}, 0},
      {__LINE__, {-5, -2, -2, -9}, 2},
      // The running maximum starts at the most negative finite Real: an
      // element equal to it, or below it, never replaces position 1, even
      // when the largest element stands elsewhere.
      {__LINE__, {-kMax, -kMax}, 1},
      {__LINE__, {-kInf, -kMax, -kInf}, 1},
      {__LINE__, {-kInf, -1}, 2},
      {__LINE__, {1, kInf, kInf}, 2},
      // A NaN is passed over.
      {__LINE__, {kNaN, 1, kNaN, 3}, 4},
      {__LINE__, {kNaN, kNaN}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Vector<Real> v(rt::Integer(c.v.size()));
    for (std::size_t i = 0; i < c.v.size(); ++i) v(rt::Integer(i + 1)) = c.v[i];
    EXPECT_EQ(num::max_index_r(v), c.expected);
  }
}

// Positions count from 1 within the view, whatever its stride: here a row
// of a column-major matrix and a section of a column.
TEST(MaxIndex, StridedViews) {
  rt::Matrix<Real> a(3, 4);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = Real(10 * i - (j - 3) * (j - 3));
  EXPECT_EQ(num::max_index_r(a.row(2)), 3);
  EXPECT_EQ(num::max_index_r(a.column(1).section(2, 3)), 2);
}

TEST(Exchange, RowsOfAMatrix) {
  rt::Matrix<Real> a(3, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = Real(10 * i + j);
  num::exchange_rv(a.row(1), a.row(3));
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(a(1, j), Real(30 + j));
    EXPECT_EQ(a(2, j), Real(20 + j));
    EXPECT_EQ(a(3, j), Real(10 + j));
  }
  // A row exchanged with itself is unchanged.
  num::exchange_rv(a.row(2), a.row(2));
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(a(2, j), Real(20 + j));
}

TEST(Outer, ProductAndConjunction) {
  rt::Vector<Real> u{1, 2}, v{3, 4, 5};
  rt::Matrix<Real> p(2, 3);
  num::outer_product_r(u, v, p);
  const Real expected[2][3] = {{3, 4, 5}, {6, 8, 10}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(p(i, j), expected[i - 1][j - 1]) << i << "," << j;

  rt::Vector<rt::Logical> lu{1, 0}, lv{1, 1, 0};
  rt::Matrix<rt::Logical> m(2, 3);
  num::outer_and(lu, lv, m);
  const rt::Logical mask[2][3] = {{1, 1, 0}, {0, 0, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), mask[i - 1][j - 1]) << i << "," << j;
}

// Each product is the double-precision product rounded once to a Real:
// 16777215 * 16777215 = 2^48 - 2^25 + 1 rounds to 2^48 - 2^25.
TEST(Outer, ProductRoundedOnce) {
  rt::Vector<Real> u{16777215.0f}, v{16777215.0f, -0.5f};
  rt::Matrix<Real> p(1, 2);
  num::outer_product_r(u, v, p);
  EXPECT_EQ(p(1, 1), 281474943156224.0f);
  EXPECT_EQ(p(1, 2), -8388607.5f);
}

// An empty operand gives a result without rows or without columns: nothing
// is written (bounds-checked builds abort on any access).
TEST(Outer, EmptyOperands) {
  rt::Vector<Real> empty(0), v{1, 2};
  rt::Matrix<Real> no_rows(0, 2), no_cols(2, 0);
  num::outer_product_r(empty, v, no_rows);
  num::outer_product_r(v, empty, no_cols);
  rt::Vector<rt::Logical> lempty(0), lv{1, 1};
  rt::Matrix<rt::Logical> lno_rows(0, 2), lno_cols(2, 0);
  num::outer_and(lempty, lv, lno_rows);
  num::outer_and(lv, lempty, lno_cols);
  SUCCEED();
}

}  // namespace
