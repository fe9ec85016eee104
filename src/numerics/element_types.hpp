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

// |z| = sqrt(Re^2 + Im^2) in double precision, rounded to a Real; NaN when
// either part is NaN.
inline Real modulus(Complex z) {
  return Real(std::sqrt(double(z.real()) * z.real() + double(z.imag()) * z.imag()));
}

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
