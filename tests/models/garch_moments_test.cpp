#include "models/garch_moments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "models/garch_simulation.hpp"
#include "numerics/dense_reference.hpp"
#include "numerics/eigen_general.hpp"
#include "numerics/eigen_reference.hpp"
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
      {__LINE__, garch(0.2f, {0.3f}, {}, 3.0f), "yes", "yes"},       // 0.27
      {__LINE__, garch(0.1f, {0.1f}, {0.8f}, 3.0f), "yes", "yes"},   // 0.83
      {__LINE__, garch(0.1f, {0.1f}, {0.8f}, 5.0f), "yes", "yes"},   // 0.85
      {__LINE__, garch(0.1f, {0.3f}, {0.65f}, 3.0f), "yes", "no "},  // 1.0825
      {__LINE__, garch(0.1f, {0.5f}, {0.6f}, 3.0f), "no ", "no "},
      {__LINE__, garch(0.1f, {0.5f}, {0.5f}, 3.0f), "no ", "no "},                    // sum exactly 1
      {__LINE__, garch(0.1f, {0.25f, 0.25f}, {0.25f, 0.2499f}, 3.0f), "yes", "no "},  // 1.2114
      {__LINE__, garch(0.1f, {0.5f}, {}, 3.0f), "yes", "yes"},                        // kappa a^2 = 0.75
      {__LINE__, garch(0.1f, {0.6f}, {}, 3.0f), "yes", "no "},                        // 1.08
      {__LINE__, garch(0.1f, {}, {0.9f}, 3.0f), "yes", "yes"},                        // no ARCH part
      {__LINE__, garch(0.1f, {}, {1.5f}, 3.0f), "no ", "yes"},
      {__LINE__, garch(0.1f, {std::nanf("")}, {}, 3.0f), "no ", "no "},
      // Radius 0.59, found in double precision after the 4-byte iteration
      // gives up on this 25 x 25 matrix.
      {__LINE__, garch(0.01f, {0.0066f, 0.0372f, 0.0335f}, {0.0833f, 0.4395f}, 1.2f), "yes", "yes"},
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

// GARCH(1,1) against the textbook autocorrelations of Z(t)^2,
// rho(1) = a (1 - a b - b^2) / (1 - 2 a b - b^2), rho(h) = rho(1) (a + b)^(h-1),
// and E Z^4 = kappa omega^2 (1 + a + b) / ((1 - a - b)(1 - kappa a^2 - 2 a b - b^2)),
// over a grid with a fourth-moment radius of at most 0.95.
TEST(GarchMoments, Garch11ClosedForms) {
  const Integer L = 40;
  int models_checked = 0;
  double worst_rho = 0.0, worst_mom = 0.0;
  for (Real kappa : {1.5f, 3.0f, 5.0f, 9.0f})
    for (Real a : {0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f})
      for (Real b : {0.0f, 0.3f, 0.6f, 0.8f, 0.9f}) {
        const double ad = a, bd = b, k = kappa;
        const double radius = k * ad * ad + 2 * ad * bd + bd * bd;
        if (radius > 0.95) continue;
        ++models_checked;
        SCOPED_TRACE("kappa " + std::to_string(k) + " alpha " + std::to_string(ad) + " beta " + std::to_string(bd));
        const Garch g = garch(0.3f, {a}, {b}, kappa);
        const Moments m = moments_of(g, L);
        const double omega = 0.3;
        const double mom4 = k * omega * omega * (1 + ad + bd) / ((1 - ad - bd) * (1 - radius));
        worst_mom = std::max(worst_mom, std::fabs(m.mom2(0) - mom4) / mom4);
        EXPECT_NEAR(m.mom2(0), mom4, 1e-5 * mom4);
        const double rho1 = ad * (1 - ad * bd - bd * bd) / (1 - 2 * ad * bd - bd * bd);
        for (Integer h = 1; h <= L; ++h) {
          const double want = rho1 * std::pow(ad + bd, h - 1);
          worst_rho = std::max(worst_rho, std::fabs(m.rho2(h) - want));
          EXPECT_NEAR(m.rho2(h), want, 1e-5) << h;
        }
      }
  EXPECT_GT(models_checked, 50);
  std::printf("GARCH(1,1) grid: %d models, worst |rho2 error| %.2e, worst relative E Z^4 error %.2e\n", models_checked,
              worst_rho, worst_mom);
}

