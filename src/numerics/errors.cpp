/*
 * Holds the library's fatal-error routine and its consistency checks. Each check tests its inputs
 * and, on failure, passes the caller's tag and its own name to one of two local helpers, which
 * write the tag on the console and stop the run. nrerror writes on the results unit instead. The
 * equality checks return the common value, so a caller can take a size from them.
 */
#include "numerics/errors.hpp"

#include <string>

#include "runtime/failure.hpp"
#include "runtime/format.hpp"

namespace num {

namespace {

// The routine name goes into the stop message, so it shows which check failed.
[[noreturn]] void assertion_failed(std::string_view tag, const char* routine) {
  rt::write_free(rt::Unit::console, "nrerror: an assertion failed with this tag:", tag);
  rt::stop(std::string("program terminated by ") + routine);
}

[[noreturn]] void assert_eq_failed(std::string_view tag, const char* routine) {
  rt::write_free(rt::Unit::console, "nrerror: an assert_eq failed with this tag:", tag);
  rt::stop(std::string("program terminated by ") + routine);
}

}  // namespace

void nrerror(std::string_view message) {
  rt::write_free(rt::Unit::results, "nrerror: ", message);
  rt::stop("program terminated by nrerror");
}

void assert1(Logical n1, std::string_view tag) {
  if (n1 == 0) assertion_failed(tag, "assert1");
}

void assert2(Logical n1, Logical n2, std::string_view tag) {
  // The test is a bitwise AND, so two non-zero words can still fail: 1 & 2 is 0.
  if ((n1 & n2) == 0) assertion_failed(tag, "assert2");
}

void assert3(Logical n1, Logical n2, Logical n3, std::string_view tag) {
  if ((n1 & n2 & n3) == 0) assertion_failed(tag, "assert3");
}

void assert4(Logical n1, Logical n2, Logical n3, Logical n4, std::string_view tag) {
  if ((n1 & n2 & n3 & n4) == 0) assertion_failed(tag, "assert4");
}

void assert_v(rt::CLVec n, std::string_view tag) {
  bool all = true;
  // An empty vector leaves all true and passes.
  for (Integer i = 1; i <= n.size(); ++i) all = all && n(i) != 0;
  if (!all) assertion_failed(tag, "assert_v");
}

Integer assert_eq2(Integer n1, Integer n2, std::string_view tag) {
  if (n1 != n2) assert_eq_failed(tag, "assert_eq2");
  return n1;
}

Integer assert_eq3(Integer n1, Integer n2, Integer n3, std::string_view tag) {
  // Equality is transitive, so comparing neighbours covers every pair.
  if (n1 != n2 || n2 != n3) assert_eq_failed(tag, "assert_eq3");
  return n1;
}

Integer assert_eq4(Integer n1, Integer n2, Integer n3, Integer n4, std::string_view tag) {
  if (n1 != n2 || n2 != n3 || n3 != n4) assert_eq_failed(tag, "assert_eq4");
  return n1;
}

// An empty vector passes and yields 0.
Integer assert_eqn(rt::CIVec nn, std::string_view tag) {
  if (nn.size() == 0) return 0;
  for (Integer i = 2; i <= nn.size(); ++i)
    if (nn(i) != nn(1)) assert_eq_failed(tag, "assert_eqn");
  return nn(1);
}

}  // namespace num
