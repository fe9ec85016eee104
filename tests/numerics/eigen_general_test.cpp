#include "numerics/eigen_general.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dense_reference.hpp"
#include "eigen_reference.hpp"
#include "library_stops.hpp"
#include "support/support.hpp"

namespace {

using rt::Complex;
using rt::Integer;
using rt::Real;

rt::Matrix<Real> square(int n, const std::vector<Real>& row_major) { return test::from_rows(n, n, row_major); }

std::vector<Complex> eigenvalues_of(const rt::Matrix<Real>& a) {
  rt::Vector<Complex> ev(a.rows());
  num::eigenvalues_general(a, ev);
  return std::vector<Complex>(ev.data(), ev.data() + a.rows());
}

// Small matrices whose eigenvalues come out exactly, in hqr's order.
struct ExactCase {
  int line;
  int n;
  std::vector<Real> a;
  std::vector<Complex> eigenvalues;
  Real radius;
};

TEST(EigenGeneral, ExactSmallCases) {
  const ExactCase cases[] = {
      {__LINE__, 1, {-2.5f}, {{-2.5f, 0}}, 2.5f},
      // Diagonal: each element splits off at once, entry i holds a(i,i).
      {__LINE__, 3, {3, 0, 0, 0, -7, 0, 0, 0, 0.5f}, {{3, 0}, {-7, 0}, {0.5f, 0}}, 7},
      // The rotation: a complex pair, -i in entry 1, +i in entry 2.
      {__LINE__, 2, {0, -1, 1, 0}, {{0, -1}, {0, 1}}, 1},
      // Upper triangular 2 x 2 with a zero subdiagonal: both split at once.
      {__LINE__, 2, {2, 5, 0, -3}, {{2, 0}, {-3, 0}}, 3},
      // A real 2 x 2 block: x + z in entry 1, x - w/z in entry 2.
      {__LINE__, 2, {2, 1, 1, 2}, {{3, 0}, {1, 0}}, 3},
      // Balanced to ((0, 4), (4, 0)) first.
      {__LINE__, 2, {0, 16, 1, 0}, {{4, 0}, {-4, 0}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const rt::Matrix<Real> a = square(c.n, c.a);
    const std::vector<Complex> ev = eigenvalues_of(a);
    ASSERT_EQ(ev.size(), c.eigenvalues.size());
    for (std::size_t i = 0; i < ev.size(); ++i) {
      EXPECT_EQ(ev[i].real(), c.eigenvalues[i].real()) << i;
      EXPECT_EQ(ev[i].imag(), c.eigenvalues[i].imag()) << i;
    }
    EXPECT_EQ(num::spectral_radius(a), c.radius);
  }
}

// The fourth-moment matrix E[A (x) A] of a GARCH(1,1): state (Z^2, h),
// A(t) = e^2 [[a, b], [0, 0]] + [[0, 0], [a, b]].
rt::Matrix<Real> garch11_moment_matrix(double kappa, double alpha, double beta) {
  const double ra[2][2] = {{alpha, beta}, {0, 0}}, rf[2][2] = {{0, 0}, {alpha, beta}};
  rt::Matrix<Real> m(4, 4);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 2; ++s)
          m(2 * i + r + 1, 2 * j + s + 1) =
              Real(ra[i][j] * rf[r][s] + rf[i][j] * ra[r][s] + rf[i][j] * rf[r][s] + kappa * ra[i][j] * ra[r][s]);
  return m;
}

TEST(EigenGeneral, Garch11FourthMomentRadius) {
  struct Row {
    int line;
    double kappa, alpha, beta, radius;
  };
  const Row rows[] = {
      {__LINE__, 3, 0.1, 0.8, 0.83},
      {__LINE__, 3, 0.3, 0.65, 1.0825},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const rt::Matrix<Real> m = garch11_moment_matrix(r.kappa, r.alpha, r.beta);
    EXPECT_NEAR(num::spectral_radius(m), r.radius, 1e-6 * r.radius);
  }
}

// Balancing and elimination on matrices where every step can be followed by
// hand (row-major lists; n is the order worked on, the rest is copied).
struct FormCase {
  int line;
  int rows, cols, n;
  std::vector<Real> a, balanced, hessenberg;
};

TEST(EigenGeneral, BalanceAndHessenbergByHand) {
  const FormCase cases[] = {
      // Column sum 1, row sum 16: row 1 times 1/4, column 1 times 4.
      {__LINE__, 2, 2, 2, {0, 16, 1, 0}, {0, 4, 4, 0}, {0, 4, 4, 0}},
      // Diagonal: no off-diagonal sum, nothing changes.
      {__LINE__, 3, 3, 3, {5, 0, 0, 0, -1, 0, 0, 0, 2}, {5, 0, 0, 0, -1, 0, 0, 0, 2}, {5, 0, 0, 0, -1, 0, 0, 0, 2}},
      // Symmetric (left alone by balancing); pivot row 3, exchanged with row
      // 2 and column 3 with column 2, multiplier 0.5 left at (3, 1).
      {__LINE__,
       3,
       3,
       3,
       {1, 1, 2, 1, 2, 4, 2, 4, 3},
       {1, 1, 2, 1, 2, 4, 2, 4, 3},
       {1, 2.5f, 1, 2, 5, 4, 0.5f, 2.5f, 0}},
      // Tied pivot candidates: the first (row 2) wins, no exchange.
      {__LINE__, 3, 3, 3, {1, 2, 2, 2, 1, 3, 2, 3, 1}, {1, 2, 2, 2, 1, 3, 2, 3, 1}, {1, 4, 2, 2, 4, 3, 1, 0, -2}},
      // Order 2 of a 3 x 4 matrix: the leading block is balanced, the rest
      // (row 3 and columns 3, 4) copied as it is.
      {__LINE__,
       3,
       4,
       2,
       {0, 16, 7, 8, 1, 0, 9, 10, 11, 12, 13, 14},
       {0, 4, 7, 8, 4, 0, 9, 10, 11, 12, 13, 14},
       {0, 4, 7, 8, 4, 0, 9, 10, 11, 12, 13, 14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const rt::Matrix<Real> a = test::from_rows(c.rows, c.cols, c.a);
    const rt::Matrix<Real> balanced = test::from_rows(c.rows, c.cols, c.balanced);
    const rt::Matrix<Real> hess = test::from_rows(c.rows, c.cols, c.hessenberg);
    rt::Matrix<Real> out(c.rows, c.cols);
    num::balance_matrix(a, c.n, out);
    for (int j = 1; j <= c.cols; ++j)
      for (int i = 1; i <= c.rows; ++i) EXPECT_EQ(out(i, j), balanced(i, j)) << "balanced " << i << "," << j;
    num::hessenberg_form(a, c.n, out);
    for (int j = 1; j <= c.cols; ++j)
      for (int i = 1; i <= c.rows; ++i) EXPECT_EQ(out(i, j), hess(i, j)) << "hessenberg " << i << "," << j;
  }
}

// B D^-1 with row and column scales far apart (factors 4^k): balancing
// multiplies each element by a power of 2 (the ratios of a diagonal
// similarity), brings every row and its column within a factor of 4 of each
// other, and the eigenvalues stay those of B.
TEST(EigenGeneral, ScaleDifferingMatrixIsBalancedByPowersOfTwo) {
  test::RandomMatrices gen(2024);
  const int n = 6;
  const rt::Matrix<Real> b = gen.matrix(n, n);
  const double scale[n] = {1, 64, 1.0 / 256, 4096, 1.0 / 16, 4};
  rt::Matrix<Real> a(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = Real(double(b(i, j)) * scale[i - 1] / scale[j - 1]);
  rt::Matrix<Real> bal(n, n);
  num::balance_matrix(a, n, bal);
  // bal(i, j) = a(i, j) g(j) / g(i): read g(j)/g(1) off row 1, check the rest.
  std::vector<double> g(n + 1);
  for (int j = 1; j <= n; ++j) {
    g[j] = double(bal(1, j)) / a(1, j);
    int e;
    EXPECT_EQ(std::frexp(g[j], &e), 0.5) << "not a power of 2: " << j;
  }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) EXPECT_EQ(double(bal(i, j)), double(a(i, j)) * g[j] / g[i]) << i << "," << j;
  for (int i = 1; i <= n; ++i) {
    double c = 0, r = 0;
    for (int j = 1; j <= n; ++j)
      if (j != i) c += std::fabs(bal(j, i)), r += std::fabs(bal(i, j));
    EXPECT_LE(c / r, 4.0) << i;
    EXPECT_GE(c / r, 0.25) << i;
  }
  const std::vector<test::ZComplex> want = test::complex_qr_eigenvalues(test::to_double(b));
  double radius = 0;
  for (auto z : want) radius = std::max(radius, std::abs(z));
  std::vector<test::ZComplex> got;
  for (Complex z : eigenvalues_of(a)) got.push_back(test::ZComplex(z.real(), z.imag()));
  EXPECT_LE(test::multiset_distance(got, want), 1e-4 * radius);
}

// hqr never reads below the subdiagonal: what stands there (the multipliers
// of hessenberg_form, or anything else) leaves the result bit for bit.
TEST(EigenGeneral, HqrIgnoresElementsBelowTheSubdiagonal) {
  test::RandomMatrices gen(77);
  for (int n : {3, 8, 17}) {
    SCOPED_TRACE(n);
    rt::Matrix<Real> h = gen.matrix(n, n);
    for (int j = 1; j <= n; ++j)
      for (int i = j + 2; i <= n; ++i) h(i, j) = 0.0f;
    rt::Matrix<Real> dirty = h;
    for (int j = 1; j <= n; ++j)
      for (int i = j + 2; i <= n; ++i) dirty(i, j) = std::numeric_limits<Real>::quiet_NaN();
    rt::Vector<Complex> clean_ev(n), dirty_ev(n);
    num::hqr(h, n, clean_ev);
    num::hqr(dirty, n, dirty_ev);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(clean_ev(i).real(), dirty_ev(i).real()) << i;
      EXPECT_EQ(clean_ev(i).imag(), dirty_ev(i).imag()) << i;
    }
  }
}

// hqr on the leading 2 x 2 of a 3 x 3: the result has 3 entries, the last
// NaN; nothing outside the leading block is read.
TEST(EigenGeneral, HqrEntriesBeyondTheOrderAreNaN) {
  const rt::Matrix<Real> h = square(3, {2, 0, 9, 0, 3, 9, 9, 9, std::numeric_limits<Real>::quiet_NaN()});
  rt::Vector<Complex> ev(3);
  num::hqr(h, 2, ev);
  EXPECT_EQ(ev(1), Complex(2, 0));
  EXPECT_EQ(ev(2), Complex(3, 0));
  EXPECT_TRUE(std::isnan(ev(3).real()) && std::isnan(ev(3).imag()));
}

std::vector<test::ZComplex> to_z(const std::vector<Complex>& v) {
  std::vector<test::ZComplex> z;
  for (Complex c : v) z.push_back(test::ZComplex(c.real(), c.imag()));
  return z;
}

double max_modulus(const std::vector<test::ZComplex>& v) {
  double r = 0;
  for (auto z : v) r = std::max(r, std::abs(z));
  return r;
}

// Random matrices of orders 1 to 40 against the complex-QR reference: the
// eigenvalues as multisets to 1e-4 of the spectral radius, the radius to
// 1e-5 relative.
TEST(EigenGeneral, RandomMatricesMatchTheReference) {
  test::WorstCase multiset, radius;
  for (std::uint32_t seed : {11u, 12u, 13u}) {
    test::RandomMatrices gen(seed);
    for (int n = 1; n <= 40; ++n) {
      const rt::Matrix<Real> a = gen.matrix(n, n);
      const std::vector<test::ZComplex> want = test::complex_qr_eigenvalues(test::to_double(a));
      const double rho = max_modulus(want);
      const std::string label = "seed " + std::to_string(seed) + " n " + std::to_string(n);
      multiset.add(test::multiset_distance(to_z(eigenvalues_of(a)), want), 1e-4 * rho, label);
      radius.add(std::fabs(num::spectral_radius(a) - rho), 1e-5 * rho, label);
    }
  }
  EXPECT_LE(multiset.worst(), 1.0) << multiset.summary();
  EXPECT_LE(radius.worst(), 1.0) << radius.summary();
}

// The GARCH condition's matrices (nilpotent parts, Jordan blocks at 0) up to
// order 400 against the Perron root; for the small ones the complex-QR
// reference confirms the Perron root.
TEST(EigenGeneral, GarchMomentMatricesMatchThePerronRoot) {
  struct Row {
    int line;
    int q, p;
    double kappa;
  };
  const Row rows[] = {
      {__LINE__, 1, 0, 3},  {__LINE__, 1, 1, 3},   {__LINE__, 2, 1, 3},  {__LINE__, 1, 2, 9}, {__LINE__, 3, 0, 3},
      {__LINE__, 3, 2, 3},  {__LINE__, 2, 4, 5},   {__LINE__, 6, 0, 3},  {__LINE__, 4, 4, 3}, {__LINE__, 7, 5, 3},
      {__LINE__, 1, 15, 3}, {__LINE__, 10, 10, 3}, {__LINE__, 20, 0, 3},
  };
  std::mt19937 gen(99);
  test::WorstCase worst;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    // Positive coefficients summing to 0.9 (alpha share 0.15).
    std::vector<double> alpha(std::size_t(r.q)), beta(std::size_t(r.p));
    double sa = 0, sb = 0;
    for (double& x : alpha) sa += x = 0.2 + double(gen()) / 4294967296.0;
    for (double& x : beta) sb += x = 0.2 + double(gen()) / 4294967296.0;
    for (double& x : alpha) x *= (r.p > 0 ? 0.15 : 0.9) / sa;
    for (double& x : beta) x *= 0.75 / sb;
    std::vector<test::Element> nonzero;
    const rt::Matrix<Real> m = test::garch_moment_matrix(alpha, beta, r.kappa, nonzero);
    const double want = test::perron_root(m.rows(), nonzero);
    if (m.rows() <= 36) {
      EXPECT_NEAR(max_modulus(test::complex_qr_eigenvalues(test::to_double(m))), want, 1e-9 * want);
    }
    worst.add(std::fabs(num::spectral_radius(m) - want), 1e-5 * want,
              "q " + std::to_string(r.q) + " p " + std::to_string(r.p));
  }
  EXPECT_LE(worst.worst(), 1.0) << worst.summary();
}

// The 4-byte iteration fails on these: the message once on the auxiliary
// channel, nothing on the results file, NaN for every eigenvalue not found;
// the run goes on. The spectral radius is then sought again in double
// precision: found for the finite matrix, NaN where that fails too.
TEST(EigenGeneral, IterationFailure) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  struct Row {
    int line;
    int n;
    std::vector<Real> a;
    bool radius_found;
  };
  const Row rows[] = {
      // Found by a search over small integer Hessenberg matrices: the
      // eigenvalues +-2.380 +-0.407i all have the same modulus and A is
      // similar to -A, so the double shifts never split a block off, the
      // exceptional ones at steps 10 and 20 neither. Balancing keeps the
      // failure. The double-precision attempt splits it after its
      // exceptional shift at step 30.
      {__LINE__, 4, {2, -1, 0, -2, 1, -2, -1, 0, 0, -2, 2, -1, 0, 0, -2, -2}, true},
      // A NaN never passes a splitting test, in either precision.
      {__LINE__, 3, {1, 1, 1, 1, nan, 1, 1, 1, 1}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    test::CapturedUnits units;
    const rt::Matrix<Real> a = square(r.n, r.a);
    for (const Complex z : eigenvalues_of(a)) EXPECT_TRUE(std::isnan(z.real()) && std::isnan(z.imag()));
    const Real radius = num::spectral_radius(a);
    if (r.radius_found) {
      const double want = max_modulus(test::complex_qr_eigenvalues(test::to_double(a)));
      EXPECT_NEAR(radius, want, 1e-6 * want);
    } else {
      EXPECT_TRUE(std::isnan(radius));
    }
    EXPECT_EQ(units.aux(), test::records({" hqr fails: too many iterations", " hqr fails: too many iterations"}));
    EXPECT_EQ(units.results(), "");
  }
  // What was found before the failure stays: with the 4 x 4 above on top of
  // a 5 x 5 Hessenberg matrix and a zero at (5, 4), entry 5 splits off first.
  test::CapturedUnits units;
  rt::Matrix<Real> h = square(5, {2, -1, 0, -2, 9, 1, -2, -1, 0, 9, 0, -2, 2, -1, 9, 0, 0, -2, -2, 9, 0, 0, 0, 0, 7});
  rt::Vector<Complex> ev(5);
  num::hqr(h, 5, ev);
  EXPECT_EQ(ev(5), Complex(7, 0));
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::isnan(ev(i).real()) && std::isnan(ev(i).imag())) << i;
  EXPECT_EQ(units.aux(), test::records({" hqr fails: too many iterations"}));
}

// A NaN in the product w of a 2 x 2 block makes its discriminant q NaN:
// neither the real nor the complex form applies, so both eigenvalues of the
// block stay NaN (not a real part with a NaN imaginary one).
TEST(EigenGeneral, NaNDiscriminantLeavesTheBlockNaN) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  test::CapturedUnits units;
  const rt::Matrix<Real> a = square(2, {1, nan, 1, 1});
  for (const Complex z : eigenvalues_of(a)) EXPECT_TRUE(std::isnan(z.real()) && std::isnan(z.imag())) << z;
  EXPECT_TRUE(std::isnan(num::spectral_radius(a)));
  EXPECT_EQ(units.aux(), "");
}

