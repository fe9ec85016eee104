#include "identification/corner_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/worker_counts.hpp"
#include "support/support.hpp"

namespace {

using ident::GradientTable;
using rt::Integer;
using rt::Real;

constexpr double kRealEps = std::numeric_limits<Real>::epsilon();

rt::Matrix<double> corner_table(rt::CRVec rho) {
  rt::Matrix<double> D(rho.size(), rho.size() + 1, 1, 0);
  ident::tabcoin(rho, D);
  return D;
}

// Sample autocorrelations rho(1..K) of a series of length n simulated from
// X(t) = a X(t-1) + Z(t) - b Z(t-1), Z standard normal.
rt::Vector<Real> simulated_autocorrelations(std::mt19937& gen, double a, double b, int n, Integer K) {
  std::normal_distribution<double> noise;
  std::vector<double> x(n);
  double previous_x = 0, previous_z = 0;
  for (int t = -200; t < n; ++t) {
    const double z = noise(gen);
    previous_x = a * previous_x + z - b * previous_z;
    previous_z = z;
    if (t >= 0) x[t] = previous_x;
  }
  double mean = 0;
  for (double v : x) mean += v / n;
  std::vector<double> gamma(K + 1);
  for (Integer h = 0; h <= K; ++h)
    for (int t = 0; t + h < n; ++t) gamma[h] += (x[t] - mean) * (x[t + h] - mean);
  rt::Vector<Real> rho(K);
  for (Integer h = 1; h <= K; ++h) rho(h) = Real(gamma[h] / gamma[0]);
  return rho;
}

// The sample autocorrelations of a random stationary ARMA(1,1) series of
// 400 values: their higher lags are noise, so no determinant of the table
// vanishes and none is so ill-conditioned that a difference quotient fails.
rt::Vector<Real> random_autocorrelations(std::mt19937& gen, Integer K) {
  std::uniform_real_distribution<double> coefficient(-0.8, 0.8);
  const double a = coefficient(gen), b = coefficient(gen);
  return simulated_autocorrelations(gen, a, b, 400, K);
}

// Element (k,l) of R(i,j), from rho(1..K) widened to `T`.
template <class T>
std::vector<T> toeplitz(const std::vector<T>& rho, int i, int j) {
  std::vector<T> a(i * i);
  for (int k = 0; k < i; ++k)
    for (int l = 0; l < i; ++l) {
      int h = std::abs(j + k - l);
      a[k + i * l] = h == 0 ? T(1) : rho[h - 1];
    }
  return a;
}

// Determinant by Gaussian elimination with partial pivoting, in T.
template <class T>
T determinant(std::vector<T> a, int n) {
  T d = 1;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r + n * c]) > std::fabs(a[p + n * c])) p = r;
    if (a[p + n * c] == 0) return 0;
    if (p != c) {
      for (int l = 0; l < n; ++l) std::swap(a[p + n * l], a[c + n * l]);
      d = -d;
    }
    d *= a[c + n * c];
    for (int r = c + 1; r < n; ++r) {
      T f = a[r + n * c] / a[c + n * c];
      for (int l = c + 1; l < n; ++l) a[r + n * l] -= f * a[c + n * l];
    }
  }
  return d;
}

// Product of the Euclidean norms of the rows of R(i,j): the scale of the
// rounding error of any determinant of it.
double hadamard_bound(rt::CRVec rho, int i, int j) {
  std::vector<double> r(rho.size());
  for (Integer h = 1; h <= rho.size(); ++h) r[h - 1] = rho(h);
  std::vector<double> a = toeplitz(r, i, j);
  double bound = 1;
  for (int k = 0; k < i; ++k) {
    double s = 0;
    for (int l = 0; l < i; ++l) s += a[k + i * l] * a[k + i * l];
    bound *= std::sqrt(s);
  }
  return bound;
}

// Largest error over a table, in units of a named scale, with the worst
// case. A NaN error, or any error on a zero scale, counts as infinite.
struct WorstError {
  double units = 0;
  std::string where;
  void add(double error, double unit, const std::string& at) {
    double ratio = error == 0 ? 0 : error / unit;
    if (std::isnan(ratio)) ratio = std::numeric_limits<double>::infinity();
    if (ratio > units) {
      units = ratio;
      where = at;
    }
  }
};

std::string at(Integer K, Integer i, Integer j, Integer m = 0) {
  char s[64];
  std::snprintf(s, sizeof s, "K=%d i=%d j=%d m=%d", int(K), int(i), int(j), int(m));
  return s;
}

