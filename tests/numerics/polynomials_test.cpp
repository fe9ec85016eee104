/*
 * Tests the polynomial routines in num: scalar evaluation at real, double and complex points,
 * masked and vector evaluation, synthetic division and roots of unity. Documented cases check
 * exact values. Independent reference forms built on madd, which rounds each step from double to
 * Real, are then compared bit for bit with the library on seeded random data. Counters also
 * require the library to differ from plain Horner or plain division somewhere, so the exact
 * matches really test the block schemes. The vector tests check which scheme each combination of
 * lengths selects, and the roots tests check accuracy, wrap-around, empty results and NaN results.
 */
#include "numerics/polynomials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "library_stops.hpp"

#include "support/array_values.hpp"

namespace {

using test::values_of;
using test::vec;

using rt::Complex;
using rt::Integer;
using rt::Real;

// Each case records __LINE__ so SCOPED_TRACE names the failing row. Coefficients run from the
// constant term up: nine ones at 2 give 2^9 - 1 = 511, seventeen ones at -1 alternate to 1, and no
// coefficients give 0.
TEST(Polynomials, DocumentedCases) {
  struct Case {
    int line;
    Real got, expected;
  };
  const Case cases[] = {
      {__LINE__, num::poly_eval_r(2.0f, vec<Real>({1, 1, 1, 1, 1, 1, 1, 1, 1})), 511.0f},
      {__LINE__, num::poly_eval_r(1.0f, vec<Real>({2, -3, 1})), 0.0f},
      {__LINE__, num::poly_eval_r(3.0f, vec<Real>({})), 0.0f},
      {__LINE__, num::poly_eval_r(3.0f, vec<Real>({-4})), -4.0f},
      {__LINE__, num::poly_eval_r(-1.0f, vec<Real>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})), 1.0f},
      {__LINE__, Real(num::poly_eval_d(2.0, vec<double>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}))), 1023.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.got, c.expected);
  }
  // At i: 1 + i^2 + 2 i^8 = 1 - 1 + 2 = 2, exact in float.
  EXPECT_EQ(num::poly_eval_rc(Complex(0.0f, 1.0f), vec<Real>({1, 0, 1, 0, 0, 0, 0, 0, 2})), Complex(2.0f, 0.0f));
  EXPECT_EQ(num::poly_eval_c(Complex(0.0f, 1.0f), vec<Complex>({{1, 0}, {0, 0}, {1, 0}})), Complex(0.0f, 0.0f));

  rt::Vector<Real> masked(3);
  // Masked-out positions are set to 0 and kept in place; with p(x) = x the kept points give 1 and
  // 3.
  num::poly_eval_masked_rv(vec<Real>({1, 2, 3}), vec<Real>({0, 1}), vec<rt::Logical>({1, 0, 1}), masked);
  EXPECT_EQ(values_of(masked), (std::vector<Real>{1.0f, 0.0f, 3.0f}));
  rt::Vector<double> masked_d(4);
  // Any nonzero Logical counts as true: 7 and -1 select points 2 and 4, where 1 + x gives 3 and 5.
  num::poly_eval_masked_dv(vec<double>({1, 2, 3, 4}), vec<double>({1, 1}), vec<rt::Logical>({0, 7, 0, -1}), masked_d);
  EXPECT_EQ(values_of(masked_d), (std::vector<double>{0.0, 3.0, 0.0, 5.0}));

  rt::Vector<Real> u(3);
  // Coefficients here run from the highest power down: 1, -3 + 1*1 = -2, 2 + 1*(-2) = 0, so the
  // last element is p(1).
  num::synthetic_division_r(vec<Real>({1, -3, 2}), 1.0f, u);
  EXPECT_EQ(values_of(u), (std::vector<Real>{1.0f, -2.0f, 0.0f}));
  rt::Vector<Real> untouched{-7.0f};
  // An empty input into an empty section must write nothing, leaving the single element at -7.
  num::synthetic_division_r(vec<Real>({}), 1.0f, untouched.section(1, 0));
  EXPECT_EQ(untouched(1), -7.0f);
}

