#include "numerics/polynomials.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/errors.hpp"

namespace num {

namespace {

using detail::mul;
using detail::narrow;
using detail::Wide;

constexpr Integer kHalvingFrom = 8;

// Value of the polynomial with coefficients c at x, in the arithmetic of T
// (the coefficients are converted to T first).
template <class T, class C>
T poly_eval(T x, rt::VectorView<const C> c) {
  using W = Wide<T>;
  const Integer n = c.size();
  if (n <= 0) return T(0);
  if (n < kHalvingFrom) {
    T r = T(c(n));
    for (Integer i = n - 1; i >= 1; --i) r = narrow<T>(mul(W(x), W(r)) + W(T(c(i))));
    return r;
  }
  detail::Scratch<T> work(n);
  rt::VectorView<T> w = work.view(n);
  for (Integer i = 1; i <= n; ++i) w(i) = T(c(i));
  T pow = x;
  for (Integer m = n;;) {
    const Integer h = m - m / 2;  // (m + 1)/2 without passing the largest Integer
    // w(i) reads w(2i-1) and w(2i), which no earlier i of this pass wrote;
    // the element w(m+1) past an odd m is the appended 0.
    for (Integer i = 1; i <= h; ++i) {
      const Integer odd = 2 * (i - 1) + 1;
      const T partner = odd < m ? w(odd + 1) : T(0);
      w(i) = narrow<T>(W(w(odd)) + mul(W(pow), W(partner)));
    }
    if (h == 1) break;
    pow = narrow<T>(mul(W(pow), W(pow)));
    m = h;
  }
  return w(1);
}

template <class T>
void poly_eval_v(rt::VectorView<const T> x, rt::VectorView<const T> c, rt::VectorView<T> r) {
  using W = Wide<T>;
  const Integer m = c.size(), n = x.size();
  if (m <= 0) {
    for (Integer j = 1; j <= n; ++j) r(j) = T(0);
  } else if (m < kHalvingFrom || m < n) {
    for (Integer j = 1; j <= n; ++j) r(j) = c(m);
    for (Integer i = m - 1; i >= 1; --i) {
      const W ci = W(c(i));
      for (Integer j = 1; j <= n; ++j) r(j) = narrow<T>(W(x(j)) * W(r(j)) + ci);
    }
  } else {
    for (Integer j = 1; j <= n; ++j) r(j) = poly_eval<T, T>(x(j), c);
  }
}

template <class T>
void poly_eval_masked(rt::VectorView<const T> x, rt::VectorView<const T> c, rt::CLVec mask,
                      rt::VectorView<T> r, const char* tag) {
  const Integer n = assert_eq2(x.size(), mask.size(), tag);
  Integer packed_size = 0;
  for (Integer j = 1; j <= n; ++j) packed_size += mask(j) != 0;
  rt::Vector<T> packed(packed_size), values(packed_size);
  for (Integer j = 1, k = 0; j <= n; ++j)
    if (mask(j) != 0) packed(++k) = x(j);
  poly_eval_v<T>(packed.view(), c, values.view());
  for (Integer j = 1, k = 0; j <= n; ++j) r(j) = mask(j) != 0 ? values(++k) : T(0);
}

// The pairing scheme on a(k) = a[(k-1) sa] and u(k) = u[(k-1) su]; the pair
// terms of every level live in `pairs` and their partial sums in `sums`,
// fewer than n elements each (one block of 2 n).
// Raw strided pointers keep the inner loops free of index arithmetic: laguer
// runs this twice per iteration, on reversed (negative-stride) vectors.
template <class T>
void synthetic_division_in(const T* a, std::ptrdiff_t sa, Integer n, T b, T* u, std::ptrdiff_t su, T* pairs,
                           T* sums) {
  using W = Wide<T>;
  if (n <= 0) return;
  u[0] = a[0];
  if (n < kHalvingFrom) {
    W prev = W(u[0]);
    const W wb = W(b);
    for (Integer j = 1; j < n; ++j) {
      const T next = narrow<T>(W(a[j * sa]) + mul(wb, prev));
      u[j * su] = next;
      prev = W(next);
    }
    return;
  }
  const Integer h = n / 2;
  T* p = pairs;
  T* q = sums;
  const W wb = W(b);
  for (Integer k = 0; k < h; ++k) p[k] = narrow<T>(W(a[(2 * k + 1) * sa]) + mul(W(a[2 * k * sa]), wb));
  synthetic_division_in<T>(p, 1, h, narrow<T>(mul(wb, wb)), q, 1, pairs + h, sums + h);
  for (Integer k = 0; k < h; ++k) u[(2 * k + 1) * su] = q[k];
  for (Integer k = 1; k <= (n - 1) / 2; ++k) u[2 * k * su] = narrow<T>(W(a[2 * k * sa]) + mul(wb, W(u[(2 * k - 1) * su])));
}

template <class T>
void synthetic_division(rt::VectorView<const T> a, T b, rt::VectorView<T> u) {
  const Integer n = a.size();
  if (n <= 0) return;
  const long long work = n < kHalvingFrom ? 0 : n;
  detail::Scratch<T> scratch(2 * work);
  synthetic_division_in<T>(&a(1), a.stride(), n, b, &u(1), u.stride(), scratch.data(), scratch.data() + work);
}

}  // namespace

Real poly_eval_r(Real x, rt::CRVec coeffs) { return poly_eval<Real, Real>(x, coeffs); }
double poly_eval_d(double x, CDVec coeffs) { return poly_eval<double, double>(x, coeffs); }
Complex poly_eval_rc(Complex x, rt::CRVec coeffs) { return poly_eval<Complex, Real>(x, coeffs); }
Complex poly_eval_c(Complex x, CCVec coeffs) { return poly_eval<Complex, Complex>(x, coeffs); }

void poly_eval_rv(rt::CRVec x, rt::CRVec coeffs, rt::RVec result) { poly_eval_v<Real>(x, coeffs, result); }
void poly_eval_dv(CDVec x, CDVec coeffs, DVec result) { poly_eval_v<double>(x, coeffs, result); }

void poly_eval_masked_rv(rt::CRVec x, rt::CRVec coeffs, rt::CLVec mask, rt::RVec result) {
  poly_eval_masked<Real>(x, coeffs, mask, result, "poly_eval_masked_rv");
}
void poly_eval_masked_dv(CDVec x, CDVec coeffs, rt::CLVec mask, DVec result) {
  poly_eval_masked<double>(x, coeffs, mask, result, "poly_eval_masked_dv");
}

void synthetic_division_r(rt::CRVec a, Real b, rt::RVec result) { synthetic_division<Real>(a, b, result); }
void synthetic_division_c(CCVec a, Complex b, CVec result) { synthetic_division<Complex>(a, b, result); }

void roots_of_unity(Integer n, Integer nn, CVec result) {
  if (nn <= 0) return;
  if (n == 0) {
    for (Integer j = 1; j <= nn; ++j) result(j) = Complex(rt::kUndefinedReal, rt::kUndefinedReal);
    return;
  }
  result(1) = Complex(1.0f, 0.0f);
  const Real theta = Real(double(6.2831855f) / n);
  for (long long k = 1; k < nn; k *= 2) {
    const double angle = double(k) * theta;
    const Integer head = Integer(k + 1);
    result(head) = Complex(Real(std::cos(angle)), Real(std::sin(angle)));
    const Integer last = Integer(std::min<long long>(2 * k, nn) - k - 1);
    for (Integer i = 1; i <= last; ++i)
      result(head + i) = narrow<Complex>(mul(DComplex(result(head)), DComplex(result(1 + i))));
  }
}

}  // namespace num
