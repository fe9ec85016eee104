// The matrix product runs a kernel per vector width (see
// matrix_product_tiles.inc), chosen at run time; the plain loop below is the
// scalar width and the definition every other width reproduces bit for bit.
// Large products share their columns out among the workers (whole columns
// each, so the bits do not depend on the worker count).

#include "numerics/matrix_product.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "numerics/errors.hpp"
#include "numerics/vector_lanes.hpp"
#include "numerics/worker_pool.hpp"

namespace num {

namespace {

// Columns j0..j1-1 of the result: column j advances all its rows together
// over the inner index, each element keeping its own order of operations.
void plain_product(rt::CRMat x, rt::CRMat y, rt::RMat out, Integer j0, Integer j1) {
  const Integer m = x.rows(), n = x.cols();
  for (Integer j = j0; j < j1; ++j) {
    Real* o = out.data() + std::ptrdiff_t(j) * out.ld();
    for (Integer i = 0; i < m; ++i) o[i] = 0.0f;
    for (Integer k = 0; k < n; ++k) {
      const double b = y.data()[std::ptrdiff_t(k) + std::ptrdiff_t(j) * y.ld()];
      const Real* a = x.data() + std::ptrdiff_t(k) * x.ld();
      for (Integer i = 0; i < m; ++i) o[i] = Real(double(o[i]) + double(a[i]) * b);
    }
  }
}

#ifdef LVQ_X86_KERNELS

namespace sse2_kernels {
struct V : lanes::Sse2 {
  static constexpr int kTileRows = 2, kTileCols = 4;
};
#include "numerics/matrix_product_tiles.inc"
}  // namespace sse2_kernels

#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace avx2_kernels {
struct V : lanes::Avx2 {
  static constexpr int kTileRows = 2, kTileCols = 4;
};
#include "numerics/matrix_product_tiles.inc"
}  // namespace avx2_kernels
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512_kernels {
struct V : lanes::Avx512 {
  static constexpr int kTileRows = 4, kTileCols = 4;
};
#include "numerics/matrix_product_tiles.inc"
}  // namespace avx512_kernels
#pragma GCC pop_options

#endif  // LVQ_X86_KERNELS

// Square blocks of the transpose, so that both sides stay in the cache.
constexpr Integer kTransposeBlock = 32;

// Products of fewer multiply-adds run on the calling thread: waking the
// workers costs more than they save (about 128^3, by measurement). Larger
// ones are shared out in parts of at least kProductWorkPerPart, at most two
// per worker so that a worker slowed by another process is made up for.
constexpr double kMinParallelProduct = double(1 << 21);
constexpr double kProductWorkPerPart = double(1 << 18);

// Parts into which the columns of an m x n by n x p product are shared out.
std::int64_t product_parts(Integer m, Integer n, Integer p) {
  const double work = double(m) * double(n) * double(p);
  if (work < kMinParallelProduct) return 1;
  return std::clamp<std::int64_t>(std::int64_t(work / kProductWorkPerPart), 1, 2 * std::int64_t(worker_count()));
}

}  // namespace

void matmul(rt::CRMat x, rt::CRMat y, rt::RMat out) { matmul(x, y, out, best_kernel_width()); }

void matmul(rt::CRMat x, rt::CRMat y, rt::RMat out, KernelWidth w) {
  const Integer m = assert_eq2(x.rows(), out.rows(), "matmul");
  assert_eq2(x.cols(), y.rows(), "matmul");
  const Integer p = assert_eq2(y.cols(), out.cols(), "matmul");
  if (m == 0 || p == 0) return;
  if (!kernel_width_supported(w)) w = KernelWidth::scalar;
  const std::int64_t parts = product_parts(m, x.cols(), p);
  switch (w) {
#ifdef LVQ_X86_KERNELS
    case KernelWidth::sse2:
      return sse2_kernels::product(x, y, out, parts);
    case KernelWidth::avx2:
      return avx2_kernels::product(x, y, out, parts);
    case KernelWidth::avx512:
      return avx512_kernels::product(x, y, out, parts);
#endif
    default:
      if (parts == 1) return plain_product(x, y, out, 0, p);
      return parallel_blocks(p, 1, parts, [&](std::int64_t j0, std::int64_t j1) {
        plain_product(x, y, out, Integer(j0), Integer(j1));
      });
  }
}

void transpose(rt::CRMat x, rt::RMat out) {
  assert_eq2(x.rows(), out.cols(), "transpose");
  assert_eq2(x.cols(), out.rows(), "transpose");
  const Integer m = x.rows(), n = x.cols();
  for (Integer j0 = 0; j0 < n; j0 += kTransposeBlock)
    for (Integer i0 = 0; i0 < m; i0 += kTransposeBlock) {
      const Integer j1 = std::min(n, j0 + kTransposeBlock), i1 = std::min(m, i0 + kTransposeBlock);
      for (Integer j = j0; j < j1; ++j) {
        const Real* from = x.data() + std::ptrdiff_t(j) * x.ld();
        Real* to = out.data() + j;
        for (Integer i = i0; i < i1; ++i) to[std::ptrdiff_t(i) * out.ld()] = from[i];
      }
    }
}

void matvec_by_columns(rt::CRMat a, rt::CRVec v, rt::RVec out) {
  const Integer m = assert_eq2(a.rows(), out.size(), "matvec_by_columns");
  const Integer n = assert_eq2(a.cols(), v.size(), "matvec_by_columns");
  for (Integer i = 0; i < m; ++i) out(out.lbound() + i) = 0.0f;
  for (Integer j = 0; j < n; ++j) {
    const Real vj = v(v.lbound() + j);
    if (vj == 0.0f) continue;
    for (Integer i = 0; i < m; ++i) {
      Real& o = out(out.lbound() + i);
      o = Real(double(o) + double(a(a.row_lbound() + i, a.col_lbound() + j)) * vj);
    }
  }
}

rt::Matrix<Real> matmul(rt::CRMat x, rt::CRMat y) {
  rt::Matrix<Real> out(x.rows(), y.cols());
  matmul(x, y, out);
  return out;
}

rt::Matrix<Real> transpose(rt::CRMat x) {
  rt::Matrix<Real> out(x.cols(), x.rows());
  transpose(x, out);
  return out;
}

}  // namespace num
