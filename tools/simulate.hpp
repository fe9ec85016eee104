// A small deterministic simulator of ARMA(1,1) series with GARCH(1,1) noise,
// used to make the shipped example and the series of the end-to-end tests.
// Everything is in double precision; the same seed always gives the same
// series on every machine (integer generator, Box-Muller transform).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sim {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  // splitmix64
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform on (0, 1).
  double uniform() { return (static_cast<double>(next() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double u = uniform(), v = uniform();
    double r = std::sqrt(-2.0 * std::log(u));
    spare_ = r * std::sin(6.283185307179586 * v);
    has_spare_ = true;
    return r * std::cos(6.283185307179586 * v);
  }

 private:
  std::uint64_t state_;
  double spare_ = 0;
  bool has_spare_ = false;
};

struct Model {
  double a = 0;  // X(t) - a X(t-1) = Z(t) - b Z(t-1)
  double b = 0;
  double omega = 1;  // h(t) = omega + alpha Z(t-1)^2 + beta h(t-1)
  double alpha = 0;
  double beta = 0;
  double mean = 0;
};

// The model of the shipped example: X(t) - 0.7 X(t-1) = Z(t) - 0.3 Z(t-1)
// with h(t) = 0.2 + 0.2 Z(t-1)^2 + 0.7 h(t-1), around a level of 10.
inline Model example_model() {
  Model m;
  m.a = 0.7;
  m.b = 0.3;
  m.omega = 0.2;
  m.alpha = 0.2;
  m.beta = 0.7;
  m.mean = 10;
  return m;
}

// n values after a burn-in of 500.
inline std::vector<double> simulate(const Model& m, int n, std::uint64_t seed) {
  Rng rng(seed);
  const int burn = 500;
  double x = 0, z = 0, h = m.omega / std::max(1e-12, 1 - m.alpha - m.beta);
  std::vector<double> out;
  out.reserve(n);
  for (int t = 0; t < burn + n; ++t) {
    h = m.omega + m.alpha * z * z + m.beta * h;
    double znew = std::sqrt(h) * rng.normal();
    x = m.a * x + znew - m.b * z;
    z = znew;
    if (t >= burn) out.push_back(m.mean + x);
  }
  return out;
}

}  // namespace sim
