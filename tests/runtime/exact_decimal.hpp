// Exact decimal scaling of a Real by 128-bit rational arithmetic on its
// binary value (m x 2^e): the reference of the number-formatting sweeps,
// sharing nothing with the formatter's own digits.
#pragma once

#include <cmath>

#include "runtime/real.hpp"

namespace test {

using U128 = unsigned __int128;

inline U128 pow10(int n) {
  U128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// |v| x 10^s rounded half up to an integer, or truncated. Callers keep |v| in
// [1e-20, 1e20] and |s| <= 27, so every operand fits in 128 bits.
inline U128 scaled(rt::Real v, int s, bool round = true) {
  int e = 0;
  const float f = std::frexp(std::fabs(v), &e);
  U128 num = static_cast<U128>(std::ldexp(f, 24));
  U128 den = 1;
  e -= 24;
  if (e >= 0)
    num <<= e;
  else
    den <<= -e;
  if (s >= 0)
    num *= pow10(s);
  else
    den *= pow10(-s);
  U128 q = num / den;
  if (round && 2 * (num - q * den) >= den) ++q;
  return q;
}

}  // namespace test
