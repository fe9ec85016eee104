/*
 * Tests the descriptive statistics of a single series: mean, standard deviation, centred and
 * uncentred autocovariances and autocorrelations, the lag-vector fill, the bulk autocovariance
 * routines, a sorting copy, the median and the quartiles. Most checks compare against exact values
 * worked by hand on tiny series, so they use EXPECT_EQ rather than a tolerance. The bulk routines
 * are also checked against lag-by-lag calls, and their bytes must not change with the worker
 * count.
 */
#include "identification/statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/support.hpp"
#include "support/worker_counts.hpp"

namespace {

using ident::Integer;
using ident::Real;

// Builds a 1-indexed vector from a brace list, so the tables below can state short series inline.
rt::Vector<Real> series(std::initializer_list<Real> v) { return rt::Vector<Real>(v); }

TEST(Statistics, SmallSeriesValues) {
  const rt::Vector<Real> x = series({1, 2, 3, 4});
  struct Row {
    int line;
    const char* what;
    Real got;
    Real expected;
  };
  // Worked on 1..4: the mean is 2.5 and the deviations are -1.5, -0.5, 0.5 and 1.5. At lag 0 the
  // squares sum to 5, and 5/4 gives 1.25. At lag 1 the products sum to 1.25, and dividing by n,
  // not n-1, gives 0.3125, so rho(1) is 0.3125/1.25 = 0.25. Negative lags give the same value as
  // positive ones. The uncentred lag 0 is 30/4 = 7.5 and lag 1 is 20/4 = 5.
  const Row rows[] = {
      {__LINE__, "moyenne", ident::moyenne(x), 2.5f},
      {__LINE__, "ecartype", ident::ecartype(x), Real(std::sqrt(1.25))},
      {__LINE__, "autocovemp 0", ident::autocovemp(x, 0), 1.25f},
      {__LINE__, "autocovemp 1", ident::autocovemp(x, 1), 0.3125f},
      {__LINE__, "autocovemp 2", ident::autocovemp(x, 2), -0.375f},
      {__LINE__, "autocovemp 3", ident::autocovemp(x, 3), -0.5625f},
      {__LINE__, "autocovemp 4", ident::autocovemp(x, 4), 0.0f},
      {__LINE__, "autocovemp 9", ident::autocovemp(x, 9), 0.0f},
      {__LINE__, "autocovemp -2", ident::autocovemp(x, -2), -0.375f},
      {__LINE__, "autocoremp 1", ident::autocoremp(x, 1), 0.25f},
      {__LINE__, "autocoremp 2", ident::autocoremp(x, 2), Real(-0.3)},
      {__LINE__, "autocoremp -2", ident::autocoremp(x, -2), Real(-0.3)},
      {__LINE__, "autocovnc 0", ident::autocovnc(x, 0), 7.5f},
      {__LINE__, "autocovnc 1", ident::autocovnc(x, 1), 5.0f},
      {__LINE__, "autocovnc -1", ident::autocovnc(x, -1), 5.0f},
      {__LINE__, "autocornc 1", ident::autocornc(x, 1), Real(2.0 / 3.0)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(r.got, r.expected) << r.what;
  }
}

// An empty series divides zero by zero. A constant or all-zero series has zero variance, so its
// autocorrelation is also 0/0.
TEST(Statistics, EmptyAndConstantSeriesGiveNaN) {
  const rt::Vector<Real> empty(0);
  EXPECT_TRUE(std::isnan(ident::moyenne(empty)));
  EXPECT_TRUE(std::isnan(ident::ecartype(empty)));
  EXPECT_TRUE(std::isnan(ident::autocovemp(empty, 0)));
  EXPECT_TRUE(std::isnan(ident::autocornc(empty, 1)));
  const rt::Vector<Real> constant = series({2, 2, 2});
  EXPECT_TRUE(std::isnan(ident::autocoremp(constant, 1)));
  const rt::Vector<Real> zeros = series({0, 0, 0});
  EXPECT_TRUE(std::isnan(ident::autocornc(zeros, 1)));
}

// The deviations are taken about the double-precision mean, so a constant
// series is exactly 0 and a large mean does not cancel the spread away.
TEST(Statistics, EcartypeOfConstantSeriesIsZero) {
  for (Real value : {0.1f, 579.3f, -1.0e6f, 3.0e-7f}) {
    SCOPED_TRACE(value);
    rt::Vector<Real> x(98);
    x.fill(value);
    // Exact zero is required, not merely a small value, for means that are not representable in
    // float.
    EXPECT_EQ(ident::ecartype(x), 0.0f);
  }
}

TEST(Statistics, EcartypeOfLargeMeanSmallSpreadMatchesTwoPass) {
  // 98 values around 579 with a spread near 1.3, like an annual lake level.
  rt::Vector<Real> x(98);
  for (Integer i = 1; i <= 98; ++i) x(i) = Real(579.0 + 1.8 * std::sin(0.7 * i) + 0.3 * std::cos(2.3 * i));
  double mean = 0;
  for (Integer i = 1; i <= 98; ++i) mean += x(i);
  mean /= 98;
  double ss = 0;
  for (Integer i = 1; i <= 98; ++i) ss += (x(i) - mean) * (x(i) - mean);
  const double reference = std::sqrt(ss / 98);
  // The reference is a two-pass double computation, and two float epsilons relative to it allow
  // only rounding of the final float result.
  const double tol = 2 * std::numeric_limits<float>::epsilon() * reference;
  EXPECT_NEAR(ident::ecartype(x), reference, tol);
}

TEST(Statistics, AutocorvectFillsUpToLagOrReportsLagTooLarge) {
  const rt::Vector<Real> x = series({1, 2, 3, 4});
  // The sentinel reveals which entries autocorvect left untouched.
  const Real sentinel = 99.0f;
  {
    test::CapturedUnits units;
    rt::Vector<Real> rho(5);
    rho.fill(sentinel);
    // Lag 4 equals n = 4, so only the "lag trop grand" record is written and no entry of rho
    // changes.
    ident::autocorvect(x, 4, rho);
    EXPECT_EQ(units.results(), test::records({" lag trop grand:  lag,n  4  4"}));
    for (Integer h = 1; h <= 5; ++h) EXPECT_EQ(rho(h), sentinel) << h;
  }
  {
    test::CapturedUnits units;
    rt::Vector<Real> rho(5);
    rho.fill(sentinel);
    // Lag 3 is below n: entries 1..3 equal autocoremp and entry 4 keeps the sentinel.
    ident::autocorvect(x, 3, rho);
    EXPECT_EQ(units.results(), "");
    for (Integer h = 1; h <= 3; ++h) EXPECT_EQ(rho(h), ident::autocoremp(x, h)) << h;
    EXPECT_EQ(rho(4), sentinel);
  }
}

TEST(Statistics, AutocovariancesAndAutocorrelationsBitsEqualAtAllWorkers) {
  // Long enough for the lags to be shared out; lags past the end give 0. The
  // series with an infinity, a NaN and subnormals gives NaNs throughout.
  for (bool specials : {false, true}) {
    SCOPED_TRACE(specials);
    const Integer n = 6000;
    rt::Vector<Real> x(n);
    for (Integer t = 1; t <= n; ++t) x(t) = Real(std::sin(0.37 * t) * (1 + t % 11) + 1e3 * (t % 3));
    if (specials) {
      x(10) = std::numeric_limits<Real>::denorm_min();
      x(11) = -std::numeric_limits<Real>::denorm_min();
      x(500) = std::numeric_limits<Real>::infinity();
      x(900) = std::numeric_limits<Real>::quiet_NaN();
    }
    // The serial reference computes one autocovemp or autocoremp call per lag; g is indexed from 0
    // and runs three lags past the end of the series.
    const auto loops = [&](rt::Vector<Real>& g, rt::Vector<Real>& rho) {
      for (Integer k = 0; k < g.size(); ++k) g(k) = ident::autocovemp(x, k);
      for (Integer h = 1; h <= rho.size(); ++h) rho(h) = ident::autocoremp(x, h);
    };
    rt::Vector<Real> g_loop(n + 3, 0), rho_loop(70);
    loops(g_loop, rho_loop);
    // Each run must equal the serial reference byte for byte, and the returned bytes must also
    // agree across worker counts.
    test::expect_same_bits_at_worker_counts([&] {
      rt::Vector<Real> g(n + 3, 0), rho(70);
      ident::autocovariances(x, g);
      ident::autocorrelations(x, rho);
      std::string bytes;
      test::append_bytes(bytes, g.data(), std::size_t(g.size()));
      test::append_bytes(bytes, rho.data(), std::size_t(rho.size()));
      std::string loop_bytes;
      test::append_bytes(loop_bytes, g_loop.data(), std::size_t(g_loop.size()));
      test::append_bytes(loop_bytes, rho_loop.data(), std::size_t(rho_loop.size()));
      EXPECT_EQ(bytes, loop_bytes) << "against autocovemp and autocoremp lag by lag";
      return bytes;
    });
  }
}

// The cases cover empty, single, duplicate, already sorted and reversed inputs.
TEST(Statistics, TritasSortsACopy) {
  struct Row {
    int line;
    std::vector<Real> input;
  };
  const Row rows[] = {
      {__LINE__, {3, 1, 2}},
      {__LINE__, {}},
      {__LINE__, {7}},
      {__LINE__, {2, 1}},
      {__LINE__, {5, -1, 5, 0, 3, 3, -7, 8, 2, 2, 9, -1}},
      {__LINE__, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {__LINE__, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const Integer n = Integer(r.input.size());
    rt::Vector<Real> x(n), y(n);
    std::copy(r.input.begin(), r.input.end(), x.data());
    ident::tritas(x, y);
    std::vector<Real> expected = r.input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<Real>(y.data(), y.data() + n), expected);
    // The input must be unchanged, because tritas writes the sorted values only to y.
    EXPECT_EQ(std::vector<Real>(x.data(), x.data() + n), r.input);
  }
}

TEST(Statistics, MedianAndQuartiles) {
  EXPECT_EQ(ident::mediane(series({3, 1, 2})), 2.0f);
  // For an even count the median averages the two middle values, here (2+3)/2.
  EXPECT_EQ(ident::mediane(series({4, 1, 3, 2})), 2.5f);
  EXPECT_TRUE(std::isnan(ident::mediane(rt::Vector<Real>(0))));

  struct Row {
    int line;
    std::vector<Real> input;
    Real expected[5];
  };
  // The expected quartiles are the medians of the lower and upper halves, leaving out the middle
  // value when n is odd. For 1..7 the halves are {1,2,3} and {5,6,7}, giving 2 and 6. For {5,9}
  // they are 5 and 9 around a median of 7.
  const Row rows[] = {
      {__LINE__, {7, 6, 5, 4, 3, 2, 1}, {1, 2, 4, 6, 7}},
      {__LINE__, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2.5f, 4.5f, 6.5f, 8}},
      {__LINE__, {9, 5}, {5, 5, 7, 9, 9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    rt::Vector<Real> x(Integer(r.input.size()));
    std::copy(r.input.begin(), r.input.end(), x.data());
    Real q[5];
    // Outputs in order: minimum, lower quartile, median, upper quartile, maximum.
    ident::quartiles(x, q[0], q[1], q[2], q[3], q[4]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(q[i], r.expected[i]) << i;
  }
}

}  // namespace