// Independent level-by-level forms of the halving and pairing schemes, in
// double precision rounded at each stated step; complex products as
// (pr - qs) + i(ps + qr).
Real madd(Real a, Real b, Real c) { return Real(double(a) + double(b) * c); }  // a + b c
// Both products are summed in double, and each part is rounded to Real only once, after adding a.
Complex madd(Complex a, Complex b, Complex c) {
  const double re = double(b.real()) * c.real() - double(b.imag()) * c.imag();
  const double im = double(b.real()) * c.imag() + double(b.imag()) * c.real();
  return Complex(Real(a.real() + re), Real(a.imag() + im));
}
// Squaring goes through madd with a zero addend, so it rounds exactly as the other steps do.
template <class T>
T square(T x) {
  return madd(T(0), x, x);
}

// Nine coefficients: pairs (c1 + x c2, ..., c9 + x 0), then with x^2, x^4, x^8.
template <class T>
T halving_9(const std::vector<T>& c, T x) {
  std::vector<T> w(c);
  T pow = x;
  // With 9 coefficients the count goes 9, 5, 3, 2, 1 while pow goes x, x^2, x^4, x^8.
  for (std::size_t m = 9; m > 1;) {
    w.resize(m + 1, T(0));
    // Pads an odd count with a zero, so the last pair is c + pow*0.
    w[m] = T(0);
    std::vector<T> next;
    for (std::size_t i = 0; i < (m + 1) / 2; ++i) next.push_back(madd(w[2 * i], pow, w[2 * i + 1]));
    m = next.size();
    w = next;
    pow = square(pow);
  }
  return w[0];
}

template <class T>
T horner(const std::vector<T>& c, T x) {
  T r = c.back();
  // Needs a nonempty c, because c.back() is read first; i runs from size-2 down to 0.
  for (std::size_t i = c.size() - 1; i-- > 0;) r = madd(c[i], x, r);
  return r;
}

// Nine elements: pair terms a(2k) + a(2k-1) b divided plainly by b^2 (4 < 8),
// odd terms a(2k+1) + b u(2k).
template <class T>
std::vector<T> pairing_9(const std::vector<T>& a, T b) {
  std::vector<T> p(4), q(4), u(9);
  for (int k = 0; k < 4; ++k) p[k] = madd(a[std::size_t(2 * k + 1)], a[std::size_t(2 * k)], b);
  const T bb = square(b);
  q[0] = p[0];
  // q[k] equals u[2k+1]: for example, u[3] = a[3] + b(a[2] + b u[1]) = p[1] + b^2 u[1].
  for (int k = 1; k < 4; ++k) q[k] = madd(p[k], bb, q[k - 1]);
  u[0] = a[0];
  for (int k = 1; k <= 4; ++k) u[std::size_t(2 * k - 1)] = q[std::size_t(k - 1)];
  for (int k = 1; k <= 4; ++k) u[std::size_t(2 * k)] = madd(a[std::size_t(2 * k)], b, u[std::size_t(2 * k - 1)]);
  return u;
}

// Eighteen elements: two levels of pairing, the inner one the nine-element
// scheme above on the pair terms with b^2.
template <class T>
std::vector<T> pairing_18(const std::vector<T>& a, T b) {
  std::vector<T> p(9), u(18);
  // Nine pair terms cover all 18 inputs.
  for (std::size_t k = 0; k < 9; ++k) p[k] = madd(a[2 * k + 1], a[2 * k], b);
  const std::vector<T> q = pairing_9(p, square(b));
  u[0] = a[0];
  for (std::size_t k = 1; k <= 9; ++k) u[2 * k - 1] = q[k - 1];
  // Even positions stop at 16, because u[18] is out of range.
  for (std::size_t k = 1; k <= 8; ++k) u[2 * k] = madd(a[2 * k], b, u[2 * k - 1]);
  return u;
}

template <class T>
std::vector<T> plain_division(const std::vector<T>& a, T b) {
  // Needs a nonempty a, because a[0] is read unconditionally.
  std::vector<T> u(a.size());
  u[0] = a[0];
  for (std::size_t j = 1; j < a.size(); ++j) u[j] = madd(a[j], b, u[j - 1]);
  return u;
}

// Uniform in [-1, 1), drawn separately for each complex part.
template <class T>
T random_value(std::mt19937& gen);
template <>
Real random_value<Real>(std::mt19937& gen) {
  return std::uniform_real_distribution<float>(-1.0f, 1.0f)(gen);
}
template <>
Complex random_value<Complex>(std::mt19937& gen) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  return Complex(unit(gen), unit(gen));
}

