#include "numerics/lu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dense_reference.hpp"
#include "support/worker_counts.hpp"
#include "support/support.hpp"

namespace {

using rt::Real;

constexpr Real kTiny = 1.0e-20f;
// 1 + 2^-23 and 1 - 2^-24: their product 1 + 2^-24 - 2^-47 rounds to 1.
const Real kUp = std::nextafter(1.0f, 2.0f);
const Real kDown = std::nextafter(1.0f, 0.0f);

rt::Matrix<Real> mat(int n, const std::vector<Real>& row_major) { return test::from_rows(n, n, row_major); }

// Small cases: the inverse, both determinants, and the factors, pivot record
// and parity of the two decompositions (row-major lists).
struct SmallCase {
  int line;
  int n;
  std::vector<Real> a, inverse;
  Real det, det_crout;
  std::vector<Real> lu;
  std::vector<int> indx;
  Real parity;
  std::vector<Real> lu_crout;
  Real parity_crout;
};

TEST(Lu, SmallCases) {
  const SmallCase cases[] = {
      {__LINE__, 1, {4}, {0.25f}, 4, 4, {4}, {1}, 1, {4}, 1},
      // One exchange: parity -1, the matrix is its own inverse.
      {__LINE__, 2, {0, 1, 1, 0}, {0, 1, 1, 0}, -1, -1, {1, 0, 0, 1}, {2, 2}, -1, {1, 0, 0, 1}, -1},
      // Tied scaled candidates: the array form keeps row 1, the loop form
      // takes row 2; both meet a zero last pivot and substitute it.
      {__LINE__, 2, {2, 2, 1, 1}, {}, Real(2.0 * kTiny), -kTiny, {2, 2, 0.5f, kTiny}, {1, 2}, 1,
       {1, 1, 2, kTiny}, -1},
      // Pivot order 2, 3, 1 by the scaled candidates.
      {__LINE__, 3, {1, 0, 0, 0, 0, 2, 0, 4, 0}, {1, 0, 0, 0, 0, 0.25f, 0, 0.5f, 0}, -8, -8,
       {1, 0, 0, 0, 4, 0, 0, 0, 2}, {1, 3, 3}, -1, {1, 0, 0, 0, 4, 0, 0, 0, 2}, -1},
      // The update rounds the product to a Real, then the difference: 2 - 1;
      // the loop form rounds the difference once: 2 - (1 + 2^-24 - 2^-47).
      {__LINE__, 2, {1, kUp, kDown, 2}, {}, 1, kDown, {1, kUp, kDown, 1}, {1, 2}, 1, {1, kUp, kDown, kDown}, 1},
      // The empty matrix.
      {__LINE__, 0, {}, {}, 1, 1, {}, {}, 1, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    const rt::Matrix<Real> a = mat(c.n, c.a);
    EXPECT_EQ(num::det(a), c.det);
    EXPECT_EQ(num::det_crout(a), c.det_crout);
    if (!c.inverse.empty()) {
      rt::Matrix<Real> inv(c.n, c.n);
      num::matinv(a, inv);
      const rt::Matrix<Real> expected = mat(c.n, c.inverse);
      for (int j = 1; j <= c.n; ++j)
        for (int i = 1; i <= c.n; ++i) EXPECT_EQ(inv(i, j), expected(i, j)) << i << "," << j;
    }

    rt::Matrix<Real> lu = a;
    rt::Vector<rt::Integer> indx(c.n);
    Real d = 0;
    num::ludcmp(lu, indx, d);
    EXPECT_EQ(d, c.parity);
    const rt::Matrix<Real> lu_expected = mat(c.n, c.lu);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(indx(i), c.indx[std::size_t(i - 1)]) << i;
      for (int j = 1; j <= c.n; ++j) EXPECT_EQ(lu(i, j), lu_expected(i, j)) << i << "," << j;
    }

    rt::Matrix<Real> crout(c.n, c.n);
    num::ludcmp_crout(a, crout, d);
    EXPECT_EQ(d, c.parity_crout);
    const rt::Matrix<Real> crout_expected = mat(c.n, c.lu_crout);
    for (int j = 1; j <= c.n; ++j)
      for (int i = 1; i <= c.n; ++i) EXPECT_EQ(crout(i, j), crout_expected(i, j)) << i << "," << j;
    EXPECT_EQ(units.results(), "");
  }
}

TEST(Lu, EmptyMatrixInverseWritesNothing) {
  rt::Matrix<Real> a(0, 0), inv(0, 0);
  num::matinv(a, inv);  // bounds-checked builds would abort on any access
  SUCCEED();
}

// The inverse may overwrite its own argument.
TEST(Lu, InverseInPlace) {
  rt::Matrix<Real> a = mat(2, {0, 2, 4, 0});
  num::matinv(a, a);
  EXPECT_EQ(a(1, 1), 0.0f);
  EXPECT_EQ(a(1, 2), 0.25f);
  EXPECT_EQ(a(2, 1), 0.5f);
  EXPECT_EQ(a(2, 2), 0.0f);
}

// A row of zeros stops the array form before any elimination, whatever the
// other rows hold (here the first two rows alone would give a zero pivot).
TEST(Lu, RowOfZerosStops) {
  const rt::Matrix<Real> a = mat(3, {1, 1, 1, 1, 1, 1, 0, 0, 0});
  const std::string line = " nrerror: singular matrix in ludcmp\r\n";
  {
    test::CapturedUnits units;
    rt::Matrix<Real> inv(3, 3);
    EXPECT_STOP(num::matinv(a, inv), "program terminated by nrerror");
    EXPECT_EQ(units.results(), line);
    EXPECT_EQ(units.console(), "");
  }
  {
    test::CapturedUnits units;
    EXPECT_STOP(num::det(a), "program terminated by nrerror");
    EXPECT_EQ(units.results(), line);
  }
}

// A NaN is not taken for a row of zeros: it reaches the results.
TEST(Lu, NaNPropagates) {
  test::CapturedUnits units;
  const rt::Matrix<Real> a = mat(2, {1, 2, std::numeric_limits<Real>::quiet_NaN(), 0});
  EXPECT_TRUE(std::isnan(num::det(a)));
  rt::Matrix<Real> inv(2, 2);
  num::matinv(a, inv);
  EXPECT_TRUE(std::isnan(inv(1, 1)));
  EXPECT_EQ(units.results(), "");
}

TEST(Lu, SizeChecksStop) {
  test::CapturedUnits units;
  rt::Matrix<Real> a(2, 2);
  rt::Vector<rt::Integer> indx(3);
  rt::Vector<Real> b(2);
  Real d;
  EXPECT_STOP(num::ludcmp(a, indx, d), "program terminated by assert_eq3");
  EXPECT_STOP(num::lubksb(a, indx, b), "program terminated by assert_eq3");
  EXPECT_EQ(units.console(), test::records({" nrerror: an assert_eq failed with this tag:ludcmp",
                                            " nrerror: an assert_eq failed with this tag:lubksb"}));
}

// The loop form reports every row of zeros and goes on: for rows (1, 2) and
// (0, 0) the second column finds no candidate, keeps the first column's
// pivot row and so exchanges the rows, giving a zero with a negative sign.
TEST(Lu, CroutRowsOfZerosAreReported) {
  struct Case {
    int line;
    int n;
    std::vector<Real> a;
    int messages;
    bool negative;
  };
  const Case cases[] = {
      {__LINE__, 2, {1, 2, 0, 0}, 1, true},
      {__LINE__, 2, {0, 0, 0, 0}, 2, true},
      // Two exchanges: the rows 1, 2 at the first column, then the rows 2, 3
      // at the third, where no candidate qualifies and row 2 is used again.
      {__LINE__, 3, {0, 0, 0, 1, 2, 3, 0, 0, 0}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    const Real d = num::det_crout(mat(c.n, c.a));
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(std::signbit(d), c.negative);
    std::string expected;
    for (int k = 0; k < c.messages; ++k) expected += " singular matrix.\r\n";
    EXPECT_EQ(units.results(), expected);
  }
}

// A right-hand side whose permuted leading elements are zero: the skipped
// start of the forward pass must not drop a term that is needed.
TEST(Lu, SubstitutionWithLeadingZeros) {
  const rt::Matrix<Real> a = mat(3, {1, 2, 0, 4, 1, 1, 0, 1, 2});
  rt::Matrix<Real> lu = a;
  rt::Vector<rt::Integer> indx(3);
  Real d;
  num::ludcmp(lu, indx, d);
  ASSERT_EQ(indx(1), 2);  // row 2 first, so the permuted right-hand side is (0, 0, 1)
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    rt::Vector<Real> x(3);
    x.fill(0.0f);
    x(k) = 1.0f;
    num::lubksb(lu, indx, x);
    // Column k of the inverse: a x = e_k.
    for (int i = 1; i <= 3; ++i) {
      double s = 0;
      for (int j = 1; j <= 3; ++j) s += double(a(i, j)) * x(j);
      EXPECT_NEAR(s, i == k ? 1.0 : 0.0, 8 * 3 * test::kEps) << i;
    }
  }
}

// Invariants on random well-conditioned matrices of orders 1 to 40, with
// bounds of 8 n eps cond(A) (eps of a Real, cond in the 1-norm).
TEST(Lu, RandomMatrices) {
  test::RandomMatrices gen(20240601);
  test::WorstCase residual, det_error, crout_error;
  for (int n = 1; n <= 40; ++n) {
    for (int rep = 0; rep < 3; ++rep) {
      auto [a, cond] = gen.well_conditioned(n);
      const std::string label = "n=" + std::to_string(n) + " rep=" + std::to_string(rep);
      const double bound = 8.0 * n * test::kEps * cond;

      rt::Matrix<Real> inv(n, n);
      num::matinv(a, inv);
      double worst = 0.0;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          double s = 0.0;
          for (int k = 1; k <= n; ++k) s += double(inv(i, k)) * a(k, j);
          worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
      residual.add(worst, bound, label);

      const test::Reference ref(test::to_double(a));
      const Real d = num::det(a);
      det_error.add(std::fabs(d - ref.det) / std::fabs(ref.det), bound, label);
      crout_error.add(std::fabs(double(num::det_crout(a)) - d) / std::fabs(d), bound, label);
    }
  }
  EXPECT_LE(residual.worst(), 1.0) << "matinv(A) A - I: " << residual.summary();
  EXPECT_LE(det_error.worst(), 1.0) << "det against the reference: " << det_error.summary();
  EXPECT_LE(crout_error.worst(), 1.0) << "det_crout against det: " << crout_error.summary();
  std::printf("matinv residual: %s\ndet: %s\ndet_crout: %s\n", residual.summary().c_str(),
              det_error.summary().c_str(), crout_error.summary().c_str());
}

// Inverses large enough to spread their column solves (orders with a
// remainder in every split), with a NaN, an infinity or subnormal entries,
// and the log-determinant that shares their factor: the same bits at every
// worker count. A row of zeros stops once, from the calling thread.
TEST(Lu, InverseBitsEqualAtAllWorkers) {
  struct Row {
    int line;
    int n;
    int i, j;  // the element changed, (0, 0) for none
    Real value;
  };
  const Real nan = std::numeric_limits<Real>::quiet_NaN(), inf = std::numeric_limits<Real>::infinity();
  const Row rows[] = {
      {__LINE__, 128, 0, 0, 0},     {__LINE__, 131, 0, 0, 0},    {__LINE__, 200, 0, 0, 0},
      {__LINE__, 131, 5, 9, nan},   {__LINE__, 131, 60, 2, inf}, {__LINE__, 131, 3, 3, -inf},
      {__LINE__, 131, 7, 1, std::numeric_limits<Real>::denorm_min()}, {__LINE__, 131, 40, 41, -3e-39f},
  };
  test::RandomMatrices gen(77);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    rt::Matrix<Real> a = gen.well_conditioned(row.n).first;
    if (row.i > 0) a(row.i, row.j) = row.value;
    test::expect_same_bits_at_worker_counts([&] {
      std::string bits;
      rt::Matrix<Real> inv(row.n, row.n);
      num::matinv(a, inv);
      test::append_bits(bits, inv);
      const num::LogDet ld = num::log_det(a);
      test::append_bits(bits, ld.log_abs);
      test::append_bits(bits, ld.sign);
      return bits;
    });
  }
  rt::Matrix<Real> a = gen.well_conditioned(130).first;
  for (int j = 1; j <= 130; ++j) a(33, j) = 0.0f;
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    num::set_worker_count(workers);
    test::CapturedUnits units;
    rt::Matrix<Real> inv(130, 130);
    EXPECT_STOP(num::matinv(a, inv), "program terminated by nrerror");
    EXPECT_EQ(units.results(), " nrerror: singular matrix in ludcmp\r\n");
  }
  num::set_worker_count(0);
}

}  // namespace

