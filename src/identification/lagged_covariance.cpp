// Lagged cross-covariances and outer-product sums, scheduled for speed with
// the operations of the plain loops unchanged (see the header).
//
// The rows are taken in blocks of kBlockRows times. Each block is copied once,
// centred, into a row-major buffer; then a register tile of accumulators (a
// few rows i by a few vectors of (lag, column) pairs) runs over the block's
// times in increasing order, so each accumulator still receives its terms one
// by one in time order. The accumulators are Reals: every addition is rounded
// to a Real before the next, exactly as the plain loop stores G(i,j).
//
// The vector kernels compute the term P / n as P r1 + P r2 in double
// precision (split_reciprocal), which is the correctly rounded quotient for
// n < 2^24 and avoids the slow vector division; the scalar kernel divides.
//
// Kernels are compiled for their vector unit by target options around their
// code and chosen at run time, so the library itself needs no special flags.

#include "identification/lagged_covariance.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "numerics/vector_lanes.hpp"

namespace ident::detail {

namespace {

constexpr Integer kBlockRows = 256;
// Below this many rows the vector kernels' reciprocal product is exact.
constexpr Integer kReciprocalLimit = Integer(1) << 24;

// A block of consecutive rows of the series from `first` on, row-major, each
// row `width` floats long with zeros beyond the series' columns, followed by
// `slack` zeros that a vector load may reach past the last row.
class RowBlock {
 public:
  RowBlock(Integer width, Integer slack) : width_(width), slack_(slack) {}
  const float* row(Integer t) const { return z_.data() + std::ptrdiff_t(t - first_) * width_; }

 private:
  friend class BlockSource;
  std::vector<float> z_;
  Integer width_, slack_;
  Integer first_ = 1;
};

// The series (rows t = 1..n) and, for the covariances, its column means.
class BlockSource {
 public:
  BlockSource(rt::CRMat x, const float* means) : x_(x), means_(means) {}
  Integer rows() const { return x_.rows(); }
  Integer cols() const { return x_.cols(); }

  // Fills `b` with rows first..last: Real(x(t,j) - m(j)), or x(t,j) itself
  // when there are no means.
  void load(RowBlock& b, Integer first, Integer last) const {
    const Integer count = last - first + 1, d = x_.cols(), w = b.width_;
    b.first_ = first;
    b.z_.assign(std::size_t(count) * std::size_t(w) + std::size_t(b.slack_), 0.0f);
    for (Integer j = 0; j < d; ++j) {
      const Real* col = x_.data() + std::ptrdiff_t(j) * x_.ld() + (first - 1);
      float* out = b.z_.data() + j;
      if (means_ != nullptr) {
        const Real m = means_[j];
        for (Integer k = 0; k < count; ++k) out[std::ptrdiff_t(k) * w] = Real(double(col[k]) - m);
      } else {
        for (Integer k = 0; k < count; ++k) out[std::ptrdiff_t(k) * w] = col[k];
      }
    }
  }

 private:
  rt::CRMat x_;
  const float* means_;
};

// Rows of Real accumulators, `width` floats each, starting at zero.
class Accumulators {
 public:
  Accumulators(Integer rows, Integer width) : store_(rows * width), width_(width) { store_.fill(0.0f); }
  float* row(Integer k) { return store_.data() + std::ptrdiff_t(k) * width_; }
  // out(i, j) = element offset + j - 1 of row i - 1, for the extents of `out`.
  void copy_to(rt::RMat out, Integer offset) {
    for (Integer j = 0; j < out.cols(); ++j)
      for (Integer i = 0; i < out.rows(); ++i) out(out.row_lbound() + i, out.col_lbound() + j) = row(i)[offset + j];
  }

