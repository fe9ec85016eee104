#include "numerics/poly_roots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "library_stops.hpp"

namespace {

using rt::Complex;
using rt::Integer;
using rt::Real;
using cd = std::complex<double>;

// Reference roots: the eigenvalues of the companion matrix of the polynomial
// c(1) + ... + c(m+1) z^m, found in double precision by the shifted QR
// algorithm on the (already upper Hessenberg) matrix, with Givens rotations,
// Wilkinson shifts and deflation at negligible subdiagonal elements.
std::vector<cd> companion_roots(const std::vector<cd>& c) {
  const int m = int(c.size()) - 1;
  std::vector<std::vector<cd>> h(std::size_t(m), std::vector<cd>(std::size_t(m), 0.0));
  for (int i = 1; i < m; ++i) h[i][i - 1] = 1.0;
  for (int i = 0; i < m; ++i) h[i][m - 1] = -c[std::size_t(i)] / c[std::size_t(m)];
  std::vector<cd> eig;
  const double eps = std::numeric_limits<double>::epsilon();
  for (int hi = m - 1, iter = 0; hi >= 0;) {
    int lo = hi;
    while (lo > 0 && std::abs(h[lo][lo - 1]) > eps * (std::abs(h[lo][lo]) + std::abs(h[lo - 1][lo - 1]))) --lo;
    if (lo == hi) {
      eig.push_back(h[hi][hi]);
      --hi;
      iter = 0;
      continue;
    }
    if (++iter > 500) ADD_FAILURE() << "reference QR did not converge";
    const cd a = h[hi - 1][hi - 1], b = h[hi - 1][hi], cc = h[hi][hi - 1], d = h[hi][hi];
    const cd half = 0.5 * (a + d), disc = std::sqrt(half * half - (a * d - b * cc));
    cd mu = std::abs(half + disc - d) < std::abs(half - disc - d) ? half + disc : half - disc;
    if (iter % 11 == 0) mu += std::abs(h[hi][hi - 1]);  // exceptional shift
    for (int k = lo; k <= hi; ++k) h[k][k] -= mu;
    std::vector<cd> cs(std::size_t(hi + 1)), sn(std::size_t(hi + 1));
    for (int k = lo; k < hi; ++k) {
      const cd x = h[k][k], y = h[k + 1][k];
      const double r = std::hypot(std::abs(x), std::abs(y));
      const cd cv = r == 0 ? cd(1.0) : x / r, sv = r == 0 ? cd(0.0) : y / r;
      cs[k] = cv, sn[k] = sv;
      for (int j = k; j <= hi; ++j) {
        const cd u = h[k][j], v = h[k + 1][j];
        h[k][j] = std::conj(cv) * u + std::conj(sv) * v;
        h[k + 1][j] = -sv * u + cv * v;
      }
    }
    for (int k = lo; k < hi; ++k) {
      for (int i = lo; i <= std::min(k + 2, hi); ++i) {
        const cd u = h[i][k], v = h[i][k + 1];
        h[i][k] = u * cs[k] + v * sn[k];
        h[i][k + 1] = -u * std::conj(sn[k]) + v * std::conj(cs[k]);
      }
    }
    for (int k = lo; k <= hi; ++k) h[k][k] += mu;
  }
  return eig;
}

rt::Vector<Complex> to_vector(const std::vector<Complex>& v) {
  rt::Vector<Complex> out(Integer(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) out(Integer(i + 1)) = v[i];
  return out;
}

rt::Vector<Complex> roots_of(const rt::Vector<Complex>& coefs, rt::Logical polish) {
  rt::Vector<Complex> roots(coefs.size() - 1);
  num::zroots(coefs, roots, polish);
  return roots;
}

// |p(z)| / sum |c(k)| |z|^(k-1), in double precision.
double relative_residual(const rt::Vector<Complex>& c, Complex z) {
  cd value = 0.0;
  double scale = 0.0;
  for (Integer k = c.size(); k >= 1; --k) {
    value = value * cd(z) + cd(c(k));
    scale = scale * std::abs(cd(z)) + std::abs(cd(c(k)));
  }
  return std::abs(value) / scale;
}

// Random polynomials of degree 1 to 12, with complex or real coefficients,
// and real polynomials built from random real roots, solved with and
// without polishing: small residuals, real parts in increasing order, every
// reference root matched. The real-root cleaning keeps only imaginary parts
// within 2e-12 of the real part: a polynomial with real roots only is solved
// on the real axis, so after deflation alone every root has imaginary part
// exactly +0; once a complex root has been divided out of a real polynomial
// the quotient is complex, and its real roots come out with imaginary parts
// of rounding size, below 1e-6 of their modulus.
TEST(Zroots, RandomPolynomialsAgainstCompanionEigenvalues) {
  enum Kind { kComplex, kReal, kRealRoots };
  std::mt19937 gen(20261214);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  double worst_residual = 0.0, worst_match = 0.0;
  int exactly_real = 0, real_in_complex_quotient = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const Kind kind = Kind(trial % 3);
    for (int m = 1; m <= 12; ++m) {
      std::vector<cd> exact(std::size_t(m + 1));
      if (kind == kRealRoots) {
        // (z - r_1) ... (z - r_m) with roots 0.4 apart at least, in double.
        exact.assign(std::size_t(m + 1), 0.0);
        exact[0] = 1.0;
        for (int i = 0; i < m; ++i) {
          const double r = 0.4 * (i - m / 2) + 0.1 * unit(gen);
          for (int k = i + 1; k >= 0; --k) exact[std::size_t(k)] = (k > 0 ? exact[std::size_t(k - 1)] : 0.0) - r * exact[std::size_t(k)];
        }
      } else {
        for (auto& ck : exact) ck = cd(unit(gen), kind == kReal ? 0.0 : unit(gen));
        if (std::abs(exact.back()) < 0.1) exact.back() = 1.0;
      }
      std::vector<Complex> c(exact.size());
      for (std::size_t k = 0; k < c.size(); ++k) c[k] = Complex(Real(exact[k].real()), Real(exact[k].imag()));
      const rt::Vector<Complex> coefs = to_vector(c);
      std::vector<cd> ref = companion_roots(std::vector<cd>(c.begin(), c.end()));
      for (rt::Logical polish : {0, 1}) {
        std::ostringstream where;
        where << "trial " << trial << " degree " << m << " polish " << polish;
        SCOPED_TRACE(where.str());
        const rt::Vector<Complex> roots = roots_of(coefs, polish);
        std::vector<bool> used(ref.size(), false);
        for (Integer k = 1; k <= m; ++k) {
          const double residual = relative_residual(coefs, roots(k));
          // Deflation alone leaves the errors of the quotients in the later
          // roots; polishing against the whole polynomial removes them.
          EXPECT_LT(residual, polish == 1 ? 1e-5 : 1e-4) << "root " << k;
          if (polish == 1) worst_residual = std::max(worst_residual, residual);
          if (k > 1) {
            EXPECT_LE(roots(k - 1).real(), roots(k).real());
          }
          // The nearest reference root not yet matched.
          std::size_t best = 0;
          for (std::size_t r = 0; r < ref.size(); ++r)
            if (!used[r] && (used[best] || std::abs(ref[r] - cd(roots(k))) < std::abs(ref[best] - cd(roots(k)))))
              best = r;
          used[best] = true;
          const double match = std::abs(ref[best] - cd(roots(k))) / std::abs(ref[best]);
          worst_match = std::max(worst_match, match);
          EXPECT_LT(match, 1e-4) << "root " << k << " reference " << ref[best];
          const bool real_root = kind != kComplex && std::abs(ref[best].imag()) < 1e-9 * std::abs(ref[best]);
          if (real_root && kind == kRealRoots && polish == 0) {
            ++exactly_real;
            EXPECT_EQ(roots(k).imag(), 0.0f) << "root " << k;
            EXPECT_FALSE(std::signbit(roots(k).imag())) << "root " << k;
          } else if (real_root) {
            ++real_in_complex_quotient;
            EXPECT_LT(std::abs(roots(k).imag()), 1e-6 * std::abs(roots(k))) << "root " << k;
          }
        }
      }
    }
  }
  EXPECT_GT(exactly_real, 500);
  EXPECT_GT(real_in_complex_quotient, 100);
  std::printf("worst relative residual after polishing %.3g, worst relative distance to the reference %.3g\n", worst_residual,
              worst_match);
}

TEST(Zroots, DegreeZeroAndOne) {
  // One coefficient: no root, nothing written.
  rt::Vector<Complex> constant{Complex(3.0f, 1.0f)};
  rt::Vector<Complex> none(0);
  num::zroots(constant, none, 1);

  struct Case {
    int line;
    Complex c1, c2;
  };
  const Case cases[] = {
      {__LINE__, {-6.0f, 0.0f}, {2.0f, 0.0f}},
      {__LINE__, {1.0f, 2.0f}, {3.0f, -1.0f}},
      {__LINE__, {0.1f, 0.0f}, {0.3f, 0.0f}},
      {__LINE__, {0.0f, 0.0f}, {5.0f, 1.0f}},  // zero constant term: the root 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const cd exact = -cd(c.c1) / cd(c.c2);
    for (rt::Logical polish : {0, 1}) {
      const rt::Vector<Complex> root = roots_of(rt::Vector<Complex>{c.c1, c.c2}, polish);
      EXPECT_LE(std::abs(cd(root(1)) - exact), 4e-7 * std::abs(exact)) << root(1) << " polish " << polish;
    }
  }
  // The root 0 is reached at the first iteration, exactly.
  rt::Vector<Complex> through_zero{Complex(0.0f, 0.0f), Complex(5.0f, 1.0f)};
  Complex x(0.0f, 0.0f);
  Integer its = -1;
  num::laguer(through_zero, x, its);
  EXPECT_EQ(its, 1);
  EXPECT_EQ(x, Complex(0.0f, 0.0f));
}

// Only the value 1 polishes: 2 and -1 give the unpolished roots bit for bit,
// and this polynomial is one where polishing moves a root.
TEST(Zroots, PolishingOnlyForOne) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  bool polishing_moved = false;
  for (int trial = 0; trial < 20 && !polishing_moved; ++trial) {
    rt::Vector<Complex> coefs(11);
    for (Integer k = 1; k <= 11; ++k) coefs(k) = Complex(unit(gen), unit(gen));
    const rt::Vector<Complex> plain = roots_of(coefs, 0), polished = roots_of(coefs, 1);
    for (rt::Logical flag : {2, -1}) {
      const rt::Vector<Complex> other = roots_of(coefs, flag);
      for (Integer k = 1; k <= 10; ++k) EXPECT_EQ(other(k), plain(k)) << "flag " << flag << " root " << k;
    }
    for (Integer k = 1; k <= 10; ++k) polishing_moved = polishing_moved || polished(k) != plain(k);
  }
  EXPECT_TRUE(polishing_moved);
}

