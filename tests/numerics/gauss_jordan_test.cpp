#include "numerics/gauss_jordan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dense_reference.hpp"
#include "numerics/lu.hpp"
#include "support/support.hpp"

namespace {

using rt::Real;

rt::Matrix<Real> mat(int rows, int cols, const std::vector<Real>& row_major) {
  return test::from_rows(rows, cols, row_major);
}

rt::Matrix<Real> identity(int n) {
  rt::Matrix<Real> a(n, n);
  a.fill(0.0f);
  for (int i = 1; i <= n; ++i) a(i, i) = 1.0f;
  return a;
}

void expect_matrix(const rt::Matrix<Real>& got, const rt::Matrix<Real>& want, double tol, const char* what) {
  ASSERT_EQ(got.rows(), want.rows()) << what;
  ASSERT_EQ(got.cols(), want.cols()) << what;
  for (int j = 1; j <= want.cols(); ++j)
    for (int i = 1; i <= want.rows(); ++i) {
      if (tol == 0.0)
        EXPECT_EQ(got(i, j), want(i, j)) << what << " (" << i << "," << j << ")";
      else
        EXPECT_NEAR(got(i, j), want(i, j), tol) << what << " (" << i << "," << j << ")";
    }
}

// Every form on the same small systems: the inverse and the solution of
// A X = B (row-major lists). tol 0 asks for exact values.
struct Case {
  int line;
  int n, m;
  std::vector<Real> a, b, inverse, solution;
  double tol;
};

TEST(GaussJordan, AllFormsOnSmallSystems) {
  const Case cases[] = {
      {__LINE__, 1, 1, {4}, {8}, {0.25f}, {2}, 0},
      // First pivot at row 1, column 2: the rows are exchanged and the
      // columns unscrambled.
      {__LINE__, 2, 2, {0, 2, 1, 0}, {1, 0, 0, 1}, {0, 1, 0.5f, 0}, {0, 1, 0.5f, 0}, 0},
      // Tied first pivots: (1, 1) in the array form, (2, 2) in the loop form.
      {__LINE__, 2, 1, {2, 1, 1, 2}, {1, 1}, {2.0f / 3, -1.0f / 3, -1.0f / 3, 2.0f / 3}, {1.0f / 3, 1.0f / 3},
       test::kEps},
      // No right-hand side: only the inverse.
      {__LINE__, 2, 0, {0, 2, 1, 0}, {}, {0, 1, 0.5f, 0}, {}, 0},
      {__LINE__, 3, 2, {1, 2, 0, 4, 1, 1, 0, 1, 2}, {5, -1.5f, 5, 1.5f, 0, 0},
       {-1.0f / 15, 4.0f / 15, -2.0f / 15, 8.0f / 15, -2.0f / 15, 1.0f / 15, -4.0f / 15, 1.0f / 15, 7.0f / 15},
       {1, 0.5f, 2, -1, -1, 0.5f},
       4 * test::kEps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    const rt::Matrix<Real> a = mat(c.n, c.n, c.a), b = mat(c.n, c.m, c.b);
    const rt::Matrix<Real> inverse = mat(c.n, c.n, c.inverse), solution = mat(c.n, c.m, c.solution);

    rt::Matrix<Real> ga = a, gb = b;
    num::gaussj(ga, gb);
    expect_matrix(ga, inverse, c.tol, "gaussj A");
    expect_matrix(gb, solution, c.tol, "gaussj B");

    rt::Matrix<Real> ia = a, ib = b;
    num::gj_inplace(ia, ib, c.n, c.m);
    expect_matrix(ia, inverse, c.tol, "gj_inplace A");
    expect_matrix(ib, solution, c.tol, "gj_inplace B");

    rt::Matrix<Real> r(c.n, c.n);
    num::gj_invert(a, b, c.n, c.m, r);
    expect_matrix(r, inverse, c.tol, "gj_invert");
    num::gj_matinv(a, r);
    expect_matrix(r, inverse, c.tol, "gj_matinv");
    rt::Matrix<Real> x(c.n, c.m);
    num::gj_solve(a, b, c.n, c.m, x);
    expect_matrix(x, solution, c.tol, "gj_solve");

    EXPECT_EQ(units.results(), "");
    EXPECT_EQ(units.aux(), "");
  }
}

// The loop forms work on the leading block only: gj_invert copies the rest
// of A, gj_inplace leaves it alone.
TEST(GaussJordan, LoopFormsUseTheLeadingBlock) {
  const rt::Matrix<Real> a = mat(3, 3, {4, 0, 7, 0, 2, 7, 7, 7, 7});
  const rt::Matrix<Real> b = mat(3, 2, {8, 9, 4, 9, 9, 9});
  rt::Matrix<Real> r(3, 3);
  num::gj_invert(a, b, 2, 1, r);
  expect_matrix(r, mat(3, 3, {0.25f, 0, 7, 0, 0.5f, 7, 7, 7, 7}), 0, "gj_invert");
  rt::Matrix<Real> x(2, 1);
  num::gj_solve(a, b, 2, 1, x);
  expect_matrix(x, mat(2, 1, {2, 2}), 0, "gj_solve");
  rt::Matrix<Real> ia = a, ib = b;
  num::gj_inplace(ia, ib, 2, 1);
  expect_matrix(ia, mat(3, 3, {0.25f, 0, 7, 0, 0.5f, 7, 7, 7, 7}), 0, "gj_inplace A");
  expect_matrix(ib, mat(3, 2, {2, 9, 2, 9, 9, 9}), 0, "gj_inplace B");
}

// gaussj rounds each product of an update to a Real before the subtraction,
// the loop form rounds the whole update once. With A = (4, 2u; v, 1), u = 1 +
// 2^-23, v = 1 - 2^-24, the second pivot is 1 - Real(v u / 2) = 0.5 in gaussj
// and Real(1 - v u / 2) = 0.5 - 2^-25 in the loop form, so element (2, 2) of
// the inverse is 2 and 2 + 2^-22.
TEST(GaussJordan, RoundingOfTheUpdates) {
  const Real u = std::nextafter(1.0f, 2.0f), v = std::nextafter(1.0f, 0.0f);
  const rt::Matrix<Real> a = mat(2, 2, {4, 2 * u, v, 1});
  rt::Matrix<Real> ga = a, b(2, 0);
  num::gaussj(ga, b);
  EXPECT_EQ(ga(2, 2), 2.0f);
  rt::Matrix<Real> r(2, 2);
  num::gj_matinv(a, r);
  EXPECT_EQ(r(2, 2), std::nextafter(2.0f, 3.0f));
}

// A singular matrix whose ties pick different first pivots in the two
// forms; the state at the failure shows which one was taken. gaussj pivots
// at (1, 1), then meets a zero pivot and stops; the loop form pivots at
// (2, 2), meets the zero pivot at (1, 1) and returns after its message.
TEST(GaussJordan, SingularMatrix) {
  const rt::Matrix<Real> a = mat(2, 2, {1, 1, 1, 1});
  {
    test::CapturedUnits units;
    rt::Matrix<Real> ga = a, gb = identity(2);
    EXPECT_STOP(num::gaussj(ga, gb), "program terminated by nrerror");
    EXPECT_EQ(units.results(), " nrerror: gaussj: singular matrix (2)\r\n");
    EXPECT_EQ(units.console(), "");
    expect_matrix(ga, mat(2, 2, {1, 1, -1, 0}), 0, "gaussj A at the stop");
    expect_matrix(gb, mat(2, 2, {1, 0, -1, 1}), 0, "gaussj B at the stop");
  }
  const std::string message = " matrice singuliere\r\n";
  {
    test::CapturedUnits units;
    rt::Matrix<Real> ia = a, ib = identity(2);
    num::gj_inplace(ia, ib, 2, 2);
    EXPECT_EQ(units.aux(), message);
    EXPECT_EQ(units.results(), "");
    expect_matrix(ia, mat(2, 2, {0, -1, 1, 1}), 0, "gj_inplace A");
    expect_matrix(ib, mat(2, 2, {1, -1, 0, 1}), 0, "gj_inplace B");
  }
  {
    test::CapturedUnits units;
    rt::Matrix<Real> x(2, 2);
    num::gj_solve(a, identity(2), 2, 2, x);
    EXPECT_EQ(units.aux(), message);
    expect_matrix(x, mat(2, 2, {1, -1, 0, 1}), 0, "gj_solve");
  }
  {
    // The inverse has no value: it is left NaN.
    test::CapturedUnits units;
    rt::Matrix<Real> r(2, 2), q(2, 2);
    r.fill(5.0f);
    q.fill(5.0f);
    num::gj_invert(a, identity(2), 2, 2, r);
    num::gj_matinv(a, q);
    EXPECT_EQ(units.aux(), message + message);
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(std::isnan(r(i, j)));
        EXPECT_TRUE(std::isnan(q(i, j)));
      }
  }
}

// A matrix of zeros: gaussj takes the first candidate and stops at once.
TEST(GaussJordan, ZeroMatrixStops) {
  test::CapturedUnits units;
  rt::Matrix<Real> a(3, 3), b(3, 1);
  a.fill(0.0f);
  b.fill(1.0f);
  EXPECT_STOP(num::gaussj(a, b), "program terminated by nrerror");
  EXPECT_EQ(units.results(), " nrerror: gaussj: singular matrix (2)\r\n");
}

TEST(GaussJordan, SizeCheckStops) {
  test::CapturedUnits units;
  rt::Matrix<Real> a(2, 2), b(3, 1);
  EXPECT_STOP(num::gaussj(a, b), "program terminated by assert_eq3");
  EXPECT_EQ(units.console(), " nrerror: an assert_eq failed with this tag:gaussj\r\n");
}

// Random well-conditioned systems of orders 1 to 40: gaussj agrees with
// matinv to 4-byte accuracy (8 n eps cond, relative to the largest element of
// the inverse), leaves in B = I the same inverse as in A, solves A X = B, and
// the loop form agrees with the array form.
TEST(GaussJordan, RandomMatrices) {
  test::RandomMatrices gen(77031);
  test::WorstCase vs_matinv, identity_rhs, solve_residual, loop_vs_array;
  for (int n = 1; n <= 40; ++n) {
    for (int rep = 0; rep < 3; ++rep) {
      auto [a, cond] = gen.well_conditioned(n);
      const std::string label = "n=" + std::to_string(n) + " rep=" + std::to_string(rep);
      const double bound = 8.0 * n * test::kEps * cond;

      rt::Matrix<Real> inv(n, n);
      num::matinv(a, inv);
      const double scale = test::max_abs(test::to_double(inv));

      rt::Matrix<Real> ga = a, gb = identity(n);
      num::gaussj(ga, gb);
      double d1 = 0.0, d2 = 0.0;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          d1 = std::max(d1, std::fabs(double(ga(i, j)) - inv(i, j)));
          d2 = std::max(d2, std::fabs(double(gb(i, j)) - ga(i, j)));
        }
      vs_matinv.add(d1 / scale, bound, label);
      identity_rhs.add(d2 / scale, bound, label);

      const rt::Matrix<Real> b = gen.matrix(n, 3);
      rt::Matrix<Real> sa = a, sb = b;
      num::gaussj(sa, sb);
      double res = 0.0, bmax = 0.0;
      for (int l = 1; l <= 3; ++l)
        for (int i = 1; i <= n; ++i) {
          double s = 0.0;
          for (int k = 1; k <= n; ++k) s += double(a(i, k)) * sb(k, l);
          res = std::max(res, std::fabs(s - b(i, l)));
          bmax = std::max(bmax, double(std::fabs(b(i, l))));
        }
      solve_residual.add(res / bmax, bound, label);

      rt::Matrix<Real> la = a, lb = b;
      num::gj_inplace(la, lb, n, 3);
      double d3 = 0.0;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) d3 = std::max(d3, std::fabs(double(la(i, j)) - sa(i, j)));
      loop_vs_array.add(d3 / scale, bound, label);
    }
  }
  EXPECT_LE(vs_matinv.worst(), 1.0) << "gaussj against matinv: " << vs_matinv.summary();
  EXPECT_LE(identity_rhs.worst(), 1.0) << "B = I against A: " << identity_rhs.summary();
  EXPECT_LE(solve_residual.worst(), 1.0) << "A X - B: " << solve_residual.summary();
  EXPECT_LE(loop_vs_array.worst(), 1.0) << "loop form against gaussj: " << loop_vs_array.summary();
  std::printf("gaussj vs matinv: %s\nB = I: %s\nA X - B: %s\nloop vs array: %s\n", vs_matinv.summary().c_str(),
              identity_rhs.summary().c_str(), solve_residual.summary().c_str(), loop_vs_array.summary().c_str());
}

}  // namespace

namespace {

// An order or a column count beyond the arrays stops instead of reaching outside them.
TEST(GaussJordanLoopForm, OrdersBeyondTheArraysStop) {
  test::CapturedUnits units;
  rt::Matrix<float> a(2, 2), b(2, 1), result(2, 2), small(1, 1);
  a.fill(1.0f);
  b.fill(1.0f);
  EXPECT_STOP(num::gj_inplace(a, b, 3, 1), "program terminated by assert1");
  EXPECT_STOP(num::gj_solve(a, b, 2, 2, result), "program terminated by assert1");
  EXPECT_STOP(num::gj_invert(a, b, 2, 1, small), "program terminated by assert1");
  EXPECT_EQ(units.console(), test::records({" nrerror: an assertion failed with this tag:gj_inplace",
                                            " nrerror: an assertion failed with this tag:gj_solve",
                                            " nrerror: an assertion failed with this tag:gj_invert"}));
}

}  // namespace