// Runs fifty trials from seed 17 on 9 and 18 random coefficients. Each trial compares eval with
// halving_9, and divide with pairing_9 and pairing_18.
template <class T>
void check_block_schemes(T (*eval)(T, rt::VectorView<const T>),
                         void (*divide)(rt::VectorView<const T>, T, rt::VectorView<T>)) {
  std::mt19937 gen(17);
  int eval_differs = 0, division_differs = 0;
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<T> c(9);
    for (auto& ck : c) ck = random_value<T>(gen);
    const T x = random_value<T>(gen);
    const rt::Vector<T> coeffs = vec(c);
    const T value = eval(x, coeffs);
    EXPECT_EQ(value, halving_9(c, x));
    // The bool adds 0 or 1; at least one difference from Horner is required after all trials.
    eval_differs += value != horner(c, x);
    rt::Vector<T> u(9);
    divide(coeffs, x, u);
    EXPECT_EQ(values_of(u), pairing_9(c, x));
    division_differs += values_of(u) != plain_division(c, x);
    // Two levels: the squared point passed down is itself a rounded value.
    std::vector<T> c18(18);
    for (auto& ck : c18) ck = random_value<T>(gen);
    rt::Vector<T> u18(18);
    divide(vec(c18), x, u18);
    EXPECT_EQ(values_of(u18), pairing_18(c18, x));
  }
  EXPECT_GT(eval_differs, 0);
  EXPECT_GT(division_differs, 0);
}

TEST(Polynomials, BlockSchemesRoundAsStated) {
  {
    SCOPED_TRACE("Real");
    check_block_schemes<Real>(num::poly_eval_r, num::synthetic_division_r);
  }
  {
    SCOPED_TRACE("Complex");
    check_block_schemes<Complex>(num::poly_eval_c, num::synthetic_division_c);
  }
  // Real coefficients in complex arithmetic: the same halving with zero
  // imaginary parts.
  std::mt19937 gen(4);
  std::vector<Real> c(12);
  for (auto& ck : c) ck = random_value<Real>(gen);
  const Complex x = random_value<Complex>(gen);
  std::vector<Complex> cc(c.begin(), c.end());
  // Twelve real coefficients, widened to complex with zero imaginary parts, must give
  // bit-identical results.
  EXPECT_EQ(num::poly_eval_rc(x, vec(c)), num::poly_eval_c(x, vec(cc)));
}

// The vector form takes Horner's rule over the whole vector when there are
// fewer than 8 coefficients or fewer coefficients than points, and the
// halving scheme at each point otherwise: 9 coefficients at 9 points halve,
// at 10 points they do not.
TEST(Polynomials, VectorFormChoosesByLengths) {
  std::mt19937 gen(23);
  int branches_differ = 0;
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<Real> c(9), x(10);
    for (auto& v : c) v = random_value<Real>(gen);
    for (auto& v : x) v = random_value<Real>(gen);
    const rt::Vector<Real> coeffs = vec(c), points = vec(x);
    rt::Vector<Real> nine(9), ten(10);
    // Nine points and nine coefficients select halving; all ten points select Horner.
    num::poly_eval_rv(points.section(1, 9), coeffs, nine);
    num::poly_eval_rv(points, coeffs, ten);
    for (Integer j = 1; j <= 9; ++j) {
      EXPECT_EQ(nine(j), halving_9(c, x[std::size_t(j - 1)])) << j;
      EXPECT_EQ(ten(j), horner(c, x[std::size_t(j - 1)])) << j;
      // A positive count shows the two branches really round differently.
      branches_differ += nine(j) != ten(j);
    }
    // Masked: the choice follows the packed length (9 of the 10 points).
    rt::Vector<rt::Logical> mask(10);
    mask.fill(1);
    mask(10) = 0;
    rt::Vector<Real> packed(10);
    // Nine true mask entries give a packed length of 9, so the results match the halving branch.
    num::poly_eval_masked_rv(points, coeffs, mask, packed);
    for (Integer j = 1; j <= 9; ++j) EXPECT_EQ(packed(j), nine(j)) << j;
    EXPECT_EQ(packed(10), 0.0f);
  }
  EXPECT_GT(branches_differ, 0);
  rt::Vector<Real> zero(2);
  // With no coefficients every point evaluates to 0.
  num::poly_eval_rv(vec<Real>({1, 2}), vec<Real>({}), zero);
  EXPECT_EQ(values_of(zero), (std::vector<Real>{0.0f, 0.0f}));
  rt::Vector<double> d(3);
  // 1 + x^2 at 1, 2, 3 gives 2, 5, 10.
  num::poly_eval_dv(vec<double>({1, 2, 3}), vec<double>({1, 0, 1}), d);
  EXPECT_EQ(values_of(d), (std::vector<double>{2.0, 5.0, 10.0}));
}

