// The uniform generator, the normal, exponential and Student t variates and
// the noise array: fixed draws scripted through the test hook, and the
// distributions of a million draws from the generator's own sequence.
#include "models/random_variates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "support/support.hpp"

namespace {

using models::Integer;
using models::Real;

// The generator output whose draw is u (u a multiple of 2^-24 in [0, 1)).
std::uint32_t word(double u) { return std::uint32_t(u * 4294967296.0); }

constexpr std::uint32_t kSentinel = 0x12345600u;

class Variates : public ::testing::Test {
 protected:
  void SetUp() override { models::testing::reset_uniform(); }
  void TearDown() override { models::testing::reset_uniform(); }
};

TEST_F(Variates, DrawsStayBelowOneAndFollowTheDefaultMersenneTwister) {
  EXPECT_EQ(models::uniform_from_word(0), 0.0f);
  EXPECT_EQ(models::uniform_from_word(0xFFu), 0.0f);
  EXPECT_EQ(models::uniform_from_word(0x100u), 0x1p-24f);
  EXPECT_EQ(models::uniform_from_word(0x80000000u), 0.5f);
  // The largest output: 1 - 2^-24, the largest Real below 1, never 1.
  EXPECT_EQ(models::uniform_from_word(0xFFFFFFFFu), 1.0f - 0x1p-24f);
  models::testing::script_uniform({0xFFFFFFFFu});
  EXPECT_LT(models::uniform(), 1.0f);

  // From the starting state the sequence is that of std::mt19937 with its
  // default seed, and a reset starts it again.
  std::mt19937 reference;
  std::vector<Real> first;
  for (int i = 0; i < 1000; ++i) {
    first.push_back(models::uniform());
    ASSERT_EQ(first.back(), models::uniform_from_word(std::uint32_t(reference()))) << i;
  }
  models::testing::reset_uniform();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(models::uniform(), first[i]) << i;
}

// The generator's words come in blocks of 624 refilled by a routine of each
// vector width; every width gives std::mt19937's sequence, across block
// boundaries and around scripted words.
TEST_F(Variates, EveryRefillWidthFollowsTheMersenneTwisterAcrossBlocksAndScripts) {
  for (num::KernelWidth w : num::available_kernel_widths()) {
    SCOPED_TRACE(num::kernel_width_name(w));
    models::testing::use_uniform_width(w);
    models::testing::reset_uniform();
    std::mt19937 reference;
    for (int i = 0; i < 620; ++i) ASSERT_EQ(models::uniform(), models::uniform_from_word(std::uint32_t(reference()))) << i;
    const std::vector<std::uint32_t> words{0u, 0xFFFFFFFFu, 0x80000000u, 0x100u, 0x12345678u, 7u};
    models::testing::script_uniform(words);
    for (std::uint32_t x : words) ASSERT_EQ(models::uniform(), models::uniform_from_word(x));
    for (int i = 620; i < 3 * 624 + 5; ++i) {
      ASSERT_EQ(models::uniform(), models::uniform_from_word(std::uint32_t(reference()))) << i;
    }
  }
  models::testing::use_uniform_width(num::best_kernel_width());
}

// Scripted draws: the value a variate returns and how many draws it took
// (the draw after it must be the sentinel).
TEST_F(Variates, ScriptedDrawsGiveKnownVariatesAndRedrawZerosWhereNeeded) {
  struct Case {
    int line;
    std::function<Real()> variate;
    std::vector<std::uint32_t> words;
    Real expected;
  } cases[] = {
      // u = 0.5, v = 1.7156 (0.75 - 0.5): Q = 0.122, accepted at once: v / u.
      {__LINE__, models::tirnorm, {word(0.5), word(0.75)}, 0.8578f},
      {__LINE__, models::tirnorm, {word(0.5), word(0.5)}, 0.0f},
      // A first draw of 0 is drawn again, a second one is not: v = -0.8578 is
      // rejected with u = 0.5 and the next pair is taken.
      {__LINE__, models::tirnorm, {0, word(0.5), 0, word(0.5), word(0.75)}, 0.8578f},
      {__LINE__, models::tirnorm, {word(0.5), word(0.25)}, -0.8578f},
      // u = 2^-7 with v near its bound: Q = 0.64 > 0.27846, rejected; the next pair is taken.
      {__LINE__, models::tirnorm, {word(0x1p-7), 0xFFFFFFFFu, word(0.5), word(0.75)}, 0.8578f},
      {__LINE__, models::tirexp, {word(0.5)}, 0.693147182f},
      {__LINE__, models::tirexp, {0, 0, word(0.25)}, 1.38629436f},
      {__LINE__, models::tirexp, {0xFFFFFFFFu}, 5.96046448e-08f},
      // Cauchy case, f = 1: u = 0.5, v = (2 0.75 - 1) / 0.5 = 1, w = 1 <= 5 - 4 sqrt(2) 0.5.
      {__LINE__, [] { return models::tirstudent(1); }, {0, word(0.5), word(0.75)}, 1.0f},
      // u = 0.5, v = 2 (1 - 2^-23): u above (1 + w)^(-1/2), rejected; the next pair gives v = -1.
      {__LINE__, [] { return models::tirstudent(1); }, {word(0.5), 0xFFFFFFFFu, word(0.5), word(0.25)}, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::uint32_t> words = c.words;
    words.push_back(kSentinel);
    models::testing::script_uniform(words);
    EXPECT_FLOAT_EQ(c.variate(), c.expected);
    EXPECT_EQ(models::uniform(), models::uniform_from_word(kSentinel));
  }
}

TEST_F(Variates, StudentBelowOneDegreeOfFreedomStops) {
  for (Integer m : {0, -3}) {
    SCOPED_TRACE(m);
    test::CapturedUnits units;
    EXPECT_STOP(models::tirstudent(m), " ");
    EXPECT_EQ(units.results(), test::records({" IMPERMISSIBLE DEGREES OF FREEDOM"}));
    EXPECT_EQ(units.console(), "");
  }
}

TEST_F(Variates, NoiseArrayIsClearedThenFilledWithNormalDraws) {
  std::vector<Real> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(models::tirnorm());
  const Real after = models::uniform();

  struct Case {
    int line;
    Integer size, flag, n, drawn;
  } cases[] = {
      {__LINE__, 6, 0, 4, 4},   // e(5..6) cleared
      {__LINE__, 4, 0, 4, 4},
      {__LINE__, 3, 0, 4, 3},   // n beyond the array: only e(1..3) exist and are drawn
      {__LINE__, 5, 0, 0, 0},
      {__LINE__, 5, 1, 4, 0},   // a non-zero flag: zeros, nothing drawn
      {__LINE__, 5, -2, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    models::testing::reset_uniform();
    rt::Vector<Real> e(c.size);
    e.fill(7.0f);
    models::tirbruit(e, c.flag, c.n);
    for (Integer i = 1; i <= c.size; ++i) EXPECT_EQ(e(i), i <= c.drawn ? expected[i - 1] : 0.0f) << i;
    // The sequence goes on right after the draws taken.
    models::testing::reset_uniform();
    for (Integer i = 0; i < c.drawn; ++i) models::tirnorm();
    const Real next = models::uniform();
    models::testing::reset_uniform();
    models::tirbruit(e, c.flag, c.n);
    EXPECT_EQ(models::uniform(), next);
    if (c.drawn == 4) {
      EXPECT_EQ(next, after);
    }
  }
}

// A million draws of one variate.
std::vector<double> draws(const std::function<Real()>& variate) {
  std::vector<double> x(1000000);
  for (double& v : x) v = variate();
  return x;
}

std::vector<double> sorted_draws(const std::function<Real()>& variate) {
  auto x = draws(variate);
  std::sort(x.begin(), x.end());
  return x;
}

double mean_of(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v;
  return s / double(x.size());
}

// Central moment of order k.
double central_moment(const std::vector<double>& x, int k) {
  const double m = mean_of(x);
  double s = 0;
  for (double v : x) s += std::pow(v - m, k);
  return s / double(x.size());
}

double quantile(const std::vector<double>& sorted, double prob) {
  return sorted[std::size_t(prob * double(sorted.size() - 1) + 0.5)];
}

// The thresholds are several standard errors wide; the sequence is fixed, so
// the figures are too.
TEST_F(Variates, MillionNormalDrawsMatchTheNormalLaw) {
  const auto x = sorted_draws(models::tirnorm);
  EXPECT_NEAR(mean_of(x), 0.0, 0.005);
  const double var = central_moment(x, 2);
  EXPECT_NEAR(var, 1.0, 0.005);
  EXPECT_NEAR(central_moment(x, 4) / (var * var), 3.0, 0.05);
  // Kolmogorov-Smirnov distance to the normal distribution function.
  double d = 0;
  const double n = double(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double f = 0.5 * std::erfc(-x[i] / std::sqrt(2.0));
    d = std::max({d, f - double(i) / n, double(i + 1) / n - f});
  }
  EXPECT_LT(d, 0.002);
}

TEST_F(Variates, MillionExponentialAndStudentDrawsMatchTheirLaws) {
  EXPECT_NEAR(mean_of(draws(models::tirexp)), 1.0, 0.005);
  // Five degrees of freedom: variance 5/3, quartiles -/+ 0.726687.
  const auto t5 = sorted_draws([] { return models::tirstudent(5); });
  EXPECT_NEAR(central_moment(t5, 2), 5.0 / 3.0, 0.05);
  EXPECT_NEAR(quantile(t5, 0.25), -0.726687, 0.02);
  EXPECT_NEAR(quantile(t5, 0.75), 0.726687, 0.02);
  // Cauchy: median 0, quartiles -1 and 1.
  const auto c = sorted_draws([] { return models::tirstudent(1); });
  EXPECT_NEAR(quantile(c, 0.5), 0.0, 0.01);
  EXPECT_NEAR(quantile(c, 0.25), -1.0, 0.02);
  EXPECT_NEAR(quantile(c, 0.75), 1.0, 0.02);
  // Two degrees of freedom: quartiles -/+ sqrt(2/3).
  const auto t2 = sorted_draws([] { return models::tirstudent(2); });
  EXPECT_NEAR(quantile(t2, 0.25), -std::sqrt(2.0 / 3.0), 0.02);
  EXPECT_NEAR(quantile(t2, 0.75), std::sqrt(2.0 / 3.0), 0.02);
}

}  // namespace
