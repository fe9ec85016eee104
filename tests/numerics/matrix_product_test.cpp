// The matrix product on every kernel width against the plain loop, bit for
// bit, and the transpose.

#include "numerics/matrix_product.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "support/worker_counts.hpp"

namespace {

using rt::Integer;
using rt::Real;

// Storage for a view of rows x cols with leading dimension ld and the given
// lower bounds, placed `offset` elements into a buffer whose every other
// element holds a sentinel.
struct Placed {
  std::vector<Real> buf;
  rt::MatrixView<Real> view;
  Placed(Integer rows, Integer cols, Integer ld, Integer rlb, Integer clb, Integer offset)
      : buf(std::size_t(offset + ld * std::max<Integer>(cols, 1) + 3), 12345.0f),
        view(buf.data() + offset, rows, cols, ld, rlb, clb) {}
  Real& at(Integer i, Integer j) { return view(view.row_lbound() + i, view.col_lbound() + j); }
};

// The NaN that the processor itself produces (infinity times zero, infinity
// less infinity). Which of two different NaNs a sum keeps is the processor's
// choice on the order the compiler gave the operands, in the plain loop as in
// any other; with this one NaN in play every bit is determined.
const Real kDefaultNaN = std::bit_cast<Real>(std::uint32_t(0xffc00000u));

// Entries: normal values of mixed magnitudes, with zeros of both signs,
// subnormals, infinities and NaNs sprinkled in.
void fill(Placed& p, std::mt19937& gen, bool specials) {
  std::normal_distribution<float> z(0.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, 60), scale(-6, 6);
  const Real specials_list[] = {0.0f,
                                -0.0f,
                                std::numeric_limits<Real>::denorm_min(),
                                -3.0e-42f,
                                1.0e-39f,
                                std::numeric_limits<Real>::infinity(),
                                -std::numeric_limits<Real>::infinity(),
                                kDefaultNaN,
                                std::numeric_limits<Real>::max()};
  for (Integer j = 0; j < p.view.cols(); ++j)
    for (Integer i = 0; i < p.view.rows(); ++i) {
      const int s = pick(gen);
      p.at(i, j) = specials && s < 9 ? specials_list[s] : std::ldexp(z(gen), scale(gen));
    }
}

// The definition, written out: o = Real(double(o) + double(x) * y), k rising.
void reference(rt::CRMat x, rt::CRMat y, Placed& out) {
  for (Integer j = 0; j < y.cols(); ++j)
    for (Integer i = 0; i < x.rows(); ++i) {
      Real o = 0.0f;
      for (Integer k = 0; k < x.cols(); ++k)
        o = Real(double(o) +
                 double(x(x.row_lbound() + i, x.col_lbound() + k)) * y(y.row_lbound() + k, y.col_lbound() + j));
      out.at(i, j) = o;
    }
}

std::uint32_t bits(Real r) { return std::bit_cast<std::uint32_t>(r); }

TEST(Matmul, EveryKernelWidthGivesThePlainBits) {
  struct Row {
    int line;
    Integer m, n, p;
    Integer ld_extra, rlb, clb, offset;  // view layout of all three matrices
    bool specials;
  };
  const Row rows[] = {
      {__LINE__, 1, 1, 1, 0, 1, 1, 0, false},
      {__LINE__, 1, 1, 1, 0, 1, 1, 0, true},
      {__LINE__, 7, 13, 5, 0, 1, 1, 0, true},
      {__LINE__, 301, 301, 301, 0, 1, 1, 0, false},
      {__LINE__, 301, 301, 301, 0, 1, 1, 0, true},
      // Views inside larger storage, lower bounds 0 and -3, leading dimension beyond the rows.
      {__LINE__, 37, 19, 11, 5, 0, -3, 7, true},
      {__LINE__, 33, 70, 9, 3, -2, 0, 1, false},
      {__LINE__, 9, 0, 6, 2, 1, 1, 3, false},  // no inner index: zeros
  };
  std::mt19937 gen(20261214);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    Placed x(r.m, r.n, r.m + r.ld_extra, r.rlb, r.clb, r.offset), y(r.n, r.p, r.n + r.ld_extra, r.clb, r.rlb, r.offset);
    fill(x, gen, r.specials);
    fill(y, gen, r.specials);
    Placed want(r.m, r.p, r.m + r.ld_extra, r.rlb, r.clb, r.offset);
    reference(x.view, y.view, want);
    for (num::KernelWidth w : num::available_kernel_widths()) {
      SCOPED_TRACE(num::kernel_width_name(w));
      Placed got(r.m, r.p, r.m + r.ld_extra, r.rlb, r.clb, r.offset);
      num::matmul(x.view, y.view, got.view, w);
      Integer wrong = 0;
      for (std::size_t e = 0; e < got.buf.size(); ++e)
        if (bits(got.buf[e]) != bits(want.buf[e]) && ++wrong <= 5)
          ADD_FAILURE() << "element " << e << ": " << got.buf[e] << " (0x" << std::hex << bits(got.buf[e])
                        << ") against " << want.buf[e] << " (0x" << bits(want.buf[e]) << ")";
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Matmul, BitsEqualAtAllWorkers) {
  // Products large enough to be shared out, with partial panels and tiles of
  // columns, views inside larger storage, and special values among the entries.
  struct Row {
    int line;
    Integer m, n, p, ld_extra, offset;
  };
  const Row rows[] = {
      {__LINE__, 150, 90, 211, 0, 0},
      {__LINE__, 33, 1000, 129, 3, 5},
      {__LINE__, 301, 301, 301, 0, 0},
      {__LINE__, 257, 64, 1003, 1, 2},
  };
  std::mt19937 gen(23);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    Placed x(r.m, r.n, r.m + r.ld_extra, 1, 1, r.offset), y(r.n, r.p, r.n + r.ld_extra, 1, 1, r.offset);
    fill(x, gen, true);
    fill(y, gen, true);
    x.at(0, 0) = std::numeric_limits<Real>::quiet_NaN();  // a second kind of NaN
    for (num::KernelWidth w : num::available_kernel_widths()) {
      SCOPED_TRACE(num::kernel_width_name(w));
      test::expect_same_bits_at_worker_counts([&] {
        Placed got(r.m, r.p, r.m + r.ld_extra, 1, 1, r.offset);
        num::matmul(x.view, y.view, got.view, w);
        std::string bytes;
        test::append_bytes(bytes, got.buf.data(), got.buf.size());
        return bytes;
      });
    }
  }
}

TEST(Matmul, RunningSumIsRoundedAfterEachTerm) {
  // 1 + 2^-24 + 2^-24: each step rounds back to 1 (ties to even), where a
  // double sum rounded once would give 1 + 2^-23.
  rt::Matrix<Real> x(1, 3), y(3, 1), out(1, 1);
  x(1, 1) = 1.0f;
  x(1, 2) = 0x1p-24f;
  x(1, 3) = 0x1p-24f;
  y.fill(1.0f);
  for (num::KernelWidth w : num::available_kernel_widths()) {
    num::matmul(x, y, out, w);
    EXPECT_EQ(out(1, 1), 1.0f) << num::kernel_width_name(w);
  }
}

TEST(Matmul, MismatchedExtentsStop) {
  test::CapturedUnits units;
  rt::Matrix<Real> a(2, 3), b(2, 2), out(2, 2);
  EXPECT_STOP(num::matmul(a, b, out), "program terminated by assert_eq2");
}

TEST(Transpose, ExactCopyBetweenViews) {
  std::mt19937 gen(7);
  for (Integer m : {1, 5, 33, 70}) {
    SCOPED_TRACE(m);
    const Integer n = m + 3;
    Placed x(m, n, m + 2, 0, -1, 3), out(n, m, n + 1, 2, 1, 5);
    fill(x, gen, true);
    num::transpose(x.view, out.view);
    for (Integer j = 0; j < n; ++j)
      for (Integer i = 0; i < m; ++i) ASSERT_EQ(bits(out.at(j, i)), bits(x.at(i, j))) << i << "," << j;
    // Nothing outside the view is written.
    Integer touched = 0;
    for (Real v : out.buf) touched += v == 12345.0f ? 0 : 1;
    EXPECT_EQ(touched, n * m);
  }
}

}  // namespace
