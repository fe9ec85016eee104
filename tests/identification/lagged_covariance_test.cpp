// The fast lagged sums give the same bits as the plain loops on every kernel
// width this processor offers, and the reciprocal product that replaces the
// division by n is exact.

#include "identification/lagged_covariance.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "support/worker_counts.hpp"

namespace {

using ident::detail::KernelWidth;
using rt::Integer;
using rt::Real;

std::uint32_t bits(Real v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The plain order of operations, element by element.
rt::Matrix<Real> plain_covariance(const rt::Matrix<Real>& x, Integer h) {
  const Integer n = x.rows(), d = x.cols();
  rt::Vector<Real> m(d);
  for (Integer j = 1; j <= d; ++j) {
    Real s = 0.0f;
    for (Integer t = 1; t <= n; ++t) s = Real(double(s) + x(t, j));
    m(j) = Real(double(s) / n);
  }
  rt::Matrix<Real> g(d, d);
  g.fill(0.0f);
  for (Integer t = 1; t <= n - h; ++t)
    for (Integer i = 1; i <= d; ++i)
      for (Integer j = 1; j <= d; ++j) {
        const Real u = Real(double(x(t, i)) - m(i));
        const Real v = Real(double(x(t + h, j)) - m(j));
        const Real p = Real(double(u) * v);
        g(i, j) = Real(double(g(i, j)) + double(p) / n);
      }
  return g;
}

rt::Matrix<Real> plain_outer_sum(const rt::Matrix<Real>& x) {
  const Integer d = x.cols();
  rt::Matrix<Real> g(d, d);
  g.fill(0.0f);
  for (Integer t = 1; t <= x.rows(); ++t)
    for (Integer i = 1; i <= d; ++i)
      for (Integer j = 1; j <= d; ++j) g(i, j) = Real(double(g(i, j)) + Real(double(x(t, i)) * x(t, j)));
  return g;
}

// Columns of very different scales and means, so that rounding matters.
rt::Matrix<Real> awkward_matrix(Integer n, Integer d, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> z(0.0f, 1.0f);
  rt::Matrix<Real> x(n, d);
  for (Integer j = 1; j <= d; ++j) {
    const float scale = std::ldexp(1.0f, int(j % 7) * 5 - 12), shift = float(j % 3) * 3.3f * scale;
    for (Integer t = 1; t <= n; ++t) x(t, j) = shift + scale * z(gen);
  }
  return x;
}

// Element-wise bit comparison; NaNs compare as NaNs (their payload follows
// the operand order that the compiler picks for an addition).
void expect_same_bits(const rt::Matrix<Real>& want, rt::CRMat got, const char* what) {
  int shown = 0;
  for (Integer j = 1; j <= want.cols(); ++j)
    for (Integer i = 1; i <= want.rows(); ++i) {
      const Real a = want(i, j), b = got(i, j);
      const bool same = std::isnan(a) ? std::isnan(b) : bits(a) == bits(b);
      if (!same && shown++ < 5) ADD_FAILURE() << what << " (" << i << "," << j << "): " << a << " vs " << b;
    }
}

struct Shape {
  int line;
  Integer n, d, lo, hi;
};

TEST(LaggedCovariances, EveryKernelWidthGivesThePlainBits) {
  const Shape shapes[] = {
      {__LINE__, 600, 21, 0, 20},  // several blocks, the main-road shape
      {__LINE__, 300, 13, 0, 12},  {__LINE__, 40, 1, 0, 3},    {__LINE__, 257, 5, 2, 7},
      {__LINE__, 70, 33, 0, 2},    {__LINE__, 6, 3, 0, 8},     // lags of n or more
      {__LINE__, 1, 2, 0, 1},      {__LINE__, 0, 2, 0, 1},     // a single row, no row at all
      {__LINE__, 512, 17, 20, 20},  // one lag above zero
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.line);
    const rt::Matrix<Real> x = awkward_matrix(s.n, s.d, unsigned(s.line));
    std::vector<rt::Matrix<Real>> want;
    for (Integer h = s.lo; h <= s.hi; ++h) want.push_back(plain_covariance(x, h));
    for (KernelWidth w : ident::detail::available_kernel_widths()) {
      SCOPED_TRACE(ident::detail::kernel_width_name(w));
      std::vector<rt::Matrix<Real>> got(std::size_t(s.hi - s.lo + 1), rt::Matrix<Real>(s.d, s.d));
      std::vector<rt::RMat> views(got.begin(), got.end());
      ident::detail::lagged_covariances(x, s.lo, s.hi, views, w);
      for (std::size_t k = 0; k < got.size(); ++k) expect_same_bits(want[k], got[k], "C");
    }
  }
}

TEST(LaggedCovariances, SpecialValuesFollowThePlainLoop) {
  // Zeros of both signs, subnormals, huge values whose products overflow,
  // an infinity and a NaN, each in a column of its own.
  const float inf = std::numeric_limits<float>::infinity(), tiny = std::numeric_limits<float>::denorm_min();
  rt::Matrix<Real> x = awkward_matrix(300, 6, 7u);
  for (Integer t = 1; t <= 300; ++t) {
    x(t, 1) = (t % 2 == 0) ? -0.0f : 0.0f;
    x(t, 2) = float(t % 5) * tiny;
    x(t, 3) = (t % 3 == 0) ? 3.0e38f : -2.5e38f;
  }
  x(17, 4) = inf;
  x(211, 5) = std::numeric_limits<float>::quiet_NaN();
  std::vector<rt::Matrix<Real>> want;
  for (Integer h = 0; h <= 4; ++h) want.push_back(plain_covariance(x, h));
  for (KernelWidth w : ident::detail::available_kernel_widths()) {
    SCOPED_TRACE(ident::detail::kernel_width_name(w));
    std::vector<rt::Matrix<Real>> got(5, rt::Matrix<Real>(6, 6));
    std::vector<rt::RMat> views(got.begin(), got.end());
    ident::detail::lagged_covariances(x, 0, 4, views, w);
    for (std::size_t k = 0; k < got.size(); ++k) expect_same_bits(want[k], got[k], "C");
  }
}

// awkward_matrix with zeros of both signs, subnormals, an infinity and two
// kinds of NaN among its entries.
rt::Matrix<Real> special_matrix(Integer n, Integer d, unsigned seed) {
  rt::Matrix<Real> x = awkward_matrix(n, d, seed);
  const Real specials[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -1.0e-40f, 3.0e38f};
  for (Integer t = 1; t <= n; t += 7) x(t, 1 + t % d) = specials[t % 5];
  x(n / 3 + 1, d) = std::numeric_limits<float>::infinity();
  x(n / 2 + 1, 1) = std::numeric_limits<float>::quiet_NaN();
  x(n / 2 + 2, (d + 1) / 2) = std::bit_cast<Real>(std::uint32_t(0xffc00000u));
  return x;
}

TEST(LaggedCovariances, BitsEqualAtAllWorkers) {
  // Row and vector tiles with remainders, several shared blocks with a short
  // last one, lags above zero only, a tail of times long enough to be shared
  // out (hi = 40), and columns long enough to share out their means.
  const Shape shapes[] = {
      {__LINE__, 1500, 23, 0, 5},
      {__LINE__, 900, 19, 3, 7},
      {__LINE__, 300, 40, 0, 40},
      {__LINE__, 700, 9, 0, 20},
      {__LINE__, 22000, 24, 2, 2},  // column means shared out too
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.line);
    for (bool specials : {false, true}) {
      const rt::Matrix<Real> x =
          specials ? special_matrix(s.n, s.d, unsigned(s.line)) : awkward_matrix(s.n, s.d, unsigned(s.line));
      for (KernelWidth w : ident::detail::available_kernel_widths()) {
        SCOPED_TRACE(ident::detail::kernel_width_name(w));
        test::expect_same_bits_at_worker_counts([&] {
          std::vector<rt::Matrix<Real>> got(std::size_t(s.hi - s.lo + 1), rt::Matrix<Real>(s.d, s.d));
          std::vector<rt::RMat> views(got.begin(), got.end());
          ident::detail::lagged_covariances(x, s.lo, s.hi, views, w);
          std::string bytes;
          for (const rt::Matrix<Real>& g : got) test::append_bytes(bytes, g.data(), std::size_t(s.d * s.d));
          return bytes;
        });
      }
    }
  }
}

