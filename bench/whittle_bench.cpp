// Timings of the routines that spread whole pieces over the workers, at a
// chosen worker count (the last argument; 0 takes every CPU the process may
// use):
//
//   whittle/d/p/w             Whittle's recursion to order p on a d-column
//                             series of 4d rows (its cross-covariances
//                             included), as the robust estimator runs it
//                             with d = K+1 and p up to 20
//   covariances/d/p/w         those cross-covariances C[0..p] alone: the
//                             recursion takes the difference
//   matinv/n/w                the LU inverse of an n x n matrix
//   corner_table/K/w          the studentised corner table of K
//                             autocorrelations, as each corner method forms it

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "identification/corner_table.hpp"
#include "identification/lagged_covariance.hpp"
#include "identification/whittle.hpp"
#include "numerics/lu.hpp"
#include "numerics/worker_pool.hpp"

namespace {

using rt::Integer;
using rt::Real;

// Sets the worker count for one benchmark and restores the machine's after.
class Workers {
 public:
  explicit Workers(std::int64_t n) { num::set_worker_count(int(n)); }
  ~Workers() { num::set_worker_count(0); }
};

// A d-column series of n rows, each column an AR(1) with its own mean.
rt::Matrix<Real> series(Integer n, Integer d) {
  std::mt19937 gen(7u);
  std::normal_distribution<double> z(0.0, 1.0);
  rt::Matrix<Real> x(n, d);
  for (Integer j = 1; j <= d; ++j) {
    double prev = 0.0;
    for (Integer t = 1; t <= n; ++t) {
      prev = 0.4 * prev + z(gen);
      x(t, j) = Real(prev + 0.01 * j);
    }
  }
  return x;
}

void whittle(benchmark::State& state) {
  const Integer d = Integer(state.range(0)), p = Integer(state.range(1));
  const Workers workers(state.range(2));
  const rt::Matrix<Real> x = series(4 * d, d);
  rt::Matrix<Real> a(p, d * d), s(d, d);
  for (auto _ : state) {
    ident::whittle(x, a, s);
    benchmark::DoNotOptimize(s.data());
  }
}

void covariances(benchmark::State& state) {
  const Integer d = Integer(state.range(0)), p = Integer(state.range(1));
  const Workers workers(state.range(2));
  const rt::Matrix<Real> x = series(4 * d, d);
  std::vector<rt::Matrix<Real>> c(std::size_t(p) + 1, rt::Matrix<Real>(d, d));
  std::vector<rt::RMat> views(c.begin(), c.end());
  for (auto _ : state) {
    ident::detail::lagged_covariances(x, 0, p, views);
    benchmark::DoNotOptimize(c[0].data());
  }
}

void matinv(benchmark::State& state) {
  const Integer n = Integer(state.range(0));
  const Workers workers(state.range(1));
  rt::Matrix<Real> a = series(n, n), inv(n, n);
  for (Integer i = 1; i <= n; ++i) a(i, i) = Real(double(a(i, i)) + n);
  for (auto _ : state) {
    num::matinv(a, inv);
    benchmark::DoNotOptimize(inv.data());
  }
}

void corner_table(benchmark::State& state) {
  const Integer K = Integer(state.range(0));
  const Workers workers(state.range(1));
  rt::Vector<Real> rho(K);
  rt::Matrix<Real> cov(K, K), t(K, K + 1, 1, 0);
  for (Integer h = 1; h <= K; ++h) rho(h) = Real(0.6 * std::pow(0.7, h));
  for (Integer j = 1; j <= K; ++j)
    for (Integer i = 1; i <= K; ++i) cov(i, j) = Real((i == j ? 1.0 : 0.0) + 0.3 * std::pow(0.5, std::abs(i - j)));
  for (auto _ : state) {
    ident::studentised_corner_table(rho, cov, 100000, t);
    benchmark::DoNotOptimize(t.data());
  }
}

}  // namespace

BENCHMARK(whittle)
    ->ArgNames({"d", "p", "w"})
    ->ArgsProduct({{13, 21, 32, 48, 64, 101, 301}, {20}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(covariances)
    ->ArgNames({"d", "p", "w"})
    ->ArgsProduct({{101, 301}, {20}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(matinv)
    ->ArgNames({"n", "w"})
    ->ArgsProduct({{16, 32, 48, 64, 96, 128, 301}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(corner_table)
    ->ArgNames({"K", "w"})
    ->ArgsProduct({{12, 20, 32, 48, 64, 100, 300}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
