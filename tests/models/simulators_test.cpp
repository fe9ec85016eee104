// Simulated paths: the filter and the burn-ins on small cases, and long paths
// against the theoretical moments of their models.
#include "models/simulators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "identification/arma_moments.hpp"
#include "models/random_variates.hpp"
#include "runtime/failure.hpp"

namespace {

using models::Integer;
using models::Real;
using V = rt::Vector<Real>;

std::uint32_t word(double u) { return std::uint32_t(u * 4294967296.0); }

class Simulators : public ::testing::Test {
 protected:
  void SetUp() override { models::testing::reset_uniform(); }
  void TearDown() override { models::testing::reset_uniform(); }
};

// The normal draws number first + 1 .. first + n of the sequence, each times
// scale as a Real.
std::vector<Real> normal_draws(Integer first, Integer n, Real scale) {
  models::testing::reset_uniform();
  for (Integer i = 0; i < first; ++i) models::tirnorm();
  std::vector<Real> x;
  for (Integer i = 0; i < n; ++i) x.push_back(Real(std::sqrt(double(scale)) * models::tirnorm()));
  models::testing::reset_uniform();
  return x;
}

std::vector<Real> values(const rt::Vector<Real>& v) { return std::vector<Real>(v.data(), v.data() + v.size()); }

TEST_F(Simulators, FilterRunsOnTheCentredPathFromZeroPresample) {
  struct Case {
    int line;
    rt::Vector<Real> a, b;
    Real sigma, mu;
    rt::Vector<Real> e;
    Integer size;
    std::vector<Real> expected;
  } cases[] = {
      {__LINE__, {}, {}, 2.0f, 3.0f, {1.0f, -2.0f, 0.5f}, 3, {5.0f, -1.0f, 4.0f}},  // sigma e + mu
      {__LINE__, {0.5f}, {}, 1.0f, 10.0f, {1.0f, 0.0f, 0.0f}, 3, {11.0f, 10.5f, 10.25f}},
      // a(2) enters from t = 3 on.
      {__LINE__, {0.5f, 0.25f}, {}, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.0f}, 4, {1.0f, 0.5f, 0.5f, 0.375f}},
      // The moving-average terms take sigma too: 2, 2 - 0.5 2, ...
      {__LINE__, {}, {0.5f}, 2.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 3, {2.0f, 1.0f, 1.0f}},
      {__LINE__, {0.5f}, {0.5f}, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f}, 3, {2.0f, 1.0f, 1.0f}},
      // X longer than e: the elements without noise are left as they were.
      {__LINE__, {0.5f}, {}, 1.0f, 0.0f, {2.0f}, 3, {2.0f, 9.0f, 9.0f}},
      // e longer than X: X takes its own length.
      {__LINE__, {}, {}, 1.0f, 0.0f, {1.0f, 2.0f, 3.0f}, 2, {1.0f, 2.0f}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Vector<Real> x(c.size);
    x.fill(9.0f);
    const Real before = models::uniform();
    models::testing::reset_uniform();
    models::filtarma(c.a, c.b, c.sigma, c.mu, c.e, x);
    EXPECT_EQ(values(x), c.expected);
    EXPECT_EQ(models::uniform(), before);  // draws nothing
    models::testing::reset_uniform();
  }
}

// A length whose burn-in an Integer cannot add: the memory failure, no
// overflow; nothing is drawn before it.
TEST_F(Simulators, LengthsAtTheEndsOfTheIntegerRangeAreTheMemoryFailure) {
  const rt::Vector<Real> none;
  rt::Vector<Real> out(2);
  const Integer big = std::numeric_limits<Integer>::max(), small = std::numeric_limits<Integer>::min();
  const Real before = models::uniform();
  models::testing::reset_uniform();
  auto reason = [](auto body) -> std::string {
    try {
      body();
    } catch (const rt::Failure& f) {
      return f.reason();
    }
    return "<none>";
  };
  EXPECT_EQ(reason([&] { models::simgarch(out, 1.0f, V{0.1f}, none, 0, big); }), rt::kNoMemory);
  EXPECT_EQ(reason([&] { models::simar(out, none, big); }), rt::kNoMemory);
  EXPECT_EQ(reason([&] { models::simmodele(none, none, 1.0f, V{0.1f}, none, 3.0f, big, 1, out); }), rt::kNoMemory);
  EXPECT_EQ(reason([&] { models::simmodele(none, none, 1.0f, V{0.1f}, none, 3.0f, small, -1, out); }), rt::kNoMemory);
  EXPECT_EQ(models::uniform(), before);
}