TEST(Zroots, ImaginaryRootsKeepTheirImaginaryPart) {
  // z - 2i: real part 0, so the real-root cleaning leaves it alone.
  const rt::Vector<Complex> one = roots_of(rt::Vector<Complex>{Complex(0.0f, -2.0f), Complex(1.0f, 0.0f)}, 0);
  EXPECT_EQ(one(1).real(), 0.0f);
  EXPECT_EQ(one(1).imag(), 2.0f);
  // z^2 + 1 and z^2 + 4 z + 5 (roots -2 +- i).
  const rt::Vector<Complex> pair = roots_of(
      rt::Vector<Complex>{Complex(1.0f, 0.0f), Complex(0.0f, 0.0f), Complex(1.0f, 0.0f)}, 1);
  EXPECT_NEAR(std::abs(pair(1).real()), 0.0f, 1e-7f);
  EXPECT_NEAR(std::abs(pair(1).imag()), 1.0f, 1e-6f);
  EXPECT_NEAR(pair(1).imag() + pair(2).imag(), 0.0f, 1e-6f);
  const rt::Vector<Complex> shifted = roots_of(
      rt::Vector<Complex>{Complex(5.0f, 0.0f), Complex(4.0f, 0.0f), Complex(1.0f, 0.0f)}, 0);
  for (Integer k = 1; k <= 2; ++k) {
    EXPECT_NEAR(shifted(k).real(), -2.0f, 1e-6f);
    EXPECT_NEAR(std::abs(shifted(k).imag()), 1.0f, 1e-6f);
  }
}

