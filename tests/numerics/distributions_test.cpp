#include "numerics/distributions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "dense_reference.hpp"
#include "support/chi_square_reference.hpp"
#include "support/support.hpp"

namespace {

using rt::Integer;
using rt::Real;

const Real kNaN = std::numeric_limits<Real>::quiet_NaN();
const Real kLargest = std::numeric_limits<Real>::max();

std::string at(double x, int k = 0) { return "x=" + std::to_string(x) + " k=" + std::to_string(k); }

// The exact normal distribution function, in double.
double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

// repnorm against erfc over [-10, 10]: the approximation's own error is
// below 7.5e-8, the rest is the rounding to Reals. The lower half is formed
// from the rounded upper value, so the symmetry is exact.
TEST(Normal, RepnormAccuracyAndSymmetry) {
  test::WorstCase worst;
  for (int i = -2000; i <= 2000; ++i) {
    const Real x = Real(i * 0.005);
    worst.add(std::fabs(num::repnorm(x) - normal_cdf(x)), 1e-6, at(x));
    if (x > 0) {
      EXPECT_EQ(num::repnorm(-x), Real(1.0 - num::repnorm(x))) << x;
    }
  }
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
  EXPECT_NEAR(num::repnorm(0.0f), 0.5, 1e-7);
}

TEST(Normal, DensnormAccuracy) {
  test::WorstCase worst;
  for (int i = -1000; i <= 1000; ++i) {
    const Real x = Real(i * 0.01);
    const double exact = std::exp(-double(x) * x / 2) / std::sqrt(2 * std::numbers::pi);
    worst.add(std::fabs(num::densnorm(x) - exact) / exact, 1e-6, at(x));
  }
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
}

// Exact quantiles of the Reals p; produced by
// python3 -c "import numpy as n,scipy.stats as s;[print('{%.9gf, %.17g},'%(p,s.norm.ppf(float(p)))) for p in n.float32([0.001,0.0025,0.005,0.01,0.025,0.05,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,0.95,0.975,0.99,0.995,0.999])]"
// (Debian python3-scipy 1.10.1).
TEST(Normal, QuantnormAccuracy) {
  const struct {
    Real p;
    double q;
  } table[] = {
      {0.00100000005f, -3.090232292061434},   {0.00249999994f, -2.807033775543923},
      {0.00499999989f, -2.5758293112778565},  {0.00999999978f, -2.3263478824273123},
      {0.0250000004f, -1.9599639781660518},   {0.0500000007f, -1.6448536197274128},
      {0.100000001f, -1.2815515570538296},    {0.200000003f, -0.84162122292777997},
      {0.300000012f, -0.52440047842221371},   {0.400000006f, -0.25334708770787262},
      {0.5f, 0},                              {0.600000024f, 0.25334716484750908},
      {0.699999988f, 0.52440047842221371},    {0.800000012f, 0.84162127615345228},
      {0.899999976f, 1.281551429692279},      {0.949999988f, 1.6448535113665226},
      {0.975000024f, 1.9599643924763872},     {0.99000001f, 2.3263482318637534},
      {0.995000005f, 2.5758296333178041},     {0.999000013f, 3.0902361298491052},
  };
  test::WorstCase worst;
  for (const auto& row : table) worst.add(std::fabs(num::quantnorm(row.p) - row.q), 1e-4, at(row.p));
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
}

// repkhi2 against the closed forms of the chi-square upper tail on a grid of
// x in (0, 300]: 1e-5 up to k = 30, 1e-4 up to k = 100.
TEST(ChiSquare, RepkhiAccuracy) {
  test::WorstCase low, high;
  for (int k = 1; k <= 100; ++k) {
    for (int i = 1; i <= 600; ++i) {
      const Real x = Real(i * 0.5);
      const double err = std::fabs(num::repkhi2(x, k) - test::chi_square_cdf(x, k));
      if (k <= 30) low.add(err, 1e-5, at(x, k));
      else high.add(err, 1e-4, at(x, k));
    }
  }
  SCOPED_TRACE(low.summary());
  SCOPED_TRACE(high.summary());
  EXPECT_LE(low.worst(), 1.0);
  EXPECT_LE(high.worst(), 1.0);
}

// Spot values, which also check the closed forms of the sweep above; produced
// by python3 -c "import scipy.stats as s;print(s.chi2.cdf(x,k))" for each row
// (Debian python3-scipy 1.10.1).
TEST(ChiSquare, RepkhiSpotValues) {
  const struct {
    Real x;
    Integer k;
    double p;
  } table[] = {
      {0.5f, 1, 0.52049987781304663},  {3.0f, 1, 0.91673548333644961},    {1.0f, 2, 0.39346934028736652},
      {10.0f, 3, 0.9814338645369568},  {7.5f, 4, 0.88829070718395675},    {20.0f, 10, 0.97074731192303887},
      {15.0f, 17, 0.40451835219286858}, {30.0f, 30, 0.53434629105599041}, {60.0f, 30, 0.99907931760385138},
      {80.0f, 45, 0.99898114092485057}, {99.0f, 100, 0.49052780120162587}, {130.0f, 100, 0.97648760219019126},
      {300.0f, 100, 1.0},              {0.25f, 100, 2.0380023063433917e-110}, {250.0f, 60, 1.0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(at(row.x, row.k));
    EXPECT_NEAR(test::chi_square_cdf(row.x, row.k), row.p, 1e-13);
    EXPECT_NEAR(num::repkhi2(row.x, row.k), row.p, row.k <= 30 ? 1e-5 : 1e-4);
  }
}

TEST(ChiSquare, RepkhiEdgeCases) {
  test::CapturedUnits units;
  for (Integer k : {1, 2, 5, 100}) {
    EXPECT_EQ(num::repkhi2(0.0f, k), 0.0f) << k;
    EXPECT_EQ(num::repkhi2(-3.0f, k), 0.0f) << k;
    EXPECT_TRUE(std::isnan(num::repkhi2(kNaN, k))) << k;
  }
  for (Real x : {0.125f, 1.0f, 1.5f, 4.0f, 17.0f, 60.0f})
    EXPECT_NEAR(num::repkhi2(x, 2), 1.0 - std::exp(-x / 2.0), 1e-6) << x;
  EXPECT_EQ(units.results(), "");
}

// Densities; produced by python3 -c "import scipy.stats as s;print(s.chi2.pdf(x,k))"
// for each row (Debian python3-scipy 1.10.1). From k = 71 on Gamma(k/2) is
// beyond the Reals, and from x of about 174 on the Real exp(-x/2) is below
// their normal range: those rows take the logarithmic form, whose Real
// lngamma(k/2) (up to about 360 here) is good to about 2e-5 absolute.
TEST(ChiSquare, DenskhiAccuracy) {
  const struct {
    int line;
    Real x;
    Integer k;
    double density;
    double relative_tolerance;
  } table[] = {
      {__LINE__, 0.5f, 1, 0.43939128946772243, 1e-6},
      {__LINE__, 3.0f, 2, 0.11156508007421491, 1e-6},
      {__LINE__, 10.0f, 5, 0.028334555341734475, 1e-6},
      {__LINE__, 25.0f, 30, 0.048598270118289828, 1e-5},
      {__LINE__, 70.0f, 70, 0.033636596199816703, 1e-5},
      {__LINE__, 100.0f, 100, 0.028162503162596778, 3e-5},
      {__LINE__, 150.0f, 150, 0.023007365502952262, 3e-5},
      {__LINE__, 200.0f, 200, 0.019930498404572394, 3e-5},
      {__LINE__, 180.0f, 3, 4.3857406591564541e-39, 1e-5},
      {__LINE__, 250.0f, 100, 2.3803758510360791e-15, 3e-5},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.line);
    EXPECT_NEAR(num::denskhi2(row.x, row.k) / row.density, 1.0, row.relative_tolerance);
  }
  EXPECT_EQ(num::denskhi2(0.0f, 3), 0.0f);
  EXPECT_EQ(num::denskhi2(-1.0f, 3), 0.0f);
}

// Khi2: the two closed forms exactly as formed, Wilson-Hilferty from k = 3
// (its error falls like 1/k: below 0.02 / k on this grid), and the edges.
TEST(ChiSquare, Khi2) {
  test::CapturedUnits units;
  for (Real x : {0.0f, 0.3f, 1.0f, 2.5f, 9.0f, 40.0f}) {
    EXPECT_EQ(num::Khi2(x, 1), Real(2.0 * num::repnorm(Real(std::sqrt(double(x)))) - 1.0)) << x;
    EXPECT_EQ(num::Khi2(x, 2), Real(1.0 - std::exp(-double(x) / 2.0))) << x;
  }
  test::WorstCase worst;
  for (int k = 3; k <= 100; ++k)
    for (int i = 1; i <= 600; ++i) {
      const Real x = Real(i * 0.5);
      worst.add(std::fabs(num::Khi2(x, k) - test::chi_square_cdf(x, k)), 0.02 / k, at(x, k));
    }
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
  EXPECT_EQ(units.results(), "");

  struct Row {
    int line;
    Real x;
    Integer k;
    double expected;  // NaN: the result must be NaN
    std::string messages;
  };
  const Row rows[] = {
      {__LINE__, 1.0f, 0, std::nan(""), " pb dans Khi2\r\n"},
      {__LINE__, 1.0f, -4, std::nan(""), " pb dans Khi2\r\n"},
      {__LINE__, -1.0f, 1, std::nan(""), ""},
      {__LINE__, -1.0f, 3, std::nan(""), ""},
      {__LINE__, -1.0f, 50, std::nan(""), ""},
      {__LINE__, -1.0f, 2, 1.0 - std::exp(0.5), ""},
      {__LINE__, kNaN, 4, std::nan(""), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    units.clear();
    const Real v = num::Khi2(r.x, r.k);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(v)) << v;
    } else {
      EXPECT_NEAR(v, r.expected, 1e-6);
    }
    EXPECT_EQ(units.results(), r.messages);
  }
}