namespace {

// The loop form's running sums are Reals rounded after each subtraction: a
// double accumulator rounded once gives -0x1.6e41aep-2 here.
TEST(Lu, CroutRoundsItsRunningSumAfterEachTerm) {
  const Real rows[3][3] = {{0.4f, Real(5.0 / 7), Real(2.0 / 3)},
                           {0.8f, Real(8.0 / 3), 2.0f},
                           {Real(7.0 / 3), Real(1.0 / 7), 1.0f}};
  rt::Matrix<Real> a(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
  EXPECT_EQ(num::det_crout(a), -0x1.6e41b4p-2f);
}

}  // namespace

namespace {

// ln |det| and the sign from the factor, against determinants known exactly.
TEST(LogDet, SignAndLogarithmOfSmallDeterminants) {
  const double inf = std::numeric_limits<double>::infinity();
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const double nan_d = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    int line;
    int n;
    std::vector<Real> a;
    double log_abs;
    int sign;
    double value;  // NaN when value() must be NaN
  };
  const Row rows[] = {
      {__LINE__, 0, {}, 0.0, 1, 0.0},
      {__LINE__, 1, {4}, std::log(4.0), 1, std::log(4.0)},
      {__LINE__, 1, {-0.5f}, std::log(0.5), -1, nan_d},
      // One exchange and positive pivots: negative determinant.
      {__LINE__, 2, {0, 1, 1, 0}, 0.0, -1, nan_d},
      // Two negative pivots, no exchange: det = 6.
      {__LINE__, 2, {-2, 0, 0, -3}, std::log(6.0), 1, std::log(6.0)},
      // Pivots 1, 4, 2 after exchanges: det = -8.
      {__LINE__, 3, {1, 0, 0, 0, 0, 2, 0, 4, 0}, std::log(8.0), -1, nan_d},
      // A zero pivot, which the factor replaces by 1e-20: singular, unlike det.
      {__LINE__, 2, {2, 2, 1, 1}, -inf, 0, -inf},
      {__LINE__, 2, {1, 2, nan, 0}, nan_d, 0, nan_d},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const num::LogDet ld = num::log_det(mat(r.n, r.a));
    // Equal, both -inf, or both NaN.
    const auto same = [](double got, double want) {
      return std::isnan(want) ? std::isnan(got) : (got == want || std::fabs(got - want) <= 1e-15);
    };
    EXPECT_TRUE(same(ld.log_abs, r.log_abs)) << ld.log_abs;
    EXPECT_EQ(ld.sign, r.sign);
    EXPECT_TRUE(same(ld.value(), r.value)) << ld.value();
  }
  // The row of zeros stops as det does.
  test::CapturedUnits units;
  EXPECT_STOP(num::log_det(mat(2, {1, 1, 0, 0})), "program terminated by nrerror");
  EXPECT_EQ(units.results(), " nrerror: singular matrix in ludcmp\r\n");
}

// On random matrices the logarithm agrees with the rounded pivot product of
// det; scaled by 1e-8 or 1e8, a 21 x 21 matrix has a determinant outside the
// Real range (det gives 0 or infinity), and the logarithm still agrees with
// the double-precision reference.
TEST(LogDet, AgreesWithThePivotProductAndLeavesTheRealRange) {
  test::RandomMatrices gen(20240917);
  test::WorstCase small, scaled;
  for (int n = 1; n <= 12; ++n) {
    auto [a, cond] = gen.well_conditioned(n);
    const Real d = num::det(a);
    const num::LogDet ld = num::log_det(a);
    EXPECT_EQ(ld.sign, d < 0 ? -1 : 1) << n;
    small.add(std::fabs(ld.log_abs - std::log(std::fabs(double(d)))), 2.0 * n * test::kEps, "n=" + std::to_string(n));
  }
  EXPECT_LE(small.worst(), 1.0) << small.summary();

  const int n = 21;
  for (int rep = 0; rep < 3; ++rep) {
    auto [a, cond] = gen.well_conditioned(n);
    for (double scale : {1e-8, 1e8}) {
      rt::Matrix<Real> s(n, n);
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) s(i, j) = Real(double(a(i, j)) * scale);
      const Real d = num::det(s);
      EXPECT_TRUE(d == 0.0f || std::isinf(d)) << d;
      const test::Reference ref(test::to_double(s));
      const num::LogDet ld = num::log_det(s);
      EXPECT_EQ(ld.sign, ref.det < 0 ? -1 : 1);
      // ln |det| is about -390 or +390; its error is that of the det's relative error.
      scaled.add(std::fabs(ld.log_abs - std::log(std::fabs(ref.det))), 8.0 * n * test::kEps * cond,
                 "scale " + std::to_string(scale) + " rep " + std::to_string(rep));
    }
  }
  EXPECT_LE(scaled.worst(), 1.0) << scaled.summary();
}

}  // namespace