TEST(Tabcoin, WorkedValuesForOneAndTwoLags) {
  rt::Vector<Real> one{0.3f};
  rt::Matrix<double> D1 = corner_table(one);
  GradientTable G1(1);
  ident::gradcoin(one, G1);
  EXPECT_EQ(D1(1, 0), 1.0);
  EXPECT_EQ(D1(1, 1), double(0.3f));
  EXPECT_EQ(G1(1, 0, 1), 0.0);
  EXPECT_EQ(G1(1, 1, 1), 1.0);

  rt::Vector<Real> two{0.5f, 0.2f};
  rt::Matrix<double> D = corner_table(two);
  GradientTable G(2);
  ident::gradcoin(two, G);
  const double r1 = 0.5, r2 = 0.2f;
  EXPECT_EQ(D(1, 0), 1.0);
  EXPECT_EQ(D(1, 1), r1);
  EXPECT_EQ(D(1, 2), r2);
  EXPECT_EQ(D(2, 0), 1 - r1 * r1);
  EXPECT_EQ(D(2, 1), r1 * r1 - r2);
  EXPECT_EQ(D(2, 2), 0.0);
  EXPECT_EQ(G(2, 0, 1), -2 * r1);
  EXPECT_EQ(G(2, 0, 2), 0.0);
  EXPECT_EQ(G(2, 1, 1), 2 * r1);
  EXPECT_EQ(G(2, 1, 2), -1.0);
  for (Integer j = 0; j <= 2; ++j) {
    for (Integer m = 1; m <= 2; ++m) {
      SCOPED_TRACE(at(2, 1, j, m));
      EXPECT_EQ(G(1, j, m), j == m ? 1.0 : 0.0);
      EXPECT_EQ(G(2, 2, m), 0.0);
    }
  }
}

TEST(Tabcoin, ZeroAutocorrelationsGiveNaNWithoutStopping) {
  rt::Vector<Real> rho(5);
  rho.fill(0.0f);
  rt::Matrix<double> D = corner_table(rho);
  GradientTable G(5);
  ident::gradcoin(rho, G);
  EXPECT_EQ(D(2, 0), 1.0);
  EXPECT_EQ(D(3, 0), 1.0);
  for (Integer j = 1; j <= 5; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(D(1, j), 0.0);
    if (j <= 4) {
      EXPECT_EQ(D(2, j), 0.0);
    }
    if (j <= 3) {
      EXPECT_TRUE(std::isnan(D(3, j)));
    }
  }
}

TEST(Tabcoin, UnitFirstAutocorrelationMakesTheFourthOrderDivideByZero) {
  rt::Vector<Real> rho{1.0f, 0.5f, 0.25f, 0.125f};
  rt::Matrix<double> D = corner_table(rho);
  EXPECT_EQ(D(2, 0), 0.0);
  EXPECT_FALSE(std::isfinite(D(4, 0)));
}

// The recurrence against one factorisation per element: equal within the
// rounding of a 4-byte determinant, whose error scales with the Hadamard
// bound of the matrix; outside the triangle tabcoin writes 0 and the direct
// routines nothing.
TEST(Tabcoin, AgreesWithToeplitzDeterminantsOnTheTriangle) {
  test::CapturedUnits units;
  std::mt19937 gen(20240611);
  constexpr Real kUntouched = 7.0f;
  WorstError vs_det, vs_crout;
  for (Integer K : {1, 2, 3, 5, 8, 13, 20}) {
    for (int trial = 0; trial < 8; ++trial) {
      rt::Vector<Real> rho = random_autocorrelations(gen, K);
      rt::Matrix<double> D = corner_table(rho);
      rt::Matrix<Real> Ddet(K, K + 1, 1, 0), Dcrout(K, K + 1, 1, 0);
      Ddet.fill(kUntouched);
      Dcrout.fill(kUntouched);
      ident::tabcoindet(rho, Ddet);
      ident::tabcoincrout(rho, Dcrout);
      for (Integer i = 1; i <= K; ++i) {
        for (Integer j = 0; j <= K; ++j) {
          if (j > K - i + 1) {
            SCOPED_TRACE(at(K, i, j));
            EXPECT_EQ(D(i, j), 0.0);
            EXPECT_EQ(Ddet(i, j), kUntouched);
            EXPECT_EQ(Dcrout(i, j), kUntouched);
            continue;
          }
          const double unit = i * kRealEps * hadamard_bound(rho, i, j);
          vs_det.add(std::fabs(D(i, j) - Ddet(i, j)), unit, at(K, i, j));
          vs_crout.add(std::fabs(D(i, j) - Dcrout(i, j)), unit, at(K, i, j));
        }
      }
    }
  }
  EXPECT_LE(vs_det.units, 2.0) << "worst at " << vs_det.where;
  EXPECT_LE(vs_crout.units, 2.0) << "worst at " << vs_crout.where;
  EXPECT_EQ(units.results(), "");
}