TEST(OuterProductSum, BitsEqualAtAllWorkers) {
  for (Integer d : {37, 70}) {
    SCOPED_TRACE(d);
    const rt::Matrix<Real> x = special_matrix(1100, d, unsigned(d));
    for (KernelWidth w : ident::detail::available_kernel_widths()) {
      SCOPED_TRACE(ident::detail::kernel_width_name(w));
      test::expect_same_bits_at_worker_counts([&] {
        rt::Matrix<Real> g(d, d);
        ident::detail::outer_product_sum(x, g, w);
        std::string bytes;
        test::append_bytes(bytes, g.data(), std::size_t(d * d));
        return bytes;
      });
    }
  }
}

TEST(OuterProductSum, EveryKernelWidthGivesThePlainBits) {
  for (Integer d : {1, 7, 21, 40}) {
    SCOPED_TRACE(d);
    const rt::Matrix<Real> x = awkward_matrix(530, d, unsigned(d));
    const rt::Matrix<Real> want = plain_outer_sum(x);
    for (KernelWidth w : ident::detail::available_kernel_widths()) {
      SCOPED_TRACE(ident::detail::kernel_width_name(w));
      rt::Matrix<Real> got(d, d);
      ident::detail::outer_product_sum(x, got, w);
      expect_same_bits(want, got, "G");
    }
  }
}