// Exact quantiles inside the bisection interval; produced by
// python3 -c "import numpy as n,scipy.stats as s;[print('{%.9gf, %d, %.17g},'%(p,k,s.chi2.ppf(float(p),k))) for k in [1,2,3,4,5,7,10,15,20,30,50,70] for p in n.float32([0.01,0.05,0.25,0.5,0.75,0.95,0.99]) if s.chi2.ppf(float(p),k)<100]"
// (Debian python3-scipy 1.10.1). The tolerance is 1e-3 relative, or half the
// final bisection width (200 / 2^21 / 2, about 4.8e-5) where that is larger:
// the bisection cannot resolve the smallest quantiles more finely.
TEST(ChiSquare, QuantkhiAccuracy) {
  const struct {
    Real p;
    Integer k;
    double q;
  } table[] = {
      {0.00999999978f, 1, 0.00015708785088695999}, {0.0500000007f, 1, 0.0039321401173601457}, {0.25f, 1, 0.10153104426762156},
      {0.5f, 1, 0.454936423119572}, {0.75f, 1, 1.3233036969314664}, {0.949999988f, 1, 3.8414584209240688},
      {0.99000001f, 1, 6.6348982998781372}, {0.00999999978f, 2, 0.020100671255452542}, {0.0500000007f, 2, 0.10258659034364437},
      {0.25f, 2, 0.5753641449035618}, {0.5f, 2, 1.386294361119891}, {0.75f, 2, 2.7725887222397811},
      {0.949999988f, 2, 5.9914640702708812}, {0.99000001f, 2, 9.2103422793257259}, {0.00999999978f, 3, 0.11483180014803847},
      {0.0500000007f, 3, 0.35184632150337269}, {0.25f, 3, 1.2125329030456686}, {0.5f, 3, 2.3659738843753377},
      {0.75f, 3, 4.1083449356323118}, {0.949999988f, 3, 7.8147273712781002}, {0.99000001f, 3, 11.344868793609033},
      {0.00999999978f, 4, 0.29710947701535895}, {0.0500000007f, 4, 0.71072302737980431}, {0.25f, 4, 1.9225575262295542},
      {0.5f, 4, 3.3566939800333224}, {0.75f, 4, 5.3852690577793902}, {0.949999988f, 4, 9.4877284594274585},
      {0.99000001f, 4, 13.276706330659888}, {0.00999999978f, 5, 0.55429807135459719}, {0.0500000007f, 5, 1.1454762341650182},
      {0.25f, 5, 2.6746028094321637}, {0.5f, 5, 4.3514601910955264}, {0.75f, 5, 6.6256797638292468},
      {0.949999988f, 5, 11.07049707663939}, {0.99000001f, 5, 15.086274779756128}, {0.00999999978f, 7, 1.239042296430336},
      {0.0500000007f, 7, 2.1673499212705005}, {0.25f, 7, 4.2548521835465145}, {0.5f, 7, 6.3458111955215148},
      {0.75f, 7, 9.0371475479081429}, {0.949999988f, 7, 14.067139764455533}, {0.99000001f, 7, 18.475309418262004},
      {0.00999999978f, 10, 2.5582121457847995}, {0.0500000007f, 10, 3.9402991531429832}, {0.25f, 10, 6.7372007719546421},
      {0.5f, 10, 9.3418177655919692}, {0.75f, 10, 12.548861396889377}, {0.949999988f, 10, 18.307037283220158},
      {0.99000001f, 10, 23.209253925525516}, {0.00999999978f, 15, 5.2293488619782877}, {0.0500000007f, 15, 7.2609439517850047},
      {0.25f, 15, 11.036537659091008}, {0.5f, 15, 14.338859510956645}, {0.75f, 15, 18.245085602415134},
      {0.949999988f, 15, 24.995789252980991}, {0.99000001f, 15, 30.577917285901901}, {0.00999999978f, 20, 8.2603983037002262},
      {0.0500000007f, 20, 10.850811424334637}, {0.25f, 20, 15.451773539047728}, {0.5f, 20, 19.337429229428256},
      {0.75f, 20, 23.827692043030858}, {0.949999988f, 20, 31.410431859320852}, {0.99000001f, 20, 37.566238203967423},
      {0.00999999978f, 30, 14.953456488101201}, {0.0500000007f, 30, 18.492661022288928}, {0.25f, 30, 24.477607664886264},
      {0.5f, 30, 29.336031516661585}, {0.75f, 30, 34.799742519140928}, {0.949999988f, 30, 43.772970676361354},
      {0.99000001f, 30, 50.892185231104939}, {0.00999999978f, 50, 29.706682639958089}, {0.0500000007f, 50, 34.764251740049822},
      {0.25f, 50, 42.942083810905942}, {0.5f, 50, 49.334936733976832}, {0.75f, 50, 56.33360492213238},
      {0.949999988f, 50, 67.504805139553312}, {0.99000001f, 50, 76.153895968043656}, {0.00999999978f, 70, 45.441717236746349},
      {0.0500000007f, 70, 51.739278118714424}, {0.25f, 70, 61.698329962824438}, {0.5f, 70, 69.334473883691473},
      {0.75f, 70, 77.576655189553563}, {0.949999988f, 70, 90.531223813127468},
  };
  const double half_width = 200.0 / (1 << 21) / 2;
  test::WorstCase worst;
  for (const auto& row : table) {
    const double err = std::fabs(num::quantkhi2(row.p, row.k) - row.q);
    worst.add(err, std::max(1e-3 * row.q, half_width), at(row.p, row.k));
  }
  SCOPED_TRACE(worst.summary());
  EXPECT_LE(worst.worst(), 1.0);
}

