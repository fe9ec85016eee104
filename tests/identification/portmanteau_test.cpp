#include "identification/portmanteau.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "identification/statistics.hpp"
#include "support/chi_square_reference.hpp"
#include "support/support.hpp"

namespace {

using rt::Integer;
using rt::Real;

// Gaussian series from a fixed mt19937 seed by Box-Muller in double (the
// generator's raw output is the same on every platform): white noise when
// phi = 0, otherwise the AR(1) x(t) = phi x(t-1) + e(t) after 100 values of
// burn-in; stored as Reals.
rt::Vector<Real> simulate(std::uint32_t seed, Integer n, double phi) {
  std::mt19937 gen(seed);
  auto uniform = [&gen] { return (double(gen()) + 0.5) / 4294967296.0; };
  rt::Vector<Real> x(n);
  double previous = 0;
  for (Integer t = -99; t <= n; ++t) {
    const double e = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * std::numbers::pi * uniform());
    previous = phi * previous + e;
    if (t >= 1) x(t) = Real(previous);
  }
  return x;
}

rt::Vector<Real> series(std::initializer_list<Real> values) { return rt::Vector<Real>(values); }

// The Ljung-Box statistic of x in double precision, from the autocorrelations
// about the double mean.
double ljung_box(const rt::Vector<Real>& x, Integer K) {
  const Integer n = x.size();
  double mean = 0;
  for (Integer t = 1; t <= n; ++t) mean += x(t);
  mean /= n;
  auto cov = [&](Integer k) {
    double s = 0;
    for (Integer t = 1; t + k <= n; ++t) s += (x(t) - mean) * (x(t + k) - mean);
    return s / n;
  };
  const double c0 = cov(0);
  double q = 0;
  for (Integer k = 1; k <= K; ++k) {
    const double rho = cov(k) / c0;
    q += rho * rho / (n - k);
  }
  return double(n) * (n + 2) * q;
}

// portlb against the double-precision formula on simulated white noise and
// AR(1) series of 100 to 10^4 values.
TEST(Portmanteau, LjungBoxMatchesDoubleFormula) {
  struct Row {
    int line;
    std::uint32_t seed;
    Integer n;
    double phi;
    Integer K;
  };
  const Row rows[] = {
      {__LINE__, 11, 100, 0.0, 1},    {__LINE__, 12, 100, 0.0, 10},   {__LINE__, 13, 1000, 0.0, 20},
      {__LINE__, 14, 10000, 0.0, 30}, {__LINE__, 15, 100, 0.5, 5},    {__LINE__, 16, 1000, 0.5, 1},
      {__LINE__, 17, 1000, -0.3, 12}, {__LINE__, 18, 10000, 0.1, 20}, {__LINE__, 19, 10000, 0.9, 40},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const rt::Vector<Real> x = simulate(r.seed, r.n, r.phi);
    rt::Vector<Real> rho(r.K), v(r.K);
    Real Q = 0, pval = 0;
    ident::portlb(x, r.K, rho, v, Q, pval);
    const double q = ljung_box(x, r.K);
    EXPECT_NEAR(Q / q, 1.0, 1e-4) << Q << " " << q;
    EXPECT_NEAR(pval, test::chi_square_upper_tail(q, r.K), 1e-4);
    for (Integer k = 1; k <= r.K; ++k) {
      EXPECT_EQ(rho(k), ident::autocoremp(x, k)) << k;
      EXPECT_EQ(v(k), 1.0f) << k;
    }
  }
}

// Hand-derived values for 1, 2, 3, 4: mean 2.5, gamma(0) = 1.25,
// rho(1) = 0.3125 / 1.25 = 0.25, rho(2) = -0.375 / 1.25 = -0.3; the
// uncentred squares give tau(1) = (4 + 36 + 144) / 3 / 1.5625 and
// tau(2) = (9 + 64) / 2 / 1.5625.
TEST(Portmanteau, HandDerivedSmallSeries) {
  const rt::Vector<Real> x = series({1, 2, 3, 4});
  const double tau1 = 184.0 / 3.0 / 1.5625, tau2 = 36.5 / 1.5625;

  rt::Vector<Real> rho(1), v(1), tau(1);
  Real Q = 0, pval = 0;
  ident::portlb(x, 1, rho, v, Q, pval);
  EXPECT_EQ(rho(1), 0.25f);
  EXPECT_EQ(Q, 0.5f);  // n (n + 2) / (n - 1) rho(1)^2 = 4 * 6 / 3 / 16
  EXPECT_NEAR(pval, test::chi_square_upper_tail(0.5, 1), 1e-6);

  ident::portrob(x, 1, rho, tau, Q, pval);
  EXPECT_NEAR(tau(1), tau1, tau1 * 1e-7);
  EXPECT_NEAR(Q, 4 * 0.0625 / tau1, 1e-7 * Q);

  // W larger than K: every element is set, only W(1,1) and W(2,2) non-zero.
  rt::Matrix<Real> W(3, 3);
  rt::Vector<Real> rho2(2);
  ident::varrobacf(x, 2, rho2, W);
  EXPECT_EQ(rho2(1), 0.25f);
  EXPECT_NEAR(rho2(2), -0.3, 1e-7);
  for (Integer i = 1; i <= 3; ++i)
    for (Integer j = 1; j <= 3; ++j) {
      const double expected = i != j ? 0.0 : i == 1 ? tau1 : i == 2 ? tau2 : 0.0;
      EXPECT_NEAR(W(i, j), expected, expected * 1e-7) << i << "," << j;
    }
}