// The real-root tolerance is the Real nearest 2e-12, and a root whose
// imaginary part is that small relative to its real part leaves deflation
// with +0.
TEST(Zroots, RealRootToleranceAndCleaning) {
  EXPECT_EQ(double(2.0e-12f), 1.9999999920083944e-12);
  // (z - 3)(z - 1) with real coefficients: both roots exactly real.
  const rt::Vector<Complex> roots = roots_of(
      rt::Vector<Complex>{Complex(3.0f, 0.0f), Complex(-4.0f, 0.0f), Complex(1.0f, 0.0f)}, 0);
  EXPECT_NEAR(roots(1).real(), 1.0f, 2e-7f);
  EXPECT_NEAR(roots(2).real(), 3.0f, 4e-7f);
  EXPECT_EQ(roots(1).imag(), 0.0f);
  EXPECT_EQ(roots(2).imag(), 0.0f);
  EXPECT_FALSE(std::signbit(roots(1).imag()) || std::signbit(roots(2).imag()));
}

// At 0, z^3 - 8 has p' = p'' = 0, so both Laguerre denominators vanish and
// the first step has modulus 1 + |x| = 1 at the angle 1 radian; the iteration
// then goes on to a cube root of 8.
TEST(Laguer, VanishingDenominatorsTakeTheAngleStep) {
  rt::Vector<Complex> cube{Complex(-8.0f, 0.0f), Complex(0.0f, 0.0f), Complex(0.0f, 0.0f), Complex(1.0f, 0.0f)};
  Complex x(0.0f, 0.0f);
  Integer its = 0;
  num::laguer(cube, x, its);
  EXPECT_GT(its, 1);
  EXPECT_NEAR(std::abs(cd(x)), 2.0, 1e-6);
  EXPECT_LT(std::abs(cd(x) * cd(x) * cd(x) - 8.0), 1e-5);
  // Laguerre's first step from -(cos 1, sin 1) on z^3 - 8 heads for the
  // cube root 2 exp(-2 pi i / 3) nearest that point.
  EXPECT_NEAR(std::arg(cd(x)), -2.0 * M_PI / 3.0, 1e-6);
}

