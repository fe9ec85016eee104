/*
 * Checks the Bartlett covariance routines against direct sums, textbook closed forms and one
 * another. Synthetic series come from a seeded Mersenne Twister through Box-Muller and are centred
 * on their mean, so every fixture is the same on every platform. bartlett_sum and
 * weighted_bartlett_sum are compared with explicit sums and across worker counts, bartlettarma
 * with AR(1) and MA(1) forms, and ordrear with a double-precision Durbin-Levinson. bartlettgen is
 * compared with approxar. Diagnostic lines are captured from the results unit and built with
 * line_with.
 */
#include "identification/bartlett.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "identification/arma_moments.hpp"
#include "identification/statistics.hpp"
#include "support/support.hpp"
#include "support/worker_counts.hpp"

namespace {

using ident::Integer;
using ident::Real;

// Standard normal variates from a fixed generator (Box-Muller), the same on
// every platform.
class Gaussian {
 public:
  explicit Gaussian(unsigned seed) : gen_(seed) {}
  double operator()() {
    // std::mt19937 output is fixed by the C++ standard for a given seed. Adding 1 puts u1 in (0,
    // 1], so log never sees 0; 4294967296 is 2^32, and the cosine argument is 2 pi u2.
    const double u1 = (double(gen_()) + 1.0) / 4294967296.0;
    const double u2 = double(gen_()) / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  std::mt19937 gen_;
};

// x(t) = sum a(j) x(t-j) + z(t) - b z(t-1), centred on its mean.
rt::Vector<Real> arma_series(Integer n, std::vector<double> a, double b, unsigned seed) {
  Gaussian z(seed);
  // 200 extra values are generated and dropped so that the start from a zero history has faded;
  // the j <= t bound reads values before the first as 0.
  std::vector<double> x(n + 200, 0.0);
  double z_prev = 0;
  for (size_t t = 0; t < x.size(); ++t) {
    const double zt = z();
    double v = zt - b * z_prev;
    for (size_t j = 1; j <= a.size() && j <= t; ++j) v += a[j - 1] * x[t - j];
    x[t] = v;
    z_prev = zt;
  }
  rt::Vector<Real> out(n);
  // Keeps x[200] to x[200 + n - 1] as out(1..n), rounded to Real.
  for (Integer t = 1; t <= n; ++t) out(t) = Real(x[200 + t - 1]);
  // Centring on the sample mean hands the routines a zero-mean series, as they receive it in the
  // tests below.
  const Real m = ident::moyenne(out);
  for (Integer t = 1; t <= n; ++t) out(t) = Real(double(out(t)) - m);
  return out;
}

// An ARCH(1) series: uncorrelated values whose squares follow an AR(1).
rt::Vector<Real> arch_series(Integer n, double omega, double alpha, unsigned seed) {
  Gaussian e(seed);
  rt::Vector<Real> x(n);
  double prev = 0;
  // t from -100 to 0 is burn-in and is not stored. Each value's scale depends on the previous
  // value only through its square, which is what makes the squares autocorrelated while the values
  // are not.
  for (Integer t = -100; t <= n; ++t) {
    const double v = std::sqrt(omega + alpha * prev * prev) * e();
    if (t >= 1) x(t) = Real(v);
    prev = v;
  }
  const Real m = ident::moyenne(x);
  for (Integer t = 1; t <= n; ++t) x(t) = Real(double(x(t)) - m);
  return x;
}

rt::Vector<Real> autocovariances(rt::CRVec x, Integer m) {
  rt::Vector<Real> g(m + 1, 0);
  // g is indexed from 0, so g(k) is the lag-k sample autocovariance for k = 0 to m.
  for (Integer k = 0; k <= m; ++k) g(k) = ident::autocovemp(x, k);
  return g;
}

std::string line_with(const std::string& text, std::initializer_list<long> numbers) {
  std::string s = " " + text;
  // Numbers follow with two spaces, or one before a negative so that the sign fills the gap:
  // line_with("x", {30, -2}) gives " x  30 -2".
  for (long v : numbers) s += (v < 0 ? " " : "  ") + std::to_string(v);
  return s;
}

// ---------------------------------------------------------------------------
// The two sums.

TEST(BartlettSums, WhiteNoise) {
  const Integer K = 4;
  rt::Vector<Real> r(7, 0);
  r.fill(0.0f);
  // A unit impulse at lag 0 is the autocorrelation of white noise, whose Bartlett matrix is the
  // identity.
  r(0) = 1.0f;
  rt::Matrix<Real> b(K, K);
  ident::bartlett_sum(r, 1, b);
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K; ++j) EXPECT_EQ(b(i, j), i == j ? 1.0f : 0.0f) << i << "," << j;

