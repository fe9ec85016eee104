// Test-side double-precision eigenvalue references, written independently of
// the library and by other algorithms than the library's:
//   - symmetric matrices: the cyclic Jacobi method;
//   - general matrices: Householder reduction to Hessenberg form, then the
//     single-shift QR iteration in complex arithmetic with Givens rotations
//     and Wilkinson shifts (no balancing, no real double shifts);
//   - nonnegative matrices: the Perron root by power iteration on M + I,
//     enclosed by the Collatz-Wielandt bounds min (Mx)_i/x_i <= rho <=
//     max (Mx)_i/x_i of a positive vector x.
// Plus the fourth-moment matrix E[A (x) A] of a GARCH model.
// Plus a matcher of two eigenvalue multisets, random symmetric test matrices
// and double-precision products to check identities with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <utility>
#include <vector>

#include "dense_reference.hpp"

namespace test {

using ZComplex = std::complex<double>;

// Eigenvalues of the symmetric matrix a (its lower triangle mirrored), in
// increasing order.
inline std::vector<double> jacobi_eigenvalues(DMat a) {
  const int n = a.n;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i < j; ++i) a(i, j) = a(j, i);
  double total = 0.0;
  for (double x : a.v) total += x * x;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i < j; ++i) off += 2.0 * a(i, j) * a(i, j);
    if (off <= 1e-30 * total) break;
    for (int p = 1; p < n; ++p)
      for (int q = p + 1; q <= n; ++q) {
        if (a(p, q) == 0.0) continue;
        const double theta = (a(q, q) - a(p, p)) / (2.0 * a(p, q));
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        // a = J' a J with J the rotation in the plane (p, q).
        for (int k = 1; k <= n; ++k) {
          const double akp = a(k, p), akq = a(k, q);
          a(k, p) = c * akp - s * akq;
          a(k, q) = s * akp + c * akq;
        }
        for (int k = 1; k <= n; ++k) {
          const double apk = a(p, k), aqk = a(q, k);
          a(p, k) = c * apk - s * aqk;
          a(q, k) = s * apk + c * aqk;
        }
      }
  }
  std::vector<double> ev(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) ev[std::size_t(i - 1)] = a(i, i);
  std::sort(ev.begin(), ev.end());
  return ev;
}

