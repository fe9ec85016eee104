/*
 * Checks the index locators on small vectors. first_true_index gives the position of the first
 * non-zero logical, or one past the end when there is none. max_index_i and min_index_r give the
 * first position of the extreme value, or 0 for an empty vector. min_index_r passes over NaNs and
 * gives 1 when every element is NaN.
 */
#include "numerics/locators.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/array_values.hpp"

namespace {

using test::vec;

using rt::Integer;
using rt::Real;

constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();
constexpr Real kInf = std::numeric_limits<Real>::infinity();

TEST(Locators, FirstOfItsKind) {
  struct Case {
    int line;
    Integer got, expected;
  };
  // Integer extremes test ties: {small, small} gives 1 and {small, big, big} gives 2, the first of
  // the equal largest values.
  const Integer big = std::numeric_limits<Integer>::max(), small = std::numeric_limits<Integer>::min();
  // Every call runs while this table is built, so the loop below only compares results and uses
  // SCOPED_TRACE to name the failing row by its line.
  const Case cases[] = {
      {__LINE__, num::first_true_index(vec<rt::Logical>({0, 0, 1, 1})), 3},
      {__LINE__, num::first_true_index(vec<rt::Logical>({0, 0, 0})), 4},
      {__LINE__, num::first_true_index(vec<rt::Logical>({0, 7})), 2},
      {__LINE__, num::first_true_index(vec<rt::Logical>({-1, 1})), 1},
      {__LINE__, num::first_true_index(vec<rt::Logical>({})), 1},
      {__LINE__, num::max_index_i(vec<Integer>({3, 7, 7, 1})), 2},
      {__LINE__, num::max_index_i(vec<Integer>({small, small})), 1},
      {__LINE__, num::max_index_i(vec<Integer>({small, big, big})), 2},
      {__LINE__, num::max_index_i(vec<Integer>({})), 0},
      {__LINE__, num::min_index_r(vec<Real>({2.0f, -1.0f, 5.0f, -1.0f})), 2},
      {__LINE__, num::min_index_r(vec<Real>({})), 0},
      {__LINE__, num::min_index_r(vec<Real>({kInf, kInf})), 1},
      {__LINE__, num::min_index_r(vec<Real>({0.0f, -0.0f})), 1},  // equal values: the first
      // NaNs are passed over; all NaN gives 1.
      {__LINE__, num::min_index_r(vec<Real>({kNaN, 3.0f, kNaN, 1.0f, 1.0f})), 4},
      {__LINE__, num::min_index_r(vec<Real>({kNaN, kInf})), 2},
      {__LINE__, num::min_index_r(vec<Real>({kNaN, kNaN})), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.got, c.expected);
  }
}

}  // namespace
