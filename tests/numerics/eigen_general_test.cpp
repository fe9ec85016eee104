#include "numerics/eigen_general.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dense_reference.hpp"
#include "support/support.hpp"

namespace {

using rt::Complex;
using rt::Integer;
using rt::Real;

rt::Matrix<Real> square(int n, const std::vector<Real>& row_major) { return test::from_rows(n, n, row_major); }

std::vector<Complex> eigenvalues_of(const rt::Matrix<Real>& a) {
  rt::Vector<Complex> ev(a.rows());
  num::eigenvalues_general(a, ev);
  return std::vector<Complex>(ev.data(), ev.data() + a.rows());
}

// Small matrices whose eigenvalues come out exactly, in hqr's order.
struct ExactCase {
  int line;
  int n;
  std::vector<Real> a;
  std::vector<Complex> eigenvalues;
  Real radius;
};

TEST(EigenGeneral, ExactSmallCases) {
  const ExactCase cases[] = {
      {__LINE__, 1, {-2.5f}, {{-2.5f, 0}}, 2.5f},
      // Diagonal: each element splits off at once, entry i holds a(i,i).
      {__LINE__, 3, {3, 0, 0, 0, -7, 0, 0, 0, 0.5f}, {{3, 0}, {-7, 0}, {0.5f, 0}}, 7},
      // The rotation: a complex pair, -i in entry 1, +i in entry 2.
      {__LINE__, 2, {0, -1, 1, 0}, {{0, -1}, {0, 1}}, 1},
      // Upper triangular 2 x 2 with a zero subdiagonal: both split at once.
      {__LINE__, 2, {2, 5, 0, -3}, {{2, 0}, {-3, 0}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const rt::Matrix<Real> a = square(c.n, c.a);
    const std::vector<Complex> ev = eigenvalues_of(a);
    ASSERT_EQ(ev.size(), c.eigenvalues.size());
    for (std::size_t i = 0; i < ev.size(); ++i) {
      EXPECT_EQ(ev[i].real(), c.eigenvalues[i].real()) << i;
      EXPECT_EQ(ev[i].imag(), c.eigenvalues[i].imag()) << i;
    }
    EXPECT_EQ(num::spectral_radius(a), c.radius);
  }
}

// The fourth-moment matrix E[A (x) A] of a GARCH(1,1): state (Z^2, h),
// A(t) = e^2 [[a, b], [0, 0]] + [[0, 0], [a, b]].
rt::Matrix<Real> garch11_moment_matrix(double kappa, double alpha, double beta) {
  const double ra[2][2] = {{alpha, beta}, {0, 0}}, rf[2][2] = {{0, 0}, {alpha, beta}};
  rt::Matrix<Real> m(4, 4);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 2; ++s)
          m(2 * i + r + 1, 2 * j + s + 1) = Real(ra[i][j] * rf[r][s] + rf[i][j] * ra[r][s] +
                                                 rf[i][j] * rf[r][s] + kappa * ra[i][j] * ra[r][s]);
  return m;
}

TEST(EigenGeneral, Garch11FourthMomentRadius) {
  struct Row {
    int line;
    double kappa, alpha, beta, radius;
  };
  const Row rows[] = {
      {__LINE__, 3, 0.1, 0.8, 0.83},
      {__LINE__, 3, 0.3, 0.65, 1.0825},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const rt::Matrix<Real> m = garch11_moment_matrix(r.kappa, r.alpha, r.beta);
    EXPECT_NEAR(num::spectral_radius(m), r.radius, 1e-6 * r.radius);
  }
}

}  // namespace
