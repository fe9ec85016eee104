/*
 * Fills caller-provided vectors with arithmetic and geometric progressions and with running sums
 * and products. Past a length threshold, each uses a fixed doubling order instead of a plain
 * recurrence. The progressions compute a short head term by term, then copy blocks of earlier
 * terms shifted by a step that doubles or squares each pass. The running forms pair neighbours,
 * recurse on the pair terms and fill the odd positions afterwards, every operation rounded to the
 * element type when stored.
 */
#include "numerics/progressions.hpp"

#include <algorithm>

#include "numerics/errors.hpp"

namespace num {

namespace {

using detail::mul;
using detail::narrow;
using detail::Wide;

// The first terms of a block, k + 1 .. min(2k, n); k and 2k are carried in
// 64 bits so that doubling past the largest Integer cannot overflow.
Integer block_length(long long k, Integer n) { return Integer(std::min<long long>(2 * k, n) - k); }

template <class T>
void arith_seq(T first, T increment, Integer n, rt::VectorView<T> v) {
  using W = Wide<T>;
  if (n < 1) return;
  v(1) = first;
  const Integer plain_to = n <= 16 ? n : 8;
  for (Integer k = 2; k <= plain_to; ++k) v(k) = narrow<T>(W(v(k - 1)) + W(increment));
  if (n <= 16) return;
  T step = narrow<T>(W(8) * W(increment));
  // Worked case n = 20: v(1..8) come from the plain loop. The pass k = 8 sets v(9..16) = v(1..8) +
  // 8 increment, step becomes 16 increment, and the pass k = 16 sets v(17..20) = v(1..4) + step.
  for (long long k = 8; k < n; k *= 2) {
    const Integer block = block_length(k, n);
    for (Integer i = 1; i <= block; ++i) v(Integer(k) + i) = narrow<T>(W(v(i)) + W(step));
    step = narrow<T>(W(step) + W(step));
  }
}

template <class T>
void geom_seq(T first, T factor, Integer n, rt::VectorView<T> v) {
  using W = Wide<T>;
  if (n < 1) return;
  v(1) = first;
  const Integer plain_to = n <= 4 ? n : 2;
  for (Integer k = 2; k <= plain_to; ++k) v(k) = narrow<T>(mul(W(v(k - 1)), W(factor)));
  if (n <= 4) return;
  T step = narrow<T>(mul(W(factor), W(factor)));
  // Worked case n = 7: v(1..2) come from the plain loop, k = 2 gives v(3..4) = factor^2 v(1..2),
  // and k = 4 gives v(5..7) = factor^4 v(1..3).
  for (long long k = 2; k < n; k *= 2) {
    const Integer block = block_length(k, n);
    for (Integer i = 1; i <= block; ++i) v(Integer(k) + i) = narrow<T>(mul(W(step), W(v(i))));
    step = narrow<T>(mul(W(step), W(step)));
  }
}

// The running sum (Op = addition) or product (multiplication) with the pair
// scheme from `threshold` elements on; the pair terms of every level live in
// `pairs` and their running values in `runs`, fewer than n elements each
// (one block of 2 n).
template <class T, class Op>
void running_in(rt::VectorView<const T> values, T seed, rt::VectorView<T> s, Integer threshold, Op op, T* pairs,
                T* runs) {
  using W = Wide<T>;
  const Integer n = values.size();
  if (n == 0) return;
  // The seed joins the first element here and, through the recursion, the first pair term, so
  // every q(k) and hence every s(2k) already includes it.
  s(1) = narrow<T>(op(W(values(1)), W(seed)));
  if (n < threshold) {
    for (Integer j = 2; j <= n; ++j) s(j) = narrow<T>(op(W(s(j - 1)), W(values(j))));
    return;
  }
  const Integer h = n / 2;
  rt::VectorView<T> p(pairs, h), q(runs, h);
  // Each level halves the length, so the pair terms of all levels take h + h/2 + ... < n elements
  // of each scratch half.
  for (Integer k = 1; k <= h; ++k) p(k) = narrow<T>(op(W(values(2 * k - 1)), W(values(2 * k))));
  running_in<T>(p, seed, q, threshold, op, pairs + h, runs + h);
  for (Integer k = 1; k <= h; ++k) s(2 * k) = q(k);
  for (Integer k = 1; k <= (n - 1) / 2; ++k) s(2 * k + 1) = narrow<T>(op(W(s(2 * k)), W(values(2 * k + 1))));
}

template <class T, class Op>
void running(rt::VectorView<const T> values, T seed, rt::VectorView<T> s, Integer threshold, Op op) {
  // Below the threshold running_in returns before touching the scratch, so none is taken.
  const long long work = values.size() < threshold ? 0 : values.size();
  detail::Scratch<T> scratch(2 * work);
  running_in<T>(values, seed, s, threshold, op, scratch.data(), scratch.data() + work);
}

const auto add = [](auto a, auto b) { return a + b; };
const auto multiply = [](auto a, auto b) { return a * b; };

}  // namespace

void arith_seq_r(Real first, Real increment, Integer n, rt::RVec result) { arith_seq(first, increment, n, result); }
void arith_seq_d(double first, double increment, Integer n, DVec result) { arith_seq(first, increment, n, result); }
void arith_seq_i(Integer first, Integer increment, Integer n, rt::IVec result) {
  arith_seq(first, increment, n, result);
}

void geom_seq_r(Real first, Real factor, Integer n, rt::RVec result) { geom_seq(first, factor, n, result); }
void geom_seq_d(double first, double factor, Integer n, DVec result) { geom_seq(first, factor, n, result); }
void geom_seq_i(Integer first, Integer factor, Integer n, rt::IVec result) { geom_seq(first, factor, n, result); }
void geom_seq_c(Complex first, Complex factor, Integer n, CVec result) { geom_seq(first, factor, n, result); }

void geom_seq_dv(CDVec first, CDVec factor, Integer n, DMat result) {
  // Passes only when factor has at least as many elements as first, and rows is size(first).
  // Column k of result holds term k of every row's progression, formed with plain double products.
  const Integer rows = assert_eq2(std::min(factor.size(), first.size()), first.size(), "geom_seq_dv");
  if (n < 1) return;
  auto times = [&](Integer to, Integer from, CDVec f) {
    for (Integer i = 1; i <= rows; ++i) result(i, to) = result(i, from) * f(i);
  };
  for (Integer i = 1; i <= rows; ++i) result(i, 1) = first(i);
  const Integer plain_to = n <= 4 ? n : 2;
  for (Integer k = 2; k <= plain_to; ++k) times(k, k - 1, factor);
  if (n <= 4) return;
  rt::Vector<double> step(rows);
  for (Integer i = 1; i <= rows; ++i) step(i) = factor(i) * factor(i);
  for (long long k = 2; k < n; k *= 2) {
    const Integer block = block_length(k, n);
    for (Integer c = 1; c <= block; ++c) times(Integer(k) + c, c, step.view());
    for (Integer i = 1; i <= rows; ++i) step(i) = step(i) * step(i);
  }
}

// Sums switch to the pair scheme at 16 elements, the product at 8.
void running_sum_r(rt::CRVec values, rt::RVec result, Real seed) { running<Real>(values, seed, result, 16, add); }
void running_sum_i(rt::CIVec values, rt::IVec result, Integer seed) {
  running<Integer>(values, seed, result, 16, add);
}
void running_product_r(rt::CRVec values, rt::RVec result, Real seed) {
  running<Real>(values, seed, result, 8, multiply);
}

}  // namespace num
