// How a run ends, seen from outside the process: the stop line and the
// failure report on standard error, the exit status, and the files left
// behind. The probe program chooses its ending from its first answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/support.hpp"

namespace {

struct Row {
  int line;
  std::string input;                  // standard input of the probe
  std::optional<std::string> data;    // lorvenquastile.don, when there is one
  int status;
  std::string err;                    // standard error, byte for byte
  std::string out;                    // standard output, byte for byte
  std::optional<std::string> results;  // lorvenquastile.res as left behind
};

const std::string kIllegalAnswer =
    "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=*,...\n";
const std::string kNoMoreAnswers = "? Run-Time Error:\n? Attempt to read past end of file\n? READ(UNIT=*,...\n";
const std::string kNoMemory = "? Run-Time Error:\n? Insufficient memory to allocate array\n";

TEST(StopAndFailure, LinesOnStandardErrorAndExitStatus) {
  const Row rows[] = {
      // Stops: nothing on standard error but the stop line; status 0 at the
      // end of a complete run (returning, the final stop), 1 when cut short.
      {__LINE__, "1\n", {}, 0, " STOP  \n", " mode 1\r\n", {}},
      {__LINE__, "2\r\n", {}, 1, " STOP program terminated by nrerror\n", " mode 2\r\n", {}},
      // Console answers.
      {__LINE__, "3\n2.5\n", {}, 255, kIllegalAnswer, " mode 3\r\n", {}},
      {__LINE__, "3\n", {}, 255, kNoMoreAnswers, " mode 3\r\n", {}},
      {__LINE__, "3\n\n7", {}, 255, kNoMoreAnswers, " mode 3\r\n", {}},  // no line feed: not read
      {__LINE__, "", {}, 255, kNoMoreAnswers, "", {}},
      // The data file: read through, missing, or holding a line that is no number.
      {__LINE__, "4\n", "1.5\n\n-2\r\n,\n3.25 9\n7", 0, " STOP  \n", " mode 4\r\n",
       test::latin1(" début\r\n n=4\r\n 1.5\r\n -2\r\n nan\r\n 3.25\r\n")},
      {__LINE__, "4\n", {}, 255,
       "? System Error:\n? The system cannot find the file specified.\n? OPEN(UNIT=6,...\n", " mode 4\r\n", ""},
      {__LINE__, "4\n", "1\nun\n", 255,
       "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=6,...\n", " mode 4\r\n",
       test::latin1(" début\r\n")},
      // Memory.
      {__LINE__, "5\n", {}, 255, kNoMemory, " mode 5\r\n", {}},
      {__LINE__, "6\n", {}, 255, kNoMemory, " mode 6\r\n", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::ScratchDir dir;
    dir.write("lorvenquastile.res", "an earlier report\r\n");
    if (row.data) dir.write("lorvenquastile.don", *row.data);
    test::RunResult r = test::run_in(test::probe_path("stop_failure_probe"), dir.path(), row.input);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, row.out);
    if (row.results) {
      EXPECT_EQ(dir.read("lorvenquastile.res"), *row.results);
    }
    if (row.data) {
      EXPECT_EQ(dir.read("lorvenquastile.don"), *row.data);  // never written
    }
  }
}

}  // namespace
