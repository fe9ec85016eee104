// Timings of the eigenvalue routines on random matrices (entries uniform in
// [-1, 1), fixed seed):
//
//   spectral_radius/n   general n x n matrix (balancing, elimination, QR)
//   sym_eigen/n         symmetric n x n matrix, eigenvectors included

#include <benchmark/benchmark.h>

#include <random>

#include "numerics/eigen_general.hpp"
#include "numerics/sym_eigen.hpp"

namespace {

using rt::Integer;
using rt::Real;

rt::Matrix<Real> random_matrix(Integer n, bool symmetric) {
  std::mt19937 gen(4321u);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  rt::Matrix<Real> a(n, n);
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = 1; i <= n; ++i) a(i, j) = Real(u(gen));
  if (symmetric)
    for (Integer j = 1; j <= n; ++j)
      for (Integer i = 1; i < j; ++i) a(i, j) = a(j, i);
  return a;
}

void spectral_radius(benchmark::State& state) {
  const rt::Matrix<Real> a = random_matrix(Integer(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(num::spectral_radius(a));
}
BENCHMARK(spectral_radius)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void sym_eigen(benchmark::State& state) {
  const Integer n = Integer(state.range(0));
  const rt::Matrix<Real> a = random_matrix(n, true);
  rt::Matrix<Real> v(n, n), d(n, n);
  for (auto _ : state) {
    num::sym_eigen(a, v, d);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(sym_eigen)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