// The term P / n as the reciprocal pair gives it, and as every kernel width
// forms it, against the quotient.
void expect_exact_terms(const std::vector<float>& ps, Integer n) {
  const ident::detail::Reciprocal r = ident::detail::split_reciprocal(n);
  const auto same = [](double a, double b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); };
  int shown = 0;
  for (float p : ps) {
    const double product = double(p) * r.r1 + double(p) * r.r2;
    if (!same(product, double(p) / n) && shown++ < 5)
      ADD_FAILURE() << "P = " << p << " (bits " << bits(p) << "), n = " << n << ": " << product;
  }
  std::vector<double> q(ps.size());
  for (KernelWidth w : ident::detail::available_kernel_widths()) {
    ident::detail::reciprocal_terms(ps, n, q, w);
    for (std::size_t k = 0; k < ps.size(); ++k)
      if (!same(q[k], double(ps[k]) / n) && shown++ < 5)
        ADD_FAILURE() << ident::detail::kernel_width_name(w) << ": P = " << ps[k] << ", n = " << n << ": " << q[k];
  }
}

TEST(SplitReciprocal, FirstTermNeverExceedsTheReciprocal) {
  // Every n below 2^24: r1 <= 1/n, so that r2 >= 0 and P r2 never turns an
  // infinite P r1 into a NaN; r2 = 0 only for powers of two, where r1 = r2.
  int shown = 0;
  for (Integer n = 1; n < (Integer(1) << 24); ++n) {
    const ident::detail::Reciprocal r = ident::detail::split_reciprocal(n);
    const bool power = (n & (n - 1)) == 0;
    if (!(double(n) * r.r1 <= 1.0 && (power ? r.r2 == r.r1 : r.r2 > 0.0)) && shown++ < 5)
      ADD_FAILURE() << "n = " << n << ": r1 = " << r.r1 << ", r2 = " << r.r2;
  }
}

TEST(SplitReciprocal, ProductEqualsQuotientOnEdgeCases) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Integer> ns = {1,     2,     3,     5,       7,       10,      1024,     1000,    4095,
                                   4097,  65535, 65536, 1000000, 999999,  8388607, 8388608,  8388609, 16777213,
                                   16777215};
  std::vector<float> ps = {0.0f,
                           -0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(),
                           std::nextafter(std::numeric_limits<float>::min(), 0.0f),  // largest subnormal
                           std::numeric_limits<float>::min(),
                           1.0f,
                           -1.0f,
                           3.0f,
                           0.1f,
                           16777215.0f,
                           std::nextafter(1.0f, 2.0f),
                           std::nextafter(1.0f, 0.0f),
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           inf,
                           -inf,
                           std::numeric_limits<float>::quiet_NaN()};
  for (Integer n : ns) expect_exact_terms(ps, n);
  // n = 2^k - 1, 2^k, 2^k + 1 below 2^24, with multiples of n and their neighbours.
  for (int k = 0; k < 24; ++k)
    for (Integer n : {(Integer(1) << k) - 1, Integer(1) << k, (Integer(1) << k) + 1}) {
      if (n < 1 || n >= (Integer(1) << 24)) continue;
      expect_exact_terms({float(n), float(3 * n), std::nextafter(float(n), 0.0f), std::nextafter(float(n), 1e30f)}, n);
    }
}

TEST(SplitReciprocal, ProductEqualsQuotientOnRandomPairs) {
  // 2 million pairs: any bit pattern of P (subnormals, infinities and NaNs
  // included), n anywhere below 2^24 or small, and exact multiples of n.
  std::mt19937_64 gen(20240607u);
  std::uniform_int_distribution<Integer> any_n(1, (Integer(1) << 24) - 1);
  std::uniform_int_distribution<Integer> small_n(1, 5000);
  std::vector<float> ps(1000);
  for (int round = 0; round < 2000; ++round) {
    const Integer n = (round % 4 == 0) ? small_n(gen) : any_n(gen);
    for (std::size_t k = 0; k < ps.size(); ++k)
      ps[k] = (k % 10 == 0) ? float(n) * float(k + 1) : std::bit_cast<float>(std::uint32_t(gen()));
    expect_exact_terms(ps, n);
  }
}

}  // namespace