// Eigenvalues of the general matrix a, in no particular order.
inline std::vector<ZComplex> complex_qr_eigenvalues(DMat a) {
  const int n = a.n;
  // Householder reduction to upper Hessenberg form.
  for (int k = 1; k <= n - 2; ++k) {
    double alpha = 0.0;
    for (int i = k + 1; i <= n; ++i) alpha += a(i, k) * a(i, k);
    alpha = std::sqrt(alpha);
    if (alpha == 0.0) continue;
    if (a(k + 1, k) > 0) alpha = -alpha;
    std::vector<double> v(std::size_t(n + 1), 0.0);
    for (int i = k + 1; i <= n; ++i) v[std::size_t(i)] = a(i, k);
    v[std::size_t(k + 1)] -= alpha;
    double vv = 0.0;
    for (int i = k + 1; i <= n; ++i) vv += v[std::size_t(i)] * v[std::size_t(i)];
    if (vv == 0.0) continue;
    for (int j = 1; j <= n; ++j) {  // a = (I - 2vv'/v'v) a
      double d = 0.0;
      for (int i = k + 1; i <= n; ++i) d += v[std::size_t(i)] * a(i, j);
      d *= 2.0 / vv;
      for (int i = k + 1; i <= n; ++i) a(i, j) -= d * v[std::size_t(i)];
    }
    for (int i = 1; i <= n; ++i) {  // a = a (I - 2vv'/v'v)
      double d = 0.0;
      for (int j = k + 1; j <= n; ++j) d += a(i, j) * v[std::size_t(j)];
      d *= 2.0 / vv;
      for (int j = k + 1; j <= n; ++j) a(i, j) -= d * v[std::size_t(j)];
    }
  }
  std::vector<ZComplex> h(std::size_t(n) * n);
  auto H = [&](int i, int j) -> ZComplex& { return h[std::size_t(i - 1) + std::size_t(j - 1) * n]; };
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= std::min(n, j + 1); ++i) H(i, j) = a(i, j);

  double scale = 0.0;
  for (ZComplex z : h) scale = std::max(scale, std::abs(z));
  const double eps = std::numeric_limits<double>::epsilon();
  std::vector<ZComplex> ev;
  int hi = n;
  int iter = 0;
  std::vector<ZComplex> cs(std::size_t(n + 1)), sn(std::size_t(n + 1));
  while (hi >= 1) {
    int lo = hi;
    while (lo > 1) {
      double near = std::abs(H(lo, lo)) + std::abs(H(lo - 1, lo - 1));
      if (near == 0.0) near = scale;
      if (std::abs(H(lo, lo - 1)) <= eps * near) break;
      --lo;
    }
    if (lo == hi) {
      ev.push_back(H(hi, hi));
      --hi;
      iter = 0;
      continue;
    }
    if (lo > 1) H(lo, lo - 1) = 0.0;
    // Wilkinson shift: the eigenvalue of the trailing 2 x 2 nearer H(hi, hi);
    // every tenth step an exceptional shift.
    const ZComplex p = H(hi - 1, hi - 1), q = H(hi - 1, hi), r = H(hi, hi - 1), s = H(hi, hi);
    const ZComplex half = 0.5 * (p - s), disc = std::sqrt(half * half + q * r);
    ZComplex mu = s - q * r / (half + (std::abs(half + disc) >= std::abs(half - disc) ? disc : -disc));
    if (!std::isfinite(mu.real()) || !std::isfinite(mu.imag())) mu = s;
    if (++iter % 10 == 0) mu = s + 0.75 * std::abs(r);
    if (iter >= 1000) {
      ADD_FAILURE() << "reference QR does not converge";
      return ev;
    }
    for (int k = lo; k <= hi; ++k) H(k, k) -= mu;
    for (int k = lo; k < hi; ++k) {  // rows k, k+1: zero H(k+1, k)
      const ZComplex x = H(k, k), y = H(k + 1, k);
      const double nrm = std::hypot(std::abs(x), std::abs(y));
      const ZComplex c = nrm == 0 ? 1.0 : x / nrm, sv = nrm == 0 ? 0.0 : y / nrm;
      cs[std::size_t(k)] = c;
      sn[std::size_t(k)] = sv;
      for (int j = k; j <= hi; ++j) {
        const ZComplex u = H(k, j), w = H(k + 1, j);
        H(k, j) = std::conj(c) * u + std::conj(sv) * w;
        H(k + 1, j) = -sv * u + c * w;
      }
    }
    for (int k = lo; k < hi; ++k) {  // columns k, k+1: the adjoint rotations
      const ZComplex c = cs[std::size_t(k)], sv = sn[std::size_t(k)];
      for (int i = lo; i <= std::min(hi, k + 1); ++i) {
        const ZComplex u = H(i, k), w = H(i, k + 1);
        H(i, k) = u * c + w * sv;
        H(i, k + 1) = -u * std::conj(sv) + w * std::conj(c);
      }
    }
    for (int k = lo; k <= hi; ++k) H(k, k) += mu;
  }
  return ev;
}

// The Perron root of the nonnegative matrix a (given by its non-zero
// elements), to a relative width `rel` of the Collatz-Wielandt enclosure.
struct Element {
  int i, j;
  double v;
};
inline double perron_root(int n, const std::vector<Element>& a, double rel = 1e-10) {
  std::vector<double> x(static_cast<std::size_t>(n), 1.0), y(static_cast<std::size_t>(n));
  for (int it = 0; it < 2000000; ++it) {
    std::fill(y.begin(), y.end(), 0.0);
    for (const Element& e : a) y[std::size_t(e.i - 1)] += e.v * x[std::size_t(e.j - 1)];
    double lo = std::numeric_limits<double>::infinity(), hi = 0.0, big = 0.0;
    for (int i = 0; i < n; ++i) {
      const double ratio = y[std::size_t(i)] / x[std::size_t(i)];
      lo = std::min(lo, ratio);
      hi = std::max(hi, ratio);
      y[std::size_t(i)] += x[std::size_t(i)];  // (M + I) x
      big = std::max(big, y[std::size_t(i)]);
    }
    if (hi - lo <= rel * hi) return 0.5 * (lo + hi);
    for (int i = 0; i < n; ++i) x[std::size_t(i)] = y[std::size_t(i)] / big;
  }
  ADD_FAILURE() << "perron_root: no convergence";
  return std::nan("");
}

