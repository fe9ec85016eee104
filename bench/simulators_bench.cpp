// Timings of the model library's random side.
//
//   tirnorm_draws/n      n standard normal variates
//   simmodele/n          an ARMA(1,1) path with GARCH(1,1) noise of n values
//                        (burn-in 500), the noise's own 5000 dropped values
//                        and work storage included

#include <benchmark/benchmark.h>

#include "models/random_variates.hpp"
#include "models/simulators.hpp"

namespace {

using rt::Integer;
using rt::Real;

void tirnorm_draws(benchmark::State& state) {
  const Integer n = Integer(state.range(0));
  for (auto _ : state) {
    Real sum = 0.0f;
    for (Integer i = 0; i < n; ++i) sum = Real(double(sum) + models::tirnorm());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(tirnorm_draws)->Arg(10000000)->Unit(benchmark::kMillisecond);

void simmodele(benchmark::State& state) {
  const Integer n = Integer(state.range(0));
  const rt::Vector<Real> a{0.7f}, b{0.3f}, alpha{0.2f}, beta{0.7f};
  rt::Vector<Real> x(n);
  for (auto _ : state) {
    models::simmodele(a, b, 0.2f, alpha, beta, 3.0f, 500, n, x);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(simmodele)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