  // With h white noise only term 4 at k = -i survives: WS(i,i) = l(i) for i <= P.
  rt::Vector<Real> l({1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f}, 0);
  rt::Matrix<Real> w(K, K);
  ident::weighted_bartlett_sum(r, l, 3, 6, w);
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K; ++j) EXPECT_EQ(w(i, j), (i == j && i <= 3) ? l(i) : 0.0f) << i << "," << j;
}

// The weighted sum with weights 1 at every lag and a range and bound far
// beyond the decay of h is the untruncated Bartlett formula again.
TEST(BartlettSums, UnitWeightsGiveTheBartlettFormula) {
  const Integer U = 200, K = 5;
  // h(k) = (-0.6)^k is below 1e-22 by k = 100, so both the range P = U/2 and the bound U lie far
  // past its decay.
  rt::Vector<Real> h(U + 1, 0), l(U + 1, 0);
  for (Integer k = 0; k <= U; ++k) {
    h(k) = Real(std::pow(-0.6, k));
    l(k) = 1.0f;
  }
  rt::Matrix<Real> w(K, K), b(K, K);
  ident::weighted_bartlett_sum(h, l, U / 2, U, w);
  ident::bartlett_sum(h, U / 2, b);
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K; ++j) {
      // Both matrices must come out exactly symmetric, while the two sums agree only to rounding.
      EXPECT_NEAR(w(i, j), b(i, j), 1e-5) << i << "," << j;
      EXPECT_EQ(w(i, j), w(j, i));
      EXPECT_EQ(b(i, j), b(j, i));
    }
}

// The conditions of the weighted sum amount to reading h as 0 beyond the
// bound U, while the weights cut the range at P < U. With h still large at U
// every condition boundary carries weight.
TEST(BartlettSums, WeightedSumReadsHUpToTheBound) {
  const Integer U = 6, P = 4, K = 3;
  rt::Vector<Real> h(U + 1, 0), l(U + 1, 0);
  for (Integer k = 0; k <= U; ++k) {
    h(k) = Real(std::pow(0.9, k));
    l(k) = Real(1.0 / (1 + k));
  }
  // hz reads h at |m| and as 0 past U. The reference below sums the five Bartlett terms over k =
  // -P..P, each weighted by l(|k|).
  auto hz = [&](Integer m) { return std::abs(m) <= U ? double(h(std::abs(m))) : 0.0; };
  rt::Matrix<Real> w(K, K);
  ident::weighted_bartlett_sum(h, l, P, U, w);
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K; ++j) {
      double s = 0;
      for (Integer k = -P; k <= P; ++k)
        s += l(std::abs(k)) * (2 * hz(k) * hz(k) * hz(i) * hz(j) - 2 * hz(k) * hz(i) * hz(k + j) -
                               2 * hz(k) * hz(j) * hz(k + i) + hz(k + i) * hz(k + j) + hz(k + i) * hz(k - j));
      // The tolerance is absolute: 64 single-precision epsilons.
      EXPECT_NEAR(w(i, j), s, 64 * std::numeric_limits<float>::epsilon()) << i << "," << j;
    }
}

TEST(BartlettSums, BitsEqualAtAllWorkers) {
  // Matrices large enough for their rows to be handed out (K = 61, 2P+1 =
  // 161 lags), with a subnormal, an infinity and a NaN among the lags of the
  // second series.
  const Integer K = 61, P = 80, U = 90;
  // Each case runs once with ordinary values and once with special values planted at lags 7, 30
  // and 75.
  for (bool specials : {false, true}) {
    SCOPED_TRACE(specials);
    rt::Vector<Real> r(U + K + 1, 0), l(U + K + 1, 0);
    for (Integer k = 0; k <= U + K; ++k) {
      r(k) = Real(std::pow(-0.93, k) + 0.01 * std::sin(double(k)));
      l(k) = Real(1.0 / (1 + k));
    }
    if (specials) {
      r(7) = std::numeric_limits<Real>::denorm_min();
      r(30) = std::numeric_limits<Real>::infinity();
      r(75) = std::numeric_limits<Real>::quiet_NaN();
    }
    // The lambda returns the raw bytes of both matrices; that byte string is what gets compared
    // across worker counts.
    test::expect_same_bits_at_worker_counts([&] {
      rt::Matrix<Real> w(K, K), v(K, K);
      ident::bartlett_sum(r, P, w);
      ident::weighted_bartlett_sum(r, l, P, U, v);
      std::string bytes;
      test::append_bytes(bytes, w.data(), std::size_t(K * K));
      test::append_bytes(bytes, v.data(), std::size_t(K * K));
      return bytes;
    });
  }
}