// E[A (x) A] of a GARCH(p,q) (q = size of alpha), built as the fourth-moment
// condition builds it: each element the four Kronecker terms summed in
// double and rounded once to float. Its non-zero elements are returned as
// well.
inline rt::Matrix<float> garch_moment_matrix(const std::vector<double>& alpha, const std::vector<double>& beta,
                                             double kappa, std::vector<Element>& nonzero) {
  const int q = int(alpha.size()), p = int(beta.size()), m = q + p;
  std::vector<double> ra(std::size_t(m * m), 0.0), rf(std::size_t(m * m), 0.0);
  auto at = [m](std::vector<double>& x, int i, int j) -> double& { return x[std::size_t((i - 1) + (j - 1) * m)]; };
  for (int j = 1; j <= m; ++j) {
    const double coef = j <= q ? alpha[std::size_t(j - 1)] : beta[std::size_t(j - q - 1)];
    at(ra, 1, j) = coef;
    if (p > 0) at(rf, q + 1, j) = coef;
  }
  for (int i = 1; i <= q - 1; ++i) at(rf, i + 1, i) = 1.0;
  for (int j = 1; j <= p - 1; ++j) at(rf, q + j + 1, q + j) = 1.0;
  rt::Matrix<float> big(m * m, m * m);
  nonzero.clear();
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i)
      for (int s = 1; s <= m; ++s)
        for (int r = 1; r <= m; ++r) {
          const double v = at(ra, i, j) * at(rf, r, s) + at(rf, i, j) * at(ra, r, s) + at(rf, i, j) * at(rf, r, s) +
                           kappa * at(ra, i, j) * at(ra, r, s);
          const int row = (i - 1) * m + r, col = (j - 1) * m + s;
          big(row, col) = float(v);
          if (float(v) != 0.0f) nonzero.push_back({row, col, double(float(v))});
        }
  return big;
}

// The largest distance between an eigenvalue of `got` and its partner in
// `want`, partners chosen greedily nearest first; infinite when the sizes
// differ.
inline double multiset_distance(const std::vector<ZComplex>& got, std::vector<ZComplex> want) {
  if (got.size() != want.size()) return std::numeric_limits<double>::infinity();
  double worst = 0.0;
  std::vector<bool> used(want.size(), false);
  // Pair the globally closest couples first, so a cluster cannot steal a
  // partner from a lone eigenvalue.
  std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> d;
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t j = 0; j < want.size(); ++j) d.push_back({std::abs(got[i] - want[j]), {i, j}});
  std::sort(d.begin(), d.end());
  std::vector<bool> got_used(got.size(), false);
  for (const auto& [dist, ij] : d) {
    if (got_used[ij.first] || used[ij.second]) continue;
    got_used[ij.first] = used[ij.second] = true;
    worst = std::max(worst, dist);
  }
  return worst;
}

// A random symmetric matrix, entries uniform in [-1, 1).
inline rt::Matrix<float> random_symmetric(RandomMatrices& gen, int n) {
  rt::Matrix<float> a(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) a(i, j) = a(j, i) = gen.uniform();
  return a;
}

// A random symmetric positive-definite matrix B B'/n + I (eigenvalues in
// [1, about 5]), rounded to float after the sum.
inline rt::Matrix<float> random_spd(RandomMatrices& gen, int n) {
  const rt::Matrix<float> b = gen.matrix(n, n);
  rt::Matrix<float> a(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) {
      double s = i == j ? 1.0 : 0.0;
      for (int k = 1; k <= n; ++k) s += double(b(i, k)) * b(j, k) / n;
      a(i, j) = a(j, i) = float(s);
    }
  return a;
}

inline DMat to_double(const rt::MatrixView<const float>& a) {
  DMat d(a.rows());
  for (int j = 1; j <= a.rows(); ++j)
    for (int i = 1; i <= a.rows(); ++i) d(i, j) = a(i, j);
  return d;
}

inline DMat product(const DMat& x, const DMat& y) {
  DMat z(x.n);
  for (int j = 1; j <= x.n; ++j)
    for (int k = 1; k <= x.n; ++k)
      for (int i = 1; i <= x.n; ++i) z(i, j) += x(i, k) * y(k, j);
  return z;
}

inline DMat transposed(const DMat& x) {
  DMat t(x.n);
  for (int j = 1; j <= x.n; ++j)
    for (int i = 1; i <= x.n; ++i) t(j, i) = x(i, j);
  return t;
}

inline DMat identity(int n) {
  DMat e(n);
  for (int i = 1; i <= n; ++i) e(i, i) = 1.0;
  return e;
}

// Largest element-wise distance; NaN when either holds a NaN.
inline double max_diff(const DMat& x, const DMat& y) {
  double m = 0.0;
  for (std::size_t k = 0; k < x.v.size(); ++k) {
    const double d = std::fabs(x.v[k] - y.v[k]);
    if (!(d <= m)) m = d;
  }
  return m;
}

}  // namespace test
