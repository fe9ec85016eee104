// Checks of the two ways a numerical-library routine stops: a size check
// failing through assert_eq2 (tag on the console) and nrerror (message on
// the results file).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/support.hpp"

namespace test {

// `call` stops through assert_eq2 with `tag`, writing nothing on the results file.
inline void expect_size_stop(const std::function<void()>& call, const std::string& tag) {
  CapturedUnits units;
  EXPECT_STOP(call(), "program terminated by assert_eq2");
  EXPECT_EQ(units.console(), " nrerror: an assert_eq failed with this tag:" + tag + "\r\n");
  EXPECT_EQ(units.results(), "");
}

// `call` stops through nrerror with `message`.
inline void expect_nrerror(const std::function<void()>& call, const std::string& message) {
  CapturedUnits units;
  EXPECT_STOP(call(), "program terminated by nrerror");
  EXPECT_EQ(units.results(), records({" nrerror: " + message}));
  EXPECT_EQ(units.console(), "");
}

}  // namespace test
