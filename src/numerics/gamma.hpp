// The logarithm of the gamma function, the gamma function and the regularised
// lower incomplete gamma function, the special functions behind the
// chi-square distribution.
//
// Every intermediate is formed in double precision and every named variable
// of the computation is rounded to a Real when it is stored; the constants are
// Reals. The routines keep no state. Their messages are free-form lines on
// the results file; none of them stops.
#pragma once

#include "runtime/real.hpp"

namespace num {

using rt::Real;

// ln Gamma(x) for x > 0 by the six-term Lanczos series, accurate to about
// 1e-7 relative (the Reals it is formed in set the limit). x <= 0 gives what
// the arithmetic gives (an infinity or a NaN), without a message.
Real lngamma(Real x);

// Gamma(x) for x > 0: the exponential of lngamma's sum, taken before it is
// rounded. Overflows to +INF from x of about 35.04 on.
Real fgamma(Real x);

// P(a, x), the regularised lower incomplete gamma function, for a > 0 and
// x >= 0: by its series when x < a + 1, otherwise as 1 minus its continued
// fraction, each of at most 100 steps with the relative tolerance 3e-7.
// Messages: "pb dans gammp" when x < 0 or a <= 0 (the computation goes on:
// a negative x then also gives "pb dans gser" and the value 0); "a too large,
// itmax too small" when the series or the fraction has not converged after
// 100 steps (the value is formed from the last step). A NaN argument gives
// NaN, and so does x = +INF (the fraction's renormalisation gives INF * 0).
// Left open and decided here: the fraction's value starts as NaN, so a
// fraction none of whose steps had a non-zero numerator A1 is NaN, and so is
// the result. (That needs x = 0 with a <= -1, arguments already reported; in
// Reals the numerators then overflow and A1 turns NaN, with the same result.)
Real gammp(Real a, Real x);

}  // namespace num
