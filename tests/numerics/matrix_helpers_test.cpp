#include "numerics/matrix_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dense_reference.hpp"
#include "support/support.hpp"

namespace {

using rt::Integer;
using rt::Real;

rt::Matrix<Real> mat(int rows, int cols, const std::vector<Real>& row_major) {
  return test::from_rows(rows, cols, row_major);
}

// Integer-valued test entries, so that every product and sum below is exact.
rt::Matrix<Real> counting(int rows, int cols, int offset) {
  rt::Matrix<Real> a(rows, cols);
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= rows; ++i) a(i, j) = Real((offset + 3 * i + 7 * j) % 11 - 5);
  return a;
}

void expect_matrix(const rt::Matrix<Real>& got, const rt::Matrix<Real>& want) {
  ASSERT_EQ(got.rows(), want.rows());
  ASSERT_EQ(got.cols(), want.cols());
  for (int j = 1; j <= want.cols(); ++j)
    for (int i = 1; i <= want.rows(); ++i) EXPECT_EQ(got(i, j), want(i, j)) << "(" << i << "," << j << ")";
}

// Product in double, exact for the integer-valued matrices used here.
rt::Matrix<Real> multiply(const rt::Matrix<Real>& a, const rt::Matrix<Real>& b) {
  rt::Matrix<Real> c(a.rows(), b.cols());
  for (int j = 1; j <= b.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i) {
      double s = 0;
      for (int k = 1; k <= a.cols(); ++k) s += double(a(i, k)) * b(k, j);
      c(i, j) = Real(s);
    }
  return c;
}

rt::Matrix<Real> transpose(const rt::Matrix<Real>& a) {
  rt::Matrix<Real> t(a.cols(), a.rows());
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i) t(j, i) = a(i, j);
  return t;
}

