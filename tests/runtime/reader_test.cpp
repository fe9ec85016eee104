/*
 * Tests the free-form reader at two levels: `parse_real` and `parse_integer` on a single record,
 * and `read_real`, `read_integer` and `count_values` on input units. The parse tests are tables of
 * a record, the expected status, the resulting variable and how far the parse got. The
 * `ReadFromUnit` fixture points a unit at one string stream through `connect_input`, and
 * disconnects every unit after each test. Failures come back as thrown `rt::Failure` objects, and
 * the tests check their header, reason and statement. `cap_memory` and `limit_count` set limits
 * that outlast a single call, so the tests that use them set them back at the end.
 */
#include "runtime/reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/array.hpp"
#include "runtime/failure.hpp"
#include "runtime/units.hpp"

namespace {

using rt::Integer;
using rt::ParseStatus;
using rt::Real;

constexpr Real kInf = std::numeric_limits<Real>::infinity();
constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();
// Every variable starts at this value, so a row that expects it shows that the parse did not write
// to the variable (statuses unchanged, blank or illegal).
constexpr Real kUntouched = -777.0f;  // what the variable holds before the parse

// Same value, NaN equal to NaN, and the sign of zero counted.
bool same_real(Real a, Real b) {
  // NaN compares unequal to itself, so the NaN rows need this branch. The sign of a NaN is not
  // compared, which is why "-nan 1" matches kNaN.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // signbit tells -0 from +0, which `==` treats as equal; the "-0" and "-1e-50" rows depend on it.
  return a == b && std::signbit(a) == std::signbit(b);
}

struct RealRow {
  int line;
  std::string_view record;
  ParseStatus status;
  Real value;  // kUntouched where the variable must keep its value
  // Characters taken, leading blanks included; for an illegal text, the offset of the first
  // offending character. Example: "  3.25  9" gives 6, two blanks plus "3.25", stopping before the
  // blanks that follow.
  std::size_t consumed;
};

// Expected values are float literals, which the compiler rounds correctly.
TEST(ParseReal, ValuesSeparatorsAndHowFarTheyGo) {
  // A sign after the mantissa starts an exponent with no letter: "1.5-3" is 1.5e-3 and "2-1" is
  // 0.2.
  const RealRow rows[] = {
      {__LINE__, "0", ParseStatus::value, 0.0f, 1},
      {__LINE__, "1.5", ParseStatus::value, 1.5f, 3},
      {__LINE__, "-2.5", ParseStatus::value, -2.5f, 4},
      {__LINE__, "+.5", ParseStatus::value, 0.5f, 3},
      {__LINE__, "5.", ParseStatus::value, 5.0f, 2},
      {__LINE__, "-0", ParseStatus::value, -0.0f, 2},
      {__LINE__, "1.5E2", ParseStatus::value, 150.0f, 5},
      {__LINE__, "1.5e-2", ParseStatus::value, 1.5e-2f, 6},
      {__LINE__, "1.5D2", ParseStatus::value, 150.0f, 5},
      {__LINE__, "1.5d+2", ParseStatus::value, 150.0f, 6},
      {__LINE__, "1.5-3", ParseStatus::value, 1.5e-3f, 5},
      {__LINE__, "1.5+3", ParseStatus::value, 1500.0f, 5},
      {__LINE__, "2-1", ParseStatus::value, 0.2f, 3},
      {__LINE__, "1e0000000000000000000000002", ParseStatus::value, 100.0f, 27},
      // Leading blanks, and what follows a separator.
      {__LINE__, "  3.25  9", ParseStatus::value, 3.25f, 6},
      {__LINE__, "3.25,9", ParseStatus::value, 3.25f, 4},
      {__LINE__, "3.25/", ParseStatus::value, 3.25f, 4},
      {__LINE__, "\t7\tx", ParseStatus::value, 7.0f, 2},
      {__LINE__, "1,5", ParseStatus::value, 1.0f, 1},  // a decimal comma ends the value
      // Repeat counts and null values.
      {__LINE__, "4*2.5", ParseStatus::value, 2.5f, 5},
      {__LINE__, "4*-1", ParseStatus::value, -1.0f, 4},
      {__LINE__, "4*", ParseStatus::unchanged, kUntouched, 2},
      {__LINE__, " 4* 2.5", ParseStatus::unchanged, kUntouched, 3},
      {__LINE__, "4*,", ParseStatus::unchanged, kUntouched, 2},
      {__LINE__, "4*/", ParseStatus::unchanged, kUntouched, 2},
      {__LINE__, "  ,5", ParseStatus::unchanged, kUntouched, 2},
      {__LINE__, "/", ParseStatus::unchanged, kUntouched, 0},
      {__LINE__, " / 3", ParseStatus::unchanged, kUntouched, 1},
      {__LINE__, "", ParseStatus::blank, kUntouched, 0},
      {__LINE__, " \t ", ParseStatus::blank, kUntouched, 3},
      // CRs are ignored wherever they stand.
      {__LINE__, "1.\r5\r", ParseStatus::value, 1.5f, 5},
      {__LINE__, "\r", ParseStatus::blank, kUntouched, 1},
      {__LINE__, "\r,", ParseStatus::unchanged, kUntouched, 1},
      // Words.
      {__LINE__, "inf", ParseStatus::value, kInf, 3},
      {__LINE__, "+INF", ParseStatus::value, kInf, 4},
      {__LINE__, "-Infinity", ParseStatus::value, -kInf, 9},
      {__LINE__, "NaN", ParseStatus::value, kNaN, 3},
      {__LINE__, "-nan 1", ParseStatus::value, kNaN, 4},
      {__LINE__, "2*Inf", ParseStatus::value, kInf, 5},
      // Any word beginning with I or N: the first letter decides.
      {__LINE__, "Infini", ParseStatus::value, kInf, 6},
      {__LINE__, "-i", ParseStatus::value, -kInf, 2},
      {__LINE__, "NA,3", ParseStatus::value, kNaN, 2},
      {__LINE__, "NaN(1) 2", ParseStatus::value, kNaN, 6},
      {__LINE__, "n/a", ParseStatus::value, kNaN, 1},
      // Conversion: nearest float, overflow and underflow.
      {__LINE__, "0.1235", ParseStatus::value, 0.1235f, 6},
      {__LINE__, "0.09999999", ParseStatus::value, 0.09999999f, 10},
      {__LINE__, "3.4028235E+38", ParseStatus::value, std::numeric_limits<Real>::max(), 13},
      {__LINE__, "3.5e38", ParseStatus::value, kInf, 6},
      {__LINE__, "-1D39", ParseStatus::value, -kInf, 5},
      {__LINE__, "1.4e-45", ParseStatus::value, std::numeric_limits<Real>::denorm_min(), 7},
      {__LINE__, "1e-50", ParseStatus::value, 0.0f, 5},
      {__LINE__, "-1e-50", ParseStatus::value, -0.0f, 6},
      // Just above the tie between 1 and the next float: rounding through a
      // double would land on the tie and go to 1.
      {__LINE__, "1.0000000596046447753906251", ParseStatus::value, 1.00000011920928955078125f, 27},
      // Illegal texts: the position of the first character that breaks them.
      {__LINE__, "abc", ParseStatus::illegal, kUntouched, 0},
      {__LINE__, "1.5x", ParseStatus::illegal, kUntouched, 3},
      {__LINE__, "1.5E", ParseStatus::illegal, kUntouched, 4},
      {__LINE__, "1.5E+", ParseStatus::illegal, kUntouched, 5},
      {__LINE__, "1.5E 3", ParseStatus::illegal, kUntouched, 4},
      {__LINE__, "1.5-", ParseStatus::illegal, kUntouched, 4},
      {__LINE__, "1.2.3", ParseStatus::illegal, kUntouched, 3},
      {__LINE__, ".", ParseStatus::illegal, kUntouched, 0},
      {__LINE__, "+", ParseStatus::illegal, kUntouched, 1},
      {__LINE__, "--1", ParseStatus::illegal, kUntouched, 1},
      {__LINE__, "0x10", ParseStatus::illegal, kUntouched, 1},
      {__LINE__, "0*5", ParseStatus::illegal, kUntouched, 0},
      {__LINE__, "*5", ParseStatus::illegal, kUntouched, 0},
      {__LINE__, "2*3*4", ParseStatus::illegal, kUntouched, 3},
      {__LINE__, "1.5*2", ParseStatus::illegal, kUntouched, 3},
      {__LINE__, "\f1", ParseStatus::illegal, kUntouched, 0},
  };
  for (const RealRow& row : rows) {
    SCOPED_TRACE(row.line);
    Real v = kUntouched;
    // No row expects 9999, so this start value catches a parse that never writes `consumed`.
    std::size_t consumed = 9999;
    EXPECT_EQ(rt::parse_real(row.record, v, &consumed), row.status);
    // EXPECT_PRED2 prints both values on failure, and same_real gives the NaN and signed-zero
    // rules that EXPECT_EQ lacks.
    EXPECT_PRED2(same_real, v, row.value);
    EXPECT_EQ(consumed, row.consumed);
  }
}

TEST(ParseReal, LongMantissaIsRoundedOnce) {
  // Longer than any fixed scratch buffer: 100 zeros before the digits.
  std::string text = "0." + std::string(100, '0') + "15E+101";
  // Worked value: "15" sits at decimal places 101–102, giving 1.5e-101, and E+101 brings it back
  // to exactly 1.5.
  Real v = 0;
  ASSERT_EQ(rt::parse_real(text, v), ParseStatus::value);
  EXPECT_EQ(v, 1.5f);
}

struct IntegerRow {
  int line;
  std::string_view record;
  ParseStatus status;
  Integer value;  // -777 where the variable must keep its value
  std::size_t consumed;
};

TEST(ParseInteger, ValuesAndFailures) {
  // The rows probe both ends of the 32-bit range. An out-of-range number is illegal at offset 0,
  // its own first character, and is not cut short.
  const IntegerRow rows[] = {
      {__LINE__, "42", ParseStatus::value, 42, 2},
      {__LINE__, " +7 x", ParseStatus::value, 7, 3},
      {__LINE__, "-0", ParseStatus::value, 0, 2},
      {__LINE__, "2147483647", ParseStatus::value, 2147483647, 10},
      {__LINE__, "-2147483648", ParseStatus::value, -2147483647 - 1, 11},
      {__LINE__, "3*12,4", ParseStatus::value, 12, 4},
      {__LINE__, "3\r\r", ParseStatus::value, 3, 3},
      {__LINE__, "3*", ParseStatus::unchanged, -777, 2},
      {__LINE__, ",", ParseStatus::unchanged, -777, 0},
      {__LINE__, "/", ParseStatus::unchanged, -777, 0},
      {__LINE__, "   ", ParseStatus::blank, -777, 3},
      {__LINE__, "2.5", ParseStatus::illegal, -777, 1},
      {__LINE__, "1e3", ParseStatus::illegal, -777, 1},
      {__LINE__, "2147483648", ParseStatus::illegal, -777, 0},
      {__LINE__, "-2147483649", ParseStatus::illegal, -777, 0},
      {__LINE__, "99999999999999999999", ParseStatus::illegal, -777, 0},
      {__LINE__, "INF", ParseStatus::illegal, -777, 0},
      {__LINE__, "-", ParseStatus::illegal, -777, 1},
      {__LINE__, "5x", ParseStatus::illegal, -777, 1},
  };
  for (const IntegerRow& row : rows) {
    SCOPED_TRACE(row.line);
    // Same sentinel as `IntegerRow::value`; failing rows must leave it as it is.
    Integer v = -777;
    std::size_t consumed = 9999;
    EXPECT_EQ(rt::parse_integer(row.record, v, &consumed), row.status);
    EXPECT_EQ(v, row.value);
    EXPECT_EQ(consumed, row.consumed);
  }
}

// Connects a string stream to an input unit for the test's lifetime.
class ReadFromUnit : public ::testing::Test {
 protected:
  void feed(rt::Unit u, const std::string& text) {
    // str() replaces the text but leaves the stream's eof and fail flags set. clear() resets them,
    // so a second feed in a row loop is not read as already ended.
    input_.str(text);
    input_.clear();
    // The unit keeps a pointer to the member stream, so the stream must outlive the connection.
    // TearDown ends it.
    rt::connect_input(u, &input_);
  }
  void TearDown() override {
    // All three units are disconnected, so no unit still points at `input_` once the fixture is
    // gone, and the model test starts unconnected.
    for (rt::Unit u : {rt::Unit::console, rt::Unit::data, rt::Unit::model}) rt::connect_input(u, nullptr);
  }