TEST(Gradcoin, MatchesCentralDifferencesOfTabcoin) {
  std::mt19937 gen(7);
  WorstError worst;
  for (Integer K : {2, 5, 12, 20}) {
    for (int trial = 0; trial < 3; ++trial) {
      rt::Vector<Real> rho = random_autocorrelations(gen, K);
      GradientTable G(K);
      ident::gradcoin(rho, G);
      for (Integer m = 1; m <= K; ++m) {
        // A relative step of 1e-4, taken between the Real arguments actually used.
        rt::Vector<Real> up = rho, down = rho;
        up(m) = Real(double(rho(m)) * (1 + 1e-4));
        down(m) = Real(double(rho(m)) * (1 - 1e-4));
        const double step = double(up(m)) - double(down(m));
        rt::Matrix<double> Dup = corner_table(up), Ddown = corner_table(down);
        for (Integer i = 1; i <= K; ++i) {
          for (Integer j = 0; j <= K; ++j) {
            const double difference = (Dup(i, j) - Ddown(i, j)) / step;
            if (j > K - i + 1) {
              EXPECT_EQ(G(i, j, m), 0.0);
              continue;
            }
            double scale = 0;
            for (Integer l = 1; l <= K; ++l) scale = std::fmax(scale, std::fabs(G(i, j, l)));
            worst.add(std::fabs(G(i, j, m) - difference), scale, at(K, i, j, m));
          }
        }
      }
    }
  }
  EXPECT_LE(worst.units, 1e-5) << "worst at " << worst.where;
}

// rho(1..K) of X(t) = a X(t-1) + Z(t) - b Z(t-1).
std::vector<double> arma11_autocorrelations(double a, double b, int K) {
  std::vector<double> rho(K);
  rho[0] = (1 - a * b) * (a - b) / (1 + b * b - 2 * a * b);
  for (int h = 2; h <= K; ++h) rho[h - 1] = a * rho[h - 2];
  return rho;
}

// Bartlett's covariance of sqrt(n) times the sample autocorrelations of a
// linear series with autocorrelations rho (0 beyond its end).
rt::Matrix<Real> bartlett_covariance(const std::vector<double>& rho, int K) {
  auto r = [&rho](int h) { h = std::abs(h); return h == 0 ? 1.0 : h <= int(rho.size()) ? rho[h - 1] : 0.0; };
  const int L = int(rho.size());
  rt::Matrix<Real> C(K, K);
  for (int h = 1; h <= K; ++h)
    for (int k = 1; k <= K; ++k) {
      double s = 0;
      for (int l = -L; l <= L; ++l)
        s += r(l + h) * r(l + k) + r(l - h) * r(l + k) + 2 * r(h) * r(k) * r(l) * r(l) - 2 * r(h) * r(l) * r(l + k) -
             2 * r(k) * r(l) * r(l + h);
      C(h, k) = Real(s);
    }
  return C;
}

