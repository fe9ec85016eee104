// Double-precision reference values of an ARMA(1,1) model
//   X(t) - a X(t-1) = Z(t) - b Z(t-1)
// driven by a GARCH(1,1) noise (omega, alpha, beta, kappa), from closed forms
// and plain recursions written here, independently of the libraries:
//
// - psi and pi weights by the double recursions of the two infinite forms;
// - autocovariances of an ARMA(1,1) X(t) - phi X(t-1) = e(t) + theta e(t-1)
//   with Var e = s2: gamma(0) = s2 (1 + 2 phi theta + theta^2) / (1 - phi^2),
//   gamma(1) = s2 (1 + phi theta)(phi + theta) / (1 - phi^2),
//   gamma(k) = phi^(k-1) gamma(1);
// - the squared GARCH(1,1) noise is such an ARMA(1,1) in Z(t)^2 - m, with
//   phi = alpha + beta, theta = -beta and the variance of its innovation
//   Z(t)^2 - h(t) equal to (kappa - 1) E h^2, where m = omega / (1 - alpha -
//   beta) and E h^2 = omega^2 (1 + alpha + beta) / ((1 - alpha - beta)
//   (1 - kappa alpha^2 - 2 alpha beta - beta^2));
// - partial autocorrelations by the Durbin-Levinson recursion, and their
//   Jacobian by central differences of that recursion;
// - the generalised Bartlett matrix kappa_g WS + BS of the two truncated sums.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ref {

using Vec = std::vector<double>;
using Mat = std::vector<Vec>;

struct Model {
  double a, b, omega, alpha, beta, kappa;
};

// Weights w(0..n) of (1 - b z) / (1 - a z) (psi) or, exchanged, of the AR form (pi).
inline Vec ratio_weights(double num, double den, int n) {
  Vec w(n + 1);
  w[0] = 1;
  for (int s = 1; s <= n; ++s) w[s] = den * w[s - 1] - (s == 1 ? num : 0.0);
  return w;
}
inline Vec psi(const Model& m, int n) { return ratio_weights(m.b, m.a, n); }
inline Vec pi(const Model& m, int n) { return ratio_weights(m.a, m.b, n); }

// gamma(0..L) of the ARMA(1,1) with coefficients phi, theta and innovation variance s2.
inline Vec arma11_acov(double phi, double theta, double s2, int L) {
  Vec g(L + 1);
  g[0] = s2 * (1 + 2 * phi * theta + theta * theta) / (1 - phi * phi);
  if (L >= 1) g[1] = s2 * (1 + phi * theta) * (phi + theta) / (1 - phi * phi);
  for (int k = 2; k <= L; ++k) g[k] = phi * g[k - 1];
  return g;
}

inline double noise_variance(const Model& m) { return m.omega / (1 - m.alpha - m.beta); }

inline Vec gamma_x(const Model& m, int L) { return arma11_acov(m.a, -m.b, noise_variance(m), L); }

inline Vec gamma2(const Model& m, int L) {
  const double s = m.alpha + m.beta;
  const double eh2 = m.omega * m.omega * (1 + s) /
                     ((1 - s) * (1 - m.kappa * m.alpha * m.alpha - 2 * m.alpha * m.beta - m.beta * m.beta));
  return arma11_acov(s, -m.beta, (m.kappa - 1) * eh2, L);
}

// rho(1..K) of gamma(0..K), as rho[0..K] with rho[0] = 1.
inline Vec correlations(const Vec& g) {
  Vec r(g.size());
  for (size_t k = 0; k < g.size(); ++k) r[k] = g[k] / g[0];
  return r;
}

// Partial autocorrelations r[1..K] of rho[0..K] (r[0] unused).
inline Vec pacf(const Vec& rho) {
  const int K = int(rho.size()) - 1;
  Vec r(K + 1, 0), phi(K + 1, 0), prev(K + 1, 0);
  for (int k = 1; k <= K; ++k) {
    double num = rho[k], den = 1;
    for (int j = 1; j < k; ++j) {
      num -= prev[j] * rho[k - j];
      den -= prev[j] * rho[j];
    }
    phi[k] = num / den;
    for (int j = 1; j < k; ++j) phi[j] = prev[j] - phi[k] * prev[k - j];
    r[k] = phi[k];
    prev = phi;
  }
  return r;
}

