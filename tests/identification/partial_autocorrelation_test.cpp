/*
 * Tests ident::autocorpar, which turns autocorrelations rho(1..K) into partial autocorrelations
 * r(1..K), and ident::jacautocorpar, which fills the K x K Jacobian of r with respect to rho. They
 * are checked against closed forms at orders 2 and 3, central finite differences, and an AR(1)
 * sequence. A reference recursion is compared bit for bit at every worker count, on sequences with
 * and without infinities and NaNs. ident::covautocorpar is checked against the delta method J
 * covrho J'.
 */
#include "identification/partial_autocorrelation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "support/worker_counts.hpp"

namespace {

using rt::Integer;
using rt::Real;

// Tolerances are multiples of single-precision epsilon (about 1.19e-7), because results are stored
// as Reals and compared against float literals.
constexpr double kEps = std::numeric_limits<float>::epsilon();

rt::Vector<Real> vec(std::initializer_list<Real> v) { return rt::Vector<Real>(v); }

// With r1 = 0.6 and r2 = 0.5, d = 0.64, so r(2) = 0.14 / 0.64 = 0.21875, j(2,1) = 1.2 * (-0.5) /
// 0.4096 = -1.46484375 and j(2,2) = 1.5625.
TEST(PartialAutocorrelation, TwoLagsWorkedValues) {
  const double r1 = 0.6, r2 = 0.5;
  const auto rho = vec({Real(r1), Real(r2)});
  rt::Vector<Real> r(2);
  rt::Matrix<Real> j(2, 2);
  ident::autocorpar(rho, r);
  ident::jacautocorpar(rho, j);
  const double d = 1 - r1 * r1;
  EXPECT_EQ(r(1), rho(1));
  EXPECT_NEAR(r(2), (r2 - r1 * r1) / d, 4 * kEps);
  EXPECT_EQ(j(1, 1), 1.0f);
  EXPECT_EQ(j(1, 2), 0.0f);
  // Quotient rule on (r2 - r1^2) / (1 - r1^2): the r1 derivative simplifies to 2 r1 (r2 - 1) /
  // d^2.
  EXPECT_NEAR(j(2, 1), 2 * r1 * (r2 - 1) / (d * d), 8 * kEps);
  EXPECT_NEAR(j(2, 2), 1 / d, 4 * kEps);
}

// Order 3 reads the off-diagonal coefficient phi(2,1) = rho(1) (1 - r(2)).
TEST(PartialAutocorrelation, ThreeLagsWorkedValues) {
  const double r1 = 0.6, r2 = 0.5, r3 = 0.2;
  const auto rho = vec({Real(r1), Real(r2), Real(r3)});
  rt::Vector<Real> r(3);
  rt::Matrix<Real> j(3, 3);
  ident::autocorpar(rho, r);
  ident::jacautocorpar(rho, j);
  const double p22 = (r2 - r1 * r1) / (1 - r1 * r1);
  const double p21 = r1 * (1 - p22);
  // With the inputs above, p22 = 0.21875 and p21 = 0.46875, so p33 = -0.165625 / 0.609375, about
  // -0.2718.
  const double p33 = (r3 - p21 * r2 - p22 * r1) / (1 - p21 * r1 - p22 * r2);
  EXPECT_NEAR(r(3), p33, 8 * kEps);
  // Row 3 by differentiating the closed form above in double precision.
  auto pacf3 = [](double a, double b, double c) {
    const double q22 = (b - a * a) / (1 - a * a), q21 = a * (1 - q22);
    return (c - q21 * b - q22 * a) / (1 - q21 * a - q22 * b);
  };
  // The double-precision derivative error at h = 1e-6 is far below the 1e-5 tolerance, which is
  // set by the float rounding of j.
  const double h = 1e-6;
  const double expected[3] = {(pacf3(r1 + h, r2, r3) - pacf3(r1 - h, r2, r3)) / (2 * h),
                              (pacf3(r1, r2 + h, r3) - pacf3(r1, r2 - h, r3)) / (2 * h),
                              (pacf3(r1, r2, r3 + h) - pacf3(r1, r2, r3 - h)) / (2 * h)};
  for (Integer m = 1; m <= 3; ++m) EXPECT_NEAR(j(3, m), expected[m - 1], 1e-5) << m;
}

// Central finite differences of autocorpar itself, on a longer sequence.
TEST(PartialAutocorrelation, JacobianMatchesFiniteDifferences) {
  const Integer K = 6;
  const std::vector<double> base = {0.55, 0.1, -0.2, -0.15, 0.05, 0.1};
  rt::Vector<Real> rho(K);
  for (Integer k = 1; k <= K; ++k) rho(k) = Real(base[k - 1]);
  rt::Matrix<Real> j(K, K);
  ident::jacautocorpar(rho, j);
  // The central difference error grows as h^2. The float rounding of r_up - r_down is divided by
  // 2h = 1/256. The 2e-3 tolerance covers both.
  const double h = 1.0 / 512;  // exact in a Real
  for (Integer m = 1; m <= K; ++m) {
    rt::Vector<Real> up(K), down(K), r_up(K), r_down(K);
    for (Integer k = 1; k <= K; ++k) up(k) = down(k) = rho(k);
    up(m) = Real(double(rho(m)) + h);
    down(m) = Real(double(rho(m)) - h);
    ident::autocorpar(up, r_up);
    ident::autocorpar(down, r_down);
    for (Integer k = 1; k <= K; ++k) {
      const double fd = (double(r_up(k)) - r_down(k)) / (2 * h);
      EXPECT_NEAR(j(k, m), fd, 2e-3) << k << "," << m;
      // r(k) depends only on rho(1..k), so every entry above the diagonal must be exactly zero,
      // not just small.
      if (m > k) {
        EXPECT_EQ(j(k, m), 0.0f) << k << "," << m;
      }
    }
  }
}

// The Jacobian as the recursion forms it order by order over whole K x K
// matrices of derivatives, each product rounded to a Real before the
// double-precision sums.
rt::Matrix<Real> jacobian_by_orders(const rt::Vector<Real>& rho) {
  // prev/cur hold the order k-1 and order k coefficients phi(k,1..k). d_prev/d_cur hold their
  // derivatives d phi(k,j) / d rho(m). Row k of d_cur is the Jacobian row k.
  const Integer K = rho.size();
  rt::Matrix<Real> jac(K, K), d_prev(K, K), d_cur(K, K);
  rt::Vector<Real> prev(K), cur(K);
  // Entries never written stay zero, which keeps columns m > k of the lower orders at zero.
  d_prev.fill(0.0f);
  d_cur.fill(0.0f);
  cur(1) = rho(1);
  d_cur(1, 1) = 1.0f;
  // Order 1 has phi(1,1) = rho(1), so Jacobian row 1 is (1, 0, ..., 0).
  for (Integer m = 1; m <= K; ++m) jac(1, m) = d_cur(1, m);
  for (Integer k = 2; k <= K; ++k) {
    // After the swaps, prev and d_prev hold order k-1. cur and d_cur hold stale values until
    // overwritten below.
    std::swap(prev, cur);
    std::swap(d_prev, d_cur);
    double s_num = 0, s_den = 0;
    for (Integer j = 1; j <= k - 1; ++j) {
      // Each product is rounded to a Real before the double sum, so the rounding matches
      // jacautocorpar bit for bit, as checked in the next test.
      s_num += Real(double(prev(j)) * rho(k - j));
      s_den += Real(double(prev(j)) * rho(j));
    }
    // Durbin-Levinson: pkk = (rho(k) - sum phi(j) rho(k-j)) / (1 - sum phi(j) rho(j)).
    const Real num = Real(double(rho(k)) - s_num), den = Real(1.0 - s_den), pkk = Real(double(num) / den);
    for (Integer j = 1; j <= k - 1; ++j) cur(j) = Real(double(prev(j)) - double(pkk) * prev(k - j));
    cur(k) = pkk;
    for (Integer m = 1; m <= k; ++m) {
      double d_num = 0, d_den = 0;
      for (Integer j = 1; j <= k - 1; ++j) {
        d_num += Real(double(rho(k - j)) * d_prev(j, m));
        d_den += Real(double(rho(j)) * d_prev(j, m));
      }
      // The derivative of num includes rho(k) itself when m == k. When m < k, it also includes the
      // term where rho(k-j) is rho(m), i.e. j = k - m, giving -prev(k-m).
      const Real dnum = Real(-d_num + (m == k ? 1.0 : 0.0) - (m < k ? double(prev(k - m)) : 0.0));
      // Similarly, rho(j) with j = m contributes -prev(m) to the derivative of den.
      const Real dden = Real(-d_den - (m < k ? double(prev(m)) : 0.0));
      d_cur(k, m) = Real((double(den) * dnum - double(num) * dden) / (double(den) * den));
    }
    // Keeps row k zero beyond column k, matching the strictly lower-order dependence.
    for (Integer m = k + 1; m <= K; ++m) d_cur(k, m) = 0.0f;
    for (Integer j = 1; j <= k - 1; ++j)
      for (Integer m = 1; m <= K; ++m)
        d_cur(j, m) = Real(double(d_prev(j, m)) - double(pkk) * d_prev(k - j, m) - double(prev(k - j)) * d_cur(k, m));
    for (Integer m = 1; m <= K; ++m) jac(k, m) = d_cur(k, m);
  }
  return jac;
}

TEST(PartialAutocorrelation, JacobianBitsEqualAtAllWorkers) {
  // K = 70: the columns are handed out. The second sequence holds a
  // subnormal, an infinity and a NaN.
  const Integer K = 70;
  for (bool specials : {false, true}) {
    SCOPED_TRACE(specials);
    rt::Vector<Real> rho(K);
    // A decaying, sign-alternating sequence, so every order's denominator stays away from zero
    // until the specials are inserted.
    for (Integer k = 1; k <= K; ++k) rho(k) = Real(0.8 * std::pow(-0.9, k) + 0.05 * std::cos(double(k)));
    if (specials) {
      rho(40) = std::numeric_limits<Real>::denorm_min();
      rho(50) = std::numeric_limits<Real>::infinity();
      rho(60) = std::numeric_limits<Real>::quiet_NaN();
    }
    const rt::Matrix<Real> want = jacobian_by_orders(rho);
    std::string want_bytes;
    // The comparison is on raw bytes because NaN never compares equal as a float and signed zeros
    // would compare equal.
    test::append_bytes(want_bytes, want.data(), std::size_t(K * K));
    test::expect_same_bits_at_worker_counts([&] {
      rt::Matrix<Real> jac(K, K);
      ident::jacautocorpar(rho, jac);
      std::string bytes;
      test::append_bytes(bytes, jac.data(), std::size_t(K * K));
      // Each run at every worker count must match the single-threaded reference, not only agree
      // with the other runs.
      EXPECT_TRUE(bytes == want_bytes) << "against the recursion by whole matrices";
      return bytes;
    });
  }
}

TEST(PartialAutocorrelation, SpecialSequences) {
  {
    // AR(1): r(1) = c, r(k) = 0 beyond, J(2,1) = -2c / (1 - c^2).
    const double c = 0.7;
    rt::Vector<Real> rho(5), r(5);
    // rho(k) = c^k is the AR(1) autocorrelation, whose partial autocorrelations vanish beyond lag
    // 1. Here j(2,1) = 2c(c^2 - 1) / (1 - c^2)^2 = -1.4 / 0.51, about -2.745.
    for (Integer k = 1; k <= 5; ++k) rho(k) = Real(std::pow(c, k));
    rt::Matrix<Real> j(5, 5);
    ident::autocorpar(rho, r);
    ident::jacautocorpar(rho, j);
    EXPECT_EQ(r(1), rho(1));
    for (Integer k = 2; k <= 5; ++k) EXPECT_NEAR(r(k), 0.0, 8 * kEps) << k;
    EXPECT_NEAR(j(2, 1), -2 * c / (1 - c * c), 1e-5);
  }
  {
    // rho(1) = 1: the denominator of order 2 is zero; no stop.
    rt::Vector<Real> r(2);
    // With rho(1) = 1, den = 1 - 1 = 0 and num = -0.5, so r(2) is an infinity rather than a
    // termination.
    ident::autocorpar(vec({1.0f, 0.5f}), r);
    EXPECT_FALSE(std::isfinite(r(2)));
  }
  {
    // A shorter output reads only rho(1..h); an empty one touches nothing.
    const auto rho = vec({0.6f, 0.5f, 0.2f});
    rt::Vector<Real> r2(2), r3(3), none(0);
    ident::autocorpar(rho, r2);
    // Sections of length 2 must give the same two values as a separate length-2 output.
    ident::autocorpar(rho.section(1, 2), r3.section(1, 2));
    EXPECT_EQ(r2(1), r3(1));
    EXPECT_EQ(r2(2), r3(2));
    ident::autocorpar(rt::Vector<Real>(0), none);
    rt::Vector<Real> c(3);
    ident::calautocorpar(rho, c);
    ident::autocorpar(rho, r3);
    for (Integer k = 1; k <= 3; ++k) EXPECT_EQ(c(k), r3(k)) << k;
  }
}

TEST(Covautocorpar, DeltaMethod) {
  {
    // White noise: J = I and covr = covrho exactly.
    const Integer K = 3;
    rt::Vector<Real> rho(K), r(K);
    rho.fill(0.0f);
    rt::Matrix<Real> covrho(K, K), covr(K, K);
    // Entries are 1/(i+j) plus 1 on the diagonal, giving a symmetric matrix with distinct entries
    // so any transposition error shows.
    for (Integer i = 1; i <= K; ++i)
      for (Integer j = 1; j <= K; ++j) covrho(i, j) = Real(1.0 / (i + j) + (i == j));
    // At rho = 0 every pkk derivative is exactly 1 on the diagonal and 0 elsewhere, so covr must
    // equal covrho bit for bit.
    ident::covautocorpar(rho, covrho, r, covr);
    for (Integer i = 1; i <= K; ++i) {
      EXPECT_EQ(r(i), 0.0f);
      for (Integer j = 1; j <= K; ++j) EXPECT_EQ(covr(i, j), covrho(i, j)) << i << "," << j;
    }
  }
  {
    // K = 1: covr = covrho.
    rt::Vector<Real> rho = vec({0.3f}), r(1);
    rt::Matrix<Real> covrho(1, 1), covr(1, 1);
    covrho(1, 1) = 2.5f;
    ident::covautocorpar(rho, covrho, r, covr);
    EXPECT_EQ(r(1), 0.3f);
    EXPECT_EQ(covr(1, 1), 2.5f);
  }
  {
    // A general case against J covrho J' in double precision.
    const Integer K = 4;
    rt::Vector<Real> rho = vec({0.5f, 0.3f, -0.1f, 0.05f}), r(K);
    rt::Matrix<Real> covrho(K, K), covr(K, K), j(K, K);
    for (Integer i = 1; i <= K; ++i)
      for (Integer k = 1; k <= K; ++k) covrho(i, k) = Real(std::pow(0.4, std::abs(i - k)) * (1 + 0.1 * i * k));
    ident::covautocorpar(rho, covrho, r, covr);
    ident::jacautocorpar(rho, j);
    for (Integer a = 1; a <= K; ++a)
      for (Integer b = 1; b <= K; ++b) {
        double s = 0;
        for (Integer p = 1; p <= K; ++p)
          for (Integer q = 1; q <= K; ++q) s += double(j(a, p)) * covrho(p, q) * j(b, q);
        // The reference sum is in double. The float rounding of the J covrho J' products is
        // allowed 16 epsilons, relative to 1 + |s|.
        EXPECT_NEAR(covr(a, b), s, 16 * kEps * (1 + std::fabs(s))) << a << "," << b;
      }
  }
  {
    // K = 0: nothing read or written.
    rt::Vector<Real> rho(0), r(0);
    rt::Matrix<Real> covrho(0, 0), covr(0, 0);
    // Passes if the call neither stops nor touches memory; there is nothing to compare.
    ident::covautocorpar(rho, covrho, r, covr);
  }
}

}  // namespace
