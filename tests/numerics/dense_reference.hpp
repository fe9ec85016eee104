// Test-side reference for the dense linear algebra: a double-precision LU
// with ordinary partial pivoting (largest magnitude in the column), written
// independently of the library, random well-conditioned test matrices, and a
// gatherer that reports the worst case of an error sweep.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/array.hpp"

namespace test {

// A rows x cols matrix from its elements listed row by row.
inline rt::Matrix<float> from_rows(int rows, int cols, const std::vector<float>& row_major) {
  rt::Matrix<float> a(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) a(i, j) = row_major[std::size_t((i - 1) * cols + j - 1)];
  return a;
}

// Dense n x n double matrix, column-major.
struct DMat {
  int n = 0;
  std::vector<double> v;
  explicit DMat(int order) : n(order), v(std::size_t(order) * order, 0.0) {}
  double& operator()(int i, int j) { return v[std::size_t(i - 1) + std::size_t(j - 1) * n]; }
  double operator()(int i, int j) const { return v[std::size_t(i - 1) + std::size_t(j - 1) * n]; }
};

inline DMat to_double(const rt::Matrix<float>& a) {
  DMat d(a.rows());
  for (int j = 1; j <= a.rows(); ++j)
    for (int i = 1; i <= a.rows(); ++i) d(i, j) = a(i, j);
  return d;
}

// Determinant and inverse of a in double precision.
struct Reference {
  double det = 1.0;
  DMat inv;
  explicit Reference(DMat a) : inv(a.n) {
    const int n = a.n;
    std::vector<int> perm(n + 1);
    for (int i = 1; i <= n; ++i) perm[i] = i;
    for (int k = 1; k <= n; ++k) {
      int p = k;
      for (int i = k + 1; i <= n; ++i)
        if (std::fabs(a(i, k)) > std::fabs(a(p, k))) p = i;
      if (p != k) {
        for (int j = 1; j <= n; ++j) std::swap(a(p, j), a(k, j));
        std::swap(perm[p], perm[k]);
        det = -det;
      }
      det *= a(k, k);
      for (int i = k + 1; i <= n; ++i) {
        a(i, k) /= a(k, k);
        for (int j = k + 1; j <= n; ++j) a(i, j) -= a(i, k) * a(k, j);
      }
    }
    // Column j of the inverse solves L U x = P e_j.
    for (int j = 1; j <= n; ++j) {
      std::vector<double> x(n + 1);
      for (int i = 1; i <= n; ++i) x[i] = perm[i] == j ? 1.0 : 0.0;
      for (int i = 1; i <= n; ++i)
        for (int k = 1; k < i; ++k) x[i] -= a(i, k) * x[k];
      for (int i = n; i >= 1; --i) {
        for (int k = i + 1; k <= n; ++k) x[i] -= a(i, k) * x[k];
        x[i] /= a(i, i);
      }
      for (int i = 1; i <= n; ++i) inv(i, j) = x[i];
    }
  }
};

inline double norm1(const DMat& a) {
  double best = 0.0;
  for (int j = 1; j <= a.n; ++j) {
    double s = 0.0;
    for (int i = 1; i <= a.n; ++i) s += std::fabs(a(i, j));
    best = std::max(best, s);
  }
  return best;
}

inline double max_abs(const DMat& a) {
  double best = 0.0;
  for (double x : a.v) best = std::max(best, std::fabs(x));
  return best;
}

// Random matrices with entries uniform in [-1, 1) (mt19937's raw output is
// the same on every platform, so are the matrices), redrawn until
// the 1-norm condition number is at most 50 n. Entries are off the diagonal
// as large as on it, so the pivoting routes are exercised.
class RandomMatrices {
 public:
  explicit RandomMatrices(std::uint32_t seed) : gen_(seed) {}
  float uniform() { return float(double(gen_()) / 4294967296.0 * 2.0 - 1.0); }
  rt::Matrix<float> matrix(int rows, int cols) {
    rt::Matrix<float> a(rows, cols);
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= rows; ++i) a(i, j) = uniform();
    return a;
  }
  // A well-conditioned square matrix and its condition number.
  std::pair<rt::Matrix<float>, double> well_conditioned(int n) {
    for (;;) {
      rt::Matrix<float> a = matrix(n, n);
      DMat d = to_double(a);
      Reference ref(d);
      const double cond = norm1(d) * norm1(ref.inv);
      if (cond <= 50.0 * n) return {std::move(a), cond};
    }
  }

 private:
  std::mt19937 gen_;
};

// Gathers err / bound over a sweep and names the worst case.
class WorstCase {
 public:
  void add(double err, double bound, const std::string& label) {
    const double r = err / bound;
    sumsq_ += r * r;
    ++count_;
    // A NaN counts as worst and stays so: no later case replaces it.
    if (std::isnan(worst_)) return;
    if (!(r <= worst_)) {
      worst_ = r;
      label_ = label;
    }
  }
  double worst() const { return worst_; }
  std::string summary() const {
    std::ostringstream s;
    s << "worst error/bound " << worst_ << " at " << label_ << ", rms "
      << std::sqrt(sumsq_ / std::max(count_, 1)) << " over " << count_ << " cases";
    return s.str();
  }

 private:
  double worst_ = 0.0, sumsq_ = 0.0;
  int count_ = 0;
  std::string label_ = "-";
};

inline constexpr double kEps = std::numeric_limits<float>::epsilon();

}  // namespace test
