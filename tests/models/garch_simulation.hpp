// Test-side double-precision simulation of GARCH noise and of an AR(1)
// driven by it, written independently of the library, with the sample
// autocorrelations of a path.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace test {

// Standard normal variates by Box-Muller on mt19937_64, whose raw output is
// the same on every platform.
class Normal {
 public:
  explicit Normal(std::uint64_t seed) : gen_(seed) {}
  double operator()() {
    if (have_spare_) {
      have_spare_ = false;
      return spare_;
    }
    const double u1 = (double(gen_() >> 11) + 0.5) / 9007199254740992.0;
    const double u2 = double(gen_() >> 11) / 9007199254740992.0;
    const double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * M_PI * u2);
    have_spare_ = true;
    return r * std::cos(2.0 * M_PI * u2);
  }

 private:
  std::mt19937_64 gen_;
  double spare_ = 0.0;
  bool have_spare_ = false;
};

// X(t) = ar X(t-1) + Z(t), Z(t) = sqrt(h(t)) e(t), e(t) standard normal,
// h(t) = omega + alpha Z(t-1)^2 + beta h(t-1): n values after a burn-in of
// `burn` values started at the stationary mean of h. ar = 0 gives the noise.
inline std::vector<double> simulate_ar1_garch11(Normal& normal, double ar, double omega, double alpha, double beta,
                                                int n, int burn = 1000) {
  std::vector<double> x(static_cast<std::size_t>(n));
  double h = omega / (1.0 - alpha - beta), z = 0.0, prev = 0.0;
  for (int t = -burn; t < n; ++t) {
    h = omega + alpha * z * z + beta * h;
    z = std::sqrt(h) * normal();
    prev = ar * prev + z;
    if (t >= 0) x[std::size_t(t)] = prev;
  }
  return x;
}

// Sample autocorrelations at lags 1..K, centred on the mean, divisor n.
inline std::vector<double> sample_autocorrelations(const std::vector<double>& x, int K) {
  const std::size_t n = x.size();
  double mean = 0.0;
  for (double v : x) mean += v;
  mean /= double(n);
  std::vector<double> c(n);
  for (std::size_t t = 0; t < n; ++t) c[t] = x[t] - mean;
  double c0 = 0.0;
  for (double v : c) c0 += v * v;
  std::vector<double> rho(std::size_t(K) + 1, 1.0);
  for (int k = 1; k <= K; ++k) {
    double s = 0.0;
    for (std::size_t t = std::size_t(k); t < n; ++t) s += c[t] * c[t - std::size_t(k)];
    rho[std::size_t(k)] = s / c0;
  }
  return rho;
}

}  // namespace test
