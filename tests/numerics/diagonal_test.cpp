/*
 * Tests the diagonal routines of num against a 2 x 3 matrix, whose diagonal has two entries, (1,1)
 * and (2,2). Each routine gets a fresh copy of the matrix. The test then compares the whole result
 * row by row, so a change off the diagonal also fails. The second test expects each routine given
 * a wrong size to stop with its own name and leave the matrix as it was.
 */
#include "numerics/diagonal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "library_stops.hpp"

namespace {

using rt::Integer;
using rt::Real;

using Rows = std::vector<std::vector<Real>>;

// A 2 x 3 matrix with rows (1, 2, 3) and (4, 5, 6).
rt::Matrix<Real> two_by_three() {
  // Element (i, j) is 3(i - 1) + j, so the diagonal holds m(1,1) = 1 and m(2,2) = 5.
  rt::Matrix<Real> m(2, 3);
  for (Integer i = 1; i <= 2; ++i)
    for (Integer j = 1; j <= 3; ++j) m(i, j) = Real(3 * (i - 1) + j);
  return m;
}

// Nested vectors let one EXPECT_EQ compare every element and print both matrices on failure.
Rows rows_of(const rt::Matrix<Real>& m) {
  Rows rows(std::size_t(m.rows()));
  for (Integer i = 1; i <= m.rows(); ++i)
    for (Integer j = 1; j <= m.cols(); ++j) rows[std::size_t(i - 1)].push_back(m(i, j));
  return rows;
}

TEST(Diagonal, ChangesOnlyTheDiagonal) {
  rt::Vector<Real> d{10, 20};
  struct Case {
    int line;
    std::function<void(rt::Matrix<Real>&)> change;
    Rows expected;
  };
  const Case cases[] = {
      {__LINE__, [&](rt::Matrix<Real>& m) { num::diagadd_rv(m, d); }, {{11, 2, 3}, {4, 25, 6}}},
      {__LINE__, [&](rt::Matrix<Real>& m) { num::diagmult_rv(m, d); }, {{10, 2, 3}, {4, 100, 6}}},
      {__LINE__, [&](rt::Matrix<Real>& m) { num::put_diag_rv(d, m); }, {{10, 2, 3}, {4, 20, 6}}},
      {__LINE__, [](rt::Matrix<Real>& m) { num::diagadd_scalar(m, 0.5f); }, {{1.5f, 2, 3}, {4, 5.5f, 6}}},
      {__LINE__, [](rt::Matrix<Real>& m) { num::diagmult_scalar(m, -2); }, {{-2, 2, 3}, {4, -10, 6}}},
      {__LINE__, [](rt::Matrix<Real>& m) { num::put_diag_scalar(7, m); }, {{7, 2, 3}, {4, 7, 6}}},
      {__LINE__, [](rt::Matrix<Real>& m) { num::set_identity(m); }, {{1, 0, 0}, {0, 1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The changes work in place, so each case starts from a fresh matrix.
    rt::Matrix<Real> m = two_by_three();
    c.change(m);
    EXPECT_EQ(rows_of(m), c.expected);
  }
  rt::Matrix<Real> square(2, 2);
  // Given column by column, this is rows (1, 3) and (2, 4), so the diagonal is 1 and 4.
  square(1, 1) = 1, square(2, 1) = 2, square(1, 2) = 3, square(2, 2) = 4;
  rt::Vector<Real> got(2);
  num::get_diag_rv(square, got);
  EXPECT_EQ(got(1), 1.0f);
  EXPECT_EQ(got(2), 4.0f);
  rt::Matrix<double> square_d(1, 1);
  square_d(1, 1) = 0.1;
  rt::Vector<double> got_d(1);
  num::get_diag_dv(square_d, got_d);
  EXPECT_EQ(got_d(1), 0.1);
}

// Size checks stop with the routine's name before anything changes.
TEST(Diagonal, SizeChecksStop) {
  rt::Matrix<Real> m = two_by_three();
  rt::Matrix<double> md(2, 3);
  // three is one entry longer than the two-element diagonal. r and rd have the right length, but
  // their matrices are 2 x 3, and these cases expect the get_diag routines to reject that.
  rt::Vector<Real> three{1, 1, 1}, r(2);
  rt::Vector<double> rd(2);
  struct Case {
    int line;
    std::function<void()> call;
    const char* tag;
  };
  const Case cases[] = {
      {__LINE__, [&] { num::diagadd_rv(m, three); }, "diagadd_rv"},
      {__LINE__, [&] { num::diagmult_rv(m, three); }, "diagmult_rv"},
      {__LINE__, [&] { num::put_diag_rv(three, m); }, "put_diag_rv"},
      {__LINE__, [&] { num::get_diag_rv(m, r); }, "get_diag_rv"},
      {__LINE__, [&] { num::get_diag_dv(md, rd); }, "get_diag_dv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::expect_size_stop(c.call, c.tag);
  }
  // Each stop must come before any write, so m still matches a fresh matrix.
  EXPECT_EQ(rows_of(m), rows_of(two_by_three()));
}

}  // namespace
