// Timings of the very robust estimator and of its heavy kernel, the lagged
// cross-covariances of the N x (K+1) centred products.
//
//   covacfrob/n/K            one whole call (K lags, rmax = 20, BIC), as the
//                            main program makes it twice under method 3
//   lagged_covariances/n/K/w C[0..20] alone on kernel width w (0 scalar,
//                            1 sse2, 2 avx2, 3 avx512; skipped when absent)

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "identification/lagged_covariance.hpp"
#include "identification/robust.hpp"

namespace {

using rt::Integer;
using rt::Real;

// An ARMA(1,1) series with GARCH(1,1) noise, centred on zero.
rt::Vector<Real> simulated_series(Integer n) {
  std::mt19937 gen(12345u);
  std::normal_distribution<double> z(0.0, 1.0);
  rt::Vector<Real> x(n);
  double prev = 0.0, eps_prev = 0.0, h = 1.0;
  for (Integer t = 1; t <= n; ++t) {
    h = 0.1 + 0.1 * eps_prev * eps_prev + 0.8 * h;
    const double eps = std::sqrt(h) * z(gen);
    prev = 0.5 * prev + eps - 0.3 * eps_prev;
    eps_prev = eps;
    x(t) = Real(prev);
  }
  return x;
}

void covacfrob(benchmark::State& state) {
  const Integer n = Integer(state.range(0)), k = Integer(state.range(1));
  const rt::Vector<Real> x = simulated_series(n);
  rt::Matrix<Real> covrho(k, k);
  rt::Vector<Real> rho(k);
  Integer p = 0;
  for (auto _ : state) {
    ident::covacfrob(x, p, 20, covrho, rho, 2);
    benchmark::DoNotOptimize(covrho.data());
  }
  state.counters["order"] = p;
}

void lagged_covariances(benchmark::State& state) {
  const Integer n = Integer(state.range(0)), d = Integer(state.range(1)) + 1;
  const auto width = ident::detail::KernelWidth(state.range(2));
  bool present = false;
  for (auto w : ident::detail::available_kernel_widths()) present = present || w == width;
  if (!present) {
    state.SkipWithError("kernel width not available on this processor");
    return;
  }
  state.SetLabel(ident::detail::kernel_width_name(width));
  const rt::Vector<Real> series = simulated_series(n + d);
  rt::Matrix<Real> y(n, d);
  for (Integer h = 1; h <= d; ++h)
    for (Integer t = 1; t <= n; ++t) y(t, h) = Real(double(series(t)) * series(t + h - 1));
  std::vector<rt::Matrix<Real>> c(21, rt::Matrix<Real>(d, d));
  std::vector<rt::RMat> views(c.begin(), c.end());
  for (auto _ : state) {
    ident::detail::lagged_covariances(y, 0, 20, views, width);
    benchmark::DoNotOptimize(c[20].data());
  }
  state.counters["updates/s"] =
      benchmark::Counter(21.0 * n * d * d * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(covacfrob)
    ->ArgNames({"n", "K"})
    ->ArgsProduct({{10000, 100000, 1000000}, {12, 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(lagged_covariances)
    ->ArgNames({"n", "K", "width"})
    ->ArgsProduct({{100000}, {20}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