TEST(Zroots, Failures) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  rt::Vector<Complex> with_nan{Complex(1.0f, 0.0f), Complex(nan, 0.0f), Complex(1.0f, 0.0f)};
  test::expect_nrerror([&] { roots_of(with_nan, 1); }, "laguer: too many iterations");
  rt::Vector<Complex> coefs{Complex(1.0f, 0.0f), Complex(2.0f, 0.0f), Complex(1.0f, 0.0f)};
  for (Integer wrong : {0, 1, 3}) {
    SCOPED_TRACE(wrong);
    rt::Vector<Complex> roots(wrong);
    test::expect_size_stop([&] { num::zroots(coefs, roots, 1); }, "zroots");
  }
  rt::Vector<Complex> empty(0), none(0);
  test::expect_size_stop([&] { num::zroots(empty, none, 1); }, "zroots");
}

}  // namespace

namespace {

bool is_ordering(const rt::Vector<Real>& arr, const rt::Vector<Integer>& index) {
  std::vector<bool> seen(std::size_t(arr.size()) + 1, false);
  for (Integer k = 1; k <= index.size(); ++k) {
    const Integer i = index(k);
    if (i < 1 || i > arr.size() || seen[std::size_t(i)]) return false;
    seen[std::size_t(i)] = true;
    if (k > 1 && arr(index(k - 1)) > arr(i)) return false;
  }
  return true;
}

// Random keys of many lengths, with few distinct values (ties) or many,
// order the keys; up to 15 keys the sort is a straight insertion and keeps
// equal keys in their order. The integer sort gives the same permutation.
TEST(Indexx, OrdersAndKeepsTiesOfShortVectors) {
  std::mt19937 gen(3);
  for (Integer n : {0, 1, 2, 15, 16, 17, 40, 100, 1000, 5000}) {
    for (int distinct : {3, 1000000}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " distinct " << distinct);
      std::uniform_int_distribution<int> pick(0, distinct - 1);
      rt::Vector<Real> arr(n);
      rt::Vector<Integer> ints(n), index(n), int_index(n);
      for (Integer k = 1; k <= n; ++k) arr(k) = Real(ints(k) = pick(gen));
      num::indexx_sp(arr, index);
      num::indexx_int(ints, int_index);
      EXPECT_TRUE(is_ordering(arr, index));
      for (Integer k = 1; k <= n; ++k) EXPECT_EQ(int_index(k), index(k));
      for (Integer k = 2; k <= n && n <= 15; ++k) {
        if (arr(index(k - 1)) == arr(index(k))) {
          EXPECT_LT(index(k - 1), index(k));
        }
      }
    }
  }
}