TEST_F(Simulators, PathsDropTheirBurnIns) {
  const rt::Vector<Real> none;
  // GARCH with alpha = (0) and no beta: h = omega, Z = sqrt(omega) times the
  // 5001st to (5000+n)th normal draws.
  rt::Vector<Real> z(4);
  models::simgarch(z, 0.25f, V{0.0f}, none, 0, 4);
  EXPECT_EQ(values(z), normal_draws(5000, 4, 0.25f));
  // AR with no coefficient: the 501st to (500+n)th draws.
  rt::Vector<Real> x(3);
  models::simar(x, none, 3);
  EXPECT_EQ(values(x), normal_draws(500, 3, 1.0f));
  // ARMA-GARCH with white parts: GARCH burn-in, then nburn more.
  rt::Vector<Real> y(5);
  models::simmodele(none, none, 4.0f, V{0.0f}, none, 3.0f, 7, 5, y);
  EXPECT_EQ(values(y), normal_draws(5007, 5, 4.0f));
  // A negative nburn reaches before the first value: zeros there.
  models::simmodele(none, none, 4.0f, V{0.0f}, none, 3.0f, -2, 5, y);
  std::vector<Real> expected = normal_draws(5000, 3, 4.0f);
  expected.insert(expected.begin(), 2, 0.0f);
  EXPECT_EQ(values(y), expected);
}

TEST_F(Simulators, NonZeroFlagGivesZerosAndDrawsNothing) {
  rt::Vector<Real> z(6);
  z.fill(5.0f);
  const Real first = models::uniform();
  models::testing::reset_uniform();
  models::simgarch(z, 1.0f, V{0.3f}, V{0.5f}, 1, 6);
  EXPECT_EQ(values(z), std::vector<Real>(6, 0.0f));
  EXPECT_EQ(models::uniform(), first);
}

TEST_F(Simulators, ConsecutiveRunsFromTheStartingStateAreIdentical) {
  auto path = [] {
    rt::Vector<Real> x(200);
    models::simmodele(V{0.7f}, V{0.3f}, 0.2f, V{0.2f}, V{0.7f}, 3.0f, 100, 200, x);
    return values(x);
  };
  const auto first = path();
  const auto next = path();  // the sequence goes on
  models::testing::reset_uniform();
  EXPECT_EQ(path(), first);
  EXPECT_NE(next, first);
}

