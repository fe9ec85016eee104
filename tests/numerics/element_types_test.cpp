// The double-precision complex quotient and square root that the root finder
// forms inline: the same bits as std::complex division and std::sqrt, on
// ordinary operands and on every class of operand the library handles itself.
#include "numerics/element_types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using num::DComplex;

bool same_bits(DComplex p, DComplex q) {
  const bool both_nan = std::isnan(p.real()) && std::isnan(p.imag()) && std::isnan(q.real()) && std::isnan(q.imag());
  return both_nan || std::memcmp(&p, &q, sizeof p) == 0;
}

// Parts drawn from every class: Real-sized values, zeros of either sign,
// values near the ends of the double range, subnormals, infinities, NaNs and
// arbitrary bit patterns.
class Parts {
 public:
  double next() {
    switch (gen_() % 10) {
      case 0:
      case 1:
      case 2:
        return double(std::uniform_real_distribution<float>(-2.0f, 2.0f)(gen_));
      case 3:
        return gen_() % 2 ? 0.0 : -0.0;
      case 4: {
        const std::uint32_t w = std::uint32_t(gen_());
        float f;
        std::memcpy(&f, &w, sizeof f);
        return double(f);
      }
      case 5:
        return kSpecial[gen_() % (sizeof kSpecial / sizeof kSpecial[0])];
      case 6: {
        const std::uint64_t w = gen_();
        double d;
        std::memcpy(&d, &w, sizeof d);
        return d;
      }
      default:
        return std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(gen_), int(gen_() % 200) - 100);
    }
  }

 private:
  static constexpr double kMax = std::numeric_limits<double>::max(), kMin = std::numeric_limits<double>::min();
  static constexpr double kSpecial[] = {kMax,        -kMax / 3,   kMax / 4,        kMin,    -kMin * 3,
                                        kMin / 1024, 0x1p-52,     0x1p-53,         -0x1p-60, 1.0,
                                        -1.0,        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 gen_{2026};
};

TEST(WideComplex, QuotientAndSquareRootGiveTheLibrarysBits) {
  Parts parts;
  for (int i = 0; i < 300000; ++i) {
    const DComplex a(parts.next(), parts.next()), b(parts.next(), parts.next());
    const DComplex q = num::detail::divide(a, b), r = num::detail::square_root(a);
    ASSERT_TRUE(same_bits(q, a / b)) << std::hexfloat << a << " / " << b << ": " << q << " vs " << a / b;
    ASSERT_TRUE(same_bits(r, std::sqrt(a))) << std::hexfloat << "sqrt " << a << ": " << r << " vs " << std::sqrt(a);
  }
}

}  // namespace
