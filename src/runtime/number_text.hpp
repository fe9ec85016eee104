// The text of one number: fixed-layout fields (Iw, Fw.d, Ew.d) and the
// free-form form of a Real.
//
// Every Real is rounded once, on the exact decimal expansion of its binary
// value, half away from zero, to the digits its text shows; at most 8
// significant digits come from the value, further digits are zeros. Rounding
// a shorter decimal string instead would round twice and move ties.
//
// Signs: a negative zero is written as zero; a negative value that rounds to
// zero keeps its "-"; a NaN never carries a sign. A field too narrow for its
// text is filled with asterisks.
#pragma once

#include <string>

#include "runtime/real.hpp"

namespace rt::detail {

// The most significant digits of a Real taken from its exact decimal
// expansion: the magnitude is 0.d1 d2 ... dn x 10^exponent with d1 != 0,
// or zero when count is 0. Digits after the n-th are zeros.
struct RoundedDecimal {
  static constexpr int kMaxDigits = 8;
  char digits[kMaxDigits] = {};
  int count = 0;
  int exponent = 0;

  // The i-th digit (1-based) as a character; '0' outside 1..count.
  char digit(int i) const { return i >= 1 && i <= count ? digits[i - 1] : '0'; }
};

// Decimal exponent of a finite non-zero Real: |v| = 0.d1 d2 ... x 10^e with
// d1 != 0 on its exact expansion.
int decimal_exponent(Real v);

// |v| (finite) rounded half away from zero to `significant` digits (at most
// 8; 0 or fewer rounds to the position just above the first digit, giving
// zero or 10^exponent).
RoundedDecimal round_significant(Real v, int significant);

// Iw: the integer right-justified in w columns; "+" before a non-negative
// value when `plus`.
std::string integer_field(Integer v, int width, bool plus);

// Fw.d: the Real right-justified in w columns with d decimals; a 0 before the
// point when the magnitude is below 1 and there is room.
std::string fixed_field(Real v, int width, int decimals, bool plus);

// Ew.d: 0 (when there is room), the point, d digits, E, the exponent's sign
// and two digits, right-justified in w columns (d >= 1).
std::string exponential_field(Real v, int width, int decimals, bool plus);

}  // namespace rt::detail