// In the region of zeros the determinants of a long series are tiny (down to
// about 1e-26 here) and the squares behind the recurrence and v fall below
// the range of a Real: the studentised values must still be finite and match
// a long double reference built from determinants of the Toeplitz matrices
// and central differences of them. Carried in 4-byte storage, the worst of
// them is off by most of its value.
TEST(StudentisedCornerTable, LongArmaSeriesAtTwentyLagsMatchesDeterminantReference) {
  constexpr Integer K = 20;
  constexpr int n = 1000000;
  const double a = 0.8, b = 0.3;
  std::mt19937 gen(2024);
  rt::Vector<Real> rho = simulated_autocorrelations(gen, a, b, n, K);
  rt::Matrix<Real> C = bartlett_covariance(arma11_autocorrelations(a, b, 300), K);

  rt::Matrix<Real> t(K, K + 1, 1, 0);
  ident::studentised_corner_table(rho, C, n, t);

  std::vector<long double> r(K);
  for (Integer h = 1; h <= K; ++h) r[h - 1] = rho(h);
  WorstError worst;
  for (Integer i = 1; i <= K; ++i) {
    for (Integer j = 1; j <= K - i + 1; ++j) {
      SCOPED_TRACE(at(K, i, j));
      ASSERT_TRUE(std::isfinite(t(i, j)));
      const long double d = determinant(toeplitz(r, i, j), i);
      std::vector<long double> g(K);
      for (Integer m = 1; m <= K; ++m) {  // relative steps: the region of zeros is steep
        const long double step = 1e-7L * std::fabs(r[m - 1]);
        std::vector<long double> up = r, down = r;
        up[m - 1] += step;
        down[m - 1] -= step;
        g[m - 1] = (determinant(toeplitz(up, i, j), i) - determinant(toeplitz(down, i, j), i)) / (2 * step);
      }
      long double v = 0;
      for (Integer k = 1; k <= K; ++k)
        for (Integer l = 1; l <= K; ++l) v += g[k - 1] * (long double)C(k, l) * g[l - 1];
      const double reference = double(std::sqrt(n / v) * d);
      worst.add(std::fabs(t(i, j) - reference), std::fmax(1.0, std::fabs(reference)), at(K, i, j));
    }
  }
  EXPECT_LE(worst.units, 1e-5) << "worst at " << worst.where;
}

// The studentised table as the whole-table form gives it: D from tabcoin, G
// from gradcoin, then for each element u = C g column by column over the
// non-zero elements of g, v = g'u in double precision, t = sqrt(n / v) D.
rt::Matrix<Real> studentised_from_whole_tables(rt::CRVec rho, rt::CRMat C, Integer n) {
  const Integer K = rho.size();
  rt::Matrix<double> D = corner_table(rho);
  GradientTable G(K);
  ident::gradcoin(rho, G);
  rt::Matrix<Real> t(K, K + 1, 1, 0);
  t.fill(0.0f);
  std::vector<double> u(std::size_t(K) + 1);
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K - i + 1; ++j) {
      std::fill(u.begin(), u.end(), 0.0);
      for (Integer l = 1; l <= K; ++l) {
        if (G(i, j, l) == 0.0) continue;
        for (Integer k = 1; k <= K; ++k) u[std::size_t(k)] += double(C(k, l)) * G(i, j, l);
      }
      double v = 0.0;
      for (Integer k = 1; k <= K; ++k) v += G(i, j, k) * u[std::size_t(k)];
      t(i, j) = Real(std::sqrt(double(n) * 1.0 / v) * D(i, j));
    }
  return t;
}

// Tables of 97 and 121 lags (rows and columns cut into blocks with
// remainders, the first and last rows whole) with
// exact zeros among rho (the recurrence divides by zero), a NaN, subnormal
// values, and an infinity in the covariance: formed row by row, the table
// has the bits of the whole-table form at every worker count.
TEST(StudentisedCornerTable, BitsEqualWholeTablesAtAllWorkers) {
  struct Row {
    int line;
    Integer K;
    int kind;  // 0 plain, 1 zeros, 2 NaN, 3 subnormals, 4 infinite covariance
  };
  const Row rows[] = {{__LINE__, 97, 0}, {__LINE__, 121, 0}, {__LINE__, 97, 1},
                      {__LINE__, 97, 2},  {__LINE__, 121, 3}, {__LINE__, 97, 4}};
  std::mt19937 gen(99);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Integer K = row.K;
    rt::Vector<Real> rho = random_autocorrelations(gen, K);
    rt::Matrix<Real> C = bartlett_covariance(arma11_autocorrelations(0.5, 0.2, 60), K);
    if (row.kind == 1)
      for (Integer h = 4; h <= K; h += 3) rho(h) = 0.0f;
    if (row.kind == 2) rho(7) = std::numeric_limits<Real>::quiet_NaN();
    if (row.kind == 3)
      for (Integer h = 2; h <= K; h += 5) rho(h) = Real(std::ldexp(double(h), -140));
    if (row.kind == 4) C(3, K - 1) = std::numeric_limits<Real>::infinity();
    const rt::Matrix<Real> whole = studentised_from_whole_tables(rho, C, 5000);
    test::expect_same_bits_at_worker_counts([&] {
      rt::Matrix<Real> t(K, K + 1, 1, 0);
      t.fill(0.0f);
      ident::studentised_corner_table(rho, C, 5000, t);
      EXPECT_EQ(std::memcmp(t.data(), whole.data(), sizeof(Real) * std::size_t(K) * std::size_t(K + 1)), 0);
      std::string bits;
      test::append_bits(bits, t);
      return bits;
    });
  }
}

}  // namespace
