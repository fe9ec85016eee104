/*
 * Checks autocovarma, autocorarma and psiarma against values worked by hand and against textbook
 * closed forms. Each test builds coefficient vectors, with an empty rt::CRVec standing for a
 * missing AR or MA part, calls a routine and compares the result lag by lag. It also checks the
 * lagsuf count that the first two routines return. The last two tests capture the output units to
 * check the line a non-stationary model writes and the stop that a unit root causes.
 */
#include "identification/arma_moments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "support/support.hpp"

namespace {

using ident::Integer;
using ident::Real;

// Tolerances are a few single-precision epsilons, scaled by the expected value where that value
// shrinks with the lag.
constexpr double kEps = std::numeric_limits<float>::epsilon();

rt::Vector<Real> coefficients(std::initializer_list<Real> v) { return rt::Vector<Real>(v); }

TEST(ArmaMoments, Ar1WorkedValues) {
  const auto a = coefficients({0.5f});
  rt::Vector<Real> gamma(31, 0);
  // Preset to -7 so the check below shows that lagsuf comes out at 18 whatever it held before.
  Integer lagsuf = -7;
  ident::autocovarma(a, rt::CRVec(), 1.0f, gamma, lagsuf);
  for (Integer k = 0; k <= 30; ++k) {
    // AR(1) with a = 0.5 and unit noise: gamma(0) = 1/(1 - 0.25) = 4/3, and each further lag
    // halves it, so gamma(3) = 1/6.
    const double expected = 4.0 / 3.0 * std::pow(0.5, k);
    EXPECT_NEAR(gamma(k), expected, 4 * kEps * expected) << k;
  }
  EXPECT_EQ(lagsuf, 18);

  rt::Vector<Real> rho(30);
  lagsuf = -7;
  ident::autocorarma(a, rt::CRVec(), rho, lagsuf);
  for (Integer k = 1; k <= 30; ++k) EXPECT_NEAR(rho(k), std::pow(0.5, k), 4 * kEps * std::pow(0.5, k)) << k;
  EXPECT_EQ(lagsuf, 18);
}

TEST(ArmaMoments, Ma1AndWhiteNoiseWorkedValues) {
  const auto b = coefficients({0.4f});
  rt::Vector<Real> gamma(6, 0);
  Integer lagsuf = 0;
  // The noise argument enters squared, so with 2 the values scale by 4: gamma(0) = (1 + 0.4^2) * 4
  // = 4.64 and gamma(1) = -0.4 * 4 = -1.6, the minus coming from the sign of the MA part.
  ident::autocovarma(rt::CRVec(), b, 2.0f, gamma, lagsuf);
  EXPECT_NEAR(gamma(0), 1.16 * 4, 4 * kEps * 4.64);
  EXPECT_NEAR(gamma(1), -0.4 * 4, 4 * kEps * 1.6);
  for (Integer k = 2; k <= 5; ++k) EXPECT_EQ(gamma(k), 0.0f) << k;
  EXPECT_EQ(lagsuf, 2);

  rt::Vector<Real> rho(5);
  ident::autocorarma(rt::CRVec(), b, rho, lagsuf);
  EXPECT_NEAR(rho(1), -0.4 / 1.16, 4 * kEps);
  for (Integer k = 2; k <= 5; ++k) EXPECT_EQ(rho(k), 0.0f) << k;

  // p = q = 0: the noise itself.
  ident::autocovarma(rt::CRVec(), rt::CRVec(), 3.0f, gamma, lagsuf);
  // With no coefficients gamma(0) is the noise argument squared, 3^2 = 9.
  EXPECT_EQ(gamma(0), 9.0f);
  for (Integer k = 1; k <= 5; ++k) EXPECT_EQ(gamma(k), 0.0f) << k;
  EXPECT_EQ(lagsuf, 1);
  ident::autocorarma(rt::CRVec(), rt::CRVec(), rho, lagsuf);
  for (Integer k = 1; k <= 5; ++k) EXPECT_EQ(rho(k), 0.0f) << k;
  rt::Vector<Real> psi(4, 0);
  ident::psiarma(psi, rt::CRVec(), rt::CRVec());
  EXPECT_EQ(std::vector<Real>(psi.data(), psi.data() + 4), (std::vector<Real>{1, 0, 0, 0}));
}

// Autocorrelations against textbook closed forms, in the sign convention
// X(t) - sum a(j) X(t-j) = Z(t) - sum b(j) Z(t-j).
TEST(ArmaMoments, AutocorrelationsMatchClosedForms) {
  struct Row {
    int line;
    std::vector<Real> a, b;
    std::function<double(Integer)> rho;
  };
  const double a1 = 0.6, b1 = -0.3;
  const double p1 = 0.5, p2 = 0.3;  // AR(2): rho1 = p1/(1-p2), rho(k) = p1 rho(k-1) + p2 rho(k-2)
  // Yule-Walker recursion for the AR(2), started from rho(0) = 1 and rho(1) = 0.5/0.7 (about
  // 0.714), so rho(2) = 0.5 * 0.714 + 0.3, about 0.657.
  auto ar2 = [=](Integer k) {
    double r0 = 1, r1 = p1 / (1 - p2);
    if (k == 0) return r0;
    for (Integer i = 2; i <= k; ++i) {
      const double r2 = p1 * r1 + p2 * r0;
      r0 = r1;
      r1 = r2;
    }
    return r1;
  };
  const Row rows[] = {
      {__LINE__, {0.6f}, {-0.3f},
       [=](Integer k) { return (a1 - b1) * (1 - a1 * b1) / (1 + b1 * b1 - 2 * a1 * b1) * std::pow(a1, k - 1); }},
      {__LINE__, {0.5f, 0.3f}, {}, ar2},
      {__LINE__, {}, {0.5f, -0.2f},
       [](Integer k) {
         // With b = (0.5, -0.2) the Z coefficients are -0.5 and 0.2, giving gamma(0) = 1.29,
         // gamma(1) = -0.6 and gamma(2) = 0.2 in noise-variance units, so rho(1) is about -0.465.
         const double g0 = 1 + 0.25 + 0.04, g1 = -0.5 + 0.5 * -0.2, g2 = 0.2;
         return k == 1 ? g1 / g0 : k == 2 ? g2 / g0 : 0.0;
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // Vectors are sized from the row, so a missing part becomes an empty vector.
    rt::Vector<Real> a(Integer(r.a.size())), b(Integer(r.b.size()));
    std::copy(r.a.begin(), r.a.end(), a.data());
    std::copy(r.b.begin(), r.b.end(), b.data());
    rt::Vector<Real> rho(12);
    Integer lagsuf = 0;
    ident::autocorarma(a, b, rho, lagsuf);
    for (Integer k = 1; k <= 12; ++k) EXPECT_NEAR(rho(k), r.rho(k), 1e-6) << k;
  }
}

TEST(ArmaMoments, PsiWeights) {
  // ARMA(1,1): psi(s) = (a - b) a^(s-1).
  const auto a = coefficients({0.6f});
  const auto b = coefficients({-0.3f});
  // With a = 0.6 and b = -0.3: psi(1) = 0.9, psi(2) = 0.54, psi(3) = 0.324.
  rt::Vector<Real> psi(8, 0);
  ident::psiarma(psi, a, b);
  EXPECT_EQ(psi(0), 1.0f);
  for (Integer s = 1; s <= 7; ++s) EXPECT_NEAR(psi(s), 0.9 * std::pow(0.6, s - 1), 4 * kEps) << s;

  rt::Vector<Real> one(1, 0);
  ident::psiarma(one, a, b);
  EXPECT_EQ(one(0), 1.0f);
}

// A short gamma holds the values a longer one holds at the same lags,
// whatever p and q are.
TEST(ArmaMoments, ShortOutputKeepsTheValuesOfALongOne) {
  // An ARMA(3,4) computed once over lags 0 to 10; each shorter call must reproduce those values
  // bit for bit and report lagsuf as its own length L + 1.
  const auto a = coefficients({0.4f, -0.2f, 0.1f});
  const auto b = coefficients({0.3f, 0.2f, -0.1f, 0.05f});
  rt::Vector<Real> long_gamma(11, 0), long_psi(11, 0);
  Integer lagsuf = 0;
  ident::autocovarma(a, b, 1.5f, long_gamma, lagsuf);
  ident::psiarma(long_psi, a, b);
  for (Integer L : {0, 1, 2, 4}) {
    SCOPED_TRACE(L);
    rt::Vector<Real> gamma(L + 1, 0), psi(L + 1, 0);
    ident::autocovarma(a, b, 1.5f, gamma, lagsuf);
    ident::psiarma(psi, a, b);
    for (Integer k = 0; k <= L; ++k) {
      EXPECT_EQ(gamma(k), long_gamma(k)) << k;
      EXPECT_EQ(psi(k), long_psi(k)) << k;
    }
    EXPECT_EQ(lagsuf, L + 1);
  }
}

TEST(ArmaMoments, NonStationaryArReportsGammaZero) {
  test::CapturedUnits units;
  // a = 1.5 gives gamma(0) = 1/(1 - 2.25) = -0.8, which autocorarma reports instead of dividing by
  // it. rho keeps its fill of 7, and lagsuf comes out as the vector length plus one: 4 here, 1 for
  // the empty vector below.
  const auto a = coefficients({1.5f});
  rt::Vector<Real> rho(3);
  rho.fill(7.0f);
  Integer lagsuf = 0;
  ident::autocorarma(a, rt::CRVec(), rho, lagsuf);
  EXPECT_EQ(units.results(), test::records({" pb dans autocorarma: gamma(0)= -0.800000"}));
  for (Integer k = 1; k <= 3; ++k) EXPECT_EQ(rho(k), 7.0f) << k;
  EXPECT_EQ(lagsuf, 4);

  units.clear();
  rt::Vector<Real> empty(0);
  ident::autocorarma(a, rt::CRVec(), empty, lagsuf);
  EXPECT_EQ(units.results(), test::records({" pb dans autocorarma: gamma(0)= -0.800000"}));
  EXPECT_EQ(lagsuf, 1);
}

TEST(ArmaMoments, UnitRootStopsInGaussj) {
  test::CapturedUnits units;
  // With a = 1, gaussj finds its matrix singular, writes its line, and the run stops through
  // nrerror.
  const auto a = coefficients({1.0f});
  rt::Vector<Real> rho(3);
  Integer lagsuf = 0;
  EXPECT_STOP(ident::autocorarma(a, rt::CRVec(), rho, lagsuf), "program terminated by nrerror");
  EXPECT_EQ(units.results(), test::records({" nrerror: gaussj: singular matrix (2)"}));
}

}  // namespace