// ---------------------------------------------------------------------------
// bartlettarma against textbook forms of Bartlett's formula.

// w(i,j) = sum_{k>=1} u_k(i) u_k(j), u_k(i) = rho(k+i) + rho(k-i) - 2 rho(i) rho(k).
double bartlett_reference(const std::function<double(Integer)>& rho, Integer i, Integer j) {
  // Negative lags read rho at |m|; the sum over k stops at 2000, far past the decay of the models
  // used here.
  auto r = [&](Integer m) { return rho(std::abs(m)); };
  double s = 0;
  for (Integer k = 1; k <= 2000; ++k)
    s += (r(k + i) + r(k - i) - 2 * r(i) * r(k)) * (r(k + j) + r(k - j) - 2 * r(j) * r(k));
  return s;
}

TEST(Bartlettarma, Ar1MatchesClosedForm) {
  const double phi = 0.5;
  const Integer K = 6, L = 30;
  rt::Vector<Real> a({Real(phi)});
  rt::Matrix<Real> w(K, K);
  // Indexed 0..L; receives the model autocorrelations, starting with rhomod(0) = 1.
  rt::Vector<Real> rhomod(L + 1, 0);
  Integer lagsuf = 0;
  ident::bartlettarma(a, rt::CRVec(), w, rhomod, lagsuf);
  // 18 is the lagsuf that autocovarma gives for the same AR(1).
  EXPECT_EQ(lagsuf, 18);
  EXPECT_EQ(rhomod(0), 1.0f);
  auto rho = [&](Integer m) { return std::pow(phi, m); };
  for (Integer i = 1; i <= K; ++i) {
    const double p2i = std::pow(phi, 2 * i);
    // Closed form of w(i,i) for an AR(1). For i = 1 it is (0.75 * 1.25)/0.75 - 2 * 0.25 = 0.75,
    // which is 1 - phi^2.
    const double wii = (1 - p2i) * (1 + phi * phi) / (1 - phi * phi) - 2 * i * p2i;
    EXPECT_NEAR(w(i, i), wii, 1e-4) << i;
    for (Integer j = 1; j <= K; ++j) EXPECT_NEAR(w(i, j), bartlett_reference(rho, i, j), 1e-4) << i << "," << j;
  }
}

TEST(Bartlettarma, Ma1MatchesClosedForm) {
  const Integer K = 6;
  rt::Vector<Real> b({0.4f});
  rt::Matrix<Real> w(K, K);
  rt::Vector<Real> rhomod(11, 0);
  Integer lagsuf = 0;
  ident::bartlettarma(rt::CRVec(), b, w, rhomod, lagsuf);
  EXPECT_EQ(lagsuf, 2);
  // The MA(1)'s lag-1 autocorrelation, about -0.345. Every other lag is 0, so only entries within
  // two of the diagonal survive.
  const double r = -0.4 / 1.16;
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K; ++j) {
      const Integer d = std::abs(i - j);
      double expected = 0;
      // With r about -0.345: w(1,1) is about 0.700, w(1,2) = 2r(1 - r^2) is about -0.608, and
      // later diagonal entries 1 + 2r^2 are about 1.238.
      if (i == 1 && j == 1) expected = 1 - 3 * r * r + 4 * r * r * r * r;
      else if (std::min(i, j) == 1 && d == 1) expected = 2 * r * (1 - r * r);
      else if (d == 0) expected = 1 + 2 * r * r;
      else if (d == 1) expected = 2 * r;
      else if (d == 2) expected = r * r;
      EXPECT_NEAR(w(i, j), expected, 1e-4) << i << "," << j;
    }
}

// ---------------------------------------------------------------------------
// ordrear against a plain double-precision Durbin-Levinson with BIC.