// 1 + the largest lag <= L with |g| > 1e-5.
inline int lagsuf(const Vec& g) {
  for (int k = int(g.size()) - 1; k >= 0; --k) {
    if (std::abs(g[k]) > 1e-5) return k + 1;
  }
  return int(g.size());
}

// The generalised Bartlett matrix (K x K, 1-based in a (K+1)^2 array) with
// P1 = min(lagmax, lagsuf1) for the Bartlett sum and P = min(lagmax,
// max(lagsuf1, lagsuf2)) for the weighted sum of bound lagmax.
inline Mat bartlett(const Model& m, int K, int lagmax, int* lagsuf1 = nullptr, int* lagsuf2 = nullptr) {
  const Vec gx = arma11_acov(m.a, -m.b, 1.0, lagmax), g2 = gamma2(m, lagmax);
  const Vec h = correlations(gx), l = correlations(g2);
  const int ls1 = lagsuf(gx), ls2 = lagsuf(g2);
  if (lagsuf1) *lagsuf1 = ls1;
  if (lagsuf2) *lagsuf2 = ls2;
  const int P1 = std::min(lagmax, ls1), P = std::min(lagmax, std::max(ls1, ls2));
  auto at = [](const Vec& v, int k) { return v[std::abs(k)]; };
  const double kappa_g = g2[0] / (noise_variance(m) * noise_variance(m));
  Mat V(K + 1, Vec(K + 1, 0));
  for (int i = 1; i <= K; ++i) {
    for (int j = i; j <= K; ++j) {
      double bs = 0, ws = 0;
      for (int k = -P1; k <= P1; ++k) {
        bs += 2 * at(h, k) * at(h, k) * h[i] * h[j];
        if (k + j <= P1) bs -= 2 * at(h, k) * h[i] * at(h, k + j);
        if (k + i <= P1) bs -= 2 * at(h, k) * h[j] * at(h, k + i);
        if (std::abs(k + j - i) <= P1) bs += at(h, k) * at(h, k + j - i);
        if (k - j - i >= -P1) bs += at(h, k) * at(h, k - j - i);
      }
      const int U = lagmax;
      for (int k = -P; k <= P; ++k) {
        double t = 2 * at(h, k) * at(h, k) * h[i] * h[j];
        if (k + j <= U) t -= 2 * at(h, k) * h[i] * at(h, k + j);
        if (k + i <= U) t -= 2 * at(h, k) * h[j] * at(h, k + i);
        if (k + i <= U && k + j <= U) t += at(h, k + i) * at(h, k + j);
        if (k + i <= U && k - j >= -U) t += at(h, k + i) * at(h, k - j);
        ws += at(l, k) * t;
      }
      V[i][j] = V[j][i] = kappa_g * ws + bs;
    }
  }
  return V;
}

// J V J' with J the Jacobian of the partial autocorrelations at rho.
inline Mat pacf_covariance(const Vec& rho, const Mat& V) {
  const int K = int(rho.size()) - 1;
  Mat J(K + 1, Vec(K + 1, 0));
  const double step = 1e-6;
  for (int m = 1; m <= K; ++m) {
    Vec up = rho, down = rho;
    up[m] += step;
    down[m] -= step;
    const Vec ru = pacf(up), rd = pacf(down);
    for (int k = 1; k <= K; ++k) J[k][m] = (ru[k] - rd[k]) / (2 * step);
  }
  Mat C(K + 1, Vec(K + 1, 0));
  for (int i = 1; i <= K; ++i) {
    for (int j = 1; j <= K; ++j) {
      double s = 0;
      for (int p = 1; p <= K; ++p) {
        for (int q = 1; q <= K; ++q) s += J[i][p] * V[p][q] * J[j][q];
      }
      C[i][j] = s;
    }
  }
  return C;
}

}  // namespace ref