TEST(Polynomials, MaskOfAnotherLengthStops) {
  rt::Vector<Real> x{1, 2, 3}, c{1, 1}, r(3);
  rt::Vector<double> xd{1, 2}, cd{1}, rd(2);
  rt::Vector<rt::Logical> mask{1, 1};
  r.fill(5.0f);
  test::expect_size_stop([&] { num::poly_eval_masked_rv(x, c, mask, r); }, "poly_eval_masked_rv");
  // The element still holds 5, so the stop comes before anything is written.
  EXPECT_EQ(r(1), 5.0f);
  rt::Vector<rt::Logical> long_mask{1, 1, 1};
  // A mask longer than the points stops as well.
  test::expect_size_stop([&] { num::poly_eval_masked_dv(xd, cd, long_mask, rd); }, "poly_eval_masked_dv");
}

TEST(RootsOfUnity, AroundTheCircle) {
  struct Case {
    int line;
    Integer n, nn;
  };
  // nn may exceed n, which wraps past a full turn; a negative n turns the angle the other way.
  const Case cases[] = {{__LINE__, 4, 4}, {__LINE__, 4, 9}, {__LINE__, 7, 30}, {__LINE__, 1, 3},
                        {__LINE__, 360, 360}, {__LINE__, -6, 7}, {__LINE__, 5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Vector<Complex> r(c.nn);
    num::roots_of_unity(c.n, c.nn, r);
    EXPECT_EQ(r(1), Complex(1.0f, 0.0f));
    for (Integer j = 1; j <= c.nn; ++j) {
      const double angle = 2.0 * M_PI * (j - 1) / c.n;
      // Integer division keeps the tolerance at 2e-6 up to j = 31, then widens it for later
      // product-built elements: at j = 360, 22 * 2e-6.
      EXPECT_NEAR(r(j).real(), std::cos(angle), 2e-6 * std::max(1, j / 16)) << j;
      EXPECT_NEAR(r(j).imag(), std::sin(angle), 2e-6 * std::max(1, j / 16)) << j;
    }
  }
  // (4, 4) within 1e-6 of 1, i, -1, -i; element 5 of (4, 9) close to 1 again.
  rt::Vector<Complex> four(5);
  num::roots_of_unity(4, 5, four);
  const Complex expected[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (Integer j = 1; j <= 5; ++j) EXPECT_LT(std::abs(four(j) - expected[j - 1]), 1e-6f) << j;
  // Element 2 comes from the cosine and sine of theta, element 4 as the
  // product r(3) r(2), element 6 as r(5) r(2).
  rt::Vector<Complex> seven(7);
  num::roots_of_unity(7, 7, seven);
  // theta is the float constant divided by 7 in double and then rounded to Real; element 2 must
  // match its cosine and sine bit for bit.
  const Real theta = Real(double(6.2831855f) / 7);
  EXPECT_EQ(seven(2), Complex(Real(std::cos(double(theta))), Real(std::sin(double(theta)))));
  // Products must round exactly as in madd: each part summed in double, then rounded once.
  EXPECT_EQ(seven(4), madd(Complex(0, 0), seven(3), seven(2)));
  EXPECT_EQ(seven(6), madd(Complex(0, 0), seven(5), seven(2)));
}

TEST(RootsOfUnity, NoElementsOrNoRoots) {
  rt::Vector<Complex> r(3);
  r.fill(Complex(9.0f, 9.0f));
  // A count of zero or less must leave every element at its marker.
  num::roots_of_unity(4, 0, r);
  num::roots_of_unity(4, -2, r);
  for (Integer j = 1; j <= 3; ++j) EXPECT_EQ(r(j), Complex(9.0f, 9.0f));
  // n = 0: there are no such roots; every element is (NaN, NaN).
  num::roots_of_unity(0, 3, r);
  for (Integer j = 1; j <= 3; ++j) EXPECT_TRUE(std::isnan(r(j).real()) && std::isnan(r(j).imag())) << j;
}

}  // namespace
