// Writes a simulated series on standard output, one value per line: an
// ARMA(1,1) series, X(t) - 0.7 X(t-1) = Z(t) - 0.3 Z(t-1), with GARCH(1,1)
// noise h(t) = 0.2 + 0.2 Z(t-1)^2 + 0.7 h(t-1), around a level of 10.
//   make_example [n [seed]] > lorvenquastile.don
// Without arguments it writes the shipped example (400 values).
#include <cstdio>
#include <cstdlib>

#include "simulate.hpp"

int main(int argc, char** argv) {
  const sim::Model m = sim::example_model();
  int n = argc > 1 ? std::atoi(argv[1]) : 400;
  unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261214ull;
  for (double v : sim::simulate(m, n, seed)) std::printf("%.5f\n", v);
  return 0;
}