struct ArFit {
  Integer order = 0;
  std::vector<double> a;
};

// Durbin-Levinson. At order k the partial autocorrelation pkk = (g(k) - sum phi(j) g(k-j))/v
// updates the coefficients and shrinks v by (1 - pkk^2). The criterion ln v + k ln(n)/n replaces
// the best order only when strictly lower, starting from ln g(0) for order 0, so ties keep the
// lower order.
ArFit reference_ordrear(double n, rt::CRVec g) {
  const Integer M = g.size() - 1;
  ArFit best;
  double best_crit = std::log(double(g(0)));
  std::vector<double> phi, prev;
  double v = g(0);
  for (Integer k = 1; k <= M; ++k) {
    prev = phi;
    double num = g(k);
    for (Integer j = 1; j < k; ++j) num -= prev[j - 1] * g(k - j);
    const double pkk = num / v;
    phi.assign(k, 0.0);
    for (Integer j = 1; j < k; ++j) phi[j - 1] = prev[j - 1] - pkk * prev[k - j - 1];
    phi[k - 1] = pkk;
    v *= 1 - pkk * pkk;
    const double crit = std::log(v) + k * std::log(n) / n;
    if (crit < best_crit) {
      best_crit = crit;
      best.order = k;
      best.a = phi;
    }
  }
  return best;
}

