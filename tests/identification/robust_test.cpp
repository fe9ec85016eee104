// The very robust covariance estimator, the spectral density at zero and the
// autocorrelations of an AR approximation.

#include "identification/robust.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "identification/statistics.hpp"
#include "identification/whittle.hpp"
#include "numerics/lu.hpp"
#include "support/support.hpp"
#include "support/worker_counts.hpp"

namespace {

using rt::Integer;
using rt::Real;
using Mat = rt::Matrix<Real>;
using Vec = rt::Vector<Real>;

// An ARMA(1,1)-like series with GARCH-like noise, centred.
Vec simulated_series(Integer n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> z(0.0, 1.0);
  Vec x(n);
  double prev = 0.0, eps_prev = 0.0, h = 1.0;
  for (Integer t = 1; t <= n; ++t) {
    h = 0.2 + 0.3 * eps_prev * eps_prev + 0.5 * h;
    const double eps = std::sqrt(h) * z(gen);
    prev = 0.5 * prev + eps - 0.3 * eps_prev;
    eps_prev = eps;
    x(t) = Real(prev);
  }
  const Real m = ident::moyenne(x);
  for (Integer t = 1; t <= n; ++t) x(t) = Real(double(x(t)) - m);
  return x;
}

struct Estimate {
  Integer p = -1;
  Mat covrho;
  Vec rho;
};

Estimate estimate(const Vec& x, Integer k, Integer rmax, Integer critere) {
  Estimate e;
  e.covrho = Mat(k, k);
  e.rho = Vec(k);
  e.rho.fill(99.0f);
  ident::covacfrob(x, e.p, rmax, e.covrho, e.rho, critere);
  return e;
}

// The centred lagged products Yc (N x (K+1)), step by step as defined.
Mat centred_products(const Vec& x, Integer k) {
  const Integer rows = x.size() - k;
  Mat y(rows, k + 1);
  std::vector<Real> ybar(std::size_t(k) + 1, 0.0f);
  for (Integer t = 1; t <= rows; ++t) {
    for (Integer h = 0; h <= k; ++h) y(t, h + 1) = Real(double(x(t)) * x(t + h));
    for (Integer h = 0; h <= k; ++h) ybar[std::size_t(h)] = Real(double(ybar[std::size_t(h)]) + double(y(t, h + 1)) / rows);
  }
  for (Integer t = 1; t <= rows; ++t)
    for (Integer h = 0; h <= k; ++h) y(t, h + 1) = Real(double(y(t, h + 1)) - ybar[std::size_t(h)]);
  return y;
}

Mat product(const Mat& a, const Mat& b) {
  Mat out(a.rows(), b.cols());
  for (Integer j = 1; j <= b.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i) {
      Real s = 0.0f;
      for (Integer l = 1; l <= a.cols(); ++l) s = Real(double(s) + double(a(i, l)) * b(l, j));
      out(i, j) = s;
    }
  return out;
}

bool same_bits(const Mat& a, const Mat& b) {
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i)
      if (std::bit_cast<std::uint32_t>(a(i, j)) != std::bit_cast<std::uint32_t>(b(i, j))) return false;
  return true;
}

bool same_bits(const Vec& a, const Vec& b) {
  for (Integer i = 1; i <= a.size(); ++i)
    if (std::bit_cast<std::uint32_t>(a(i)) != std::bit_cast<std::uint32_t>(b(i))) return false;
  return true;
}

