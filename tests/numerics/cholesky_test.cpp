#include "numerics/cholesky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dense_reference.hpp"
#include "eigen_reference.hpp"
#include "library_stops.hpp"
#include "support/support.hpp"

namespace {

using rt::Real;

const Real kInf = std::numeric_limits<Real>::infinity();
const Real kNaN = std::numeric_limits<Real>::quiet_NaN();

// Equal as bits go for NaN: both NaN, or the same value.
bool same(Real x, Real y) { return (std::isnan(x) && std::isnan(y)) || x == y; }

// choldc on the upper triangle and diagonal of a (row-major; the strict
// lower triangle is filled with NaN, which choldc must not read): p, L's
// strict lower triangle (row-major, zeros above) and the results file.
struct CholCase {
  int line;
  int n;
  std::vector<Real> a, p, lower;
  int failures;  // "choldc failed" lines
};

TEST(Cholesky, CholdcSmallCases) {
  const CholCase cases[] = {
      {__LINE__, 1, {9}, {3}, {0}, 0},
      {__LINE__, 2, {4, 2, 2, 3}, {2, Real(std::sqrt(2.0))}, {0, 0, 1, 0}, 0},
      {__LINE__, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      // Zero leading element: p(1) = 0, then 1/0, then 2 - inf on the second
      // diagonal, a second message and a NaN.
      {__LINE__, 2, {0, 1, 1, 2}, {0, kNaN}, {0, 0, kInf, 0}, 2},
      {__LINE__, 1, {-4}, {kNaN}, {0}, 1},
      // A NaN sum writes nothing.
      {__LINE__, 2, {kNaN, 1, 1, 2}, {kNaN, kNaN}, {0, 0, kNaN, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    rt::Matrix<Real> a = test::from_rows(c.n, c.n, c.a);
    for (int j = 1; j <= c.n; ++j)
      for (int i = j + 1; i <= c.n; ++i) a(i, j) = kNaN;
    const rt::Matrix<Real> before = a;
    rt::Vector<Real> p(c.n);
    num::choldc(a, c.n, p);
    const rt::Matrix<Real> lower = test::from_rows(c.n, c.n, c.lower);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_TRUE(same(p(i), c.p[std::size_t(i - 1)])) << "p(" << i << ") = " << p(i);
      for (int j = 1; j <= c.n; ++j) {
        const Real want = i > j ? lower(i, j) : before(i, j);
        EXPECT_TRUE(same(a(i, j), want)) << i << "," << j << ": " << a(i, j);
      }
    }
    std::string expected;
    for (int k = 0; k < c.failures; ++k) expected += test::records({" choldc failed"});
    EXPECT_EQ(units.results(), expected);
  }
}

// The order given is the block worked on: the rest of a and of p stay.
TEST(Cholesky, CholdcWorksOnTheLeadingBlock) {
  rt::Matrix<Real> a = test::from_rows(3, 4, {4, 2, 7, 7, 2, 3, 7, 7, 7, 7, 7, 7});
  rt::Vector<Real> p(3);
  p.fill(-1.0f);
  num::choldc(a, 2, p);
  EXPECT_EQ(p(1), 2.0f);
  EXPECT_EQ(p(2), Real(std::sqrt(2.0)));
  EXPECT_EQ(p(3), -1.0f);
  EXPECT_EQ(a(2, 1), 1.0f);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i)
      if (i > 2 || j > 2) {
        EXPECT_EQ(a(i, j), 7.0f) << i << "," << j;
      }
}

TEST(Cholesky, FactorsOfTheIdentityAreTheIdentity) {
  for (int n : {1, 2, 5}) {
    SCOPED_TRACE(n);
    rt::Matrix<Real> id(n, n), l(n, n), linv(n, n);
    id.fill(0.0f);
    for (int i = 1; i <= n; ++i) id(i, i) = 1.0f;
    num::chol_factor(id, l);
    num::chol_inv_factor(id, linv);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(l(i, j), id(i, j)) << i << "," << j;
        EXPECT_EQ(linv(i, j), id(i, j)) << i << "," << j;
      }
  }
}

// Random positive-definite matrices of orders 1 to 40: L L' = A and
// L^-1 L = I in double precision, both triangular with zeros above; the
// strict lower triangle of A is never read.
TEST(Cholesky, RandomPositiveDefiniteIdentities) {
  test::WorstCase product, inverse;
  test::RandomMatrices gen(31);
  for (int n = 1; n <= 40; ++n) {
    const rt::Matrix<Real> a = test::random_spd(gen, n);
    rt::Matrix<Real> upper = a;
    for (int j = 1; j <= n; ++j)
      for (int i = j + 1; i <= n; ++i) upper(i, j) = kNaN;
    rt::Matrix<Real> l(n, n), linv(n, n);
    num::chol_factor(upper, l);
    num::chol_inv_factor(upper, linv);
    for (int j = 2; j <= n; ++j)
      for (int i = 1; i < j; ++i) {
        ASSERT_EQ(l(i, j), 0.0f);
        ASSERT_EQ(linv(i, j), 0.0f);
      }
    const test::DMat ld = test::to_double(l), ad = test::to_double(a);
    // Both A's eigenvalues lie in [1, 5]: the errors scale with n eps.
    const double tol = 2.0 * n * test::kEps;
    const std::string label = "n " + std::to_string(n);
    product.add(test::max_diff(test::product(ld, test::transposed(ld)), ad), tol * test::max_abs(ad), label);
    inverse.add(test::max_diff(test::product(test::to_double(linv), ld), test::identity(n)), tol, label);
  }
  EXPECT_LE(product.worst(), 1.0) << product.summary();
  EXPECT_LE(inverse.worst(), 1.0) << inverse.summary();
}

TEST(Cholesky, OrdersAndShapesAreChecked) {
  rt::Matrix<Real> a3(3, 3), a23(2, 3), empty(0, 0), out3(3, 3), out2(2, 2);
  rt::Vector<Real> p3(3), p2(2);
  a3.fill(1.0f);
  struct Row {
    int line;
    std::function<void()> call;
    std::string tag;
  };
  const Row rows[] = {
      {__LINE__, [&] { num::choldc(a3, 0, p3); }, "choldc"},
      {__LINE__, [&] { num::choldc(a3, 4, p3); }, "choldc"},
      {__LINE__, [&] { num::choldc(a3, 3, p2); }, "choldc"},
      {__LINE__, [&] { num::chol_factor(a23, out2); }, "chol_factor"},
      {__LINE__, [&] { num::chol_factor(empty, empty); }, "chol_factor"},
      {__LINE__, [&] { num::chol_factor(a3, out2); }, "chol_factor"},
      {__LINE__, [&] { num::chol_inv_factor(a3, out2); }, "chol_inv_factor"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    out2.fill(7.0f);
    p3.fill(7.0f);
    test::expect_size_stop(r.call, r.tag);
    EXPECT_EQ(out2(1, 1), 7.0f);
    EXPECT_EQ(p3(1), 7.0f);
    EXPECT_EQ(a3(2, 1), 1.0f);
  }
}

}  // namespace
