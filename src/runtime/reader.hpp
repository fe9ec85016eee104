// Free-form input: one value per read.
//
// Each read starts on a new line of its unit. Blank lines are skipped; CR
// characters are ignored wherever they stand; a TAB counts as a blank. The
// value is an Integer (optional sign and digits) or a Real (optional sign,
// digits with an optional point, an optional exponent introduced by E or D in
// either case or by the exponent's own sign alone, or a word beginning with I
// or N read as an infinity or a NaN). A repeat count "r*" before a value
// repeats it; a slash, or a null value (a comma with no value before it, or
// "r*" with no value), ends the read and leaves the variable unchanged.
// Whatever follows the value after a blank, a TAB, a comma or a slash is
// ignored. A last line without a line feed is not read: it counts as the end
// of the input. Anything else is a Failure "Illegal character in numeric
// input" naming READ and the unit.
#pragma once

#include <string_view>

#include "runtime/real.hpp"
#include "runtime/units.hpp"

namespace rt {

// Outcome of parsing one record.
enum class ParseStatus {
  value,      // a value was read into the variable
  unchanged,  // a null value or a slash: the variable keeps its value
  blank,      // the record holds nothing (blanks only): the read goes on
  illegal,    // not a value of the syntax
};

// Parses the first value of one record (without its line feed). `consumed` is
// the number of characters of `record` that the value took, up to and
// excluding its separator.
ParseStatus parse_real(std::string_view record, Real& v, std::size_t* consumed = nullptr);
ParseStatus parse_integer(std::string_view record, Integer& v, std::size_t* consumed = nullptr);

// Reads one Real from the next records of unit u. Returns false at the end of
// the input when `end_exit` is true; otherwise the end of the input is a
// Failure "Attempt to read past end of file". The variable is left unchanged
// by a null value or a slash.
bool read_real(Unit u, Real& v, bool end_exit = false);
bool read_integer(Unit u, Integer& v, bool end_exit = false);

}  // namespace rt
