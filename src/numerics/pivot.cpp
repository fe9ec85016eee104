#include "numerics/pivot.hpp"

#include <algorithm>
#include <limits>

#include "numerics/outer_ops.hpp"

namespace num {

// Exchanges element by element over the common length; every caller passes
// vectors of equal length, and a longer one keeps its tail rather than being
// read or written past the shorter one's end.
void exchange_rv(rt::RVec u, rt::RVec v) {
  const Integer n = std::min(u.size(), v.size());
  for (Integer k = 1; k <= n; ++k) std::swap(u(k), v(k));
}

// The running maximum starts at the most negative finite Real and only a
// strictly greater element replaces it, so ties go to the first position and
// a NaN never wins (a vector of NaNs yields 1).
Integer max_index_r(rt::CRVec v) {
  if (v.size() == 0) return 0;
  rt::Real best = -std::numeric_limits<rt::Real>::max();
  Integer pos = 1;
  for (Integer i = 1; i <= v.size(); ++i) {
    if (v(i) > best) {
      best = v(i);
      pos = i;
    }
  }
  return pos;
}

void outer_product_r(rt::CRVec u, rt::CRVec v, rt::RMat result) {
  detail::outer<rt::Real>(u, v, result, [](double x, double y) { return x * y; });
}

// Logicals are Integers: the AND of the stored words, in the Integer form.
void outer_and(rt::CLVec u, rt::CLVec v, rt::LMat result) {
  detail::outer<rt::Logical>(u, v, result, [](auto x, auto y) { return x & y; });
}

}  // namespace num
