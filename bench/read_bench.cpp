// Reading a series through the free-form reader: the count pass and the read
// pass of the main program over a data file of one value per line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/array.hpp"
#include "runtime/reader.hpp"
#include "runtime/units.hpp"

namespace {

// A data file of n values in the forms a series takes: fixed and E notation,
// both signs, a few blank lines.
std::string write_series(long n) {
  std::string path = (std::filesystem::temp_directory_path() / "lvq_read_bench.don").string();
  std::ofstream f(path, std::ios::binary);
  unsigned state = 12345;
  char line[64];
  for (long i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    double x = (static_cast<double>(state >> 8) / (1u << 24) - 0.5) * 200.0;
    int k = std::snprintf(line, sizeof line, i % 3 == 0 ? "%.6E\n" : "%.7g\n", x);
    f.write(line, k);
    if (i % 1000 == 999) f.write("\n", 1);
  }
  return path;
}

void BM_CountAndReadSeries(benchmark::State& state) {
  const long n = state.range(0);
  const std::string path = write_series(n);
  for (auto _ : state) {
    rt::open_data(path);
    rt::Real scratch = 0;
    rt::Integer count = 0;
    while (rt::read_real(rt::Unit::data, scratch, true)) ++count;
    rt::rewind(rt::Unit::data);
    rt::Vector<rt::Real> serie(count);
    for (rt::Integer i = 1; i <= count; ++i) rt::read_real(rt::Unit::data, serie(i));
    benchmark::DoNotOptimize(serie.data());
    if (count != n) state.SkipWithError("wrong count");
    rt::close_all();
  }
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(path);
}

BENCHMARK(BM_CountAndReadSeries)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
