// The fixed texts of the report and the two kinds of section that recur in
// it: an interval block (95% intervals of estimates with their covariance
// matrix) and a corner heading (the title above a corner table).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;

// `lead` blanks, the text, `trail` blanks.
std::string padded(int lead, std::string_view text, int trail);

// A rule of `length` characters: four blanks, then underscores.
std::string rule(int length);

struct IntervalBlock {
  int rule_length;                    // 96 or 99
  std::vector<std::string> headings;  // heading lines, blanks included
  std::string column_header;
};

// The 95% interval of an estimate e whose scaled variance (a diagonal element
// of the covariance of sqrt(n) times the estimates) is c: e -/+ 1.96
// sqrt(c / n), with 1.96 the Real nearest to it, the quotient, the root and
// the sums in double precision, each bound rounded to a Real.
struct Interval {
  rt::Real lower;
  rt::Real upper;
};
Interval interval95(rt::Real e, rt::Real c, Integer n);

// For h = 1..K one record "(1x,i2,15x,f7.3,15x,f7.3,15x,f7.3)" with h, the
// lower bound, estimate(h) and the upper bound, C(h,h) of `cov` giving the
// interval of `interval95`.
void write_interval_rows(rt::CRVec estimate, rt::CRMat cov, Integer n);

// Two empty lines; the rule; the heading lines; the rule; two empty lines;
// the column header; a record of four blanks; then the interval rows.
void write_interval_block(const IntervalBlock& block, rt::CRVec estimate, rt::CRMat cov, Integer n);

// Two empty lines; R99; the heading line; R99; one empty line.
void write_corner_heading(const std::string& heading);

// The texts of the six interval blocks and the three corner headings.
const IntervalBlock& interval_block(int number);  // 1..6
std::string corner_heading(int number);          // 1..3

}  // namespace ident
