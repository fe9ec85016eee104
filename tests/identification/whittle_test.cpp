// Cross-covariance matrices, Whittle's recursion and the order choice.

#include "identification/whittle.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/worker_counts.hpp"
#include "support/support.hpp"

namespace {

using rt::Integer;
using rt::Real;
using Mat = rt::Matrix<Real>;

Mat matrix(Integer rows, Integer cols, std::initializer_list<Real> by_rows) {
  Mat m(rows, cols);
  auto it = by_rows.begin();
  for (Integer i = 1; i <= rows; ++i)
    for (Integer j = 1; j <= cols; ++j) m(i, j) = *it++;
  return m;
}

// The worked series: n = 4 rows (1, 0), (0, 1), (0, 0), (0, 0).
Mat worked_series() { return matrix(4, 2, {1, 0, 0, 1, 0, 0, 0, 0}); }

Mat covariance(const Mat& x, Integer h) {
  Mat g(x.cols(), x.cols());
  ident::autocovmv(g, x, h);
  return g;
}

// Coefficient matrix of lag j from a lag-by-row array.
Mat lag_matrix(const Mat& a, Integer j, Integer d) {
  Mat m(d, d);
  for (Integer c = 1; c <= d; ++c)
    for (Integer r = 1; r <= d; ++r) m(r, c) = a(j, ident::lag_column(r, c, d));
  return m;
}

void expect_matrix_near(const Mat& got, std::initializer_list<double> by_rows, double tol) {
  auto it = by_rows.begin();
  for (Integer i = 1; i <= got.rows(); ++i)
    for (Integer j = 1; j <= got.cols(); ++j, ++it) EXPECT_NEAR(got(i, j), *it, tol) << "(" << i << "," << j << ")";
}

bool same_bits(const Mat& a, const Mat& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (Integer j = 1; j <= a.cols(); ++j)
    for (Integer i = 1; i <= a.rows(); ++i)
      if (std::bit_cast<std::uint32_t>(a(i, j)) != std::bit_cast<std::uint32_t>(b(i, j))) return false;
  return true;
}

// A d-dimensional series with some dependence between times and components.
Mat simulated_series(Integer n, Integer d, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> z(0.0f, 1.0f);
  Mat x(n, d);
  std::vector<double> prev(std::size_t(d), 0.0);
  for (Integer t = 1; t <= n; ++t)
    for (Integer j = 1; j <= d; ++j) {
      const double v = 0.6 * prev[std::size_t(j - 1)] - 0.3 * prev[std::size_t(j % d)] + z(gen) + 0.5 * j;
      prev[std::size_t(j - 1)] = v - 0.5 * j;
      x(t, j) = Real(v);
    }
  return x;
}

TEST(Autocovmv, WorkedSeriesPairsRowAtTimeTWithColumnAtTimeTPlusH) {
  const Mat x = worked_series();
  expect_matrix_near(covariance(x, 0), {0.1875, -0.0625, -0.0625, 0.1875}, 0.0);
  // C[1](1,2) pairs component 1 at time t with component 2 at time t+1.
  expect_matrix_near(covariance(x, 1), {-0.015625, 0.171875, -0.015625, -0.078125}, 0.0);
  // A negative lag gives the same matrix, not its transpose.
  EXPECT_TRUE(same_bits(covariance(x, -1), covariance(x, 1)));
  // Lags of n or more have no term.
  expect_matrix_near(covariance(x, 4), {0, 0, 0, 0}, 0.0);
  expect_matrix_near(covariance(x, -7), {0, 0, 0, 0}, 0.0);
}

TEST(Whittle, WorkedSeriesOrderOne) {
  Mat a(1, 4), s(2, 2);
  ident::whittle(worked_series(), a, s);
  // The transposed pairing would give rows (-0.125, -0.125), (0.875, -0.125).
  expect_matrix_near(lag_matrix(a, 1, 2), {0.25, 1, -0.25, -0.5}, 1e-6);
  expect_matrix_near(s, {0.01953125, 0.01953125, 0.01953125, 0.14453125}, 1e-6);
}

TEST(Whittle, OrderZeroReturnsLagZeroCovarianceAndInvertsNothing) {
  // The second component is constant: C[0] has a row of zeros, which any
  // inverse or determinant would stop on.
  const Mat x = matrix(3, 2, {1, 5, 2, 5, 4, 5});
  Mat a(0, 4), s(2, 2);
  ident::whittle(x, a, s);
  EXPECT_TRUE(same_bits(s, covariance(x, 0)));
}

TEST(Whittle, OneComponentIsDurbinLevinson) {
  const Mat x = simulated_series(200, 1, 11u);
  const Integer p = 3;
  std::vector<double> c;
  for (Integer h = 0; h <= p; ++h) c.push_back(covariance(x, h)(1, 1));
  // Durbin-Levinson on the same autocovariances, in double precision.
  std::vector<double> phi{0.0}, next;
  double v = c[0];
  for (Integer k = 1; k <= p; ++k) {
    double num = c[std::size_t(k)];
    for (Integer j = 1; j < k; ++j) num -= phi[std::size_t(j)] * c[std::size_t(k - j)];
    const double kk = num / v;
    next.assign(std::size_t(k) + 1, 0.0);
    for (Integer j = 1; j < k; ++j) next[std::size_t(j)] = phi[std::size_t(j)] - kk * phi[std::size_t(k - j)];
    next[std::size_t(k)] = kk;
    phi = next;
    v *= 1.0 - kk * kk;
  }
  Mat a(p, 1), s(1, 1);
  ident::whittle(x, a, s);
  for (Integer j = 1; j <= p; ++j) EXPECT_NEAR(a(j, 1), phi[std::size_t(j)], 1e-5) << "lag " << j;
  EXPECT_NEAR(s(1, 1), v, 1e-5 * c[0]);
  // Order one in closed form.
  Mat a1(1, 1), s1(1, 1);
  ident::whittle(x, a1, s1);
  EXPECT_NEAR(a1(1, 1), c[1] / c[0], 1e-6);
  EXPECT_NEAR(s1(1, 1), c[0] - c[1] * c[1] / c[0], 1e-6 * c[0]);
}

TEST(Whittle, SolvesTheNormalEquationsOfTheForwardRegression) {
  // C[h] = sum_j A[p,j] U(h-j), U(g) = C[g] for g >= 0 and C[-g]' for g < 0;
  // S[p] = C[0] - sum_j A[p,j] C[j]'.
  // Orders beyond 2 exercise the storage the recursion reuses from step to step.
  for (const Integer p : {1, 2, 5}) {
    SCOPED_TRACE(p);
    const Integer d = 3;
    const Mat x = simulated_series(400, d, 5u);
    std::vector<Mat> c;
    for (Integer h = 0; h <= p; ++h) c.push_back(covariance(x, h));
    const auto u = [&](Integer g, Integer r, Integer k) {
      return g >= 0 ? c[std::size_t(g)](r, k) : c[std::size_t(-g)](k, r);
    };
    Mat a(p, d * d), s(d, d);
    ident::whittle(x, a, s);
    for (Integer h = 1; h <= p; ++h)
      for (Integer r = 1; r <= d; ++r)
        for (Integer col = 1; col <= d; ++col) {
          double sum = 0.0;
          for (Integer j = 1; j <= p; ++j)
            for (Integer k = 1; k <= d; ++k) sum += double(lag_matrix(a, j, d)(r, k)) * u(h - j, k, col);
          EXPECT_NEAR(sum, c[std::size_t(h)](r, col), 1e-4) << "h " << h << " (" << r << "," << col << ")";
        }
    for (Integer r = 1; r <= d; ++r)
      for (Integer col = 1; col <= d; ++col) {
        double sum = c[0](r, col);
        for (Integer j = 1; j <= p; ++j)
          for (Integer k = 1; k <= d; ++k) sum -= double(lag_matrix(a, j, d)(r, k)) * c[std::size_t(j)](col, k);
        EXPECT_NEAR(s(r, col), sum, 1e-4) << "S (" << r << "," << col << ")";
      }
  }
}

TEST(Ordrevar, CriterionChoosesTheOrder) {
  struct Row {
    int line;
    Mat x;
    Integer rmax, critere, order;
  };
  // On the worked series, ln det C[0] = ln 0.03125 (-3.4657) against
  // ln 0.00244140625 + 2 (-4.0152, AIC) or + ln 4 (-4.6289, BIC).
  // On (-2, 0, -2, 1) the drop in ln det is 0.4498, between the BIC penalty
  // ln 4 / 4 and the AIC penalty 2 / 4.
  const Mat one = matrix(4, 1, {-2, 0, -2, 1});
  const Row rows[] = {
      {__LINE__, worked_series(), 1, 1, 1}, {__LINE__, worked_series(), 1, 2, 1},
      {__LINE__, one, 1, 2, 1},             {__LINE__, one, 1, 1, 0},
      {__LINE__, one, 1, 0, 0},             {__LINE__, one, 1, 3, 0},  // anything but 2 is AIC
      {__LINE__, one, 0, 2, 0},             {__LINE__, one, -5, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Integer order = -1;
    ident::ordrevar(row.x, order, row.rmax, row.critere);
    EXPECT_EQ(order, row.order);
  }
}

// The largest order whose fit can be regular: k (d-1) <= n-d-1 (the moment
// matrix can have full rank) and k (d+1) <= n-1 (more observations than
// coefficients per equation), each at its edge.
TEST(Ordrevar, LargestCandidateOrder) {
  struct Row {
    int line;
    Integer n, d, bound;
  };
  const Row rows[] = {
      {__LINE__, 96, 11, 7},  {__LINE__, 97, 11, 8},   // second condition
      {__LINE__, 101, 21, 3}, {__LINE__, 102, 21, 4},  // first condition
      {__LINE__, 106, 9, 10}, {__LINE__, 111, 9, 11},  // n = 114, K = 8 and past it
      {__LINE__, 1, 1, 0},    {__LINE__, 2, 1, 0},    {__LINE__, 3, 1, 1},
      {__LINE__, 3, 2, 0},    {__LINE__, 4, 2, 1},    {__LINE__, 0, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ident::detail::largest_candidate_order(row.n, row.d), row.bound);
  }
}

TEST(Ordrevar, ConstantComponentStopsOnTheFirstDeterminant) {
  const Mat x = matrix(3, 2, {1, 5, 2, 5, 4, 5});
  for (Integer rmax : {0, 2}) {
    test::CapturedUnits units;
    Integer order = -1;
    EXPECT_STOP(ident::ordrevar(x, order, rmax, 2), "program terminated by nrerror");
    EXPECT_EQ(units.results(), test::records({" nrerror: singular matrix in ludcmp"}));
  }
}

TEST(FitChosenOrder, SameBitsAsOrdrevarThenWhittle) {
  const Integer d = 4;
  const Mat x = simulated_series(300, d, 23u);
  for (Integer critere : {1, 2}) {
    SCOPED_TRACE(critere);
    Integer order = -1;
    ident::ordrevar(x, order, 6, critere);
    const ident::detail::VarFit fit = ident::detail::fit_chosen_order(x, 6, critere);
    ASSERT_EQ(fit.order, order);
    ASSERT_GT(order, 0);
    Mat a(order, d * d), s(d, d);
    ident::whittle(x, a, s);
    EXPECT_TRUE(same_bits(fit.a, a));
    EXPECT_TRUE(same_bits(fit.s, s));
  }
}

// The recursion and the order choice on 67 components (pieces cut into
// column blocks, the last with a remainder), with a NaN, an infinity or
// subnormal values among the data: the same bits at every worker count.
TEST(Whittle, BitsEqualAtAllWorkers) {
  struct Row {
    int line;
    Integer t, j;  // the element changed, (0, 0) for none
    Real value;
  };
  const Row rows[] = {
      {__LINE__, 0, 0, 0.0f},
      {__LINE__, 40, 7, std::numeric_limits<Real>::quiet_NaN()},
      {__LINE__, 3, 67, std::numeric_limits<Real>::infinity()},
      {__LINE__, 100, 2, std::numeric_limits<Real>::denorm_min()},
      {__LINE__, 101, 2, -1e-40f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Mat x = simulated_series(500, 67, 31u);
    if (row.t > 0) x(row.t, row.j) = row.value;
    test::expect_same_bits_at_worker_counts([&] {
      std::string bits;
      Mat a(5, 67 * 67), s(67, 67);
      ident::whittle(x, a, s);
      test::append_bits(bits, a);
      test::append_bits(bits, s);
      for (Integer critere : {1, 2}) {
        const ident::detail::VarFit fit = ident::detail::fit_chosen_order(x, 6, critere);
        test::append_bits(bits, fit.order);
        test::append_bits(bits, fit.a);
        test::append_bits(bits, fit.s);
      }
      return bits;
    });
  }
}

// Pairs of components (u(t), u(t+1)), each pair on its own stretch of time
// with zeros between, so that every cross-covariance is a multiple of 1/512
// and the recursion is exact: C[0] = I/128, and at order 1 the second
// component of each pair is predicted exactly from time t+1 (S[1] has rows of
// zeros) and so is the first backwards (R[1] too). Each stop is reported
// once, from the calling thread, as the serial recursion reports it.
TEST(Whittle, SingularStepStopsOnceAtAllWorkers) {
  constexpr Integer kPairs = 32, kRows = 512;
  const Real u[] = {0, 1, 0, -1, 0, 1, 0, -1};
  Mat x(kRows, 2 * kPairs);
  x.fill(0.0f);
  for (Integer k = 0; k < kPairs; ++k)
    for (Integer t = 1; t <= 8; ++t) {
      const Integer row = 16 * k + t;
      x(row, 2 * k + 1) = u[t - 1];
      if (row > 1) x(row - 1, 2 * k + 2) = u[t - 1];
    }
  ASSERT_EQ(covariance(x, 0)(1, 1), 1.0f / 128);
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    num::set_worker_count(workers);
    {
      test::CapturedUnits units;
      Mat a(1, 4 * kPairs * kPairs), s(2 * kPairs, 2 * kPairs);
      ident::whittle(x, a, s);  // order 1 inverts C[0] only
      Mat a3(3, 4 * kPairs * kPairs);
      EXPECT_STOP(ident::whittle(x, a3, s), "program terminated by nrerror");
      Integer order = -1;
      EXPECT_STOP(ident::ordrevar(x, order, 5, 2), "program terminated by nrerror");
      EXPECT_EQ(order, -1);
      EXPECT_EQ(units.results(), test::records({" nrerror: singular matrix in ludcmp",
                                                " nrerror: singular matrix in ludcmp"}));
      EXPECT_EQ(units.console(), "");
    }
  }
  num::set_worker_count(0);
}

TEST(Tabautocovmv, RawProductsLessProductOfMeans) {
  const Mat x = worked_series();
  Mat t(3, 4, 0, 1);
  ident::tabautocovmv(t, x, 2);
  const auto lag = [&](Integer h) {
    Mat m(2, 2);
    for (Integer c = 1; c <= 2; ++c)
      for (Integer r = 1; r <= 2; ++r) m(r, c) = t(h, ident::lag_column(r, c, 2));
    return m;
  };
  // Lag 0 agrees with C[0]; lag 1 does not agree with C[1].
  expect_matrix_near(lag(0), {0.1875, -0.0625, -0.0625, 0.1875}, 1e-7);
  expect_matrix_near(lag(1), {-0.0625, 0.1875, -0.0625, -0.0625}, 0.0);
  expect_matrix_near(lag(2), {-0.0625, -0.0625, -0.0625, -0.0625}, 0.0);
}

}  // namespace
