#include "numerics/progressions.hpp"

#include "library_stops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using rt::Complex;
using rt::Integer;
using rt::Real;

constexpr Real kUnwritten = -777.0f;

template <class T>
std::vector<T> values_of(const rt::Vector<T>& v) {
  return std::vector<T>(v.data(), v.data() + v.size());
}

// A result vector of `size` elements prefilled with a marker, so that a
// routine that must write nothing can be seen to.
template <class T>
rt::Vector<T> marked(Integer size) {
  rt::Vector<T> v(size);
  v.fill(T(kUnwritten));
  return v;
}

TEST(Progressions, DocumentedCases) {
  struct Case {
    int line;
    std::vector<Real> got, expected;
  };
  auto arith_r = [](Real first, Real inc, Integer n, Integer storage) {
    auto v = marked<Real>(storage);
    num::arith_seq_r(first, inc, n, v);
    return values_of(v);
  };
  auto geom_r = [](Real first, Real factor, Integer n, Integer storage) {
    auto v = marked<Real>(storage);
    num::geom_seq_r(first, factor, n, v);
    return values_of(v);
  };
  auto running = [](std::vector<Real> in, bool product, Real seed, bool seeded) {
    rt::Vector<Real> values(Integer(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) values(Integer(i + 1)) = in[i];
    auto s = marked<Real>(values.size() + 1);  // one element more: left alone
    auto out = s.section(1, values.size());
    if (product) {
      seeded ? num::running_product_r(values, out, seed) : num::running_product_r(values, out);
    } else {
      seeded ? num::running_sum_r(values, out, seed) : num::running_sum_r(values, out);
    }
    return values_of(s);
  };
  const Real u = kUnwritten;
  const Case cases[] = {
      {__LINE__, arith_r(1.0f, 0.5f, 5, 5), {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},
      {__LINE__, arith_r(1.0f, 0.5f, 0, 2), {u, u}},
      {__LINE__, arith_r(1.0f, 0.5f, -3, 2), {u, u}},
      {__LINE__, arith_r(4.0f, -1.0f, 1, 2), {4.0f, u}},
      {__LINE__, geom_r(1.0f, 2.0f, 6, 6), {1, 2, 4, 8, 16, 32}},
      {__LINE__, geom_r(-3.0f, -1.0f, 5, 5), {-3, 3, -3, 3, -3}},
      {__LINE__, geom_r(2.0f, 0.0f, 5, 5), {2, 0, 0, 0, 0}},
      {__LINE__, geom_r(1.0f, 2.0f, 0, 1), {u}},
      {__LINE__, running({1, 2, 3, 4, 5, 6, 7, 8, 9}, true, 0, false), {1, 2, 6, 24, 120, 720, 5040, 40320, 362880, u}},
      {__LINE__, running({1, 2, 3}, true, 2.0f, true), {2, 4, 12, u}},
      {__LINE__, running({}, true, 0, false), {u}},
      {__LINE__, running({}, false, 0, false), {u}},
      {__LINE__, running({1, 2, 3}, false, 0.5f, true), {1.5f, 3.5f, 6.5f, u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(Progressions, IntegerCases) {
  auto tri = [](Integer seed) {
    std::vector<Integer> t;
    for (Integer j = 1; j <= 20; ++j) t.push_back(j * (j + 1) / 2 + seed);
    return t;
  };
  std::vector<Integer> one_to_twenty;
  for (Integer j = 1; j <= 20; ++j) one_to_twenty.push_back(j);
  rt::Vector<Integer> seq(20), sums(20), seeded(20), geom(4), big(3), wrapped(3);
  num::arith_seq_i(1, 1, 20, seq);
  num::running_sum_i(seq, sums);
  num::running_sum_i(seq, seeded, 10);
  num::geom_seq_i(3, 1, 4, geom);
  rt::Vector<Integer> near_limit{std::numeric_limits<Integer>::max(), 1, 1};
  num::running_sum_i(near_limit, wrapped);
  num::geom_seq_i(65536, 65536, 3, big);
  EXPECT_EQ(values_of(seq), one_to_twenty);
  EXPECT_EQ(values_of(sums), tri(0));
  EXPECT_EQ(values_of(seeded), tri(10));
  EXPECT_EQ(values_of(geom), (std::vector<Integer>{3, 3, 3, 3}));
  // Overflow wraps around in two's complement.
  EXPECT_EQ(values_of(wrapped), (std::vector<Integer>{std::numeric_limits<Integer>::max(),
                                                      std::numeric_limits<Integer>::min(),
                                                      std::numeric_limits<Integer>::min() + 1}));
  EXPECT_EQ(values_of(big), (std::vector<Integer>{65536, 0, 0}));
}

// Independent step-by-step forms of the block schemes just above their
// thresholds, in double precision rounded to a Real at each stated step.
Real add(Real a, Real b) { return Real(double(a) + b); }
Real mul(Real a, Real b) { return Real(double(a) * b); }

std::vector<Real> arith_blocks_20(Real first, Real inc) {
  std::vector<Real> v(21);
  v[1] = first;
  for (int k = 2; k <= 8; ++k) v[k] = add(v[k - 1], inc);
  Real step = mul(8.0f, inc);
  for (int i = 1; i <= 8; ++i) v[8 + i] = add(v[i], step);
  step = add(step, step);
  for (int i = 1; i <= 4; ++i) v[16 + i] = add(v[i], step);
  return {v.begin() + 1, v.end()};
}

std::vector<Real> geom_blocks_6(Real first, Real f) {
  std::vector<Real> v(7);
  v[1] = first;
  v[2] = mul(v[1], f);
  Real step = mul(f, f);
  v[3] = mul(step, v[1]);
  v[4] = mul(step, v[2]);
  step = mul(step, step);
  v[5] = mul(step, v[1]);
  v[6] = mul(step, v[2]);
  return {v.begin() + 1, v.end()};
}

// 17 values: the pair sums of 1..16 summed plainly (8 < 16), odd terms
// filled in. With op = mul and 9 values, the running product's scheme.
std::vector<Real> pair_scheme(const std::vector<Real>& v, Real seed, Real (*op)(Real, Real)) {
  const int n = int(v.size()), h = n / 2;
  std::vector<Real> p(std::size_t(h) + 1), q(std::size_t(h) + 1), s(std::size_t(n) + 1);
  for (int k = 1; k <= h; ++k) p[k] = op(v[std::size_t(2 * k - 2)], v[std::size_t(2 * k - 1)]);
  q[1] = op(p[1], seed);
  for (int k = 2; k <= h; ++k) q[k] = op(q[k - 1], p[k]);
  s[1] = op(v[0], seed);
  for (int k = 1; k <= h; ++k) s[std::size_t(2 * k)] = q[k];
  for (int k = 1; 2 * k + 1 <= n; ++k) s[std::size_t(2 * k + 1)] = op(s[std::size_t(2 * k)], v[std::size_t(2 * k)]);
  return {s.begin() + 1, s.end()};
}

std::vector<Real> plain_running(const std::vector<Real>& v, Real seed, Real (*op)(Real, Real)) {
  std::vector<Real> s(v.size());
  s[0] = op(v[0], seed);
  for (std::size_t j = 1; j < v.size(); ++j) s[j] = op(s[j - 1], v[j]);
  return s;
}

// Each scheme, on random data, matches its step-by-step form bit for bit,
// and on some of the data differs from the plain recurrence in the last bit.
TEST(Progressions, BlockSchemesRoundAsStated) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> unit(0.5f, 1.5f);
  int arith_differs = 0, geom_differs = 0, sum_differs = 0, product_differs = 0;
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    const Real first = unit(gen), inc = unit(gen) / 7.0f;
    rt::Vector<Real> a(20), g(6);
    num::arith_seq_r(first, inc, 20, a);
    num::geom_seq_r(first, inc * 7.0f, 6, g);
    const auto a_ref = arith_blocks_20(first, inc), g_ref = geom_blocks_6(first, inc * 7.0f);
    EXPECT_EQ(values_of(a), a_ref);
    EXPECT_EQ(values_of(g), g_ref);
    Real plain = first;
    for (int k = 2; k <= 20; ++k) plain = add(plain, inc);
    arith_differs += plain != a_ref[19];
    plain = first;
    for (int k = 2; k <= 6; ++k) plain = mul(plain, inc * 7.0f);
    geom_differs += plain != g_ref[5];

    std::vector<Real> v17(17), v9(9);
    for (auto& x : v17) x = unit(gen) / 3.0f;
    for (auto& x : v9) x = unit(gen);
    const Real seed = unit(gen);
    rt::Vector<Real> in17(17), in9(9), s(17), p(9);
    for (Integer i = 1; i <= 17; ++i) in17(i) = v17[std::size_t(i - 1)];
    for (Integer i = 1; i <= 9; ++i) in9(i) = v9[std::size_t(i - 1)];
    num::running_sum_r(in17, s, seed);
    num::running_product_r(in9, p, seed);
    const auto s_ref = pair_scheme(v17, seed, add), p_ref = pair_scheme(v9, seed, mul);
    EXPECT_EQ(values_of(s), s_ref);
    EXPECT_EQ(values_of(p), p_ref);
    sum_differs += plain_running(v17, seed, add) != s_ref;
    product_differs += plain_running(v9, seed, mul) != p_ref;
  }
  EXPECT_GT(arith_differs, 0);
  EXPECT_GT(geom_differs, 0);
  EXPECT_GT(sum_differs, 0);
  EXPECT_GT(product_differs, 0);
}

// The block terms are sums of earlier terms and a doubled step: terms 9..16
// are terms 1..8 plus 8 increment, terms 17..20 terms 1..4 plus 16
// increment. With increment 0.1 the plain recurrence drifts differently.
TEST(Progressions, ArithmeticBlocksByHand) {
  rt::Vector<Real> v(20);
  num::arith_seq_r(0.0f, 0.1f, 20, v);
  const Real eight = Real(8.0 * double(0.1f)), sixteen = Real(double(eight) + eight);
  for (Integer i = 1; i <= 8; ++i) EXPECT_EQ(v(8 + i), Real(double(v(i)) + eight)) << i;
  for (Integer i = 1; i <= 4; ++i) EXPECT_EQ(v(16 + i), Real(double(v(i)) + sixteen)) << i;
}

// The double and complex members and the column form follow the same
// scheme: each row of geom_seq_dv is geom_seq_d of that row's first and
// factor, and geom_seq_c of a real factor has the real progression.
TEST(Progressions, OtherElementTypes) {
  for (Integer n : {1, 4, 5, 9, 33}) {
    SCOPED_TRACE(n);
    rt::Vector<double> first{1.0, -2.5, 0.3}, factor{1.1, 0.7, -1.3, 99.0};
    rt::Matrix<double> table(3, n);
    num::geom_seq_dv(first, factor, n, table);
    for (Integer i = 1; i <= 3; ++i) {
      rt::Vector<double> row(n);
      num::geom_seq_d(first(i), factor(i), n, row);
      for (Integer k = 1; k <= n; ++k) EXPECT_EQ(table(i, k), row(k)) << i << "," << k;
    }
    rt::Vector<Complex> c(n);
    rt::Vector<Real> r(n);
    num::geom_seq_c(Complex(1.5f, 0.0f), Complex(0.9f, 0.0f), n, c);
    num::geom_seq_r(1.5f, 0.9f, n, r);
    for (Integer k = 1; k <= n; ++k) EXPECT_EQ(c(k), Complex(r(k), 0.0f)) << k;
    rt::Vector<double> d(n);
    num::arith_seq_d(0.5, 0.25, n, d);
    for (Integer k = 1; k <= n; ++k) EXPECT_EQ(d(k), 0.5 + 0.25 * (k - 1)) << k;
  }
  // A factor shorter than first stops before anything is written; a longer
  // one is read only as far as first goes.
  rt::Vector<double> first{1, 2}, short_factor{3}, long_factor{3, 4, 5};
  rt::Matrix<double> table(2, 6);
  table.fill(-1.0);
  test::expect_size_stop([&] { num::geom_seq_dv(first, short_factor, 6, table); }, "geom_seq_dv");
  EXPECT_EQ(table(1, 1), -1.0);
  num::geom_seq_dv(first, long_factor, 6, table);
  EXPECT_EQ(table(2, 6), 2.0 * 1024.0);
  // Powers of i go around the circle exactly.
  rt::Vector<Complex> powers(9);
  num::geom_seq_c(Complex(1.0f, 0.0f), Complex(0.0f, 1.0f), 9, powers);
  const Complex expected[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (Integer k = 1; k <= 9; ++k) EXPECT_EQ(powers(k), expected[k - 1]) << k;
}

}  // namespace