// Beyond the bisection interval the quantiles are the extreme Reals; a NaN
// probability or a function that is NaN in the middle of the interval ends
// the bisection at once with NaN.
TEST(Bisection, OutsideTheIntervalAndNaN) {
  struct Row {
    int line;
    Real value;
    Real expected;  // NaN: the result must be NaN
  };
  const Row rows[] = {
      {__LINE__, num::quantkhi2(0.95f, 100), kLargest},
      {__LINE__, num::quantkhi2(0.999f, 70), kLargest},
      {__LINE__, num::quantkhi2(-0.1f, 5), -kLargest},
      {__LINE__, num::quantkhi2(kNaN, 5), kNaN},
      {__LINE__, num::quantnorm(-1e-30f), -kLargest},
      {__LINE__, num::quantnorm(1.5f), kLargest},
      {__LINE__, num::quantnorm(kNaN), kNaN},
      // NaN at both ends and in the middle.
      {__LINE__, num::invdicho([](Real) { return kNaN; }, 0.5f), kNaN},
      // Increasing up to 2, NaN beyond: the first midpoint moves the interval
      // up, the second (5) is NaN.
      {__LINE__, num::invdicho([](Real x) { return x > 2.0f ? kNaN : Real(double(x) / 10.0); }, 0.15f), kNaN},
      // The same function, with the root found before reaching the NaN part.
      {__LINE__, num::invdicho([](Real x) { return x > 2.0f ? kNaN : Real(double(x) / 10.0); }, -0.5f), -5.0f},
      {__LINE__, num::invdichok([](Real, Integer) { return kNaN; }, 3, 0.5f), kNaN},
      {__LINE__, num::invdichok([](Real x, Integer k) { return x > 0.0f ? kNaN : Real(double(x) / k); }, 4, -2.0f),
       -8.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(r.value)) << r.value;
    } else {
      EXPECT_NEAR(r.value, r.expected, std::fabs(r.expected) * 1e-5);
    }
  }
}

}  // namespace