// NaN keys stop every scan: the result is still a permutation, and the keys
// that are not NaN between two NaNs are in order (checked under the
// sanitizer build for reads outside the arrays).
TEST(Indexx, NaNKeysStayInsideTheArrays) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (Integer n : {5, 16, 300}) {
    rt::Vector<Real> arr(n);
    rt::Vector<Integer> index(n);
    for (Integer k = 1; k <= n; ++k) arr(k) = unit(gen) < 0.2f ? nan : unit(gen);
    arr(1) = nan;
    arr(n) = nan;
    num::indexx_sp(arr, index);
    std::vector<bool> seen(std::size_t(n) + 1, false);
    for (Integer k = 1; k <= n; ++k) {
      ASSERT_TRUE(index(k) >= 1 && index(k) <= n && !seen[std::size_t(index(k))]);
      seen[std::size_t(index(k))] = true;
    }
  }
}

// Every pending subarray is the larger part of a partition, so the stack
// fills only when each level halves: overflowing a stack of 2p bounds takes
// 17 * 2^p - 1 keys at least, reached by sorted or equal keys (which split
// every subarray in the middle), and one key fewer passes. For the 50 bounds
// of indexx_sp that is 570425343 keys, more than a test can hold; these
// smaller stacks show the bound and the message.
TEST(Indexx, StackOverflowNeedsSeventeenTimesTwoToThePKeys) {
  for (Integer pairs : {1, 2, 3, 4}) {
    const Integer fewest = 17 * (1 << pairs) - 1;
    for (bool equal : {false, true}) {
      SCOPED_TRACE(testing::Message() << "pairs " << pairs << " equal keys " << equal);
      for (Integer n : {fewest - 1, fewest}) {
        rt::Vector<Integer> keys(n), index(n);
        for (Integer k = 1; k <= n; ++k) keys(k) = equal ? 7 : k;
        auto sort = [&] { num::detail::indexx<Integer>(keys, index, 2 * pairs); };
        if (n < fewest) {
          sort();
        } else {
          test::expect_nrerror(sort, "indexx: NSTACK too small");
        }
      }
    }
  }
  EXPECT_EQ(17 * (1LL << 25) - 1, 570425343);
}

TEST(Indexx, SizeCheck) {
  rt::Vector<Real> arr{3.0f, 1.0f};
  rt::Vector<Integer> ints{3, 1}, index(3);
  test::expect_size_stop([&] { num::indexx_sp(arr, index); }, "indexx_sp");
  test::expect_size_stop([&] { num::indexx_int(ints, index); }, "indexx_sp");
}

}  // namespace