TEST(Covacfrob, SameBitsAsTheStepByStepRoute) {
  // ordrevar on Yc, then densspec0 (which refits by whittle), autocorvect,
  // autocovemp, J and the two products, each as a separate call.
  struct Row {
    int line;
    Integer n, k, rmax, critere;
    bool fitted;  // whether the chosen order is above zero
    unsigned seed;
  };
  const Row rows[] = {{__LINE__, 400, 4, 20, 2, true, 104}, {__LINE__, 400, 4, 20, 1, true, 104},
                      {__LINE__, 150, 6, 3, 1, true, 105}, {__LINE__, 400, 3, 0, 2, false, 105}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Vec x = simulated_series(row.n, row.seed);
    const Estimate e = estimate(x, row.k, row.rmax, row.critere);
    const Mat yc = centred_products(x, row.k);
    Integer p = -1;
    ident::ordrevar(yc, p, row.rmax, row.critere);
    EXPECT_EQ(e.p, p);
    EXPECT_EQ(p > 0, row.fitted) << "order " << p;
    Mat omega(row.k + 1, row.k + 1);
    ident::densspec0(yc, p, omega);
    Vec rho(row.k);
    ident::autocorvect(x, row.k, rho);
    const Real g0 = ident::autocovemp(x, 0);
    Mat j(row.k, row.k + 1), jt(row.k + 1, row.k);
    j.fill(0.0f);
    for (Integer h = 1; h <= row.k; ++h) {
      j(h, 1) = Real(-double(rho(h)) / g0);
      j(h, h + 1) = Real(1.0 / g0);
    }
    for (Integer a = 1; a <= row.k; ++a)
      for (Integer b = 1; b <= row.k + 1; ++b) jt(b, a) = j(a, b);
    EXPECT_TRUE(same_bits(e.covrho, product(j, product(omega, jt))));
    for (Integer h = 1; h <= row.k; ++h) EXPECT_EQ(std::bit_cast<std::uint32_t>(e.rho(h)), std::bit_cast<std::uint32_t>(rho(h)));
  }
}

TEST(Covacfrob, BitsEqualAtAllWorkers) {
  // Long enough for the lagged products, their covariance tables and the
  // autocorrelations to be shared out.
  const Vec x = simulated_series(25000, 23u);
  test::expect_same_bits_at_worker_counts([&] {
    const Estimate e = estimate(x, 12, 20, 2);
    std::string bytes;
    test::append_bytes(bytes, &e.p, 1);
    test::append_bytes(bytes, e.covrho.data(), std::size_t(12 * 12));
    test::append_bytes(bytes, e.rho.data(), 12);
    return bytes;
  });
}

TEST(Covacfrob, OneLagClosedForm) {
  const Vec x = simulated_series(300, 3u);
  const Estimate e = estimate(x, 1, 20, 2);
  Mat omega(2, 2);
  ident::densspec0(centred_products(x, 1), e.p, omega);
  const double r = e.rho(1), g0 = ident::autocovemp(x, 0);
  const double want = (r * r * omega(1, 1) - r * (omega(1, 2) + omega(2, 1)) + omega(2, 2)) / (g0 * g0);
  EXPECT_NEAR(e.covrho(1, 1), want, 1e-5 * std::abs(want));
}

TEST(Covacfrob, OrderZeroUsesTheMeanOuterProductOfTheCentredProducts) {
  const Integer k = 3;
  const Vec x = simulated_series(250, 9u);
  const Estimate e = estimate(x, k, 0, 1);
  EXPECT_EQ(e.p, 0);
  // J Omega J' in double precision, Omega the mean of Yc(t)' Yc(t).
  const Mat yc = centred_products(x, k);
  const Integer rows = yc.rows(), d = k + 1;
  std::vector<double> omega(std::size_t(d * d), 0.0);
  for (Integer t = 1; t <= rows; ++t)
    for (Integer a = 0; a < d; ++a)
      for (Integer b = 0; b < d; ++b) omega[std::size_t(a * d + b)] += double(yc(t, a + 1)) * yc(t, b + 1) / rows;
  const double g0 = ident::autocovemp(x, 0);
  for (Integer a = 1; a <= k; ++a)
    for (Integer b = 1; b <= k; ++b) {
      // Row h of J: -rho(h)/g0 at lag 0, 1/g0 at lag h.
      const auto jrow = [&](Integer h, Integer lag) {
        return lag == 0 ? -double(e.rho(h)) / g0 : (lag == h ? 1.0 / g0 : 0.0);
      };
      double want = 0.0;
      for (Integer l = 0; l < d; ++l)
        for (Integer m = 0; m < d; ++m) want += jrow(a, l) * omega[std::size_t(l * d + m)] * jrow(b, m);
      EXPECT_NEAR(e.covrho(a, b), want, 1e-4 * std::abs(e.covrho(a, a))) << "(" << a << "," << b << ")";
    }
}

