// Writes the shipped example series on standard output: 400 values of an
// ARMA(1,1) series, X(t) - 0.7 X(t-1) = Z(t) - 0.3 Z(t-1), with GARCH(1,1)
// noise h(t) = 0.2 + 0.2 Z(t-1)^2 + 0.7 h(t-1), around a level of 10.
//   make_example > examples/lorvenquastile.don
#include <cstdio>

#include "simulate.hpp"

int main() {
  sim::Model m;
  m.a = 0.7;
  m.b = 0.3;
  m.omega = 0.2;
  m.alpha = 0.2;
  m.beta = 0.7;
  m.mean = 10;
  for (double v : sim::simulate(m, 400, 20261214)) std::printf("%.5f\n", v);
  return 0;
}
