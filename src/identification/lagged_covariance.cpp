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
//
// On several workers the tiles are shared out, whole, among them: the rows
// are copied in shared blocks of up to about 4 MB (by the workers, each a
// range of rows), then every worker runs its own list of tiles over the
// block, in sub-blocks of kBlockRows times for the cache. A tile's
// accumulators belong to one worker and see the times in increasing order,
// so the sums keep their bits at every worker count. Lag 0's matrix is
// symmetric, the product u(i) v(j) at lag 0 being v(i) u(j) with the same
// operands swapped: the tiles wholly below its diagonal are skipped and the
// lower triangle is copied from the upper one (a NaN may keep the other
// operand's payload, which no report shows).

#include "identification/lagged_covariance.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "numerics/vector_lanes.hpp"
#include "numerics/worker_pool.hpp"

namespace ident::detail {

namespace {

constexpr Integer kBlockRows = 256;
// Bytes of rows copied at a time for the workers to share.
constexpr std::size_t kSharedBlockBytes = std::size_t(4) << 20;
// Below this many terms a sum table is computed on the calling thread alone.
constexpr double kMinParallelTerms = double(1 << 19);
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
    prepare(b, first, last);
    load_rows(b, 0, last - first + 1);
  }

  // The same, the rows copied by the workers in ranges when `parallel`.
  void load(RowBlock& b, Integer first, Integer last, bool parallel) const {
    if (!parallel) return load(b, first, last);
    prepare(b, first, last);
    num::parallel_blocks(last - first + 1, 16, num::worker_count(),
                         [&](std::int64_t k0, std::int64_t k1) { load_rows(b, Integer(k0), Integer(k1)); });
  }

 private:
  // Sizes `b` for rows first..last, the slack zero.
  static void prepare(RowBlock& b, Integer first, Integer last) {
    const std::size_t rows = std::size_t(last - first + 1) * std::size_t(b.width_);
    b.first_ = first;
    b.z_.resize(rows + std::size_t(b.slack_));
    std::fill(b.z_.begin() + std::ptrdiff_t(rows), b.z_.end(), 0.0f);
  }