// Autocorrelations that are exactly 0 at lags 1..5 (the centred series is
// 1, 0, 0, 0, 0, 0, -1) while the uncentred products are not: Q = 0 and
// pval = 1 from every test.
TEST(Portmanteau, ZeroAutocorrelations) {
  const rt::Vector<Real> x = series({2, 1, 1, 1, 1, 1, 0});
  for (Integer K = 1; K <= 5; ++K) {
    SCOPED_TRACE(K);
    rt::Vector<Real> rho(K), v(K), tau(K), r(K);
    rt::Matrix<Real> covr(K, K);
    Real Q = -1, pval = -1;
    ident::portlb(x, K, rho, v, Q, pval);
    EXPECT_EQ(Q, 0.0f);
    EXPECT_EQ(pval, 1.0f);
    ident::portrob(x, K, rho, tau, Q, pval);
    EXPECT_EQ(Q, 0.0f);
    EXPECT_EQ(pval, 1.0f);
    ident::portpac(x, r, covr, Q, pval);
    EXPECT_EQ(Q, 0.0f);
    EXPECT_EQ(pval, 1.0f);
    ident::portpacrob(x, r, K, covr, Q, pval);
    EXPECT_EQ(Q, 0.0f);
    EXPECT_EQ(pval, 1.0f);
  }
}

// The robust tests on autocorrelations and on partial autocorrelations agree
// for K = 1, however many partial autocorrelations are returned; for larger K
// the statistic is n times the sum of r(h)^2 / tau(h), the robust variances
// of the autocorrelations.
TEST(Portmanteau, RobustTestsAgree) {
  for (double phi : {0.0, 0.4}) {
    SCOPED_TRACE(phi);
    const rt::Vector<Real> x = simulate(21, 500, phi);
    rt::Vector<Real> rho(4), tau(4);
    Real Qrob = 0, prob = 0;
    ident::portrob(x, 1, rho, tau, Qrob, prob);
    for (Integer L : {1, 5}) {
      rt::Vector<Real> r(L);
      rt::Matrix<Real> covr(L, L);
      Real Q = 0, pval = 0;
      ident::portpacrob(x, r, 1, covr, Q, pval);
      EXPECT_EQ(r(1), rho(1));
      EXPECT_NEAR(Q, Qrob, 1e-6 * Qrob) << L;
      EXPECT_NEAR(pval, prob, 1e-6) << L;
    }
    ident::portrob(x, 4, rho, tau, Qrob, prob);
    rt::Vector<Real> r(6);
    rt::Matrix<Real> covr(6, 6);
    Real Q = 0, pval = 0;
    ident::portpacrob(x, r, 4, covr, Q, pval);
    double s = 0;
    for (Integer h = 1; h <= 4; ++h) s += double(r(h)) * r(h) / tau(h);
    EXPECT_NEAR(Q, 500 * s, 1e-5 * Q);
    EXPECT_NEAR(pval, test::chi_square_upper_tail(Q, 4), 1e-5);
  }
}

// Shifting the series leaves the autocorrelations unchanged but not the
// robust variances, whose products are not centred.
TEST(Portmanteau, ShiftChangesOnlyRobustVariances) {
  const rt::Vector<Real> x = simulate(31, 300, 0.3);
  rt::Vector<Real> y(300);
  for (Integer t = 1; t <= 300; ++t) y(t) = Real(double(x(t)) + 8.0);
  const Integer K = 6;
  rt::Vector<Real> rx(K), ry(K), tx(K), ty(K);
  Real Qx = 0, px = 0, Qy = 0, py = 0;
  ident::portrob(x, K, rx, tx, Qx, px);
  ident::portrob(y, K, ry, ty, Qy, py);
  for (Integer h = 1; h <= K; ++h) {
    EXPECT_NEAR(ry(h), rx(h), 2e-6) << h;
    EXPECT_GT(ty(h), 10 * tx(h)) << h;
  }
  EXPECT_LT(Qy, Qx / 10);
}

