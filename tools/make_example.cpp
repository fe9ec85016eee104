// Writes a simulated series on standard output, one value per line: an
// ARMA(1,1) series, X(t) - 0.7 X(t-1) = Z(t) - 0.3 Z(t-1), with GARCH(1,1)
// noise h(t) = 0.2 + 0.2 Z(t-1)^2 + 0.7 h(t-1), around a level of 10, drawn
// by the model library's simmodele.
//   make_example [n [path]] > lorvenquastile.don
// path k is the k-th of the paths of n values drawn one after the other.
// Without arguments it writes the shipped example (400 values, path 1).
#include <cstdio>
#include <cstdlib>

#include "example_series.hpp"

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 400;
  const int path = argc > 2 ? std::atoi(argv[2]) : 1;
  for (double v : example::simulate(example::example_model(), n, path)) std::printf("%.5f\n", v);
  return 0;
}