TEST_F(Simulators, MarkovScanFallsToTheLastStateAndKeepsZeroDraws) {
  rt::Matrix<Real> p(3, 3);
  const Real rows[3][3] = {{0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}};
  for (Integer i = 1; i <= 3; ++i)
    for (Integer j = 1; j <= 3; ++j) p(i, j) = rows[i - 1][j - 1];
  const rt::Vector<Real> pi0{0.2f, 0.2f, 0.2f};
  struct Case {
    int line;
    std::vector<double> draws;  // one per state, X(-49) first
    std::vector<Integer> states;
  } cases[] = {
      // pi0 sums to 0.6 < 0.75: state 3; row 3 sums to 0.3 < 0.5: state 3 again.
      {__LINE__, {0.75, 0.5}, {3, 3}},
      // A draw of 0 is kept: the first state with a positive probability.
      {__LINE__, {0.0, 0.0, 0.0}, {1, 1, 1}},
      // U < c strictly: 0.5 is not below row 1's first sum 0.5.
      {__LINE__, {0.1, 0.5, 0.5, 0.99}, {1, 2, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::uint32_t> words;
    for (double u : c.draws) words.push_back(word(u));
    models::testing::script_uniform(words);
    const Integer n = Integer(c.draws.size()) - 50;
    rt::Vector<Integer> x(Integer(c.draws.size()), -49);
    models::simmarkov(p, pi0, 3, n, x);
    EXPECT_EQ(std::vector<Integer>(x.data(), x.data() + x.size()), c.states);
    models::testing::reset_uniform();
  }
  // 50 burn-in states and n more, one draw each.
  rt::Vector<Integer> x(60, -49);
  models::simmarkov(p, pi0, 3, 10, x);
  const Real next = models::uniform();
  models::testing::reset_uniform();
  for (int i = 0; i < 60; ++i) models::uniform();
  EXPECT_EQ(models::uniform(), next);
  // The path is numbered from -49 whatever the caller's numbering.
  for (Integer lbound : {1, 0}) {
    SCOPED_TRACE(lbound);
    models::testing::reset_uniform();
    rt::Vector<Integer> y(60, lbound);
    models::simmarkov(p, pi0, 3, 10, y);
    EXPECT_EQ(std::vector<Integer>(y.data(), y.data() + 60), std::vector<Integer>(x.data(), x.data() + 60));
  }
}

// Sample autocorrelations at lags 1..k, in double precision.
std::vector<double> sample_acf(const std::vector<double>& x, int k) {
  double m = 0;
  for (double v : x) m += v;
  m /= double(x.size());
  double c0 = 0;
  for (double v : x) c0 += (v - m) * (v - m);
  std::vector<double> r;
  for (int h = 1; h <= k; ++h) {
    double c = 0;
    for (std::size_t t = h; t < x.size(); ++t) c += (x[t] - m) * (x[t - h] - m);
    r.push_back(c / c0);
  }
  return r;
}

void expect_acf_near_model(const rt::Vector<Real>& path, const rt::Vector<Real>& a, const rt::Vector<Real>& b) {
  rt::Vector<Real> rho(3);
  Integer lagsuf = 0;
  ident::autocorarma(a, b, rho, lagsuf);
  const auto r = sample_acf(std::vector<double>(path.data(), path.data() + path.size()), 3);
  for (Integer h = 1; h <= 3; ++h) EXPECT_NEAR(r[h - 1], rho(h), 0.01) << "lag " << h;
}

constexpr Integer kLong = 1000000;

TEST_F(Simulators, LongArmaPathsHaveTheirModelsAutocorrelations) {
  const rt::Vector<Real> none;
  rt::Vector<Real> x(kLong);
  const rt::Vector<Real> ar2{0.5f, 0.3f};
  models::simar(x, ar2, kLong);
  expect_acf_near_model(x, ar2, none);

  const rt::Vector<Real> a{0.6f}, b{0.3f};
  models::simmodele(a, b, 0.1f, V{0.1f}, V{0.8f}, 3.0f, 100, kLong, x);
  expect_acf_near_model(x, a, b);
}

TEST_F(Simulators, LongGarchPathHasItsVarianceAndSquaredAutocorrelation) {
  // omega = 0.1, alpha = 0.1, beta = 0.8: finite fourth (and eighth) moment.
  const double omega = 0.1, alpha = 0.1, beta = 0.8;
  rt::Vector<Real> z(kLong);
  models::simgarch(z, Real(omega), V{Real(alpha)}, V{Real(beta)}, 0, kLong);
  std::vector<double> sq;
  double var = 0;
  for (Integer t = 1; t <= kLong; ++t) {
    sq.push_back(double(z(t)) * z(t));
    var += sq.back();
  }
  var /= kLong;
  EXPECT_NEAR(var / (omega / (1 - alpha - beta)), 1.0, 0.02);
  const double rho1 = alpha * (1 - alpha * beta - beta * beta) / (1 - 2 * alpha * beta - beta * beta);
  EXPECT_NEAR(sample_acf(sq, 1)[0], rho1, 0.02);
}

TEST_F(Simulators, LongMarkovPathVisitsItsStatesAtTheStationaryFrequencies) {
  const double rows[3][3] = {{0.5, 0.3, 0.2}, {0.2, 0.6, 0.2}, {0.1, 0.3, 0.6}};
  rt::Matrix<Real> p(3, 3);
  for (Integer i = 1; i <= 3; ++i)
    for (Integer j = 1; j <= 3; ++j) p(i, j) = Real(rows[i - 1][j - 1]);
  // Stationary law by iterating pi P from the uniform law, in double precision.
  double pi[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  for (int it = 0; it < 500; ++it) {
    double next[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) next[j] += pi[i] * rows[i][j];
    for (int j = 0; j < 3; ++j) pi[j] = next[j];
  }
  rt::Vector<Integer> x(kLong + 50, -49);
  models::simmarkov(p, rt::Vector<Real>{1.0f, 0.0f, 0.0f}, 3, kLong, x);
  EXPECT_EQ(x(-49), 1);
  double count[3] = {0, 0, 0};
  for (Integer t = 1; t <= kLong; ++t) {
    ASSERT_GE(x(t), 1);
    ASSERT_LE(x(t), 3);
    count[x(t) - 1] += 1;
  }
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(count[j] / kLong, pi[j], 0.005) << "state " << j + 1;
}

}  // namespace
