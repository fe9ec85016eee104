#include "numerics/locators.hpp"

namespace num {

namespace {

// The first element that `better` prefers to every earlier one, passing over
// elements that do not compare equal to themselves (NaNs); 1 when every
// element is passed over, 0 for an empty vector.
template <class T, class Better>
Integer first_best(rt::VectorView<const T> v, Better better) {
  if (v.size() == 0) return 0;
  Integer pos = 0;
  for (Integer i = 1; i <= v.size(); ++i) {
    if (!(v(i) == v(i))) continue;
    if (pos == 0 || better(v(i), v(pos))) pos = i;
  }
  return pos == 0 ? 1 : pos;
}

}  // namespace

Integer first_true_index(rt::CLVec mask) {
  const Integer n = mask.size();
  for (Integer i = 1; i <= n; ++i)
    if (mask(i) != 0) return i;
  return n + 1;
}

Integer max_index_i(rt::CIVec v) {
  return first_best(v, [](Integer x, Integer best) { return x > best; });
}

Integer min_index_r(rt::CRVec v) {
  return first_best(v, [](Real x, Real best) { return x < best; });
}

}  // namespace num