// A zero robust variance at a lag up to K makes the block of W singular:
// the stop of matinv. Products x(t) x(t+1) all 0 give tau(1) = 0; for
// 1, 1, 0, 0, ... it is tau(2) that is 0, which only matters when K >= 2.
// portrob passes the infinity on without a message (1 - repkhi2(INF) is NaN).
TEST(Portmanteau, ZeroRobustVariance) {
  const rt::Vector<Real> alternating = series({1, 0, 1, 0, 1, 0, 1, 0, 1, 0});
  const rt::Vector<Real> pairs = series({1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0});
  struct Row {
    int line;
    const rt::Vector<Real>* x;
    Integer L, K;
    bool stops;
  };
  const Row rows[] = {
      {__LINE__, &alternating, 1, 1, true},
      {__LINE__, &alternating, 3, 2, true},
      {__LINE__, &pairs, 3, 2, true},
      {__LINE__, &pairs, 3, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::CapturedUnits units;
    rt::Vector<Real> r(row.L);
    rt::Matrix<Real> covr(row.L, row.L);
    Real Q = 0, pval = 0;
    if (row.stops) {
      EXPECT_STOP(ident::portpacrob(*row.x, r, row.K, covr, Q, pval), "program terminated by nrerror");
      EXPECT_EQ(units.results(), " nrerror: singular matrix in ludcmp\r\n");
    } else {
      ident::portpacrob(*row.x, r, row.K, covr, Q, pval);
      EXPECT_TRUE(std::isfinite(Q)) << Q;
      EXPECT_EQ(units.results(), "");
    }
  }
  test::CapturedUnits units;
  rt::Vector<Real> rho(1), tau(1);
  Real Q = 0, pval = 0;
  ident::portrob(alternating, 1, rho, tau, Q, pval);
  EXPECT_EQ(tau(1), 0.0f);
  EXPECT_EQ(Q, std::numeric_limits<Real>::infinity());
  EXPECT_TRUE(std::isnan(pval));
  EXPECT_EQ(units.results(), "");
}

// An output shorter than the routine would write stops before writing.
TEST(Portmanteau, ShortOutputStops) {
  const rt::Vector<Real> x = series({1, 2, 3, 4, 5, 6});
  test::CapturedUnits units;
  rt::Vector<Real> rho(2), v(3), tau(3), r(2);
  rt::Matrix<Real> W(3, 2), covr(2, 2);
  Real Q = 0, pval = 0;
  EXPECT_STOP(ident::portlb(x, 3, rho, v, Q, pval), "program terminated by assert1");
  EXPECT_STOP(ident::portrob(x, 3, rho, tau, Q, pval), "program terminated by assert1");
  EXPECT_STOP(ident::varrobacf(x, 3, tau, W), "program terminated by assert1");
  EXPECT_STOP(ident::portpacrob(x, r, 3, covr, Q, pval), "program terminated by assert1");
  EXPECT_EQ(units.console(), test::records({" nrerror: an assertion failed with this tag:portlb",
                                            " nrerror: an assertion failed with this tag:portrob",
                                            " nrerror: an assertion failed with this tag:varrobacf",
                                            " nrerror: an assertion failed with this tag:portpacrob"}));
  EXPECT_TRUE(std::isnan(rho(1)));
}

// For the user's sake: on white noise of 2000 values the p-values of the
// four tests are above 0.01, on an AR(1) with coefficient 0.5 they are below
// 1e-6 (K = 10; the seeds are the first two, not picked to pass). The table
// is printed.
TEST(Portmanteau, SanityTable) {
  struct Row {
    int line;
    std::uint32_t seed;
    double phi;
    bool white;
  };
  const Row rows[] = {{__LINE__, 1, 0.0, true}, {__LINE__, 2, 0.5, false}};
  const Integer K = 10;
  std::printf("%-14s %12s %12s %12s %12s\n", "series", "portlb", "portrob", "portpacrob", "portpac");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const rt::Vector<Real> x = simulate(row.seed, 2000, row.phi);
    rt::Vector<Real> rho(K), v(K), tau(K), r(K);
    rt::Matrix<Real> covr(K, K);
    Real Q = 0, p[4] = {};
    ident::portlb(x, K, rho, v, Q, p[0]);
    ident::portrob(x, K, rho, tau, Q, p[1]);
    ident::portpacrob(x, r, K, covr, Q, p[2]);
    ident::portpac(x, r, covr, Q, p[3]);
    std::printf("%-14s %12.4g %12.4g %12.4g %12.4g\n", row.white ? "white noise" : "AR(1) 0.5", p[0], p[1], p[2],
                p[3]);
    for (Real pv : p) {
      if (row.white) {
        EXPECT_GT(pv, 0.01);
      } else {
        EXPECT_LT(pv, 1e-6);
      }
    }
  }
}

}  // namespace