// Wrong orders and shapes stop before anything is written.
TEST(EigenGeneral, OrdersAndShapesAreChecked) {
  const rt::Matrix<Real> a3(3, 3), a23(2, 3), empty(0, 0);
  rt::Matrix<Real> out3(3, 3), out32(3, 2);
  rt::Vector<Complex> ev3(3), ev2(2), ev0(0);
  struct Row {
    int line;
    std::function<void()> call;
    std::string tag;
  };
  const Row rows[] = {
      {__LINE__, [&] { num::spectral_radius(a23); }, "spectral_radius"},
      {__LINE__, [&] { num::spectral_radius(empty); }, "spectral_radius"},
      {__LINE__, [&] { num::eigenvalues_general(a23, ev2); }, "eigenvalues_general"},
      {__LINE__, [&] { num::eigenvalues_general(empty, ev0); }, "eigenvalues_general"},
      {__LINE__, [&] { num::eigenvalues_general(a3, ev2); }, "eigenvalues_general"},
      {__LINE__, [&] { num::balance_matrix(a3, 0, out3); }, "balance_matrix"},
      {__LINE__, [&] { num::balance_matrix(a3, 4, out3); }, "balance_matrix"},
      {__LINE__, [&] { num::balance_matrix(a3, 3, out32); }, "balance_matrix"},
      {__LINE__, [&] { num::hessenberg_form(a23, 3, out3); }, "hessenberg_form"},
      {__LINE__, [&] { num::hqr(a3, 0, ev3); }, "hqr"},
      {__LINE__, [&] { num::hqr(a3, 3, ev2); }, "hqr"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    out3.fill(7.0f);
    test::expect_size_stop(r.call, r.tag);
    EXPECT_EQ(out3(1, 1), 7.0f);
  }
}

}  // namespace
