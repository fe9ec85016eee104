// Timings of the matrix product on each kernel width.
//
//   matmul/d/w   one d x d by d x d product on kernel width w (0 scalar, the
//                plain loop; 1 sse2, 2 avx2, 3 avx512; skipped when absent)

#include <benchmark/benchmark.h>

#include <random>

#include "numerics/matrix_product.hpp"

namespace {

using rt::Integer;
using rt::Real;

void matmul(benchmark::State& state) {
  const Integer d = Integer(state.range(0));
  const auto width = num::KernelWidth(state.range(1));
  if (!num::kernel_width_supported(width)) {
    state.SkipWithError("kernel width not available on this processor");
    return;
  }
  state.SetLabel(num::kernel_width_name(width));
  std::mt19937 gen(5u);
  std::normal_distribution<float> z(0.0f, 1.0f);
  rt::Matrix<Real> x(d, d), y(d, d), out(d, d);
  for (Integer j = 1; j <= d; ++j)
    for (Integer i = 1; i <= d; ++i) {
      x(i, j) = z(gen);
      y(i, j) = z(gen);
    }
  for (auto _ : state) {
    num::matmul(x, y, out, width);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["steps/s"] =
      benchmark::Counter(double(d) * d * d * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(matmul)
    ->ArgNames({"d", "width"})
    ->ArgsProduct({{21, 101, 301}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