  // Rows first + k0 .. first + k1 - 1 of `b` (numbered from its first row),
  // zeros beyond the series' columns.
  void load_rows(RowBlock& b, Integer k0, Integer k1) const {
    const Integer d = x_.cols(), w = b.width_;
    float* const base = b.z_.data() + std::ptrdiff_t(k0) * w;
    for (Integer j = 0; j < d; ++j) {
      const Real* col = x_.data() + std::ptrdiff_t(j) * x_.ld() + (b.first_ - 1 + k0);
      float* out = base + j;
      if (means_ != nullptr) {
        const Real m = means_[j];
        for (Integer k = 0; k < k1 - k0; ++k) out[std::ptrdiff_t(k) * w] = Real(double(col[k]) - m);
      } else {
        for (Integer k = 0; k < k1 - k0; ++k) out[std::ptrdiff_t(k) * w] = col[k];
      }
    }
    for (Integer k = 0; k < k1 - k0; ++k) std::fill(base + std::ptrdiff_t(k) * w + d, base + std::ptrdiff_t(k + 1) * w, 0.0f);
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

// A register tile: accumulator rows i0.. (rows of them) by vectors c0..
// (cols of them) of their run.
struct Tile {
  Integer i0, c0, rows, cols;
};

// The R x C tiles (smaller at the edges) over `rows` accumulator rows and
// `vectors` vectors of `lanes` elements. With `upper_only` the vectors whose
// elements all lie left of a tile's first row are left out: the first
// vectors of the run are those of lag 0, whose lower triangle is copied.
std::vector<Tile> tile_list(Integer rows, Integer vectors, int r, int c, int lanes, bool upper_only) {
  std::vector<Tile> tiles;
  for (Integer i0 = 0; i0 < rows; i0 += r) {
    const Integer first = upper_only ? i0 / lanes : 0;
    for (Integer c0 = first; c0 < vectors; c0 += c)
      tiles.push_back({i0, c0, std::min<Integer>(r, rows - i0), std::min<Integer>(c, vectors - c0)});
  }
  return tiles;
}

// Elements the tiles advance per time.
double tile_elements(const std::vector<Tile>& tiles, int lanes) {
  double e = 0;
  for (const Tile& t : tiles) e += double(t.rows) * t.cols * lanes;
  return e;
}

// Runs run(tile, s0, s1) on `block` for every tile and every time 1..body,
// the times of a tile in increasing order, with block.row(t) .. row(t + extra)
// loaded for each time t it is given. On one worker (or for little work) the
// blocks have kBlockRows times and each runs every tile in turn, as the plain
// driver always did; on several, the blocks are shared and the tiles shared
// out (see the top of the file).
template <class Run>
void run_tiles(const BlockSource& src, RowBlock& block, Integer body, Integer extra, const std::vector<Tile>& tiles,
               double terms, Run run) {
  if (body < 1 || tiles.empty()) return;
  const int workers = num::worker_count();
  if (workers == 1 || terms < kMinParallelTerms) {
    for (Integer t0 = 1; t0 <= body; t0 += kBlockRows) {
      const Integer t1 = std::min(t0 + kBlockRows - 1, body);
      src.load(block, t0, t1 + extra);
      for (const Tile& t : tiles) run(t, t0, t1);
    }
    return;
  }
  // Whole sub-blocks per shared block, at least four shared blocks when the
  // series is long enough, so the copy of the next is not a long wait.
  const Integer row_bytes = Integer(sizeof(float)) * std::max<Integer>(src.cols(), 1);
  const Integer by_bytes = Integer(kSharedBlockBytes / std::size_t(row_bytes));
  const Integer by_count = (body + 3) / 4;
  const Integer shared = std::max<Integer>(1, std::min(by_bytes, by_count) / kBlockRows) * kBlockRows;
  const std::int64_t parts = std::min<std::int64_t>(std::int64_t(tiles.size()), 3 * std::int64_t(workers));
  for (Integer t0 = 1; t0 <= body; t0 += shared) {
    const Integer t1 = std::min(t0 + shared - 1, body);
    src.load(block, t0, t1 + extra, true);
    num::parallel_blocks(std::int64_t(tiles.size()), 1, parts, [&](std::int64_t b, std::int64_t e) {
      for (Integer s0 = t0; s0 <= t1; s0 += kBlockRows) {
        const Integer s1 = std::min(s0 + kBlockRows - 1, t1);
        for (std::int64_t k = b; k < e; ++k) run(tiles[std::size_t(k)], s0, s1);
      }
    });
  }
}

// C[lo..hi] of the series behind `src` (centred on its column means) into
// the d x d views of `c`, with the tiles K (and kDivide) of one width.
template <class K, bool kDivide>
void lagged_sums(const BlockSource& src, Integer lo, Integer hi, std::span<const rt::RMat> c) {
  const Integer n = src.rows(), d = src.cols();
  const Integer run = (hi - lo + 1) * d;  // (lag, column) pairs
  const Integer vectors = (run + K::kLanes - 1) / K::kLanes;
  const Integer padded = vectors * K::kLanes;
  const Reciprocal rec = kDivide ? Reciprocal{0.0, 0.0} : split_reciprocal(n);
  const bool mirror = lo == 0;
  // Accumulators: row i, then lag, then column j; the vector tail unused.
  Accumulators acc(d, padded);
  // Times with every lag present, block by block; the last vector of a run
  // may read past the block's last row, into its zero slack.
  RowBlock block(d, K::kLanes);
  const Integer body = n - hi;
  const std::vector<Tile> tiles = tile_list(d, vectors, K::kTileRows, K::kTileCols, K::kLanes, mirror);
  run_tiles(src, block, body, hi, tiles, double(std::max(body, 0)) * tile_elements(tiles, K::kLanes),
            [&](const Tile& t, Integer s0, Integer s1) {
              K::template cov<kDivide>[std::size_t(t.rows - 1)][std::size_t(t.cols - 1)](
                  block.row(s0) + t.i0, block.row(s0 + lo) + t.c0 * K::kLanes, d, s1 - s0 + 1,
                  acc.row(t.i0) + t.c0 * K::kLanes, padded, rec, double(n));
            });
  // The remaining times t, up to n - lo, each with the lags h <= n - t; the
  // rows i shared out when there is enough of them.
  const Integer first = std::max<Integer>(body + 1, 1);
  if (first <= n - lo) {
    src.load(block, first, n);
    const auto rows = [&](std::int64_t i0, std::int64_t i1) {
      for (Integer i = Integer(i0); i < Integer(i1); ++i) {
        float* g = acc.row(i);
        for (Integer t = first; t <= n - lo; ++t) {
          const float u = block.row(t)[i];
          for (Integer h = lo; h <= std::min(hi, n - t); ++h) {
            const float* v = block.row(t + h);
            for (Integer j = mirror && h == 0 ? i : 0; j < d; ++j) {
              const Real p = Real(double(u) * v[j]);
              float& e = g[(h - lo) * d + j];
              e = Real(double(e) + double(p) / n);
            }
          }
        }
      }
    };
    const double terms = double(n - lo - first + 1) * double(d) * double(run);
    if (terms < kMinParallelTerms) {
      rows(0, d);
    } else {
      num::parallel_blocks(d, 1, num::worker_count(), rows);
    }
  }
  if (mirror)
    for (Integer i = 1; i < d; ++i)
      for (Integer j = 0; j < i; ++j) acc.row(i)[j] = acc.row(j)[i];
  for (Integer h = lo; h <= hi; ++h) acc.copy_to(c[std::size_t(h - lo)], (h - lo) * d);
}

// g = the sum over the rows of `src` (uncentred) of their outer products,
// with the tiles K of one width.
template <class K>
void outer_sums(const BlockSource& src, rt::RMat g) {
  const Integer n = src.rows(), d = src.cols();
  const Integer vectors = (d + K::kWide - 1) / K::kWide;
  const Integer width = vectors * K::kWide;
  Accumulators acc(d, width);
  RowBlock block(width, 0);
  const std::vector<Tile> tiles = tile_list(d, vectors, K::kOuterRows, K::kOuterCols, K::kWide, false);
  run_tiles(src, block, n, 0, tiles, double(n) * tile_elements(tiles, K::kWide),
            [&](const Tile& t, Integer s0, Integer s1) {
              K::outer[std::size_t(t.rows - 1)][std::size_t(t.cols - 1)](
                  block.row(s0) + t.i0, block.row(s0) + t.c0 * K::kWide, width, s1 - s0 + 1,
                  acc.row(t.i0) + t.c0 * K::kWide, width);
            });
  acc.copy_to(g, 0);
}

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

// Each column's sum is whole on one worker.
void column_means(rt::CRMat x, rt::RVec m) {
  const Integer n = x.rows();
  const auto columns = [&](std::int64_t j0, std::int64_t j1) {
    for (Integer j = Integer(j0); j < Integer(j1); ++j) {
      const Real* col = x.data() + std::ptrdiff_t(j) * x.ld();
      Real s = 0.0f;
      for (Integer t = 0; t < n; ++t) s = Real(double(s) + col[t]);
      m(m.lbound() + j) = Real(double(s) / n);
    }
  };
  if (double(n) * x.cols() < kMinParallelTerms) return columns(0, x.cols());
  num::parallel_blocks(x.cols(), 1, num::worker_count(), columns);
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
      return lagged_sums<sse2_kernels::Tiles, false>(src, lo, hi, c);
    case KernelWidth::avx2:
      return lagged_sums<avx2_kernels::Tiles, false>(src, lo, hi, c);
    case KernelWidth::avx512:
      return lagged_sums<avx512_kernels::Tiles, false>(src, lo, hi, c);
#endif
    default:
      return lagged_sums<scalar_kernels::Tiles, true>(src, lo, hi, c);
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
      return outer_sums<sse2_kernels::Tiles>(src, g);
    case KernelWidth::avx2:
      return outer_sums<avx2_kernels::Tiles>(src, g);
    case KernelWidth::avx512:
      return outer_sums<avx512_kernels::Tiles>(src, g);
#endif
    default:
      return outer_sums<scalar_kernels::Tiles>(src, g);
  }
}

}  // namespace ident::detail
