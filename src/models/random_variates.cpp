#include "models/random_variates.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

#include "runtime/failure.hpp"
#include "runtime/format.hpp"

namespace models {

namespace {

// The one uniform sequence of the process, and the words a test scripted
// ahead of it.
std::mt19937 generator;
std::vector<std::uint32_t> scripted;
std::size_t next_scripted = 0;

[[gnu::noinline]] Real scripted_draw() { return uniform_from_word(scripted[next_scripted++]); }

// The next draw; kept inline in the variates, which spend most of their time
// here.
inline Real draw() {
  if (next_scripted < scripted.size()) [[unlikely]] return scripted_draw();
  return uniform_from_word(std::uint32_t(generator()));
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

void reset_uniform() {
  generator = std::mt19937();
  scripted.clear();
  next_scripted = 0;
}

void script_uniform(const std::vector<std::uint32_t>& words) {
  scripted.assign(words.begin(), words.end());
  next_scripted = 0;
}

}  // namespace testing

}  // namespace models