 private:
  rt::Vector<Real> store_;
  Integer width_;
};

// Portable kernel: one lane, the term divided by n.
namespace scalar_kernels {
struct V : num::lanes::Scalar {
  using FF = float;
  static constexpr int kWide = 1;
  static constexpr int kTileRows = 2, kTileCols = 4, kOuterRows = 2, kOuterCols = 4;
  static D div_d(D a, D b) { return a / b; }
  static D term(D p, D r1, D r2) { return p * r1 + p * r2; }
  static void store_d(double* q, D x) { *q = x; }
  static FF load_ff(const float* p) { return *p; }
  static void store_ff(float* p, FF x) { *p = x; }
  static FF splat_ff(float x) { return x; }
  static FF mul_ff(FF a, FF b) { return Real(double(a) * b); }
  static FF add_ff(FF a, FF b) { return Real(double(a) + b); }
};
#include "identification/lagged_covariance_tiles.inc"
}  // namespace scalar_kernels

#ifdef LVQ_X86_KERNELS

// SSE2 (every x86-64 processor): two doubles per vector.
namespace sse2_kernels {
struct V : num::lanes::Sse2 {
  using FF = __m128;
  static constexpr int kWide = 4;
  static constexpr int kTileRows = 3, kTileCols = 3, kOuterRows = 4, kOuterCols = 2;
  static D div_d(D a, D b) { return _mm_div_pd(a, b); }
  static D term(D p, D r1, D r2) { return _mm_add_pd(_mm_mul_pd(p, r1), _mm_mul_pd(p, r2)); }
  static void store_d(double* q, D x) { _mm_storeu_pd(q, x); }
  static FF load_ff(const float* p) { return _mm_loadu_ps(p); }
  static void store_ff(float* p, FF x) { _mm_storeu_ps(p, x); }
  static FF splat_ff(float x) { return _mm_set1_ps(x); }
  static FF mul_ff(FF a, FF b) { return _mm_mul_ps(a, b); }
  static FF add_ff(FF a, FF b) { return _mm_add_ps(a, b); }
};
#include "identification/lagged_covariance_tiles.inc"
}  // namespace sse2_kernels

#pragma GCC push_options
#pragma GCC target("avx2,fma")
// AVX2: four doubles per vector.
namespace avx2_kernels {
struct V : num::lanes::Avx2 {
  using FF = __m256;
  static constexpr int kWide = 8;
  static constexpr int kTileRows = 3, kTileCols = 3, kOuterRows = 4, kOuterCols = 2;
  static D div_d(D a, D b) { return _mm256_div_pd(a, b); }
  // p r1 is exact, so fusing its multiply with the addition rounds the same.
  static D term(D p, D r1, D r2) { return _mm256_fmadd_pd(p, r1, _mm256_mul_pd(p, r2)); }
  static void store_d(double* q, D x) { _mm256_storeu_pd(q, x); }
  static FF load_ff(const float* p) { return _mm256_loadu_ps(p); }
  static void store_ff(float* p, FF x) { _mm256_storeu_ps(p, x); }
  static FF splat_ff(float x) { return _mm256_set1_ps(x); }
  static FF mul_ff(FF a, FF b) { return _mm256_mul_ps(a, b); }
  static FF add_ff(FF a, FF b) { return _mm256_add_ps(a, b); }
};
#include "identification/lagged_covariance_tiles.inc"
}  // namespace avx2_kernels
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
// AVX-512: eight doubles per vector.
namespace avx512_kernels {
struct V : num::lanes::Avx512 {
  using FF = __m512;
  static constexpr int kWide = 16;
  static constexpr int kTileRows = 4, kTileCols = 4, kOuterRows = 4, kOuterCols = 2;
  static D div_d(D a, D b) { return _mm512_div_pd(a, b); }
  // p r1 is exact, so fusing its multiply with the addition rounds the same.
  static D term(D p, D r1, D r2) { return _mm512_fmadd_pd(p, r1, _mm512_mul_pd(p, r2)); }
  static void store_d(double* q, D x) { _mm512_storeu_pd(q, x); }
  static FF load_ff(const float* p) { return _mm512_loadu_ps(p); }
  static void store_ff(float* p, FF x) { _mm512_storeu_ps(p, x); }
  static FF splat_ff(float x) { return _mm512_set1_ps(x); }
  static FF mul_ff(FF a, FF b) { return _mm512_mul_ps(a, b); }
  static FF add_ff(FF a, FF b) { return _mm512_add_ps(a, b); }
};
#include "identification/lagged_covariance_tiles.inc"
}  // namespace avx512_kernels
#pragma GCC pop_options

#endif  // LVQ_X86_KERNELS

}  // namespace

// 1/n cut to 29 significant bits (r1) and the rest r2 = 1/n - r1 rounded to
// double. P r1 is exact (24 + 29 bits); the computed P r1 + P r2 differs from
// P/n by less than 2^-79 of it, while a quotient of a Real by an integer below
// 2^24 that is not a double is more than 2^-78 of itself away from the nearest
// rounding boundary (and never on one), so both round to the same double.
// Cutting the rounded 1/n never gives r1 above 1/n for n below 2^24 (a test
// checks every n), so r2 > 0 and an infinite P stays infinite. A power of two
// gives r1 = r2 = 1/(2n): the sum is exact.
Reciprocal split_reciprocal(Integer n) {
  if ((n & (n - 1)) == 0) {
    const double half = 0.5 / n;
    return {half, half};
  }
  constexpr std::uint64_t kLow24 = (std::uint64_t(1) << 24) - 1;
  const double r1 = std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.0 / n) & ~kLow24);
  return {r1, (1.0 - double(n) * r1) / n};
}