TEST(Covacfrob, NegativeRmaxWritesItsLineAndGoesOnWithOrderZero) {
  const Vec x = simulated_series(200, 4u);
  test::CapturedUnits units;
  const Estimate zero = estimate(x, 3, 0, 2);
  EXPECT_EQ(units.console(), "");
  const Estimate negative = estimate(x, 3, -1, 2);
  EXPECT_EQ(units.console(), test::records({" rmax trop petit"}));
  EXPECT_EQ(negative.p, 0);
  EXPECT_TRUE(same_bits(negative.covrho, zero.covrho));
  EXPECT_EQ(units.results(), "");
}

TEST(Covacfrob, ConstantProductsStopInTheOrderChoice) {
  struct Row {
    int line;
    std::vector<Real> x;
    Integer k;
  };
  std::vector<Real> short_series{0.5f, -1.0f, 2.0f, 0.25f};
  const Row rows[] = {
      {__LINE__, std::vector<Real>(50, 5.0f), 3},
      {__LINE__, std::vector<Real>(50, 0.0f), 3},
      {__LINE__, short_series, 3},  // K+1 values: one row of products
      {__LINE__, short_series, 4},  // K values: no row
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Vec x(Integer(row.x.size()));
    for (Integer t = 1; t <= x.size(); ++t) x(t) = row.x[std::size_t(t - 1)];
    test::CapturedUnits units;
    EXPECT_STOP(estimate(x, row.k, 20, 2), "program terminated by nrerror");
    // Before autocorvect could report a lag too large.
    EXPECT_EQ(units.results(), test::records({" nrerror: singular matrix in ludcmp"}));
  }
}

// The order the criterion would choose over 0..rmax with a Real determinant
// and every order a candidate: ln det S[k] of a determinant that is zero up
// to rounding wins once the fit is singular.
Integer order_by_real_determinant(const Mat& yc, Integer rmax, Integer critere) {
  const Integer n = yc.rows(), d = yc.cols();
  const double weight = critere == 2 ? std::log(double(n)) * double(d * d) : double(d * d) * 2.0;
  Integer order = 0;
  Real best = 0.0f;
  for (Integer k = 0; k <= rmax; ++k) {
    Mat a(k, d * d), s(d, d);
    ident::whittle(yc, a, s);
    const Real crit = Real(std::log(double(num::det(s))) + (weight * k) / n);
    if (k == 0 || crit < best) {
      best = crit;
      order = k;
    }
  }
  return order;
}