TEST(Helpers, IdentityDiagonalDyadic) {
  rt::Matrix<Real> r(3, 3);  // NaN-filled: every element must be written
  num::identity_matrix(3, r);
  expect_matrix(r, mat(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
  rt::Matrix<Real> empty(0, 0);
  num::identity_matrix(0, empty);
  num::identity_matrix(-1, empty);

  rt::Matrix<Real> d(3, 3);
  num::diag_matrix(rt::Vector<Real>{2, -1, 0.5f}, d);
  expect_matrix(d, mat(3, 3, {2, 0, 0, 0, -1, 0, 0, 0, 0.5f}));

  rt::Matrix<Real> p(2, 3);
  num::dyadic_product(rt::Vector<Real>{1, -2}, rt::Vector<Real>{3, 4, 0.1f}, p);
  expect_matrix(p, mat(2, 3, {3, 4, 0.1f, -6, -8, -0.2f}));
}

// Only the length of x counts.
TEST(Helpers, Hadamard) {
  rt::Vector<Real> r(2);
  num::hadamard_v(rt::Vector<Real>{2, 3}, rt::Vector<Real>{5, -1, 99}, r);
  EXPECT_EQ(r(1), 10.0f);
  EXPECT_EQ(r(2), -3.0f);
}

// The three kinds of sums: trace rounds its running sum to a Real, the
// absolute sums accumulate in double and round once. 2^24 + 1 is not a Real.
TEST(Helpers, SumsAndTrace) {
  constexpr Real big = 16777216.0f;
  EXPECT_EQ(num::trace(mat(3, 3, {big, 9, 9, 9, 1, 9, 9, 9, 1})), big);
  EXPECT_EQ(num::abs_sum_v(rt::Vector<Real>{big, -1, 1}), big + 2);
  EXPECT_EQ(num::abs_sum_m(mat(1, 3, {big, -1, 1})), big + 2);
  EXPECT_EQ(num::abs_sum_v(rt::Vector<Real>(0)), 0.0f);
  EXPECT_EQ(num::trace(rt::Matrix<Real>(0, 0)), 0.0f);

  test::CapturedUnits units;
  EXPECT_TRUE(std::isnan(num::trace(rt::Matrix<Real>(2, 3))));
  EXPECT_EQ(units.aux(), " erreur dans trace\r\n");
  EXPECT_EQ(units.results(), "");
}

TEST(VecVech, TwoByTwo) {
  const rt::Matrix<Real> a = mat(2, 2, {1, 2, 3, 4});  // A(1,1)=1, A(1,2)=2, A(2,1)=3, A(2,2)=4
  rt::Vector<Real> vec(4), vech(3);
  num::vectorize(a, vec);
  num::half_vectorize(a, vech);
  const Real vec_expected[] = {1, 3, 2, 4}, vech_expected[] = {1, 3, 4};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(vec(k), vec_expected[k - 1]) << k;
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(vech(k), vech_expected[k - 1]) << k;

  rt::Matrix<Real> l(3, 4), dt(3, 4);
  num::elimination_matrix(2, l);
  num::duplication_matrix_t(2, dt);
  expect_matrix(l, mat(3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  expect_matrix(dt, mat(3, 4, {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1}));
}

// For orders 1 to 6: Ln Dn = I; Dn vech(S) = vec(S) for a symmetric S;
// Ln vec(A) = vech(A) for any A.
TEST(VecVech, DuplicationAndElimination) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const int nh = n * (n + 1) / 2;
    rt::Matrix<Real> l(nh, n * n), dt(nh, n * n);
    num::elimination_matrix(n, l);
    num::duplication_matrix_t(n, dt);
    const rt::Matrix<Real> d = transpose(dt);
    const rt::Matrix<Real> ld = multiply(l, d);
    for (int j = 1; j <= nh; ++j)
      for (int i = 1; i <= nh; ++i) EXPECT_EQ(ld(i, j), i == j ? 1.0f : 0.0f) << i << "," << j;

    const rt::Matrix<Real> a = counting(n, n, n);
    rt::Matrix<Real> s(n, n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) s(i, j) = Real(double(a(i, j)) + a(j, i));
    rt::Matrix<Real> vec_s(n * n, 1), vech_s(nh, 1), vec_a(n * n, 1), vech_a(nh, 1);
    num::vectorize(s, vec_s.column(1));
    num::half_vectorize(s, vech_s.column(1));
    num::vectorize(a, vec_a.column(1));
    num::half_vectorize(a, vech_a.column(1));
    expect_matrix(multiply(d, vech_s), vec_s);
    expect_matrix(multiply(l, vec_a), vech_a);
  }
}

TEST(Kronecker, Layouts) {
  rt::Vector<Real> x{2, -1}, y{1, 3, 5};
  rt::Vector<Real> xy(6);
  num::kron_vv(x, y, xy);
  const Real xy_expected[] = {2, 6, 10, -1, -3, -5};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(xy(k), xy_expected[k - 1]) << k;

  const rt::Matrix<Real> b = mat(3, 2, {1, 2, 3, 4, 5, 6});
  rt::Matrix<Real> xb(6, 2);
  num::kron_vm(x, b, xb);
  expect_matrix(xb, mat(6, 2, {2, 4, 6, 8, 10, 12, -1, -2, -3, -4, -5, -6}));

  const rt::Matrix<Real> a = mat(2, 2, {1, 2, 3, 4});
  rt::Matrix<Real> ay(6, 2);
  num::kron_mv(a, y, ay);
  expect_matrix(ay, mat(6, 2, {1, 2, 3, 6, 5, 10, 3, 4, 9, 12, 15, 20}));

  rt::Matrix<Real> ab(6, 4);
  num::kron_mm(a, b, ab);
  expect_matrix(ab, mat(6, 4, {1, 2, 2, 4, 3, 4, 6, 8, 5, 6, 10, 12,  //
                               3, 6, 4, 8, 9, 12, 12, 16, 15, 18, 20, 24}));

  // A 1 x 1 factor: s B, and A (x) (1) = A.
  rt::Matrix<Real> sb(3, 2), a1(2, 2);
  num::kron_mm(mat(1, 1, {-2}), b, sb);
  expect_matrix(sb, mat(3, 2, {-2, -4, -6, -8, -10, -12}));
  num::kron_mm(a, mat(1, 1, {1}), a1);
  expect_matrix(a1, a);
}

// vec(A X B) = (B' (x) A) vec(X) for operands of unequal shapes, which pins
// every block offset of kron_mm; the vector forms agree with kron_mm on
// one-column matrices.
TEST(Kronecker, MixedProductIdentity) {
  const rt::Matrix<Real> a = counting(3, 2, 1), x = counting(2, 4, 2), b = counting(4, 5, 3);
  const rt::Matrix<Real> axb = multiply(multiply(a, x), b);
  rt::Matrix<Real> k(15, 8);
  num::kron_mm(transpose(b), a, k);
  rt::Matrix<Real> vec_x(8, 1), vec_axb(15, 1);
  num::vectorize(x, vec_x.column(1));
  num::vectorize(axb, vec_axb.column(1));
  expect_matrix(multiply(k, vec_x), vec_axb);

  const rt::Matrix<Real> u = counting(3, 1, 4), v = counting(4, 1, 5);
  rt::Matrix<Real> uv(12, 1), uv_mm(12, 1), ub(12, 5), ub_mm(12, 5), bv(16, 5), bv_mm(16, 5);
  num::kron_vv(u.column(1), v.column(1), uv.column(1));
  num::kron_mm(u, v, uv_mm);
  expect_matrix(uv, uv_mm);
  num::kron_vm(u.column(1), b, ub);
  num::kron_mm(u, b, ub_mm);
  expect_matrix(ub, ub_mm);
  num::kron_mv(b, v.column(1), bv);
  num::kron_mm(b, v, bv_mm);
  expect_matrix(bv, bv_mm);
}

// The printout: one record per row, 40 values behind a blank, the rest of a
// long row on further lines without that blank. printf serves as the oracle
// for the fields: every value has an exact 3-decimal form.
TEST(PrintMatrix, TwoBy41) {
  rt::Matrix<Real> a(2, 41);
  for (int j = 1; j <= 41; ++j) {
    a(1, j) = Real(j);
    a(2, j) = Real(-0.125 * j);
  }
  auto field = [](double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%7.3f", v);
    return std::string(buf);
  };
  std::string expected;
  for (int i = 1; i <= 2; ++i) {
    std::string line = " ";
    for (int j = 1; j <= 40; ++j) line += field(a(i, j)) + (j < 40 ? " " : "");
    expected += line + "\r\n" + field(a(i, 41)) + "\r\n";
  }
  test::CapturedUnits units;
  num::print_matrix(a);
  EXPECT_EQ(units.results(), expected);
}

TEST(PrintMatrix, EdgeCases) {
  struct Case {
    int line;
    int rows, cols;
    std::vector<Real> a;
    std::string expected;
  };
  const Case cases[] = {
      {__LINE__, 0, 3, {}, ""},
      {__LINE__, 2, 0, {}, "\r\n\r\n"},
      // Fields that just fit beside the first that overflow, and a tie.
      {__LINE__, 1, 5, {999.999f, 1000, -99.999f, -100, 0.0625f}, " 999.999 ******* -99.999 *******   0.063\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    num::print_matrix(mat(c.rows, c.cols, c.a));
    EXPECT_EQ(units.results(), c.expected);
  }
}

}  // namespace