  // The failure that `body` throws, or a test failure when it throws none.
  template <class Body>
  static rt::Failure failure_of(Body body) {
    try {
      body();
    } catch (const rt::Failure& f) {
      return f;
    }
    // Returning an empty Failure lets the caller's checks run; they then fail against the expected
    // strings.
    ADD_FAILURE() << "expected a failure";
    return rt::Failure("", "", "");
  }

  std::istringstream input_;
};

void expect_failure(const rt::Failure& f, const char* reason, const char* statement) {
  EXPECT_EQ(f.header(), "Run-Time Error:");
  EXPECT_EQ(f.reason(), reason);
  EXPECT_EQ(f.statement(), statement);
}

TEST_F(ReadFromUnit, OneValuePerLineBlankLinesSkippedLastLineWithoutLineFeedUnread) {
  // Trace: 1.5; the blank, CR and tab lines are skipped; "2.5 3.5" gives only 2.5; "," and "3*"
  // leave the value; "-1,7" gives -1; "/ 9" leaves -1; "8" has no line feed and is never read.
  feed(rt::Unit::data, "1.5\n\n  \r\n\t\n2.5 3.5\r\n,\n-1,7\n3*\n/ 9\n8");
  std::vector<Real> got;
  Real v = kUntouched;
  while (rt::read_real(rt::Unit::data, v, true)) got.push_back(v);
  // The null value and the slash leave the variable as the read before it.
  const std::vector<Real> expected = {1.5f, 2.5f, 2.5f, -1.0f, -1.0f, -1.0f};
  EXPECT_EQ(got, expected);
  // The end stays the end.
  EXPECT_FALSE(rt::read_real(rt::Unit::data, v, true));
  // A read that hits the end also leaves the variable untouched.
  EXPECT_EQ(v, -1.0f);
}

TEST_F(ReadFromUnit, CountPassThenRewindAndReadPass) {
  feed(rt::Unit::data, "1\n\n2\n3\n");
  Real scratch = 0;
  Integer n = 0;
  while (rt::read_real(rt::Unit::data, scratch, true)) ++n;
  ASSERT_EQ(n, 3);
  // rewind restarts the same connected stream, so the second pass sees the same three values.
  rt::rewind(rt::Unit::data);
  Real x[3] = {0, 0, 0};
  for (Real& xi : x) rt::read_real(rt::Unit::data, xi);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(x[1], 2.0f);
  EXPECT_EQ(x[2], 3.0f);
}

TEST_F(ReadFromUnit, EndOfInputWithoutEndExitFailsNamingTheUnit) {
  struct Row {
    int line;
    rt::Unit unit;
    std::string input;
    const char* statement;
  };
  const Row rows[] = {
      {__LINE__, rt::Unit::data, "", "READ(UNIT=6,..."},
      {__LINE__, rt::Unit::data, "\n \n", "READ(UNIT=6,..."},
      {__LINE__, rt::Unit::console, "4", "READ(UNIT=*,..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    feed(row.unit, row.input);
    Real v = 0;
    expect_failure(failure_of([&] { rt::read_real(row.unit, v); }), rt::kPastEndOfFile, row.statement);
  }
}

TEST_F(ReadFromUnit, IllegalAnswerFailsNamingTheUnit) {
  feed(rt::Unit::console, "\n2.5\n3\n");
  Integer k = 0;
  // The blank first line is skipped. "2.5" is illegal for an Integer, and k keeps its 0.
  expect_failure(failure_of([&] { rt::read_integer(rt::Unit::console, k); }), rt::kIllegalCharacter,
                 "READ(UNIT=*,...");
  EXPECT_EQ(k, 0);

  feed(rt::Unit::data, "1.0\nun\n");
  Real v = 0;
  EXPECT_TRUE(rt::read_real(rt::Unit::data, v, true));
  // The end exit does not cover an illegal value.
  expect_failure(failure_of([&] { rt::read_real(rt::Unit::data, v, true); }), rt::kIllegalCharacter,
                 "READ(UNIT=6,...");
}

TEST_F(ReadFromUnit, LineBeyondTheMemoryAvailableIsTheMemoryFailure) {
  // 2 << 20 is 2,097,152 digits, twice the 1,048,576-byte cap set below.
  const std::string long_line = std::string(2 << 20, '7') + "\n";
  Real v = 0;
  rt::detail::cap_memory(1 << 20);
  for (bool end_exit : {true, false}) {
    SCOPED_TRACE(end_exit);
    feed(rt::Unit::data, long_line);
    rt::Failure f = failure_of([&] { rt::read_real(rt::Unit::data, v, end_exit); });
    EXPECT_EQ(f.header(), "Run-Time Error:");
    EXPECT_EQ(f.reason(), rt::kNoMemory);
    // A memory failure carries no READ statement, whatever the unit.
    EXPECT_EQ(f.statement(), "");
  }
  // With a cap of 0 the same line is read, so the later reads run without the limit.
  rt::detail::cap_memory(0);
  feed(rt::Unit::data, long_line);
  EXPECT_TRUE(rt::read_real(rt::Unit::data, v, true));  // held when memory allows
  // Two million sevens overflow a Real, and the parse gives +INF as for "3.5e38".
  EXPECT_EQ(v, kInf);
}

TEST_F(ReadFromUnit, ValueTextIsBoundedAndABrokenOneFailsBeforeItsLineEnds) {
  struct Row {
    int line;
    std::string input;
    bool integer;
    const char* reason;
  };
  const Row rows[] = {
      // Longer than the 4 MiB that a value may take.
      {__LINE__, std::string((4 << 20) + 1, '7') + "\n", false, rt::kNoMemory},
      // Broken from its first character, and no line feed to end it: the
      // read does not wait for one.
      {__LINE__, std::string(100000, '\0'), false, rt::kIllegalCharacter},
      {__LINE__, "1" + std::string(100000, '0'), true, rt::kIllegalCharacter},  // beyond the Integer range
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    feed(rt::Unit::console, row.input);
    Real v = 0;
    Integer k = 0;
    rt::Failure f = failure_of([&] {
      row.integer ? rt::read_integer(rt::Unit::console, k, true) : rt::read_real(rt::Unit::console, v, true);
    });
    EXPECT_EQ(f.reason(), row.reason);
  }
  // A long value that stays legal is read: digits past the first verdict.
  feed(rt::Unit::console, "0." + std::string(200000, '0') + "15E+200001\n");
  Real v = 0;
  EXPECT_TRUE(rt::read_real(rt::Unit::console, v));
  EXPECT_EQ(v, 1.5f);
}

TEST_F(ReadFromUnit, CountStopsAtTheLargestInteger) {
  // The limit holds until it is reset at the end of this test; the EXPECTs in between do not
  // abort, so the reset always runs.
  rt::detail::limit_count(3);
  // The lines counted are "1", "/" and ",", which makes 3.
  feed(rt::Unit::data, "1\n\n/\n,\n4");  // blank lines and the unfinished last line do not count
  EXPECT_EQ(rt::count_values(rt::Unit::data), 3);
  feed(rt::Unit::data, "1\n2\n3\n4\n");
  // Four values pass the limit of 3, and that is reported as the memory failure.
  rt::Failure f = failure_of([&] { rt::count_values(rt::Unit::data); });
  EXPECT_EQ(f.reason(), rt::kNoMemory);
  rt::detail::limit_count(std::numeric_limits<Integer>::max());
}

TEST_F(ReadFromUnit, UnconnectedModelChannelReadsAsEndOfInput) {
  Integer k = 5;
  // After TearDown, or before any feed, the model unit has no stream and reads as an empty input.
  EXPECT_FALSE(rt::read_integer(rt::Unit::model, k, true));
  expect_failure(failure_of([&] { rt::read_integer(rt::Unit::model, k); }), rt::kPastEndOfFile,
                 "READ(UNIT=7,...");
  // Neither the false return nor the thrown failure writes to k.
  EXPECT_EQ(k, 5);
}

}  // namespace
