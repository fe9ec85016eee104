/*
 * Scatters a source vector into a destination through an index vector, builds triangular Logical
 * masks and takes a vector's Euclidean length. The four public scatter routines share one loop
 * template that checks sizes and skips indices outside dest; they differ only in the combining
 * function passed in. Both masks share one template that tests the offset r - c of each element.
 */
#include "numerics/scatter_mask.hpp"

#include <cmath>

#include "numerics/errors.hpp"

namespace num {

namespace {

using detail::narrow;
using detail::Wide;

template <class T, class Combine>
void scatter(rt::VectorView<T> dest, rt::VectorView<const T> source, rt::CIVec dest_index, const char* tag,
             Combine combine) {
  // The common size comes back from the check, which runs before any element of dest changes.
  const Integer n = assert_eq2(source.size(), dest_index.size(), tag);
  const Integer m = dest.size();
  for (Integer j = 1; j <= n; ++j) {
    const Integer i = dest_index(j);
    // Index 0, negative indices and indices above m are skipped silently; a repeated index folds
    // in each of its sources in increasing j.
    if (i > 0 && i <= m) dest(i) = combine(dest(i), source(j));
  }
}

template <class T>
T add(T into, T x) {
  return narrow<T>(Wide<T>(into) + Wide<T>(x));
}

template <class T>
T keep_larger(T into, T x) {
  return into > x ? into : x;
}

// Element (r, c) of the mask is whether r - c passes `test` (r - c cannot
// overflow: both are between 1 and the largest Integer).
template <class Test>
void triangular_mask(Integer j, Integer k, rt::LMat result, Test test) {
  // A j or k of 0 or less runs no loop and writes nothing.
  for (Integer c = 1; c <= k; ++c)
    for (Integer r = 1; r <= j; ++r) result(r, c) = test(r - c) ? 1 : 0;
}

}  // namespace

void scatter_add_r(rt::RVec dest, rt::CRVec source, rt::CIVec dest_index) {
  scatter(dest, source, dest_index, "scatter_add_r", add<Real>);
}
void scatter_add_d(DVec dest, CDVec source, rt::CIVec dest_index) {
  scatter(dest, source, dest_index, "scatter_add_d", add<double>);
}
void scatter_max_r(rt::RVec dest, rt::CRVec source, rt::CIVec dest_index) {
  scatter(dest, source, dest_index, "scatter_max_r", keep_larger<Real>);
}
void scatter_max_d(DVec dest, CDVec source, rt::CIVec dest_index) {
  scatter(dest, source, dest_index, "scatter_max_d", keep_larger<double>);
}

void upper_mask(Integer j, Integer k, rt::LMat result, Integer extra) {
  triangular_mask(j, k, result, [extra](Integer d) { return d < extra; });
}
void lower_mask(Integer j, Integer k, rt::LMat result, Integer extra) {
  // -extra in 64 bits: the negation of the most negative Integer is kept.
  triangular_mask(j, k, result, [extra](Integer d) { return d > -static_cast<long long>(extra); });
}

Real euclid_norm(rt::CRVec v) {
  double sum = 0.0;
  // Each square is formed in double and added to a double sum, so nothing is rounded to Real until
  // the end.
  for (Integer i = 1; i <= v.size(); ++i) sum += double(v(i)) * v(i);
  return Real(std::sqrt(sum));
}

}  // namespace num