// Random GARCH models of orders up to (3,3), fixed seed: the spectral radius
// of E[A (x) A] against an independent double-precision eigenvalue
// computation on the same matrix (complex single-shift QR), within 1e-5
// relative; the fourth-moment flag against the reference wherever the radius
// stands at least 1e-3 away from 1. On a few of these matrices the 4-byte
// iteration gives up (its message on the auxiliary channel), and the radius
// comes from the double-precision attempt.
TEST(GarchMoments, FourthMomentConditionOverRandomModels) {
  std::mt19937 gen(20261214u);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  test::CapturedUnits units;
  test::WorstCase radius;
  int flags = 0, gave_up = 0;
  const int kModels = 3000;
  for (int k = 0; k < kModels; ++k) {
    const int q = 1 + int(gen() % 3), p = int(gen() % 4);
    const Real kappa = Real(1.0 + 5.0 * uniform(gen));
    // Positive weights scaled to a sum of the coefficients uniform on (0, 1).
    std::vector<double> w(std::size_t(q + p));
    double wsum = 0.0;
    for (double& x : w) wsum += x = uniform(gen);
    const double total = uniform(gen);
    rt::Vector<Real> alpha(q), beta(p);
    std::vector<double> alpha_d, beta_d;
    for (int i = 1; i <= q + p; ++i) {
      const Real c = Real(total * w[std::size_t(i - 1)] / wsum);
      (i <= q ? alpha(i) : beta(i - q)) = c;
      (i <= q ? alpha_d : beta_d).push_back(c);
    }
    std::vector<test::Element> nonzero;
    const rt::Matrix<Real> eaa = test::garch_moment_matrix(alpha_d, beta_d, kappa, nonzero);
    double want = 0.0;
    for (const test::ZComplex z : test::complex_qr_eigenvalues(test::to_double(eaa))) want = std::max(want, std::abs(z));
    const std::string label = "model " + std::to_string(k);
    const std::size_t aux_before = units.aux().size();
    radius.add(std::fabs(num::spectral_radius(eaa) - want), 1e-5 * want, label);
    if (units.aux().size() != aux_before) ++gave_up;
    if (std::fabs(want - 1.0) >= 1e-3) {
      ++flags;
      models::yesno flag{'?', '?', '?'};
      models::mom4garch(flag, alpha, beta, kappa);
      EXPECT_EQ(models::text_of(flag), want < 1.0 ? "yes" : "no ") << label << " radius " << want;
    }
  }
  EXPECT_LE(radius.worst(), 1.0) << radius.summary();
  EXPECT_GT(flags, kModels * 9 / 10);
  EXPECT_GT(gave_up, 0);
  std::printf("%d random models: %d where the 4-byte iteration gave up; %s\n", kModels, gave_up,
              radius.summary().c_str());
}

// Double-precision reference of the second-order moments of Z(t)^2, built
// here from the state recursion without the library's Kronecker routines:
// with X = e^2 X1 + X0 and Y = e^2 Y1 + Y0,
// E[X (x) Y] = kappa X1 (x) Y1 + X1 (x) Y0 + X0 (x) Y1 + X0 (x) Y0.
struct DoubleReference {
  using Dense = std::vector<std::vector<double>>;  // rows of a matrix
  static Dense kron(const Dense& x, const Dense& y) {
    const std::size_t p = y.size(), q = y[0].size();
    Dense out(x.size() * p, std::vector<double>(x[0].size() * q));
    for (std::size_t i = 0; i < x.size(); ++i)
      for (std::size_t j = 0; j < x[0].size(); ++j)
        for (std::size_t r = 0; r < p; ++r)
          for (std::size_t s = 0; s < q; ++s) out[i * p + r][j * q + s] = x[i][j] * y[r][s];
    return out;
  }
  static Dense expected(const Dense& x1, const Dense& x0, const Dense& y1, const Dense& y0, double kappa) {
    Dense out = kron(x0, y0);
    const Dense k11 = kron(x1, y1), k10 = kron(x1, y0), k01 = kron(x0, y1);
    for (std::size_t i = 0; i < out.size(); ++i)
      for (std::size_t j = 0; j < out[0].size(); ++j) out[i][j] += kappa * k11[i][j] + k10[i][j] + k01[i][j];
    return out;
  }

