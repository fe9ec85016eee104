#include "models/random_variates.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

#include "numerics/kernel_width.hpp"
#include "runtime/failure.hpp"
#include "runtime/format.hpp"

namespace models {

namespace {

// The one uniform sequence of the process, and the words a test scripted
// ahead of it.
//
// The generator's words are taken 624 at a time (one refill of its state)
// into a buffer, by a routine compiled for each vector width, since the
// refill vectorises and is most of the generator's cost. The buffer holds the
// generator's next words in their order, so the sequence is std::mt19937's.
constexpr std::size_t kBlock = std::mt19937::state_size;
std::mt19937 generator;
std::uint32_t block[kBlock];
std::size_t next_in_block = kBlock;
std::vector<std::uint32_t> scripted;
std::size_t next_scripted = 0;

// Flattening puts the generator's refill inside each width's copy.
[[gnu::flatten]] void fill_block_scalar() {
  for (std::uint32_t& w : block) w = std::uint32_t(generator());
}
#ifdef LVQ_X86_KERNELS
[[gnu::flatten, gnu::target("avx2")]] void fill_block_avx2() {
  for (std::uint32_t& w : block) w = std::uint32_t(generator());
}
[[gnu::flatten, gnu::target("avx512f")]] void fill_block_avx512() {
  for (std::uint32_t& w : block) w = std::uint32_t(generator());
}
#endif

using FillBlock = void (*)();

FillBlock fill_block_of(num::KernelWidth w) {
#ifdef LVQ_X86_KERNELS
  if (w == num::KernelWidth::avx512) return fill_block_avx512;
  if (w == num::KernelWidth::avx2) return fill_block_avx2;
#endif
  (void)w;
  return fill_block_scalar;
}

// The first refill picks the widest routine this processor runs.
void fill_block_first();
FillBlock fill_block = fill_block_first;
void fill_block_first() {
  fill_block = fill_block_of(num::best_kernel_width());
  fill_block();
}

[[gnu::noinline]] Real scripted_draw() { return uniform_from_word(scripted[next_scripted++]); }

[[gnu::noinline]] std::uint32_t refill_and_take() {
  fill_block();
  next_in_block = 1;
  return block[0];
}

// The next draw; kept inline in the variates, which spend most of their time
// here.
inline Real draw() {
  if (next_scripted < scripted.size()) [[unlikely]] return scripted_draw();
  if (next_in_block == kBlock) [[unlikely]] return uniform_from_word(refill_and_take());
  return uniform_from_word(block[next_in_block++]);
}

// A draw that may be 0 is drawn again while it is, where a 0 would be divided
// by or taken the logarithm of.
inline Real positive_draw() {
  Real u = draw();
  while (u <= 0.0f) u = draw();
  return u;
}

}  // namespace

Real uniform() { return draw(); }

Real tirnorm() {
  for (;;) {
    const Real u = positive_draw();
    const Real v = Real(1.7156f * (double(draw()) - 0.5f));
    const Real x = Real(double(u) - 0.449871f);
    const Real y = Real(std::abs(double(v)) - (-0.386595f));
    const Real q = Real(double(x) * x + double(y) * (0.19600f * double(y) - 0.25472f * double(x)));
    if (q < 0.27597f) return Real(double(v) / u);
    if (q > 0.27846f) continue;
    if (double(v) * v < -4.0 * double(u) * u * std::log(double(u))) return Real(double(v) / u);
  }
}

Real tirexp() { return Real(-std::log(double(positive_draw()))); }

Real tirstudent(Integer m) {
  if (m < 1) {
    rt::write_free(rt::Unit::results, "IMPERMISSIBLE DEGREES OF FREEDOM");
    rt::stop(" ");
  }
  const Real s = Real(m);
  const Real c = Real(-(double(s) + 1) / 4);
  const Real e1 = Real(4 / std::pow(1 + 1 / double(s), double(c)));
  const Real e2 = Real(16 / double(e1));
  const Real f = m > 1 ? Real(std::pow((double(s) + 1) / (double(s) - 1), double(c)) *
                              std::sqrt(2 * double(s) / (double(s) - 1)))
                       : 1.0f;
  for (;;) {
    const Real u = positive_draw();
    const Real v = Real((2 * double(draw()) - 1) * f / u);
    const Real w = Real(double(v) * v);
    if (5 - double(e1) * u >= w) return v;
    // The quick rejection bounds the density only from 3 degrees of freedom
    // on: below, (w + 3) (1 + w/s)^c has a minimum, not a maximum, at w = 1,
    // and the test would throw away points under the density.
    if (m >= 3 && (double(w) + 3) * u > e2) continue;
    if (u <= std::pow(1 + double(w) / s, double(c))) return v;
  }
}

void tirbruit(rt::RVec e_in, Integer flag, Integer n) {
  const rt::RVec e = e_in.with_lbound(1);
  for (Integer i = 1; i <= e.size(); ++i) e(i) = 0.0f;
  if (flag != 0) return;
  const Integer count = std::min(n, e.size());
  for (Integer i = 1; i <= count; ++i) e(i) = tirnorm();
}

namespace testing {

void use_uniform_width(num::KernelWidth w) { fill_block = fill_block_of(w); }

void reset_uniform() {
  generator = std::mt19937();
  next_in_block = kBlock;
  scripted.clear();
  next_scripted = 0;
}

void script_uniform(const std::vector<std::uint32_t>& words) {
  scripted.assign(words.begin(), words.end());
  next_scripted = 0;
}

}  // namespace testing

}  // namespace models