TEST(Ordrear, MatchesDoublePrecisionReference) {
  struct Row {
    int line;
    std::vector<double> a;
    double b;
    unsigned seed;
  };
  const Row rows[] = {
      {__LINE__, {0.6}, 0.0, 1},
      {__LINE__, {0.5, -0.4}, 0.0, 2},
      {__LINE__, {}, 0.7, 3},
      {__LINE__, {0.3, 0.2, 0.25}, 0.0, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const Integer n = 500;
    const rt::Vector<Real> x = arma_series(n, r.a, r.b, r.seed);
    const rt::Vector<Real> g = autocovariances(x, 30);
    rt::Vector<Real> a(30);
    // Filled with 42 so that entries past the chosen order can be checked untouched.
    a.fill(42.0f);
    Integer ordre = -1;
    ident::ordrear(n, g, a, ordre);
    const ArFit ref = reference_ordrear(n, g);
    ASSERT_EQ(ordre, ref.order);
    // The fit must reach at least the generating AR order; the MA(1) row has no AR part, so any
    // order passes there.
    EXPECT_GE(ordre, Integer(r.a.size()));
    for (Integer j = 1; j <= ordre; ++j) EXPECT_NEAR(a(j), ref.a[j - 1], 1e-4) << j;
    for (Integer j = ordre + 1; j <= 30; ++j) EXPECT_EQ(a(j), 42.0f) << j;
  }
}

// With a series of one value the penalty ln(N)/N is 0, so criteria tie.
TEST(Ordrear, EdgeCases) {
  struct Row {
    int line;
    Integer n;
    std::vector<Real> g;
    Integer order;
    std::vector<Real> a;  // a(1..4) afterwards
  };
  const Real u = 9.0f;  // untouched
  // With g = {1, 0, 0.5} and n = 1, order 2 gives pkk = 0.5, v = 0.75 and a criterion of ln 0.75 <
  // 0, so a = (0, 0.5). g = {1, 2} gives pkk = 2 and v = -3, whose log is NaN and compares false.
  // A constant series has a crit(0) of -infinity. In the AR(1) row, order 1 scores about -0.242;
  // order 2 has pkk = 0 and only adds penalty.
  const Row rows[] = {
      {__LINE__, 10, {2.0f}, 0, {u, u, u, u}},                          // M = 0
      {__LINE__, 10, {0.0f, 0.0f, 0.0f}, 0, {u, u, u, u}},              // constant series
      {__LINE__, 1, {1.0f, 0.0f}, 0, {u, u, u, u}},                     // tie keeps order 0
      {__LINE__, 1, {1.0f, 0.0f, 0.5f}, 2, {0.0f, 0.5f, u, u}},
      {__LINE__, 10, {1.0f, 2.0f}, 0, {u, u, u, u}},                    // NaN criterion
      {__LINE__, 100, {1.0f, 0.5f, 0.25f, 0.125f}, 1, {0.5f, u, u, u}},  // AR(1)
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    rt::Vector<Real> g(Integer(r.g.size()), 0);
    std::copy(r.g.begin(), r.g.end(), g.data());
    rt::Vector<Real> a(4);
    a.fill(u);
    Integer ordre = -1;
    ident::ordrear(r.n, g, a, ordre);
    EXPECT_EQ(ordre, r.order);
    EXPECT_EQ(std::vector<Real>(a.data(), a.data() + 4), r.a);
  }
}

// The penalty k ln(N)/N multiplies before it divides. In this fixture only
// order 14 lowers v, and its criterion lands one ulp below crit(0) = ln g(0);
// the other evaluation order, k (ln(N)/N), rounds it onto crit(0), and the
// tie would keep order 0.
TEST(Ordrear, PenaltyIsEvaluatedLeftToRight) {
  rt::Vector<Real> g(15, 0);
  g.fill(0.0f);
  g(0) = 0x1.81a9b4p+3f;
  g(14) = 0x1.4cde0ep+3f;
  rt::Vector<Real> a(14);
  Integer ordre = -1;
  ident::ordrear(37, g, a, ordre);
  EXPECT_EQ(ordre, 14);
  // With g zero from lag 1 to 13, every pkk up to order 13 is 0 and v stays g(0), so the order-14
  // coefficient is g(14)/g(0).
  EXPECT_EQ(a(14), Real(double(g(14)) / g(0)));
}

// ---------------------------------------------------------------------------
// bartlettgen.

TEST(Bartlettgen, ShortSeriesReturnsAtOnce) {
  test::CapturedUnits units;
  const rt::Vector<Real> x = arma_series(30, {0.5}, 0.0, 5);
  rt::Matrix<Real> v(3, 3);
  rt::Vector<Real> rho(3), innov(30);
  Integer ordre = -1, s = -1;
  // With n = 30 and ordremax 30 the first check fails: the line is written, ordre and s keep their
  // -1, and the outputs read NaN.
  ident::bartlettgen(x, v, rho, 15, 30, ordre, s, innov, 2);
  EXPECT_EQ(units.results(), test::records({line_with("ordremax trop grand: ordremax,n=", {30, 30})}));
  EXPECT_EQ(ordre, -1);
  EXPECT_EQ(s, -1);
  EXPECT_TRUE(std::isnan(rho(1)) && std::isnan(v(1, 1)) && std::isnan(innov(30)));
}

TEST(Bartlettgen, OrderTooCloseToLength) {
  // A sampled sine is an exact AR(2): the approximation takes order 2 or more.
  const Integer n = 10;
  rt::Vector<Real> x(n);
  // A sine of period 5 samples satisfies x(t) = 2 cos(2 pi/5) x(t-1) - x(t-2) exactly.
  for (Integer t = 1; t <= n; ++t) x(t) = Real(std::sin(2 * M_PI * t / 5));
  test::CapturedUnits units;
  rt::Matrix<Real> v(2, 2);
  rt::Vector<Real> rho(2), innov(n);
  Integer ordre = -1, s = -1;
  ident::bartlettgen(x, v, rho, 200, 9, ordre, s, innov, 2);
  ASSERT_GE(ordre, 2);
  // An order of at least 2 makes n - ordre + 1 at most 9, the ordremax passed. rho and the
  // innovations are filled by then; v is not.
  EXPECT_EQ(units.results(),
            test::records({line_with("ordremax trop grand: ordremax,n-ordre+1=", {9, n - ordre + 1})}));
  EXPECT_EQ(s, -1);
  EXPECT_TRUE(std::isnan(v(1, 1)));
  EXPECT_EQ(rho(1), ident::autocoremp(x, 1));
  EXPECT_FALSE(std::isnan(innov(n)));
}

TEST(Bartlettgen, LagmaxBelowKWritesTwoLines) {
  const rt::Vector<Real> x = arma_series(200, {}, 0.0, 6);
  const Integer lagmax = 3, K = lagmax + 1;
  rt::Matrix<Real> v(K, K);
  rt::Vector<Real> rho(K), innov(200);
  Integer ordre = -1, s = -1;
  {
    test::CapturedUnits units;
    // lagmax = 3 is below the K = 4 rows of v, and the K in the line is the lag it names.
    ident::bartlettgen(x, v, rho, lagmax, 30, ordre, s, innov, 2);
    ASSERT_EQ(ordre, 0);
    const std::string line = line_with("lagmax trop petit:  lagmax,lag", {lagmax, K});
    EXPECT_EQ(units.results(), test::records({line, line}));
    EXPECT_TRUE(std::isnan(v(1, 1)));
  }
  {
    // The plain formula skips the second check.
    test::CapturedUnits units;
    s = -1;
    ident::bartlettgen(x, v, rho, lagmax, 30, ordre, s, innov, 1);
    EXPECT_EQ(units.results(), test::records({line_with("lagmax trop petit:  lagmax,lag", {lagmax, K})}));
    EXPECT_EQ(s, 0);
  }
}

TEST(Bartlettgen, MethodOneReturnsThePlainBartlettMatrix) {
  const Integer n = 300, K = 5, lagmax = 150;
  const rt::Vector<Real> x = arma_series(n, {0.6, -0.2}, 0.0, 7);
  test::CapturedUnits units;
  rt::Matrix<Real> v(K, K);
  rt::Vector<Real> rho(K), innov(n);
  Integer ordre = -1, s = -1;
  // Method 1 with ordremax 30 must match approxar given 30 sample autocovariances: the same order,
  // a bit-identical matrix, and the same innovations from ordre + 1 on.
  ident::bartlettgen(x, v, rho, lagmax, 30, ordre, s, innov, 1);
  EXPECT_EQ(units.results(), "");
  EXPECT_EQ(s, 0);

  const rt::Vector<Real> gx = autocovariances(x, 30);
  rt::Matrix<Real> b(K, K);
  rt::Vector<Real> innov_ref(n), rhomod(lagmax + 1, 0);
  Integer ordre_ref = -1, lagsuf = 0;
  ident::approxar(x, gx, b, lagmax, ordre_ref, innov_ref, rhomod, lagsuf);
  ASSERT_EQ(ordre, ordre_ref);
  EXPECT_GE(ordre, 2);
  for (Integer i = 1; i <= K; ++i) {
    EXPECT_EQ(rho(i), ident::autocoremp(x, i));
    for (Integer j = 1; j <= K; ++j) EXPECT_EQ(v(i, j), b(i, j)) << i << "," << j;
  }
  for (Integer t = 1; t <= n; ++t) {
    if (t <= ordre) EXPECT_TRUE(std::isnan(innov(t))) << t;
    else EXPECT_EQ(innov(t), innov_ref(t)) << t;
  }
}

// ARCH(1): the approximation is white noise (B = I) and the squared
// innovations an AR(1) with coefficient a2 = g2(1)/g2(0), so
// V(i,i) = 1 + kappa_e a2^i for i <= P and V(i,j) = 0 off the diagonal.
TEST(Bartlettgen, GeneralisedFormulaOnWhiteNoiseApproximation) {
  const Integer n = 2000;
  const rt::Vector<Real> x = arch_series(n, 1.0, 0.5, 2);
  for (Integer lagmax : {50, 3}) {
    SCOPED_TRACE(lagmax);
    // K is cut to lagmax when lagmax is below 6, so lagmax = 3 gives a 3x3 matrix.
    const Integer K = std::min<Integer>(6, lagmax);
    test::CapturedUnits units;
    rt::Matrix<Real> v(K, K);
    rt::Vector<Real> rho(K), innov(n);
    Integer ordre = -1, s = -1;
    ident::bartlettgen(x, v, rho, lagmax, 30, ordre, s, innov, 2);
    ASSERT_EQ(ordre, 0);
    ASSERT_EQ(s, 1);

    // Moments of the squared series in double precision.
    std::vector<double> e2(n);
    double m2 = 0, var = 0;
    for (Integer t = 1; t <= n; ++t) {
      // Each square is rounded to Real before it is summed.
      e2[t - 1] = double(Real(double(x(t)) * x(t)));
      m2 += e2[t - 1];
    }
    m2 /= n;
    const double mx = ident::moyenne(x);
    for (Integer t = 1; t <= n; ++t) var += (x(t) - mx) * (x(t) - mx);
    var /= n;
    double g20 = 0, g21 = 0;
    for (Integer t = 0; t < n; ++t) {
      g20 += (e2[t] - m2) * (e2[t] - m2);
      if (t + 1 < n) g21 += (e2[t] - m2) * (e2[t + 1] - m2);
    }
    // kappa is the variance of the squares over the squared variance of the series; a2 is the
    // lag-1 autocorrelation of the squares.
    const double kappa = g20 / n / (var * var);
    const double a2 = g21 / g20;
    Integer lagsuf_l = lagmax + 1;
    // The expected cutoff is the highest lag up to lagmax where a2^k/(1 - a2^2) exceeds 1e-5, plus
    // one, or lagmax + 1 when none does. With a2 = 0.5 the last such lag is 17 (0.5^17/0.75 is
    // about 1.02e-5), giving 18.
    for (Integer k = lagmax; k >= 0; --k)
      if (std::pow(a2, k) / (1 - a2 * a2) > 1e-5) {
        lagsuf_l = k + 1;
        break;
      }
    if (lagmax == 50) {
      ASSERT_LE(lagsuf_l, lagmax);  // the fixture reaches the sum
    }
    // When the cutoff passes lagmax, the line is written and v is left NaN.
    if (lagsuf_l > lagmax) {
      EXPECT_EQ(units.results(), test::records({line_with("Il faudrait prendre lagmax>", {lagsuf_l})}));
      EXPECT_TRUE(std::isnan(v(1, 1)));
      continue;
    }
    EXPECT_EQ(units.results(), "");
    const Integer P = std::min(lagmax, lagsuf_l);
    for (Integer i = 1; i <= K; ++i)
      for (Integer j = 1; j <= K; ++j) {
        // Expected entries: 1 + kappa a2^i on the diagonal up to P, 1 beyond it, and 0 off the
        // diagonal.
        const double expected = i != j ? 0.0 : i <= P ? 1 + kappa * std::pow(a2, i) : 1.0;
        EXPECT_NEAR(v(i, j), expected, 1e-4 * expected) << i << "," << j;
      }
  }
}

// ---------------------------------------------------------------------------
// approxar, residusar, bartlettemp and the remaining diagnostics.

TEST(Approxar, PersistentSeriesWarnsAndStillComputesInnovations) {
  const Integer n = 100, lagmax = 50;
  // A coefficient of 0.95 over only 100 values decays too slowly for lagmax = 50, so lagsuf comes
  // out as 51. The line starts with a capital F, unlike bartlettgen's.
  const rt::Vector<Real> x = arma_series(n, {0.95}, 0.0, 8);
  const rt::Vector<Real> gx = autocovariances(x, 30);
  test::CapturedUnits units;
  rt::Matrix<Real> b(3, 3);
  rt::Vector<Real> innov(n), rhomod(lagmax + 1, 0);
  Integer ordre = -1, lagsuf = 0;
  ident::approxar(x, gx, b, lagmax, ordre, innov, rhomod, lagsuf);
  EXPECT_EQ(lagsuf, 51);
  EXPECT_EQ(units.results(), test::records({line_with("Il Faudrait prendre lagmax>", {51})}));

  rt::Vector<Real> a(30);
  Integer ordre_ref = -1;
  // approxar must choose the order that ordrear chooses from the same 30 autocovariances. Its
  // innovations are the residuals x(t) - sum a(i) x(t-i) from t = ordre + 1 on.
  ident::ordrear(n, gx, a, ordre_ref);
  ASSERT_EQ(ordre, ordre_ref);
  ASSERT_GE(ordre, 1);
  for (Integer t = ordre + 1; t <= n; ++t) {
    double e = x(t);
    for (Integer i = 1; i <= ordre; ++i) e -= double(a(i)) * x(t - i);
    EXPECT_NEAR(innov(t), e, 1e-5 * (1 + std::fabs(e))) << t;
  }
}

// The line appears only when the count passes lagmax: not when it equals it.
TEST(Approxar, WarnsOnlyWhenTheCountPassesLagmax) {
  const Integer n = 100;
  const rt::Vector<Real> x = arma_series(n, {0.95}, 0.0, 8);
  const rt::Vector<Real> gx = autocovariances(x, 30);
  // lagsuf is passed by reference so each run reports it; a fresh capture per run keeps the lines
  // of each run apart.
  auto run = [&](Integer lagmax, Integer& lagsuf) {
    test::CapturedUnits units;
    rt::Matrix<Real> b(3, 3);
    rt::Vector<Real> innov(n), rhomod(lagmax + 1, 0);
    Integer ordre = -1;
    ident::approxar(x, gx, b, lagmax, ordre, innov, rhomod, lagsuf);
    return units.results();
  };
  Integer count = 0;
  // lagmax 400 writes nothing and yields the count. Then lagmax = count - 1 warns with that count,
  // and lagmax = count does not; both still report it.
  ASSERT_EQ(run(400, count), "");
  ASSERT_GT(count, 4);
  Integer lagsuf = 0;
  EXPECT_EQ(run(count - 1, lagsuf), test::records({line_with("Il Faudrait prendre lagmax>", {count})}));
  EXPECT_EQ(lagsuf, count);
  EXPECT_EQ(run(count, lagsuf), "");
  EXPECT_EQ(lagsuf, count);
}

TEST(Diagnostics, OtherRoutinesWriteTheirLines) {
  {
    // A non-stationary model: autocorarma's line; rhomod keeps its storage.
    test::CapturedUnits units;
    rt::Vector<Real> a({1.5f});
    rt::Matrix<Real> w(2, 2);
    rt::Vector<Real> rhomod(5, 0);
    Integer lagsuf = 0;
    // a = 1.5 is non-stationary: autocorarma's line appears, rhomod(0) is still 1, and rhomod(1)
    // is NaN.
    ident::bartlettarma(a, rt::CRVec(), w, rhomod, lagsuf);
    EXPECT_EQ(units.results(), test::records({" pb dans autocorarma: gamma(0)= -0.800000"}));
    EXPECT_EQ(rhomod(0), 1.0f);
    EXPECT_TRUE(std::isnan(rhomod(1)));
  }
  {
    test::CapturedUnits units;
    const rt::Vector<Real> x({1, 2, 3, 4});
    rt::Matrix<Real> b(2, 2);
    rt::Vector<Real> innov(4);
    Integer ordre = -1, lagsuf = 0;
    // ordremax 4 with n = 4 is rejected, leaving ordre at -1.
    ident::residusar(x, b, 2, 4, ordre, innov, lagsuf);
    EXPECT_EQ(units.results(), test::records({line_with("ordremax trop grand: ordremax,n=", {4, 4})}));
    EXPECT_EQ(ordre, -1);
  }
  {
    // g(1) = 0: white noise, innovations = x, mean square 2/4.
    test::CapturedUnits units;
    const rt::Vector<Real> x({1, 0, -1, 0});
    rt::Matrix<Real> b(1, 1);
    rt::Vector<Real> innov(4);
    Integer ordre = -1, lagsuf = 0;
    // The mean square is (1 + 0 + 1 + 0)/4 = 0.5, and order 0 leaves the identity in b.
    ident::residusar(x, b, 2, 1, ordre, innov, lagsuf);
    EXPECT_EQ(units.results(), test::records({" moyenne des carres des residus=  0.500000"}));
    EXPECT_EQ(ordre, 0);
    EXPECT_EQ(lagsuf, 1);
    EXPECT_EQ(b(1, 1), 1.0f);
    EXPECT_EQ(innov(3), -1.0f);
  }
  {
    test::CapturedUnits units;
    const rt::Vector<Real> x({1, 2, 3, 4, 5, 6});
    rt::Matrix<Real> w(4, 4);
    // lagmax 3 is below the 4 rows of w, so the line is written and w reads NaN.
    ident::bartlettemp(x, w, 3);
    EXPECT_EQ(units.results(), test::records({line_with("lagmax trop petit:  lagmax,lag", {3, 4})}));
    EXPECT_TRUE(std::isnan(w(1, 1)));
  }
}

TEST(Bartlettemp, IsTheBartlettSumOfTheSampleAutocorrelations) {
  // An MA(1) with b = 0.5 over 400 values. bartlettemp must equal the Bartlett sum of its sample
  // autocorrelations, taken up to lagmax and as 0 beyond.
  const rt::Vector<Real> x = arma_series(400, {}, 0.5, 9);
  const Integer K = 3, lagmax = 20;
  rt::Matrix<Real> w(K, K), expected(K, K);
  ident::bartlettemp(x, w, lagmax);
  rt::Vector<Real> r(lagmax + 1, 0);
  r(0) = 1.0f;
  for (Integer k = 1; k <= lagmax; ++k) r(k) = ident::autocoremp(x, k);
  auto rho = [&](Integer m) { return m <= lagmax ? double(r(m)) : 0.0; };
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K; ++j) EXPECT_NEAR(w(i, j), bartlett_reference(rho, i, j), 1e-4) << i << "," << j;
}

}  // namespace
