#include "numerics/poly_roots.hpp"

#include <cmath>
#include <cstdlib>

#include "numerics/array_copy.hpp"
#include "numerics/errors.hpp"
#include "numerics/polynomials.hpp"
#include "numerics/progressions.hpp"

namespace num {

namespace {

using detail::mul;
using detail::narrow;

constexpr Integer kStepPeriod = 10;
constexpr Integer kMaxIterations = 8 * kStepPeriod;
constexpr Real kStepFractions[8] = {0.5f, 0.25f, 0.75f, 0.13f, 0.38f, 0.62f, 0.88f, 1.0f};
constexpr Real kRoundingBound = 1.1920929e-7f;  // 2^-23
constexpr double kRealRootTolerance = double(2.0e-12f);
constexpr Integer kInsertionBound = 15;
constexpr Integer kStackSize = 50;

DComplex wide(Complex z) { return DComplex(z); }

Complex quotient(DComplex a, DComplex b) { return narrow<Complex>(a / b); }

// The elements of v in reverse order, as a view with the opposite stride.
template <class T>
rt::VectorView<T> reversed(rt::VectorView<T> v) {
  if (v.size() == 0) return v;
  return rt::VectorView<T>(&v(v.size()), v.size(), -v.stride());
}

// Partial Horner sums from the leading coefficient down: b(n) = a(n), b(k) =
// a(k) + x b(k+1), through synthetic division of the reversed coefficients.
void horner_from_top(CCVec a, Complex x, CVec b) { synthetic_division_c(reversed(a), x, reversed(b)); }

}  // namespace

void laguer(CCVec a, Complex& x, Integer& its) {
  const Integer m = a.size() - 1;
  its = 0;
  if (m < 1) return;  // a constant has no root to improve: x is left as it is
  detail::Scratch<Complex> b_work(m + 1), d_work(m);
  detail::Scratch<Real> moduli_work(m + 1);
  const CVec b = b_work.view(m + 1), d = d_work.view(m);
  const rt::RVec moduli = moduli_work.view(m + 1);
  for (Integer iter = 1; iter <= kMaxIterations; ++iter) {
    its = iter;
    const Real abx = modulus(x);
    horner_from_top(a, x, b);
    horner_from_top(b.section(2, m + 1), x, d);
    const Complex f = poly_eval_c(x, d.section(2, m));
    for (Integer k = 1; k <= m + 1; ++k) moduli(k) = modulus(b(k));
    const Real err = Real(double(kRoundingBound) * poly_eval_r(abx, moduli));
    if (modulus(b(1)) <= err) return;
    const Complex g = quotient(wide(d(1)), wide(b(1)));
    const Complex g2 = narrow<Complex>(mul(wide(g), wide(g)));
    const Complex h = narrow<Complex>(wide(g2) - 2.0 * wide(f) / wide(b(1)));
    const Complex sq =
        narrow<Complex>(std::sqrt(double(m - 1) * (double(m) * wide(h) - wide(g2))));
    Complex gp = narrow<Complex>(wide(g) + wide(sq));
    const Complex gm = narrow<Complex>(wide(g) - wide(sq));
    const Real abp = modulus(gp), abm = modulus(gm);
    if (abp < abm) gp = gm;
    Complex dx;
    if (std::max(abp, abm) > 0.0f) {
      dx = quotient(DComplex(double(m)), wide(gp));
    } else {
      const double r = std::exp(std::log(1.0 + abx));
      dx = Complex(Real(r * std::cos(double(iter))), Real(r * std::sin(double(iter))));
    }
    const Complex x1 = narrow<Complex>(wide(x) - wide(dx));
    if (x1 == x) return;
    if (iter % kStepPeriod != 0) {
      x = x1;
    } else {
      x = narrow<Complex>(wide(x) - double(kStepFractions[iter / kStepPeriod - 1]) * wide(dx));
    }
  }
  nrerror("laguer: too many iterations");
}

void zroots(CCVec coefs, CVec roots, Logical polish) {
  const Integer m = assert_eq2(roots.size(), coefs.size() - 1, "zroots");
  rt::Vector<Complex> ad(m + 1), quotient_sums(m);
  for (Integer k = 1; k <= m + 1; ++k) ad(k) = coefs(k);
  for (Integer j = m; j >= 1; --j) {
    Complex x(0.0f, 0.0f);
    Integer its = 0;
    laguer(ad.section(1, j + 1), x, its);
    if (std::abs(double(x.imag())) <= std::abs(double(x.real())) * kRealRootTolerance) x.imag(0.0f);
    roots(j) = x;
    // Divide by (z - x): the partial Horner sums of ad(j+1), ..., ad(2) are
    // the quotient's coefficients, leading one first; the remainder is
    // dropped.
    synthetic_division_c(reversed(ad.section(2, j + 1)), x, quotient_sums.section(1, j));
    for (Integer k = 1; k <= j; ++k) ad(j + 1 - k) = quotient_sums(k);
  }
  if (polish == 1) {
    for (Integer j = 1; j <= m; ++j) {
      Integer its = 0;
      laguer(coefs, roots(j), its);
    }
  }
  rt::Vector<Real> real_parts(m);
  rt::Vector<Integer> index(m);
  rt::Vector<Complex> unsorted(m);
  for (Integer k = 1; k <= m; ++k) {
    real_parts(k) = roots(k).real();
    unsorted(k) = roots(k);
  }
  indexx_sp(real_parts.view(), index.view());
  for (Integer k = 1; k <= m; ++k) roots(k) = unsorted(index(k));
}

// The stack holds the bounds of the larger part of every partition still
// pending while the smaller part is sorted, so each level at least halves
// the size: a partitioned subarray has at least 16 elements, and one of
// size S leaves a smaller part of at most (S - 1)/2 elements. Holding 26
// pairs at once (fill 52 > 50) therefore needs S >= 16 at the 26th level,
// S >= 2 S' + 1 at each level above, n >= 17 * 2^25 - 1 = 570425343 keys.
template <class Key>
void detail::indexx(rt::VectorView<const Key> arr, rt::IVec index, Integer nstack) {
  const Integer n = assert_eq2(index.size(), arr.size(), "indexx_sp");
  arith_seq_i(1, 1, n, index);
  auto key_of = [&](Integer position) { return arr(index(position)); };
  auto compare_exchange = [&](Integer i, Integer j) {
    if (arr(index(j)) < arr(index(i))) exchange_i(index(i), index(j));
  };
  rt::Vector<Integer> stack(nstack);
  Integer s = 0, l = 1, r = n;
  for (;;) {
    if (r - l < kInsertionBound) {
      for (Integer j = l + 1; j <= r; ++j) {
        const Integer v = index(j);
        const Key key = arr(v);
        Integer i = j - 1;
        for (; i >= l && key_of(i) > key; --i) index(i + 1) = index(i);
        index(i + 1) = v;
      }
      if (s == 0) return;
      r = stack(s);
      l = stack(s - 1);
      s -= 2;
      continue;
    }
    const Integer k = Integer((static_cast<long long>(l) + r) / 2);
    exchange_i(index(k), index(l + 1));
    compare_exchange(l, r);
    compare_exchange(l + 1, r);
    compare_exchange(l, l + 1);
    // The three compare-exchanges leave !(arr(index(r)) < key) and
    // !(arr(index(l)) > key), which stop the two scans inside l..r.
    Integer i = l + 1, j = r;
    const Integer v = index(l + 1);
    const Key key = arr(v);
    for (;;) {
      do ++i;
      while (key_of(i) < key);
      do --j;
      while (key_of(j) > key);
      if (j < i) break;
      exchange_i(index(i), index(j));
    }
    index(l + 1) = index(j);
    index(j) = v;
    s += 2;
    if (s > nstack) nrerror("indexx: NSTACK too small");
    if (r - i + 1 >= j - l) {
      stack(s) = r;
      stack(s - 1) = i;
      r = j - 1;
    } else {
      stack(s) = j - 1;
      stack(s - 1) = l;
      l = i;
    }
  }
}

template void detail::indexx<Real>(rt::CRVec, rt::IVec, Integer);
template void detail::indexx<Integer>(rt::CIVec, rt::IVec, Integer);

void indexx_sp(rt::CRVec arr, rt::IVec index) { detail::indexx(arr, index, kStackSize); }
void indexx_int(rt::CIVec arr, rt::IVec index) { detail::indexx(arr, index, kStackSize); }

}  // namespace num
