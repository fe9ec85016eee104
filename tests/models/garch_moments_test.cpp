#include "models/garch_moments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/support.hpp"

namespace {

using models::Integer;
using models::Real;

constexpr double kEps = std::numeric_limits<float>::epsilon();

// A GARCH noise owning its coefficient vectors.
struct Garch {
  Real omega;
  rt::Vector<Real> alpha, beta;
  Real kappa;
};

Garch garch(Real omega, std::initializer_list<Real> alpha, std::initializer_list<Real> beta, Real kappa) {
  return Garch{omega, rt::Vector<Real>(alpha), rt::Vector<Real>(beta), kappa};
}

// Everything the moment routines return for lags 0..L.
struct Moments {
  rt::Vector<Real> mom2, gamma2, rho2;
  Real variance2 = rt::kUndefinedReal;
  Integer lagsuf_cov = -1, lagsuf_cor = -1;
};

Moments moments_of(const Garch& g, Integer L) {
  Moments m{rt::Vector<Real>(L + 1, 0), rt::Vector<Real>(L + 1, 0), rt::Vector<Real>(L)};
  models::calmom2(m.mom2, g.omega, g.alpha, g.beta, g.kappa);
  models::autocov2(m.gamma2, g.omega, g.alpha, g.beta, g.kappa, m.lagsuf_cov);
  models::autocor2(m.rho2, g.omega, g.alpha, g.beta, g.kappa, m.variance2, m.lagsuf_cor);
  return m;
}

void expect_rel(double got, double want, double tol, const std::string& what) {
  EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

// The worked cases: ARCH(1) with its closed form, GARCH(1,1) with kappa 3 and 5.
TEST(GarchMoments, WorkedCases) {
  struct Row {
    int line;
    Garch g;
    double mean, mom2_0, variance2;
    std::function<double(Integer)> rho;
  };
  const double arch_mom2 = 3 * 0.04 * 1.3 / (0.7 * (1 - 3 * 0.09));
  const Row rows[] = {
      {__LINE__, garch(0.2f, {0.3f}, {}, 3.0f), 0.2 / 0.7, arch_mom2, arch_mom2 - (0.2 / 0.7) * (0.2 / 0.7),
       [](Integer h) { return std::pow(0.3, h); }},
      {__LINE__, garch(0.1f, {0.1f}, {0.8f}, 3.0f), 1.0, 57.0 / 17, 40.0 / 17,
       [](Integer h) { return 0.14 * std::pow(0.9, h - 1); }},
      {__LINE__, garch(0.1f, {0.1f}, {0.8f}, 5.0f), 1.0, 19.0 / 3, 16.0 / 3,
       [](Integer h) { return 0.14 * std::pow(0.9, h - 1); }},
  };
  EXPECT_NEAR(arch_mom2, 0.3052838, 1e-7);
  const Integer L = 30;
  const double tol = 8 * kEps;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::CapturedUnits units;
    const Moments m = moments_of(row.g, L);
    EXPECT_EQ(units.results(), "");
    expect_rel(m.mom2(0), row.mom2_0, tol, "mom2(0)");
    expect_rel(m.mom2(0) - double(m.gamma2(0)), row.mean * row.mean, tol, "mean^2");
    expect_rel(m.gamma2(0), row.variance2, tol, "gamma2(0)");
    expect_rel(m.variance2, row.variance2, tol, "variance2");
    // gamma2(h) = mom2(h) - mean^2 cancels: its rounding is that of mom2,
    // relative to mom2(0) rather than to gamma2(h).
    const double abs_tol = tol * row.mom2_0 / row.variance2;
    for (Integer h = 1; h <= L; ++h) EXPECT_NEAR(m.rho2(h), row.rho(h), abs_tol) << h;
    // lagsuf: 1 + the last lag whose |gamma2| exceeds 1e-5.
    Integer want = 0;
    for (Integer h = 0; h <= L; ++h)
      if (row.variance2 * (h == 0 ? 1.0 : row.rho(h)) > 1e-5) want = h + 1;
    EXPECT_EQ(m.lagsuf_cov, want);
    EXPECT_EQ(m.lagsuf_cor, want);
  }
}

TEST(GarchMoments, MomentFlags) {
  struct Row {
    int line;
    Garch g;
    std::string stationary, fourth;
  };
  // Fourth-moment radius of a GARCH(1,1): kappa a^2 + 2 a b + b^2.
  const Row rows[] = {
      {__LINE__, garch(0.2f, {0.3f}, {}, 3.0f), "yes", "yes"},          // 0.27
      {__LINE__, garch(0.1f, {0.1f}, {0.8f}, 3.0f), "yes", "yes"},      // 0.83
      {__LINE__, garch(0.1f, {0.1f}, {0.8f}, 5.0f), "yes", "yes"},      // 0.85
      {__LINE__, garch(0.1f, {0.3f}, {0.65f}, 3.0f), "yes", "no "},     // 1.0825
      {__LINE__, garch(0.1f, {0.5f}, {0.6f}, 3.0f), "no ", "no "},
      {__LINE__, garch(0.1f, {0.5f}, {0.5f}, 3.0f), "no ", "no "},      // sum exactly 1
      {__LINE__, garch(0.1f, {0.25f, 0.25f}, {0.25f, 0.2499f}, 3.0f), "yes", "no "},  // 1.2114
      {__LINE__, garch(0.1f, {0.5f}, {}, 3.0f), "yes", "yes"},          // kappa a^2 = 0.75
      {__LINE__, garch(0.1f, {0.6f}, {}, 3.0f), "yes", "no "},          // 1.08
      {__LINE__, garch(0.1f, {}, {0.9f}, 3.0f), "yes", "yes"},          // no ARCH part
      {__LINE__, garch(0.1f, {}, {1.5f}, 3.0f), "no ", "yes"},
      {__LINE__, garch(0.1f, {std::nanf("")}, {}, 3.0f), "no ", "no "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    models::yesno flag{'?', '?', '?'};
    models::statgarch(flag, row.g.alpha, row.g.beta);
    EXPECT_EQ(models::text_of(flag), row.stationary);
    flag = {'?', '?', '?'};
    models::mom4garch(flag, row.g.alpha, row.g.beta, row.g.kappa);
    EXPECT_EQ(models::text_of(flag), row.fourth);
  }
}

// Every diagnostic with what it leaves: outputs hold a sentinel beforehand.
TEST(GarchMoments, Diagnostics) {
  constexpr Real kSentinel = -7.0f;
  const std::string sum_calmom2 = " pb dans calmom2: un-sum(alpha(1:q))-sum(beta(1:p))= -0.100000";
  const std::string sum_autocov2 = " pb dans autocov2: un-sum(alpha(1:q))-sum(beta(1:p))= -0.100000";
  const Garch explosive = garch(0.1f, {0.5f}, {0.6f}, 3.0f);
  const Garch no_arch = garch(0.1f, {}, {0.6f}, 3.0f);
  // kappa = 1 makes e(t)^2 = 1, so Z(t)^2 = h(t) is the constant omega / (1 - alpha).
  const Garch constant = garch(0.5f, {0.5f}, {}, 1.0f);
  struct Row {
    int line;
    const Garch* g;
    std::string routine;  // "calmom2", "autocov2", "autocor2"
    Integer length;       // of the output
    std::string lines;
  };
  const Row rows[] = {
      {__LINE__, &explosive, "calmom2", 4, test::records({sum_calmom2})},
      {__LINE__, &explosive, "autocov2", 4, test::records({sum_calmom2, sum_autocov2})},
      {__LINE__, &no_arch, "calmom2", 4, test::records({" pb dans calmom2: q=  0"})},
      {__LINE__, &no_arch, "autocov2", 4, test::records({" pb dans autocov2: q=  0"})},
      {__LINE__, &no_arch, "autocor2", 4, test::records({" pb dans autocor2: q=  0"})},
      {__LINE__, &no_arch, "autocor2", 0, test::records({" pb dans autocor2: q=  0"})},
      {__LINE__, &constant, "autocor2", 4, test::records({" pb dans autocor2: mom2(0)=  0.000000"})},
      {__LINE__, &explosive, "autocor2", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::CapturedUnits units;
    const Garch& g = *row.g;
    rt::Vector<Real> out(row.length, row.routine == "autocor2" ? 1 : 0);
    out.fill(kSentinel);
    Real variance2 = kSentinel;
    Integer lagsuf = -3;
    if (row.routine == "calmom2") models::calmom2(out, g.omega, g.alpha, g.beta, g.kappa);
    if (row.routine == "autocov2") models::autocov2(out, g.omega, g.alpha, g.beta, g.kappa, lagsuf);
    if (row.routine == "autocor2") models::autocor2(out, g.omega, g.alpha, g.beta, g.kappa, variance2, lagsuf);
    EXPECT_EQ(units.results(), row.lines);
    for (Integer i = out.lbound(); i <= out.ubound(); ++i) EXPECT_EQ(out(i), kSentinel) << i;
    EXPECT_EQ(variance2, kSentinel);
    EXPECT_EQ(lagsuf, -3);
  }
}

// What the routines give after a diagnostic of an inner routine: NaN.
TEST(GarchMoments, UnfilledResultsAreNaN) {
  test::CapturedUnits units;
  const Garch explosive = garch(0.1f, {0.5f}, {0.6f}, 3.0f);
  rt::Vector<Real> rho2(5), r2(5);
  rho2.fill(0.5f);
  r2.fill(0.5f);
  Real variance2 = 0.5f;
  Integer lagsuf = 9;
  models::autocor2(rho2, explosive.omega, explosive.alpha, explosive.beta, explosive.kappa, variance2, lagsuf);
  for (Integer h = 1; h <= 5; ++h) EXPECT_TRUE(std::isnan(rho2(h))) << h;
  EXPECT_TRUE(std::isnan(variance2));
  EXPECT_EQ(lagsuf, 9);

  const Garch no_arch = garch(0.1f, {}, {}, 3.0f);
  const Garch constant = garch(0.5f, {0.5f}, {}, 1.0f);
  for (const Garch* g : {&explosive, &no_arch, &constant}) {
    units.clear();
    models::autocorpar2(r2, g->omega, g->alpha, g->beta, g->kappa);
    for (Integer h = 1; h <= 5; ++h) EXPECT_TRUE(std::isnan(r2(h))) << h;
    EXPECT_NE(units.results(), "");
  }
  EXPECT_EQ(units.results(), test::records({" pb dans autocor2: mom2(0)=  0.000000"}));
}

// lagsuf over a short output: L = 0 gives 1 for a positive variance, and a
// sequence that never exceeds 1e-5 leaves the caller's value.
TEST(GarchMoments, SignificantLagCount) {
  const Garch g = garch(0.1f, {0.1f}, {0.8f}, 3.0f);
  rt::Vector<Real> gamma2(1, 0);
  Integer lagsuf = 42;
  models::autocov2(gamma2, g.omega, g.alpha, g.beta, g.kappa, lagsuf);
  EXPECT_EQ(lagsuf, 1);
  EXPECT_NEAR(gamma2(0), 40.0 / 17, 8 * kEps * 40.0 / 17);

  // A tiny ARCH(1): gamma2(h) = var 0.3^h stays below 1e-5 from lag 0 on.
  const Garch tiny = garch(1e-4f, {0.3f}, {}, 3.0f);
  rt::Vector<Real> small(6, 0);
  lagsuf = 42;
  models::autocov2(small, tiny.omega, tiny.alpha, tiny.beta, tiny.kappa, lagsuf);
  EXPECT_GT(small(0), 0.0f);
  EXPECT_LT(small(0), 1e-5f);
  EXPECT_EQ(lagsuf, 42);
}

// Partial autocorrelations of Z(t)^2: an ARCH(1) is an AR(1) in Z(t)^2, so
// they vanish beyond lag 1.
TEST(GarchMoments, PartialAutocorrelations) {
  const Garch g = garch(0.2f, {0.3f}, {}, 3.0f);
  rt::Vector<Real> r2(6);
  models::autocorpar2(r2, g.omega, g.alpha, g.beta, g.kappa);
  EXPECT_NEAR(r2(1), 0.3, 1e-6);
  for (Integer h = 2; h <= 6; ++h) EXPECT_NEAR(r2(h), 0.0, 1e-6) << h;
  models::procvide();
}

}  // namespace