  std::vector<double> mom2;  // lags 0..L
  double radius = 0.0;       // of E[A (x) A], by power iteration (the matrix is non-negative)

  DoubleReference(double omega, const std::vector<double>& alpha, const std::vector<double>& beta, double kappa,
                  int L) {
    const std::size_t q = alpha.size(), p = beta.size(), m = q + p, big = m * m;
    Dense a1(m, std::vector<double>(m)), a0 = a1, b1(m, std::vector<double>(1)), b0 = b1;
    std::vector<double> coef(alpha);
    coef.insert(coef.end(), beta.begin(), beta.end());
    for (std::size_t j = 0; j < m; ++j) a1[0][j] = coef[j];  // Z(t)^2 = e(t)^2 h(t)
    if (p > 0)
      for (std::size_t j = 0; j < m; ++j) a0[q][j] = coef[j];  // h(t)
    for (std::size_t i = 1; i < q; ++i) a0[i][i - 1] = 1.0;
    for (std::size_t j = 1; j < p; ++j) a0[q + j][q + j - 1] = 1.0;
    b1[0][0] = omega;
    if (p > 0) b0[q][0] = omega;
    double sum = 0.0;
    for (double c : coef) sum += c;
    const double mean = omega / (1.0 - sum);

    const Dense eaa = expected(a1, a0, a1, a0, kappa);
    const Dense eab = expected(a1, a0, b1, b0, kappa);
    const Dense eba = expected(b1, b0, a1, a0, kappa);
    const Dense ebb = expected(b1, b0, b1, b0, kappa);
    test::DMat sys{static_cast<int>(big)};
    std::vector<double> rhs(big);
    for (std::size_t i = 0; i < big; ++i) {
      for (std::size_t j = 0; j < big; ++j) sys(int(i) + 1, int(j) + 1) = (i == j) - eaa[i][j];
      rhs[i] = ebb[i][0];
      for (std::size_t j = 0; j < m; ++j) rhs[i] += (eab[i][j] + eba[i][j]) * mean;
    }
    const test::Reference ref(sys);
    std::vector<double> v(big, 0.0), next(big);
    for (std::size_t i = 0; i < big; ++i)
      for (std::size_t j = 0; j < big; ++j) v[i] += ref.inv(int(i) + 1, int(j) + 1) * rhs[j];
    // v(h) = E[A (x) I] v(h-1) + E[b] (x) mu.
    Dense ea(m, std::vector<double>(m)), id = ea;
    for (std::size_t i = 0; i < m; ++i) {
      id[i][i] = 1.0;
      for (std::size_t j = 0; j < m; ++j) ea[i][j] = a1[i][j] + a0[i][j];
    }
    const Dense step = kron(ea, id);
    mom2.push_back(v[0]);
    for (int h = 1; h <= L; ++h) {
      for (std::size_t i = 0; i < big; ++i) {
        next[i] = (b1[i / m][0] + b0[i / m][0]) * mean;
        for (std::size_t j = 0; j < big; ++j) next[i] += step[i][j] * v[j];
      }
      v.swap(next);
      mom2.push_back(v[0]);
    }
    std::vector<double> w(big, 1.0), u(big);
    for (int it = 0; it < 3000; ++it) {
      double norm = 0.0;
      for (std::size_t i = 0; i < big; ++i) {
        u[i] = 0.0;
        for (std::size_t j = 0; j < big; ++j) u[i] += eaa[i][j] * w[j];
        norm = std::max(norm, std::fabs(u[i]));
      }
      radius = norm;
      for (std::size_t i = 0; i < big; ++i) w[i] = u[i] / norm;
    }
  }
};

