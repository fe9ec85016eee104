// Timings of the polynomial roots and of two long array utilities.
//
//   zroots/20           every root of a degree-20 polynomial with random
//                       complex coefficients, with polishing
//   running_sum_r/n     the running sum of n Reals (pair scheme)
//   poly_eval_rv/n/m    a polynomial of m coefficients at n points (Horner
//                       over the whole vector when m < n, the halving scheme
//                       at each point otherwise)

#include <benchmark/benchmark.h>

#include <random>

#include "numerics/poly_roots.hpp"
#include "numerics/polynomials.hpp"
#include "numerics/progressions.hpp"

namespace {

using rt::Complex;
using rt::Integer;
using rt::Real;

rt::Vector<Real> random_reals(Integer n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  rt::Vector<Real> v(n);
  for (Integer i = 1; i <= n; ++i) v(i) = unit(gen);
  return v;
}

void zroots(benchmark::State& state) {
  const Integer m = Integer(state.range(0));
  std::mt19937 gen(2026);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  rt::Vector<Complex> coefs(m + 1), roots(m);
  for (Integer k = 1; k <= m + 1; ++k) coefs(k) = Complex(unit(gen), unit(gen));
  for (auto _ : state) {
    num::zroots(coefs, roots, 1);
    benchmark::DoNotOptimize(roots.data());
  }
}
BENCHMARK(zroots)->Arg(20)->Unit(benchmark::kMicrosecond);

void running_sum_r(benchmark::State& state) {
  const Integer n = Integer(state.range(0));
  const rt::Vector<Real> values = random_reals(n, 1);
  rt::Vector<Real> sums(n);
  for (auto _ : state) {
    num::running_sum_r(values, sums);
    benchmark::DoNotOptimize(sums.data());
  }
}
BENCHMARK(running_sum_r)->Arg(1000000)->Unit(benchmark::kMillisecond);

void poly_eval_rv(benchmark::State& state) {
  const Integer n = Integer(state.range(0)), m = Integer(state.range(1));
  const rt::Vector<Real> x = random_reals(n, 2), coeffs = random_reals(m, 3);
  rt::Vector<Real> values(n);
  for (auto _ : state) {
    num::poly_eval_rv(x, coeffs, values);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(poly_eval_rv)->Args({1000000, 10})->Args({1, 1000000})->Args({1000, 1000})->Unit(benchmark::kMillisecond);

}  // namespace
