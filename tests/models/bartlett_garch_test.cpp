#include "models/bartlett_garch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "identification/bartlett.hpp"
#include "support/support.hpp"

namespace {

using models::Integer;
using models::Real;

constexpr double kEps = std::numeric_limits<float>::epsilon();

rt::Vector<Real> vec(std::initializer_list<Real> v) { return rt::Vector<Real>(v); }

// A squared noise without autocorrelation (an ARCH(1) with alpha = 0, so
// Z(t)^2 = omega e(t)^2): the weighted sum cancels and V is the Bartlett
// matrix of the ARMA part.
TEST(BartlettGarch, UncorrelatedSquaredNoiseGivesArmaBartlett) {
  test::CapturedUnits units;
  const auto a = vec({0.6f}), b = vec({-0.3f}), alpha = vec({0.0f}), beta = vec({});
  const Integer K = 8, lagmax = 60;
  rt::Matrix<Real> v(K, K), bmat(K, K);
  Integer lagsuf1 = 0, lagsuf2 = 0;
  models::bartlettgarch(a, b, 0.7f, alpha, beta, 3.0f, v, lagmax, lagsuf1, lagsuf2);
  rt::Vector<Real> rhomod(lagmax + 1, 0);
  Integer lagsuf = 0;
  ident::bartlettarma(a, b, bmat, rhomod, lagsuf);
  EXPECT_EQ(lagsuf1, lagsuf);
  EXPECT_EQ(lagsuf2, 1);
  EXPECT_EQ(units.results(), "");
  for (Integer j = 1; j <= K; ++j)
    for (Integer i = 1; i <= K; ++i) EXPECT_NEAR(v(i, j), bmat(i, j), 8 * kEps) << i << "," << j;
}

// A white-noise ARMA part: B is the identity and V(i,i) = 1 + kappa_g rho2(i)
// up to the range P = lagsuf2, 1 beyond, 0 off the diagonal. For the ARCH(1)
// omega 0.2, alpha 0.3, kappa 3: rho2(i) = 0.3^i, kappa_g = kappa (1 - a^2) /
// (1 - kappa a^2) - 1, and gamma2(8) is the last autocovariance above 1e-5.
TEST(BartlettGarch, WhiteNoiseArmaPart) {
  test::CapturedUnits units;
  const auto alpha = vec({0.3f});
  const Integer K = 12, lagmax = 30;
  rt::Matrix<Real> v(K, K);
  Integer lagsuf1 = 0, lagsuf2 = 0;
  models::bartlettgarch(rt::CRVec(), rt::CRVec(), 0.2f, alpha, rt::CRVec(), 3.0f, v, lagmax, lagsuf1, lagsuf2);
  EXPECT_EQ(units.results(), "");
  EXPECT_EQ(lagsuf1, 1);
  EXPECT_EQ(lagsuf2, 9);
  const double kappa_g = 3 * (1 - 0.09) / (1 - 3 * 0.09) - 1;
  for (Integer j = 1; j <= K; ++j)
    for (Integer i = 1; i <= K; ++i) {
      const double want = i != j ? 0.0 : i <= 9 ? 1 + kappa_g * std::pow(0.3, i) : 1.0;
      EXPECT_NEAR(v(i, j), want, 1e-5 * want) << i << "," << j;
    }
}

// lagmax = K - 1: bartlettarma and bartlettgarch each write their line and V
// is left as it was; the counts are still returned.
TEST(BartlettGarch, LagmaxBelowK) {
  test::CapturedUnits units;
  const auto a = vec({0.5f}), alpha = vec({0.1f}), beta = vec({0.8f});
  const Integer K = 6;
  rt::Matrix<Real> v(K, K);
  v.fill(-2.0f);
  Integer lagsuf1 = 0, lagsuf2 = 0;
  models::bartlettgarch(a, rt::CRVec(), 0.1f, alpha, beta, 3.0f, v, K - 1, lagsuf1, lagsuf2);
  const std::string line = " lagmax trop petit:  lagmax,lag  5  6";
  EXPECT_EQ(units.results(), test::records({line, line}));
  for (Integer j = 1; j <= K; ++j)
    for (Integer i = 1; i <= K; ++i) EXPECT_EQ(v(i, j), -2.0f);
  EXPECT_EQ(lagsuf1, 6);  // 0.5^5 (4/3) still above 1e-5
  EXPECT_EQ(lagsuf2, 6);
}

// The diagnostics of autocor2 leave its outputs NaN, and NaN flows into V.
TEST(BartlettGarch, GarchDiagnosticsGiveNaN) {
  const auto a = vec({0.5f});
  struct Row {
    int line;
    rt::Vector<Real> alpha, beta;
    std::string lines;
  };
  const Row rows[] = {
      {__LINE__, vec({0.5f}), vec({0.6f}),
       test::records({" pb dans calmom2: un-sum(alpha(1:q))-sum(beta(1:p))= -0.100000",
                      " pb dans autocov2: un-sum(alpha(1:q))-sum(beta(1:p))= -0.100000"})},
      {__LINE__, vec({}), vec({0.6f}), test::records({" pb dans autocor2: q=  0"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::CapturedUnits units;
    rt::Matrix<Real> v(3, 3);
    v.fill(0.0f);
    Integer lagsuf1 = 0, lagsuf2 = 0;
    models::bartlettgarch(a, rt::CRVec(), 0.1f, row.alpha, row.beta, 3.0f, v, 40, lagsuf1, lagsuf2);
    EXPECT_EQ(units.results(), row.lines);
    for (Integer j = 1; j <= 3; ++j)
      for (Integer i = 1; i <= 3; ++i) EXPECT_TRUE(std::isnan(v(i, j))) << i << "," << j;
    EXPECT_EQ(lagsuf1, 18);
    EXPECT_EQ(lagsuf2, 41);
  }
}

}  // namespace