void column_means(rt::CRMat x, rt::RVec m) {
  const Integer n = x.rows();
  for (Integer j = 0; j < x.cols(); ++j) {
    const Real* col = x.data() + std::ptrdiff_t(j) * x.ld();
    Real s = 0.0f;
    for (Integer t = 0; t < n; ++t) s = Real(double(s) + col[t]);
    m(m.lbound() + j) = Real(double(s) / n);
  }
}

void lagged_covariances(rt::CRMat x, Integer lo, Integer hi, std::span<const rt::RMat> c) {
  lagged_covariances(x, lo, hi, c, best_kernel_width());
}

void lagged_covariances(rt::CRMat x, Integer lo, Integer hi, std::span<const rt::RMat> c, KernelWidth w) {
  rt::Vector<Real> m(x.cols());
  column_means(x, m);
  const BlockSource src(x, m.data());
  if (x.rows() >= kReciprocalLimit || !num::kernel_width_supported(w)) w = KernelWidth::scalar;
  switch (w) {
#ifdef LVQ_X86_KERNELS
    case KernelWidth::sse2:
      return sse2_kernels::lagged_sums<false>(src, lo, hi, c);
    case KernelWidth::avx2:
      return avx2_kernels::lagged_sums<false>(src, lo, hi, c);
    case KernelWidth::avx512:
      return avx512_kernels::lagged_sums<false>(src, lo, hi, c);
#endif
    default:
      return scalar_kernels::lagged_sums<true>(src, lo, hi, c);
  }
}

void reciprocal_terms(std::span<const Real> p, Integer n, std::span<double> q, KernelWidth w) {
  // Whole vectors of the widest kind, padded with zeros.
  constexpr std::size_t kPad = 8;
  const std::size_t count = (p.size() + kPad - 1) / kPad * kPad;
  std::vector<float> in(p.begin(), p.end());
  in.resize(count, 0.0f);
  std::vector<double> out(count);
  if (!num::kernel_width_supported(w)) w = KernelWidth::scalar;
  switch (w) {
#ifdef LVQ_X86_KERNELS
    case KernelWidth::sse2:
      sse2_kernels::reciprocal_terms(in.data(), Integer(count), n, out.data());
      break;
    case KernelWidth::avx2:
      avx2_kernels::reciprocal_terms(in.data(), Integer(count), n, out.data());
      break;
    case KernelWidth::avx512:
      avx512_kernels::reciprocal_terms(in.data(), Integer(count), n, out.data());
      break;
#endif
    default:
      scalar_kernels::reciprocal_terms(in.data(), Integer(count), n, out.data());
  }
  std::copy_n(out.begin(), std::min(q.size(), p.size()), q.begin());
}

void outer_product_sum(rt::CRMat x, rt::RMat g) { outer_product_sum(x, g, best_kernel_width()); }

void outer_product_sum(rt::CRMat x, rt::RMat g, KernelWidth w) {
  const BlockSource src(x, nullptr);
  if (!num::kernel_width_supported(w)) w = KernelWidth::scalar;
  switch (w) {
#ifdef LVQ_X86_KERNELS
    case KernelWidth::sse2:
      return sse2_kernels::outer_sums(src, g);
    case KernelWidth::avx2:
      return avx2_kernels::outer_sums(src, g);
    case KernelWidth::avx512:
      return avx512_kernels::outer_sums(src, g);
#endif
    default:
      return scalar_kernels::outer_sums(src, g);
  }
}

}  // namespace ident::detail
