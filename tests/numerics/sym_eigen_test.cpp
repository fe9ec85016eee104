#include "numerics/sym_eigen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

const Real kNaN = std::numeric_limits<Real>::quiet_NaN();

rt::Matrix<Real> square(int n, const std::vector<Real>& row_major) { return test::from_rows(n, n, row_major); }

rt::Matrix<Real> identity(int n) {
  rt::Matrix<Real> a(n, n);
  a.fill(0.0f);
  for (int i = 1; i <= n; ++i) a(i, i) = 1.0f;
  return a;
}

void expect_same_matrix(rt::CRMat got, rt::CRMat want, const char* what) {
  for (int j = 1; j <= want.cols(); ++j)
    for (int i = 1; i <= want.rows(); ++i) {
      const bool same = (std::isnan(got(i, j)) && std::isnan(want(i, j))) || got(i, j) == want(i, j);
      EXPECT_TRUE(same) << what << " (" << i << "," << j << ") = " << got(i, j) << ", want " << want(i, j);
    }
}

// Cases decomposed exactly: V and D as given (row-major).
struct ExactCase {
  int line;
  int n;
  std::vector<Real> a, v, d;
};

TEST(SymEigen, ExactCases) {
  const ExactCase cases[] = {
      {__LINE__, 1, {-2.5f}, {1}, {-2.5f}},
      // Diagonal: no reflection, no QL step; V = I, D = A in their order.
      {__LINE__, 3, {3, 0, 0, 0, -7, 0, 0, 0, 0.5f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3, 0, 0, 0, -7, 0, 0, 0, 0.5f}},
      // The upper triangle is not read.
      {__LINE__, 2, {4, kNaN, 0, 1}, {1, 0, 0, 1}, {4, 0, 0, 1}},
      {__LINE__, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    rt::Matrix<Real> v(c.n, c.n), d(c.n, c.n);
    num::sym_eigen(square(c.n, c.a), v, d);
    expect_same_matrix(v, square(c.n, c.v), "V");
    expect_same_matrix(d, square(c.n, c.d), "D");
    EXPECT_EQ(units.results(), "");
  }
}

// The matrix functions of the identity are the identity; of a diagonal
// matrix, the function of each element. A zero eigenvalue gives an
// infinity, a negative one a NaN, and the products with the zeros of V
// spread NaN over the whole result.
TEST(SymEigen, MatrixFunctionsOfDiagonalMatrices) {
  using Fn = void (*)(rt::CRMat, rt::RMat);
  struct Row {
    int line;
    Fn fn;
    std::vector<Real> diag, want;  // want empty: nothing finite is left
    bool infinite;                 // an infinity among the results
  };
  const Row rows[] = {
      {__LINE__, num::sym_inverse, {1, 1, 1}, {1, 1, 1}, false},
      {__LINE__, num::sym_inv_sqrt, {1, 1, 1}, {1, 1, 1}, false},
      {__LINE__, num::sym_sqrt, {1, 1, 1}, {1, 1, 1}, false},
      {__LINE__, num::sym_inverse, {4, 0.5f}, {0.25f, 2}, false},
      {__LINE__, num::sym_inv_sqrt, {4, 0.25f}, {0.5f, 2}, false},
      {__LINE__, num::sym_sqrt, {4, 0.25f}, {2, 0.5f}, false},
      {__LINE__, num::sym_inverse, {2, 0}, {}, true},
      {__LINE__, num::sym_inv_sqrt, {4, 0}, {}, true},
      {__LINE__, num::sym_sqrt, {-4, 1}, {}, false},
      {__LINE__, num::sym_inv_sqrt, {-4, 1}, {}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const int n = int(r.diag.size());
    rt::Matrix<Real> a(n, n), out(n, n);
    a.fill(0.0f);
    for (int i = 1; i <= n; ++i) a(i, i) = r.diag[std::size_t(i - 1)];
    test::CapturedUnits units;
    r.fn(a, out);
    EXPECT_EQ(units.results(), "");
    bool infinite = false;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        infinite = infinite || std::isinf(out(i, j));
        if (r.want.empty()) {
          EXPECT_FALSE(std::isfinite(out(i, j))) << i << "," << j;
        } else {
          EXPECT_EQ(out(i, j), i == j ? r.want[std::size_t(i - 1)] : 0.0f) << i << "," << j;
        }
      }
    EXPECT_EQ(infinite, r.infinite);
  }
}

// Random symmetric matrices of orders 1 to 40 against the Jacobi reference:
// A = V D V' and V'V = I to 1e-4 of the norm of A, the eigenvalues to 1e-4
// after sorting; D diagonal; the upper triangle never read.
TEST(SymEigen, RandomMatricesMatchTheJacobiReference) {
  test::WorstCase reconstruct, orthogonal, values;
  for (std::uint32_t seed : {5u, 6u}) {
    test::RandomMatrices gen(seed);
    for (int n = 1; n <= 40; ++n) {
      const rt::Matrix<Real> a = test::random_symmetric(gen, n);
      rt::Matrix<Real> lower = a;
      for (int j = 2; j <= n; ++j)
        for (int i = 1; i < j; ++i) lower(i, j) = kNaN;
      rt::Matrix<Real> v(n, n), d(n, n);
      test::CapturedUnits units;
      num::sym_eigen(lower, v, d);
      ASSERT_EQ(units.results(), "");
      std::vector<double> got;
      for (int j = 1; j <= n; ++j) {
        got.push_back(d(j, j));
        for (int i = 1; i <= n; ++i)
          if (i != j) {
            ASSERT_EQ(d(i, j), 0.0f);
          }
      }
      std::sort(got.begin(), got.end());
      const std::vector<double> want = test::jacobi_eigenvalues(test::to_double(a));
      const test::DMat ad = test::to_double(a), vd = test::to_double(v), dd = test::to_double(d);
      const double norm = test::norm1(ad);
      const std::string label = "seed " + std::to_string(seed) + " n " + std::to_string(n);
      reconstruct.add(test::max_diff(test::product(vd, test::product(dd, test::transposed(vd))), ad), 1e-4 * norm,
                      label);
      orthogonal.add(test::max_diff(test::product(test::transposed(vd), vd), test::identity(n)), 1e-4, label);
      double err = 0;
      for (std::size_t k = 0; k < got.size(); ++k) err = std::max(err, std::fabs(got[k] - want[k]));
      values.add(err, 1e-4 * norm, label);
    }
  }
  EXPECT_LE(reconstruct.worst(), 1.0) << reconstruct.summary();
  EXPECT_LE(orthogonal.worst(), 1.0) << orthogonal.summary();
  EXPECT_LE(values.worst(), 1.0) << values.summary();
}

// On random positive-definite matrices: sym_inverse(A) A = I,
// sym_sqrt(A)^2 = A, sym_inv_sqrt(A) A sym_inv_sqrt(A) = I.
TEST(SymEigen, MatrixFunctionIdentities) {
  test::WorstCase inverse, root, inv_root;
  test::RandomMatrices gen(8);
  for (int n = 1; n <= 40; n += 3) {
    const rt::Matrix<Real> a = test::random_spd(gen, n);
    rt::Matrix<Real> inv(n, n), sq(n, n), isq(n, n);
    num::sym_inverse(a, inv);
    num::sym_sqrt(a, sq);
    num::sym_inv_sqrt(a, isq);
    const test::DMat ad = test::to_double(a), id = test::identity(n), isqd = test::to_double(isq);
    const std::string label = "n " + std::to_string(n);
    inverse.add(test::max_diff(test::product(test::to_double(inv), ad), id), 1e-4, label);
    root.add(test::max_diff(test::product(test::to_double(sq), test::to_double(sq)), ad), 1e-4 * test::norm1(ad),
             label);
    inv_root.add(test::max_diff(test::product(isqd, test::product(ad, isqd)), id), 1e-4, label);
  }
  EXPECT_LE(inverse.worst(), 1.0) << inverse.summary();
  EXPECT_LE(root.worst(), 1.0) << root.summary();
  EXPECT_LE(inv_root.worst(), 1.0) << inv_root.summary();
}

// The reduction alone: Q orthogonal and Q' A Q the tridiagonal (d, e), e(1) =
// 0; for order 2 no reflection at all.
TEST(SymEigen, HouseholderReduction) {
  {
    rt::Matrix<Real> a = square(2, {3, kNaN, -2, 5});
    rt::Vector<Real> d(2), e(2);
    num::tridiag_householder(a, d, e);
    EXPECT_EQ(d(1), 3.0f);
    EXPECT_EQ(d(2), 5.0f);
    EXPECT_EQ(e(1), 0.0f);
    EXPECT_EQ(e(2), -2.0f);
    expect_same_matrix(a, identity(2), "Q");
  }
  test::RandomMatrices gen(21);
  for (int n : {3, 7, 20}) {
    SCOPED_TRACE(n);
    const rt::Matrix<Real> a = test::random_symmetric(gen, n);
    rt::Matrix<Real> q = a;
    rt::Vector<Real> d(n), e(n);
    num::tridiag_householder(q, d, e);
    EXPECT_EQ(e(1), 0.0f);
    test::DMat t(n);
    for (int i = 1; i <= n; ++i) t(i, i) = d(i);
    for (int i = 2; i <= n; ++i) t(i, i - 1) = t(i - 1, i) = e(i);
    const test::DMat qd = test::to_double(q);
    const double tol = 8.0 * n * test::kEps;
    EXPECT_LE(test::max_diff(test::product(test::transposed(qd), qd), test::identity(n)), tol);
    EXPECT_LE(test::max_diff(test::product(test::transposed(qd), test::product(test::to_double(a), qd)), t),
              tol * test::norm1(test::to_double(a)));
  }
}

TEST(SymEigen, QlOnOrderOneDoesNothing) {
  rt::Vector<Real> d{2.5f}, e{7.0f};
  rt::Matrix<Real> z(1, 1);
  z(1, 1) = 3.0f;
  num::tridiag_ql(d, e, z);
  EXPECT_EQ(d(1), 2.5f);
  EXPECT_EQ(e(1), 7.0f);
  EXPECT_EQ(z(1, 1), 3.0f);
}

// Scaled down to 2^-120, (2 1 0; 1 2 1; 0 1 2) can no longer split: the test
// needs |e| below 2^-53 of the neighbouring diagonal, about 2^-172, while
// the smallest non-zero Real is 2^-149, so only an off-diagonal element that
// rounds to exactly 0 passes, and the rotations leave one behind. The message
// comes once, the run ends after the further iterations, and the values
// the iteration left are still the eigenvalues (2 - sqrt 2, 2, 2 + sqrt 2)
// 2^-120 to float accuracy.
TEST(SymEigen, QlIterationLimitEndsTheRun) {
  test::CapturedUnits units;
  rt::Matrix<Real> a(3, 3);
  const Real rows[3][3] = {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = Real(std::ldexp(double(rows[i - 1][j - 1]), -120));
  rt::Matrix<Real> v(3, 3), d(3, 3);
  num::sym_eigen(a, v, d);
  EXPECT_EQ(units.results(), test::records({" too many iterations"}));
  std::vector<double> got{d(1, 1), d(2, 2), d(3, 3)};
  std::sort(got.begin(), got.end());
  const double want[3] = {2 - std::sqrt(2.0), 2, 2 + std::sqrt(2.0)};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::ldexp(got[std::size_t(k)], 120), want[k], 1e-5) << k;
}

TEST(SymEigen, OrdersAndShapesAreChecked) {
  rt::Matrix<Real> a3(3, 3), a23(2, 3), empty(0, 0), out3(3, 3), out2(2, 2);
  rt::Vector<Real> v3(3), v2(2), v0(0);
  a3.fill(1.0f);
  struct Row {
    int line;
    std::function<void()> call;
    std::string tag;
  };
  const Row rows[] = {
      {__LINE__, [&] { num::sym_eigen(a23, out2, out2); }, "sym_eigen"},
      {__LINE__, [&] { num::sym_eigen(empty, empty, empty); }, "sym_eigen"},
      {__LINE__, [&] { num::sym_eigen(a3, out3, out2); }, "sym_eigen"},
      {__LINE__, [&] { num::sym_inverse(a3, out2); }, "sym_inverse"},
      {__LINE__, [&] { num::sym_inv_sqrt(a23, out2); }, "sym_inv_sqrt"},
      {__LINE__, [&] { num::sym_sqrt(empty, empty); }, "sym_sqrt"},
      {__LINE__, [&] { num::tridiag_householder(a23, v2, v2); }, "tridiag_householder"},
      {__LINE__, [&] { num::tridiag_householder(a3, v3, v2); }, "tridiag_householder"},
      {__LINE__, [&] { num::tridiag_ql(v0, v0, empty); }, "tridiag_ql"},
      {__LINE__, [&] { num::tridiag_ql(v3, v2, out3); }, "tridiag_ql"},
      {__LINE__, [&] { num::tridiag_ql(v3, v3, out2); }, "tridiag_ql"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    out2.fill(7.0f);
    out3.fill(7.0f);
    v3.fill(7.0f);
    test::expect_size_stop(r.call, r.tag);
    EXPECT_EQ(out2(1, 1), 7.0f);
    EXPECT_EQ(out3(1, 1), 7.0f);
    EXPECT_EQ(v3(1), 7.0f);
    EXPECT_EQ(a3(2, 1), 1.0f);
  }
}

}  // namespace
