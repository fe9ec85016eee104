// Element types of the generic array utilities, their view aliases, and the
// arithmetic on them, carried out one level wider than storage.
//
// Every expression on Reals is evaluated in double precision and rounded to a
// Real only when stored; Complex values likewise in double-precision complex
// arithmetic. `Wide<T>` is the type an expression on T is evaluated in and
// `narrow<T>` the rounding on the store. Integers are carried in 64 bits and
// narrowed modulo 2^32, so an Integer result that overflows wraps around in
// two's complement (the defined form of plain 4-byte arithmetic) instead of
// being undefined.
//
// Complex products are formed as (p + iq)(r + is) = (pr - qs) + i(ps + qr),
// with no special treatment of infinities, so that the order of operations,
// and hence every rounding, is the stated one.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>

#include "runtime/array.hpp"

namespace num {

using rt::Complex;
using rt::Integer;
using rt::Logical;
using rt::Real;

// Double-precision complex values (the z element type).
using DComplex = std::complex<double>;

using DVec = rt::VectorView<double>;
using CDVec = rt::VectorView<const double>;
using DMat = rt::MatrixView<double>;
using CDMat = rt::MatrixView<const double>;
using CVec = rt::VectorView<Complex>;
using CCVec = rt::VectorView<const Complex>;
using CMat = rt::MatrixView<Complex>;
using ZVec = rt::VectorView<DComplex>;
using ZMat = rt::MatrixView<DComplex>;
using CLMat = rt::MatrixView<const Logical>;

namespace detail {

using rt::detail::undefined_value;

template <class T>
struct WideOf {
  using type = T;
};
template <>
struct WideOf<float> {
  using type = double;
};
template <>
struct WideOf<std::int32_t> {
  using type = std::int64_t;
};
template <>
struct WideOf<std::complex<float>> {
  using type = DComplex;
};
template <class T>
using Wide = typename WideOf<T>::type;

template <class T>
Wide<T> widen(T x) {
  return Wide<T>(x);
}

template <class T, class W>
T narrow(W w) {
  return static_cast<T>(w);
}

template <class W>
W mul(W a, W b) {
  return a * b;
}
inline DComplex mul(DComplex a, DComplex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The quotient num / den, the same bits as std::complex division (the
// compiler's run-time routine) gives, without the call where the operands
// are ordinary: Smith's form, x = (a r + b) / (c r + d), y = (b r - a) / (c r
// + d) with r = c / d when |c| < |d| (and the mirror form otherwise). That
// routine uses this form too, after scaling all four parts by a power of 2
// where some are tiny or huge; the form is taken here only where such a
// scaling is exact and changes no rounding (no part huge, no part or product
// or result subnormal), and every other case (tiny or huge parts, infinities,
// NaNs) is left to the library.
inline DComplex divide(DComplex num, DComplex den) {
  constexpr double kEps = std::numeric_limits<double>::epsilon(), kMin = std::numeric_limits<double>::min(),
                   kLarge = std::numeric_limits<double>::max() / 2 * kEps;
  auto plain = [](double v) { return v == 0 || (std::abs(v) >= kMin && std::abs(v) < kLarge); };
  // v is normal, or an exact 0 (its exact value, w, is 0 too).
  auto kept = [](double v, double w) { return std::isfinite(v) && (std::abs(v) >= kMin || (v == 0 && w == 0)); };
  const double a = num.real(), b = num.imag(), c = den.real(), d = den.imag();
  const double big = std::max(std::abs(c), std::abs(d));
  if (big >= kEps && big < kLarge && plain(a) && plain(b) && plain(c) && plain(d)) {
    const bool by_d = std::abs(c) < std::abs(d);
    const double ratio = by_d ? c / d : d / c;
    const double denom = by_d ? c * ratio + d : d * ratio + c;
    const double ar = a * ratio, br = b * ratio;
    const double xn = by_d ? ar + b : br + a, yn = by_d ? br - a : b - ar;
    const double x = xn / denom, y = yn / denom;
    if (std::abs(ratio) > kMin && kept(ar, a) && kept(br, b) && kept(xn, xn) && kept(yn, yn) && kept(x, xn) &&
        kept(y, yn)) {
      return {x, y};
    }
  }
  return num / den;
}

// The principal square root of z, the same bits as std::sqrt gives (the C
// library's csqrt), without the call where z is ordinary: with d = |z| by
// std::hypot, r = sqrt((d + x)/2) and s = (y/r)/2 when x > 0, else s =
// sqrt((d - x)/2) and r = |(y/s)/2|, and the root r + i s with the sign of y.
// Zero, huge, tiny, infinite and NaN parts, and roots that would underflow,
// are left to the library.
inline DComplex square_root(DComplex z) {
  constexpr double kMin = std::numeric_limits<double>::min(), kQuarterMax = std::numeric_limits<double>::max() / 4;
  const double x = z.real(), y = z.imag(), ax = std::abs(x), ay = std::abs(y);
  if (x != 0 && y != 0 && ax < kQuarterMax && ay < kQuarterMax && (ax >= 2 * kMin || ay >= 2 * kMin)) {
    const double d = std::hypot(x, y);
    double r, s;
    if (x > 0) {
      r = std::sqrt(0.5 * (d + x));
      s = 0.5 * (y / r);
    } else {
      s = std::sqrt(0.5 * (d - x));
      r = std::abs(0.5 * (y / s));
    }
    if (r >= kMin && std::abs(s) >= kMin) return {r, std::copysign(s, y)};
  }
  return std::sqrt(z);
}

// Work storage of n elements for one call: a small inline block when n is
// small (the polynomial routines run on every iteration of laguer), one
// block counted against the memory budget otherwise (n may exceed the
// largest Integer). The elements start with the undefined value of their type
// (zero for all but Reals), like those of an owning array.
template <class T, int kInline = 64>
class Scratch {
 public:
  explicit Scratch(long long n) {
    if (n > kInline) {
      heap_ = std::make_unique<rt::detail::Storage<T>>(n);
      data_ = heap_->data();
    } else {
      data_ = inline_;
      std::fill_n(inline_, n < 0 ? 0 : int(n), undefined_value<T>());
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* data() { return data_; }
  rt::VectorView<T> view(Integer n) { return rt::VectorView<T>(data_, n); }

 private:
  T inline_[kInline];
  std::unique_ptr<rt::detail::Storage<T>> heap_;
  T* data_;
};

}  // namespace detail
}  // namespace num