// ARCH(q), GARCH with two ARCH terms and GARCH with two GARCH terms against
// the double-precision reference: mom2 to 1e-4 relative, the
// autocovariances to 1e-4 of the variance, and rho2 to 1e-4 relative while
// it is at least 0.01. Every model has a fourth-moment radius <= 0.9.
// The ARMA form of Z(t)^2 adds an invariant: gamma2(h) = sum (alpha(i) +
// beta(i)) gamma2(|h-i|) for h > p.
TEST(GarchMoments, HigherOrdersAgainstDoubleReference) {
  struct Row {
    int line;
    std::vector<Real> alpha, beta;
    Real kappa;
  };
  const Row rows[] = {
      {__LINE__, {0.2f, 0.15f}, {}, 3.0f},
      {__LINE__, {0.1f, 0.1f, 0.1f}, {}, 3.0f},
      {__LINE__, {0.15f, 0.1f, 0.05f, 0.1f}, {}, 5.0f},
      {__LINE__, {0.05f, 0.1f}, {0.7f}, 3.0f},
      {__LINE__, {0.1f, 0.05f}, {0.6f}, 5.0f},
      {__LINE__, {0.1f}, {0.5f, 0.25f}, 3.0f},
      {__LINE__, {0.1f, 0.05f}, {0.4f, 0.3f}, 3.0f},
  };
  const Integer L = 40;
  double worst = 0.0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Garch g{0.2f, rt::Vector<Real>(Integer(row.alpha.size())), rt::Vector<Real>(Integer(row.beta.size())), row.kappa};
    for (std::size_t i = 0; i < row.alpha.size(); ++i) g.alpha(Integer(i) + 1) = row.alpha[i];
    for (std::size_t i = 0; i < row.beta.size(); ++i) g.beta(Integer(i) + 1) = row.beta[i];
    const DoubleReference ref(g.omega, std::vector<double>(row.alpha.begin(), row.alpha.end()),
                              std::vector<double>(row.beta.begin(), row.beta.end()), g.kappa, L);
    ASSERT_LE(ref.radius, 0.9);
    const Moments m = moments_of(g, L);
    double sum = 0.0;
    for (Real c : row.alpha) sum += c;
    for (Real c : row.beta) sum += c;
    const double mean2 = std::pow(g.omega / (1.0 - sum), 2);
    for (Integer h = 0; h <= L; ++h) {
      const double want = ref.mom2[std::size_t(h)];
      EXPECT_NEAR(m.mom2(h), want, 1e-4 * want) << h;
      EXPECT_NEAR(m.gamma2(h), want - mean2, 1e-4 * (ref.mom2[0] - mean2)) << h;
      // Relative accuracy where the autocorrelation stands clear of the
      // rounding of mom2 - mean^2.
      const double rho = (want - mean2) / (ref.mom2[0] - mean2);
      if (h > 0 && rho >= 1e-2) {
        worst = std::max(worst, std::fabs(m.rho2(h) - rho) / rho);
        EXPECT_NEAR(m.rho2(h), rho, 1e-4 * rho) << h;
      }
    }
    const std::size_t p = row.beta.size(), r = std::max(row.alpha.size(), p);
    const double scale = 1e-4 * (ref.mom2[0] - mean2);
    for (Integer h = Integer(p) + 1; h <= L; ++h) {
      double ar = 0.0;
      for (std::size_t i = 1; i <= r; ++i) {
        const double c = (i <= row.alpha.size() ? row.alpha[i - 1] : 0.0) + (i <= p ? row.beta[i - 1] : 0.0);
        ar += c * m.gamma2(std::abs(h - Integer(i)));
      }
      EXPECT_NEAR(m.gamma2(h), ar, scale) << h;
    }
  }
  std::printf("higher orders: worst relative rho2 error %.2e\n", worst);
}

// Sample autocorrelations of Z(t)^2 over 10^6 simulated values of a GARCH(1,1)
// with normal e(t) (kappa 3, radius 0.83, finite eighth moment) lie within
// 0.02 of rho2(1..5).
TEST(GarchMoments, AgreesWithSimulation) {
  const Garch g = garch(0.1f, {0.1f}, {0.8f}, 3.0f);
  Moments m = moments_of(g, 5);
  test::Normal normal(20261214u);
  std::vector<double> z = test::simulate_ar1_garch11(normal, 0.0, 0.1, 0.1, 0.8, 1000000);
  for (double& v : z) v *= v;
  const std::vector<double> rho = test::sample_autocorrelations(z, 5);
  for (Integer h = 1; h <= 5; ++h) {
    std::printf("lag %d: rho2 %.5f, sample %.5f\n", h, double(m.rho2(h)), rho[std::size_t(h)]);
    EXPECT_NEAR(rho[std::size_t(h)], m.rho2(h), 0.02) << h;
  }
}

}  // namespace
