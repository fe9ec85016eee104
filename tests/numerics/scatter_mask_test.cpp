/*
 * Checks the scatter routines, which add source values into, or keep the larger of, 1-based
 * destination elements chosen by an index vector, in Real and in double on the same data; then the
 * triangular mask builders and the Euclidean norm. Table rows carry __LINE__ so SCOPED_TRACE names
 * the failing row.
 */
#include "numerics/scatter_mask.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library_stops.hpp"

#include "support/array_values.hpp"

namespace {

using test::values_of;
using test::vec;

using rt::Integer;
using rt::Real;

constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();

// First case traced: index {1,3,3,7} into three elements adds 1 to element 1 and 2 + 3 = 5 to
// element 3, and drops source 4 because 7 is past the end, giving {1,0,5}. In the max case,
// {3,8,5} at {1,2,1} leaves element 1 at 5 and sets element 2 to 8.
TEST(Scatter, AddAndKeepTheLarger) {
  struct Case {
    int line;
    bool max;
    std::vector<Real> dest, source;
    std::vector<Integer> index;
    std::vector<Real> expected;
  };
  const Case cases[] = {
      {__LINE__, false, {0, 0, 0}, {1, 2, 3, 4}, {1, 3, 3, 7}, {1, 0, 5}},
      {__LINE__, false, {1, 1}, {5, 6, 7}, {0, -1, 3}, {1, 1}},  // every index outside: skipped
      {__LINE__, false, {1}, {}, {}, {1}},
      {__LINE__, true, {5, 5}, {3, 8, 5}, {1, 2, 1}, {5, 8}},
      // dest keeps its value only when strictly greater: a NaN on either side
      // gives the source.
      {__LINE__, true, {kNaN, 4, 4}, {1, kNaN, 4}, {1, 2, 3}, {1, kNaN, 4}},
      {__LINE__, true, {-0.0f}, {0.0f}, {1}, {0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Vector<Real> dest = vec(c.dest);
    // The double vectors get the same values, so one expected row checks both the _r and the _d
    // routine.
    rt::Vector<double> dest_d(dest.size());
    rt::Vector<double> source_d(Integer(c.source.size()));
    for (Integer i = 1; i <= dest.size(); ++i) dest_d(i) = dest(i);
    for (Integer i = 1; i <= source_d.size(); ++i) source_d(i) = c.source[std::size_t(i - 1)];
    if (c.max) {
      num::scatter_max_r(dest, vec(c.source), vec(c.index));
      num::scatter_max_d(dest_d, source_d, vec(c.index));
    } else {
      num::scatter_add_r(dest, vec(c.source), vec(c.index));
      num::scatter_add_d(dest_d, source_d, vec(c.index));
    }
    for (Integer i = 1; i <= dest.size(); ++i) {
      const Real e = c.expected[std::size_t(i - 1)];
      // NaN never compares equal, so a NaN expectation is checked with isnan in both precisions.
      if (std::isnan(e)) {
        EXPECT_TRUE(std::isnan(dest(i)) && std::isnan(dest_d(i))) << i;
      } else {
        EXPECT_EQ(dest(i), e) << i;
        EXPECT_EQ(dest_d(i), double(e)) << i;
        // EXPECT_EQ finds -0.0 equal to 0.0, so only the sign bit shows that the last max case
        // took the source's +0.
        EXPECT_EQ(std::signbit(dest(i)), std::signbit(e)) << i;
      }
    }
  }
  // Several sums into one element, each rounded to a Real in turn.
  rt::Vector<Real> one{1.0f};
  // 2^-24 is half the spacing of Reals just above 1, so each 1 + 2^-24 rounds back to 1; summing
  // both halves before rounding would give 1 + 2^-23.
  const Real half_ulp = std::ldexp(1.0f, -24);
  num::scatter_add_r(one, vec<Real>({half_ulp, half_ulp}), vec<Integer>({1, 1}));
  EXPECT_EQ(one(1), 1.0f);
}

// A one-element index against a two-element source makes each of the four routines stop under its
// own name, and the Real dest is left unwritten.
TEST(Scatter, IndexOfAnotherLengthStops) {
  rt::Vector<Real> dest{0, 0}, source{1, 2};
  rt::Vector<double> dest_d{0, 0}, source_d{1, 2};
  rt::Vector<Integer> short_index{1};
  test::expect_size_stop([&] { num::scatter_add_r(dest, source, short_index); }, "scatter_add_r");
  test::expect_size_stop([&] { num::scatter_add_d(dest_d, source_d, short_index); }, "scatter_add_d");
  test::expect_size_stop([&] { num::scatter_max_r(dest, source, short_index); }, "scatter_max_r");
  test::expect_size_stop([&] { num::scatter_max_d(dest_d, source_d, short_index); }, "scatter_max_d");
  EXPECT_EQ(values_of(dest), (std::vector<Real>{0, 0}));
}

// From the cases: the upper mask sets (r, c) when c - r >= 1 - extra, so extra 1 adds the diagonal
// and -1 also drops the first superdiagonal; the lower mask uses r - c >= 1 - extra. A zero order
// gives an empty result.
TEST(Masks, TriangularParts) {
  using Rows = std::vector<std::vector<rt::Logical>>;
  struct Case {
    int line;
    bool upper;
    Integer j, k, extra;
    Rows expected;
  };
  const Case cases[] = {
      {__LINE__, true, 3, 3, 0, {{0, 1, 1}, {0, 0, 1}, {0, 0, 0}}},
      {__LINE__, true, 3, 3, 1, {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}}},
      {__LINE__, false, 3, 3, 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
      {__LINE__, false, 2, 3, 1, {{1, 0, 0}, {1, 1, 0}}},
      {__LINE__, true, 2, 4, -1, {{0, 0, 1, 1}, {0, 0, 0, 1}}},
      {__LINE__, true, 2, 0, 0, {{}, {}}},
      {__LINE__, false, 0, 3, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Matrix<rt::Logical> m(c.j, c.k);
    // Filling with -5 first makes any element the mask leaves unwritten show up as a mismatch.
    m.fill(-5);
    c.upper ? num::upper_mask(c.j, c.k, m, c.extra) : num::lower_mask(c.j, c.k, m, c.extra);
    Rows got(std::size_t(m.rows()));
    for (Integer r = 1; r <= m.rows(); ++r)
      for (Integer col = 1; col <= m.cols(); ++col) got[std::size_t(r - 1)].push_back(m(r, col));
    EXPECT_EQ(got, c.expected);
  }
  // The default extra is 0.
  rt::Matrix<rt::Logical> d(2, 2), e(2, 2);
  num::upper_mask(2, 2, d);
  num::upper_mask(2, 2, e, 0);
  EXPECT_EQ(std::vector<rt::Logical>(d.data(), d.data() + 4), std::vector<rt::Logical>(e.data(), e.data() + 4));
}

TEST(EuclidNorm, RoundedOnce) {
  EXPECT_EQ(num::euclid_norm(vec<Real>({3, 4})), 5.0f);
  EXPECT_EQ(num::euclid_norm(vec<Real>({})), 0.0f);
  // Squares beyond the Real range stay finite in double precision.
  EXPECT_EQ(num::euclid_norm(vec<Real>({3e30f, 4e30f})), 5e30f);
  EXPECT_EQ(num::euclid_norm(vec<Real>({-2})), 2.0f);
}

}  // namespace
