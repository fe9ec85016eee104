// Scalar types of the whole system and the one rounding helper.
//
// Every Real is a 4-byte IEEE value. Expressions on Reals are evaluated in
// double precision and rounded to a Real only when stored: promote the first
// operand (`Real(double(a) * b - double(c) * d)`), never write `a * b + c` on
// floats. `to_real` is the explicit rounding of a double to a Real.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>

namespace rt {

using Real = float;
using Integer = std::int32_t;
using Logical = std::int32_t;
using Complex = std::complex<float>;

// Rounds a double-precision intermediate to a Real (round to nearest even).
inline Real to_real(double x) { return static_cast<Real>(x); }

// The quiet NaN that marks a Real no routine has written.
inline constexpr Real kUndefinedReal = std::numeric_limits<Real>::quiet_NaN();

}  // namespace rt
