#include "numerics/gamma.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "dense_reference.hpp"
#include "support/support.hpp"

namespace {

using rt::Real;

const Real kNaN = std::numeric_limits<Real>::quiet_NaN();
const Real kInf = std::numeric_limits<Real>::infinity();

// lngamma against the C library's lgamma (double) on a grid of Reals in
// [0.1, 100]: absolute error where |ln Gamma| < 1, relative elsewhere.
TEST(Gamma, LngammaAccuracy) {
  test::WorstCase worst;
  for (int i = 0; i <= 1998; ++i) {
    const Real x = Real(0.1 + 0.05 * i);
    const double exact = std::lgamma(double(x));
    const double err = std::fabs(double(num::lngamma(x)) - exact) / std::max(1.0, std::fabs(exact));
    worst.add(err, 1e-5, "x=" + std::to_string(x));
  }
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
}

// fgamma against tgamma up to the last argument whose Gamma is a Real (about
// 35.04); beyond it the value overflows to +INF.
TEST(Gamma, FgammaAccuracyAndOverflow) {
  test::WorstCase worst;
  for (int i = 0; i <= 349; ++i) {
    const Real x = Real(0.1 + 0.1 * i);
    const double exact = std::tgamma(double(x));
    worst.add(std::fabs(double(num::fgamma(x)) - exact) / exact, 1e-5, "x=" + std::to_string(x));
  }
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
  EXPECT_NEAR(num::fgamma(5.0f), 24.0f, 24.0 * 1e-6);
  EXPECT_NEAR(num::lngamma(1.0f), 0.0f, 1e-6);
  EXPECT_NEAR(num::lngamma(2.0f), 0.0f, 1e-6);
  EXPECT_LT(num::fgamma(35.0f), kInf);
  EXPECT_EQ(num::fgamma(35.5f), kInf);
}

// P(a, x) at the edges and where the steps do not converge, with the
// messages written on the results file.
TEST(Gamma, GammpEdgeCases) {
  struct Row {
    int line;
    Real a, x;
    double expected;  // NaN: the result must be NaN
    double tolerance;
    std::string messages;
  };
  const std::string gammp_msg = " pb dans gammp\r\n", gser_msg = " pb dans gser\r\n",
                    itmax_msg = " a too large, itmax too small\r\n";
  const Row rows[] = {
      {__LINE__, 1.0f, 0.0f, 0.0, 0.0, ""},
      {__LINE__, 7.5f, 0.0f, 0.0, 0.0, ""},
      // A negative x: both messages, and 0 from the series.
      {__LINE__, 2.5f, -1.0f, 0.0, 0.0, gammp_msg + gser_msg},
      // A negative x at or above a + 1 goes to the fraction all the same,
      // which does not settle; its factor (-1.5)^a is NaN.
      {__LINE__, -3.0f, -1.5f, std::nan(""), 0.0, gammp_msg + itmax_msg},
      // P(1, x) = 1 - exp(-x): the series below a + 1, the fraction above.
      {__LINE__, 1.0f, 0.5f, 1.0 - std::exp(-0.5), 1e-6, ""},
      {__LINE__, 1.0f, 2.0f, 1.0 - std::exp(-2.0), 1e-6, ""},
      {__LINE__, 1.0f, 30.0f, 1.0, 1e-7, ""},
      // a = 0: reported, and the fraction gives the limit P(0, x) = 1.
      {__LINE__, 0.0f, 1.0f, 1.0, 0.0, gammp_msg},
      // a = -1, x = 0: no step of the fraction has a usable A1 (its
      // numerators overflow to a NaN), so the result is NaN.
      {__LINE__, -1.0f, 0.0f, std::nan(""), 0.0, gammp_msg},
      // NaN arguments give NaN without a message.
      {__LINE__, kNaN, 1.0f, std::nan(""), 0.0, ""},
      {__LINE__, 1.0f, kNaN, std::nan(""), 0.0, ""},
      // 100 terms of the series are too few for a = x = 1000: the message,
      // and the value formed from the last partial sum, a little low
      // (P(1000, 1000) = 0.50421 from scipy.special.gammainc).
      {__LINE__, 1000.0f, 1000.0f, 0.50421, 2e-3, itmax_msg},
      // The fraction converges past a + 1 even for a large a; the Real
      // lngamma(5000) (about 37580) is off by up to 1e-3, which exp(-L)
      // turns into a relative error (scipy: 0.513160).
      {__LINE__, 5000.0f, 5002.0f, 0.51316, 1e-3, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    test::CapturedUnits units;
    const Real p = num::gammp(r.a, r.x);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(p)) << p;
    } else {
      EXPECT_NEAR(p, r.expected, r.tolerance);
    }
    EXPECT_EQ(units.results(), r.messages);
  }
}

}  // namespace