// Short series, where the moment matrices of the higher orders cannot have
// full rank: the order stays within the bound, and the estimate is the one
// given with rmax set to the bound itself.
TEST(Covacfrob, ShortSeriesKeepTheOrderWhereTheFitIsRegular) {
  struct Row {
    int line;
    unsigned seed;
    Integer n, k, critere, bound;
  };
  // With a Real determinant these series give orders 9, 9, 14 and 15.
  const Row rows[] = {{__LINE__, 1u, 100, 10, 2, 7}, {__LINE__, 6u, 98, 10, 2, 7}, {__LINE__, 1u, 115, 8, 1, 10},
                      {__LINE__, 3u, 114, 8, 1, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Vec x = simulated_series(row.n, row.seed);
    const Mat yc = centred_products(x, row.k);
    ASSERT_EQ(ident::detail::largest_candidate_order(yc.rows(), yc.cols()), row.bound);
    EXPECT_GT(order_by_real_determinant(yc, 20, row.critere), row.bound);
    const Estimate e = estimate(x, row.k, 20, row.critere);
    EXPECT_LE(e.p, row.bound);
    const Estimate at_bound = estimate(x, row.k, row.bound, row.critere);
    EXPECT_EQ(e.p, at_bound.p);
    EXPECT_TRUE(same_bits(e.covrho, at_bound.covrho));
    EXPECT_TRUE(same_bits(e.rho, at_bound.rho));
  }
}

// The units of the series do not move the order: scaled by a power of 2 the
// estimate keeps every bit; a return series (standard deviation 0.01), whose
// Real determinant underflows, and the same in percent agree to rounding.
TEST(Covacfrob, UnitsOfTheSeriesDoNotMoveTheOrder) {
  const Integer k = 10;
  const Vec x = simulated_series(600, 3u);
  const auto scaled = [&](double c) {
    Vec y(x.size());
    for (Integer t = 1; t <= x.size(); ++t) y(t) = Real(double(x(t)) * c);
    return y;
  };
  for (Integer critere : {1, 2}) {
    SCOPED_TRACE(critere);
    const Estimate base = estimate(x, k, 20, critere);
    EXPECT_GT(base.p, 0);
    for (double c : {0x1p-7, 0x1p7}) {
      const Estimate e = estimate(scaled(c), k, 20, critere);
      EXPECT_EQ(e.p, base.p) << c;
      EXPECT_TRUE(same_bits(e.covrho, base.covrho)) << c;
      EXPECT_TRUE(same_bits(e.rho, base.rho)) << c;
    }
    const Vec returns = scaled(0.01 / std::sqrt(double(ident::autocovemp(x, 0))));
    const Estimate small = estimate(returns, k, 20, critere);
    const Vec in_percent = [&] {
      Vec y(returns.size());
      for (Integer t = 1; t <= y.size(); ++t) y(t) = Real(double(returns(t)) * 100.0);
      return y;
    }();
    const Estimate pct = estimate(in_percent, k, 20, critere);
    EXPECT_EQ(small.p, pct.p);
    EXPECT_EQ(small.p, base.p);
    for (Integer j = 1; j <= k; ++j)
      for (Integer i = 1; i <= k; ++i)
        EXPECT_NEAR(small.covrho(i, j), pct.covrho(i, j), 1e-4 * std::abs(pct.covrho(i, i))) << i << "," << j;
  }
}

TEST(Densspec0, OrderZeroIsTheMeanOuterProductOfUncentredRows) {
  Mat y(2, 2);
  y(1, 1) = 1;
  y(1, 2) = 2;
  y(2, 1) = 3;
  y(2, 2) = 4;
  for (Integer p : {0, -3}) {
    Mat omega(2, 2);
    ident::densspec0(y, p, omega);
    EXPECT_EQ(omega(1, 1), 5.0f);
    EXPECT_EQ(omega(1, 2), 7.0f);
    EXPECT_EQ(omega(2, 1), 7.0f);
    EXPECT_EQ(omega(2, 2), 10.0f);
  }
}

TEST(Densspec0, LongRunCovarianceOfTheFittedAutoregression) {
  // Omega = M^-1 S M^-T with M = I - A(1) - A(2), by the 2 x 2 inverse.
  const Vec x = simulated_series(500, 8u);
  const Mat y = centred_products(x, 1);
  Mat a(2, 4), s(2, 2), omega(2, 2);
  ident::whittle(y, a, s);
  ident::densspec0(y, 2, omega);
  const auto m = [&](Integer r, Integer c) {
    return (r == c ? 1.0 : 0.0) - a(1, ident::lag_column(r, c, 2)) - a(2, ident::lag_column(r, c, 2));
  };
  const double det = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
  const double inv[2][2] = {{m(2, 2) / det, -m(1, 2) / det}, {-m(2, 1) / det, m(1, 1) / det}};
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 2; ++c) {
      double want = 0.0;
      for (Integer i = 0; i < 2; ++i)
        for (Integer j = 0; j < 2; ++j) want += inv[r][i] * s(i + 1, j + 1) * inv[c][j];
      EXPECT_NEAR(omega(r + 1, c + 1), want, 1e-4 * std::abs(omega(1, 1))) << r << "," << c;
    }
}

TEST(Autocorapprox, AutocorrelationsOfTheFittedAutoregression) {
  // One value: no coefficient, the model without coefficients gives zeros.
  Vec one{3.0f};
  Vec rho(4);
  ident::autocorapprox(one, rho);
  for (Integer h = 1; h <= 4; ++h) EXPECT_EQ(rho(h), 0.0f);
  // A strongly autoregressive series: rho(h) follows the fitted recursion.
  std::mt19937 gen(1u);
  std::normal_distribution<double> z(0.0, 1.0);
  Vec x(400);
  double prev = 0.0;
  for (Integer t = 1; t <= 400; ++t) x(t) = Real(prev = 0.8 * prev + z(gen));
  Vec r(6);
  ident::autocorapprox(x, r);
  EXPECT_NEAR(r(1), 0.8, 0.1);
  EXPECT_NEAR(r(2), double(r(1)) * r(1), 0.1);
  EXPECT_LT(r(6), r(1));
}

}  // namespace
