// Free-form input: one value per read.
//
// Each read starts on a new line of its unit and takes the first value of
// that line; the rest of the line is ignored. Blank lines are skipped (the
// read goes on with the next line); CR characters are ignored wherever they
// stand; a TAB counts as a blank. A line ends at LF; a last line without a LF
// is not read: it counts as the end of the input.
//
// Value syntax:
//   Integer  optional sign, then digits.
//   Real     optional sign, then digits with an optional point (at least one
//            digit), then an optional exponent: E or D in either case with an
//            optional sign, or the exponent's own sign alone ("1.5-3" is
//            1.5E-3), followed by digits; or, with an optional sign, a word
//            (up to the next separator) beginning with I or N in either case,
//            read as an infinity of its sign or as a NaN ("inf", "NA").
//   "r*v"    a repeat count r > 0 before a value repeats it; with one
//            variable per read the value is simply taken.
// A slash, or a null value (a comma with no value before it, or "r*" followed
// by a separator or the end of the line), ends the read and leaves the
// variable unchanged. A value must be followed by a blank, a TAB, a comma, a
// slash or the end of the line; whatever follows that separator is ignored.
//
// Conversions: a Real is the float nearest to the decimal text (correctly
// rounded, ties to even); a text beyond the largest float gives an infinity
// of its sign, one below the smallest denormal a zero of its sign. An Integer
// outside the 4-byte range is not a value of the type: it fails like any
// other illegal text.
//
// Failures (header "Run-Time Error:", statement "READ(UNIT=<u>,..."):
//   anything else than the syntax above  "Illegal character in numeric input"
//   end of the input, no end exit        "Attempt to read past end of file"
// A read that the system refuses is never taken for the end of the input:
// it fails with the header "System Error:" and the system's reason.
//
// Memory: a read keeps the text of the line's first value (its leading
// blanks and CRs dropped) and passes over the rest of the line without
// keeping it, so a long line costs what its value costs. A value text may
// take 4 MiB, within the memory available now; a longer one is the memory
// failure. From 64 KiB on (and at every doubling) the text is parsed as it
// stands, and one whose syntax is already broken fails as illegal at once,
// without waiting for the end of its line: an endless line of garbage (NUL
// bytes from a device, say) ends the read within 64 KiB, even when it would
// have been a last line without a line feed.
// A unit with no input stream (the model-entry channel when nothing is
// connected, or an output unit) reads as the end of the input.
#pragma once

#include <cstddef>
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

// Parses the first value of one record (without its line feed; CRs in it are
// ignored). `consumed`, when given, receives how far the parse went in
// `record`:
//   value      the end of the value (repeat count included), before its
//              separator;
//   unchanged  the end of the null value ("  ," gives 2, "3*" gives 2) or
//              the position of the slash;
//   blank      the length of the record;
//   illegal    the position of the first character that breaks the syntax.
// `v` is written only when the status is `value`.
ParseStatus parse_real(std::string_view record, Real& v, std::size_t* consumed = nullptr);
ParseStatus parse_integer(std::string_view record, Integer& v, std::size_t* consumed = nullptr);

// Reads one Real from the next records of unit u. Returns false at the end of
// the input when `end_exit` is true; otherwise the end of the input is a
// Failure "Attempt to read past end of file". The variable is left unchanged
// by a null value or a slash (the read still succeeds and returns true). An
// illegal record throws Failure "Illegal character in numeric input".
bool read_real(Unit u, Real& v, bool end_exit = false);
bool read_integer(Unit u, Integer& v, bool end_exit = false);

// The count pass over an input unit: the number of Real reads with an end
// exit that succeed from its current position to its end (a null value or a
// slash counts; the values are discarded). The count stops at the largest
// Integer: one value more is the memory failure, since no series of that
// many values could be numbered, and it comes before the caller has taken
// any storage for them.
Integer count_values(Unit u);

namespace detail {
// Test hook: the largest count that count_values accepts (by default the
// largest Integer), so that a test need not write 2^31 lines.
void limit_count(Integer largest);
}  // namespace detail

}  // namespace rt
