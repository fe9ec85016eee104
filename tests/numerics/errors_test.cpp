#include "numerics/errors.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/support.hpp"

namespace {

using rt::Integer;

const std::string kAssertion = " nrerror: an assertion failed with this tag:";
const std::string kAssertEq = " nrerror: an assert_eq failed with this tag:";

// Checks that pass return their common value and write nothing.
TEST(Checks, PassingChecksAreSilent) {
  test::CapturedUnits units;
  EXPECT_EQ(num::assert_eq2(3, 3, "zroots"), 3);
  EXPECT_EQ(num::assert_eq3(-2, -2, -2, "ludcmp"), -2);
  EXPECT_EQ(num::assert_eq4(0, 0, 0, 0, "t"), 0);
  rt::Vector<Integer> one{7}, same{5, 5, 5}, none(0);
  EXPECT_EQ(num::assert_eqn(one, "t"), 7);
  EXPECT_EQ(num::assert_eqn(same, "t"), 5);
  EXPECT_EQ(num::assert_eqn(none, "t"), 0);  // nothing to compare: passes, yields 0
  // A single logical passes when non-zero; several are combined bit by bit.
  num::assert1(2, "t");
  num::assert2(1, 1, "t");
  num::assert3(3, 1, 5, "t");
  num::assert4(1, 1, 1, 1, "t");
  rt::Vector<rt::Logical> all{1, 1, 2}, empty(0);
  num::assert_v(all, "t");
  num::assert_v(empty, "t");
  EXPECT_EQ(units.console(), "");
  EXPECT_EQ(units.results(), "");
}

// A failing check writes its text and the caller's tag, unchanged, on the
// console and stops with its own name.
TEST(Checks, FailingChecksStop) {
  rt::Vector<rt::Logical> one_false{1, 0, 1};
  rt::Vector<Integer> last_differs{4, 4, 5}, first_differs{4, 5, 5};
  struct Case {
    int line;
    std::function<void()> call;
    std::string console, stop;
  };
  const Case cases[] = {
      {__LINE__, [] { num::assert1(0, "a1"); }, kAssertion + "a1", "program terminated by assert1"},
      {__LINE__, [] { num::assert2(1, 0, "tag"); }, kAssertion + "tag", "program terminated by assert2"},
      // 1 and 2 are both non-zero, but their stored words share no bit.
      {__LINE__, [] { num::assert2(1, 2, "bits"); }, kAssertion + "bits", "program terminated by assert2"},
      {__LINE__, [] { num::assert3(1, 1, 0, "a3"); }, kAssertion + "a3", "program terminated by assert3"},
      {__LINE__, [] { num::assert4(0, 1, 1, 1, "a4"); }, kAssertion + "a4", "program terminated by assert4"},
      {__LINE__, [&] { num::assert_v(one_false, "v"); }, kAssertion + "v", "program terminated by assert_v"},
      {__LINE__, [] { num::assert_eq2(3, 4, "zroots"); }, kAssertEq + "zroots", "program terminated by assert_eq2"},
      {__LINE__, [] { num::assert_eq3(4, 4, 5, "lubksb"); }, kAssertEq + "lubksb", "program terminated by assert_eq3"},
      {__LINE__, [] { num::assert_eq3(5, 4, 4, "x"); }, kAssertEq + "x", "program terminated by assert_eq3"},
      {__LINE__, [] { num::assert_eq4(1, 1, 1, 2, "q"); }, kAssertEq + "q", "program terminated by assert_eq4"},
      {__LINE__, [&] { num::assert_eqn(last_differs, "n"); }, kAssertEq + "n", "program terminated by assert_eqn"},
      {__LINE__, [&] { num::assert_eqn(first_differs, "n"); }, kAssertEq + "n", "program terminated by assert_eqn"},
      // Trailing blanks of the tag are kept.
      {__LINE__, [] { num::assert_eq2(1, 2, "tag  "); }, kAssertEq + "tag  ", "program terminated by assert_eq2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    EXPECT_STOP(c.call(), c.stop);
    EXPECT_EQ(units.console(), c.console + "\r\n");
    EXPECT_EQ(units.results(), "");
  }
}

// nrerror writes its line last on the results file, nothing on the console.
TEST(Nrerror, WritesOnTheResultsFileAndStops) {
  test::CapturedUnits units;
  rt::write_record(rt::Unit::results, " earlier line");
  EXPECT_STOP(num::nrerror("gaussj: singular matrix (2)"), "program terminated by nrerror");
  EXPECT_EQ(units.results(), test::records({" earlier line", " nrerror: gaussj: singular matrix (2)"}));
  EXPECT_EQ(units.console(), "");
}

}  // namespace
