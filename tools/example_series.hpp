// ARMA(1,1) series with GARCH(1,1) noise drawn by the model library's
// simulator, for the example maker and the end-to-end tests, and the model of
// the shipped example.
//   X(t) - a X(t-1) = Z(t) - b Z(t-1),  h(t) = omega + alpha Z(t-1)^2 + beta h(t-1),
// around a level `mean`.
#pragma once

#include <vector>

#include "models/random_variates.hpp"
#include "models/simulators.hpp"

namespace example {

struct Model {
  float a = 0;
  float b = 0;
  float omega = 1;
  float alpha = 0;
  float beta = 0;
  float mean = 0;
};

// The model of the shipped example: X(t) - 0.7 X(t-1) = Z(t) - 0.3 Z(t-1)
// with h(t) = 0.2 + 0.2 Z(t-1)^2 + 0.7 h(t-1), around a level of 10.
inline Model example_model() {
  Model m;
  m.a = 0.7f;
  m.b = 0.3f;
  m.omega = 0.2f;
  m.alpha = 0.2f;
  m.beta = 0.7f;
  m.mean = 10;
  return m;
}

// Path number `path` (1, 2, ...) of n values, each after a burn-in of 500,
// of the paths drawn one after the other from the generator's starting state;
// so the same arguments always give the same series, whatever was drawn before.
inline std::vector<double> simulate(const Model& m, int n, int path = 1) {
  const rt::Vector<float> a{m.a}, b{m.b}, alpha{m.alpha}, beta{m.beta};
  rt::Vector<float> x(n);
  models::testing::reset_uniform();
  for (int k = 1; k <= path; ++k) models::simmodele(a, b, m.omega, alpha, beta, 3.0f, 500, n, x);
  std::vector<double> out;
  for (int i = 1; i <= n; ++i) out.push_back(double(x(i)) + m.mean);
  return out;
}

}  // namespace example
