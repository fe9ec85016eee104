// The fatal-error routine and the checks of the numerical library.
//
// `nrerror` writes "nrerror: " and its message as one free-form line on the
// results file and stops with "program terminated by nrerror". A failing
// check writes "nrerror: an assertion failed with this tag:" (or "... an
// assert_eq failed ...") and the caller's tag on the console and stops with
// "program terminated by " and its own name. None of them returns after a
// failure: each stop ends the run early (rt::stop, exit status 1).
//
// The logical checks combine the stored words bit by bit (0 and 1 are the
// meaningful values; a single logical passes when non-zero). While the results
// file is not open, nrerror's line is discarded like every record written to
// it; the stop still happens.
#pragma once

#include <string_view>

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Logical;

[[noreturn]] void nrerror(std::string_view message);

void assert1(Logical n1, std::string_view tag);
void assert2(Logical n1, Logical n2, std::string_view tag);
void assert3(Logical n1, Logical n2, Logical n3, std::string_view tag);
void assert4(Logical n1, Logical n2, Logical n3, Logical n4, std::string_view tag);
void assert_v(rt::CLVec n, std::string_view tag);

// Return the common value when every integer equals the next.
Integer assert_eq2(Integer n1, Integer n2, std::string_view tag);
Integer assert_eq3(Integer n1, Integer n2, Integer n3, std::string_view tag);
Integer assert_eq4(Integer n1, Integer n2, Integer n3, Integer n4, std::string_view tag);
// Every element equal to the first; an empty vector passes and yields 0.
Integer assert_eqn(rt::CIVec nn, std::string_view tag);

}  // namespace num
