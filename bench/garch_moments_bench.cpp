// Timings of the model library's moment routines:
//
//   calmom2/L           E[Z(t)^2 Z(t-h)^2] at lags 0..L of a GARCH(2,2)
//   bartlettgarch/K/lagmax
//                       the generalised Bartlett matrix of an ARMA(1,1) with
//                       GARCH(1,1) noise

#include <benchmark/benchmark.h>

#include "models/bartlett_garch.hpp"
#include "models/garch_moments.hpp"

namespace {

using rt::Integer;
using rt::Real;

void calmom2(benchmark::State& state) {
  const Integer L = Integer(state.range(0));
  const rt::Vector<Real> alpha{0.1f, 0.05f}, beta{0.5f, 0.2f};
  rt::Vector<Real> mom2(L + 1, 0);
  for (auto _ : state) {
    models::calmom2(mom2, 0.1f, alpha, beta, 3.0f);
    benchmark::DoNotOptimize(mom2.data());
  }
}
BENCHMARK(calmom2)->Arg(300)->Unit(benchmark::kMillisecond);

void bartlettgarch(benchmark::State& state) {
  const Integer K = Integer(state.range(0)), lagmax = Integer(state.range(1));
  const rt::Vector<Real> a{0.5f}, b{0.3f}, alpha{0.1f}, beta{0.8f};
  rt::Matrix<Real> v(K, K);
  Integer lagsuf1 = 0, lagsuf2 = 0;
  for (auto _ : state) {
    models::bartlettgarch(a, b, 0.1f, alpha, beta, 3.0f, v, lagmax, lagsuf1, lagsuf2);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["lagsuf1"] = lagsuf1;
  state.counters["lagsuf2"] = lagsuf2;
}
BENCHMARK(bartlettgarch)->Args({50, 300})->Unit(benchmark::kMillisecond);

}  // namespace
