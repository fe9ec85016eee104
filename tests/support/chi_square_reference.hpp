// A double-precision chi-square distribution function for integer degrees of
// freedom, from the closed forms of its upper tail (finite sums of positive
// terms, so no cancellation), written independently of the library's series
// and continued fraction:
//   k = 2m:     Q = exp(-x/2) sum_{j=0}^{m-1} (x/2)^j / j!
//   k = 2m + 1: Q = erfc(sqrt(x/2)) + exp(-x/2) sum_{j=1}^{m} (x/2)^(j-1/2) / Gamma(j+1/2)
#pragma once

#include <cmath>
#include <numbers>

namespace test {

inline double chi_square_upper_tail(double x, int k) {
  if (x <= 0) return 1.0;
  const double h = x / 2;
  double sum = 0, term = 0;
  if (k % 2 == 0) {
    term = 1.0;
    for (int j = 0; j < k / 2; ++j) {
      sum += term;
      term *= h / (j + 1);
    }
    return std::exp(-h) * sum;
  }
  term = std::sqrt(h) / (std::sqrt(std::numbers::pi) / 2);  // j = 1: h^(1/2) / Gamma(3/2)
  for (int j = 1; j <= k / 2; ++j) {
    sum += term;
    term *= h / (j + 0.5);
  }
  return std::erfc(std::sqrt(h)) + std::exp(-h) * sum;
}

inline double chi_square_cdf(double x, int k) { return 1.0 - chi_square_upper_tail(x, k); }

}  // namespace test
