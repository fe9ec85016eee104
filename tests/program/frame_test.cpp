// End-to-end runs of the program's frame: files, series, statistics block,
// questions 1 and 2, limits, stop and the failures of input and output.
#include <sys/stat.h>

#include <string>

#include "program/program_support.hpp"

namespace {

using test::latin1;
using test::records;
using test::run_program;

// The two questions the program writes to standard output, as records; a run that stops after the
// statistics block has printed exactly these, with nothing else on the console.
const std::string kQuestions = records(
    {" nombre d'autocorrelations a prendre en compte ?",
     " methode utilisee pour estimer les covariances entre autocovariances empiriques ? "
     "(2=formule de bartlett generalisee, 3=methode tres robuste) "});

// Records 1 to 5 of the statistics block.
const std::string kHeading = latin1(records({"     ___________________________________________",
                                             "          Statistiques élementaires             ",
                                             "     ___________________________________________", " ", " "}));

// Builds the ten-record statistics block: the five heading records, then count, blank, mean, blank
// and standard deviation. For the values 1 to 4 the mean is 2.5 and the deviation divides by n,
// not n-1: squares 2.25+0.25+0.25+2.25 = 5, 5/4 = 1.25, square root 1.11803.
std::string statistics(const std::string& count, const std::string& mean, const std::string& sd) {
  return kHeading + latin1(records({" nombre de données :  " + count, " ", " moyenne des données :  " + mean, " ",
                                    " écart-type des données :  " + sd}));
}

// Answers K = 5 and method 2. With four values the largest order, 30, exceeds n, so the report
// ends with the ordremax line right after the statistics.
TEST(Frame, SmallSeriesWritesBlockAAndStops) {
  auto r = run_program("1\n2\n3\n4\n", "5\n2\n");
  EXPECT_EQ(r.run.status, 1);  // cut short: no AR approximation
  EXPECT_EQ(r.run.err, " STOP  \n");
  EXPECT_EQ(r.run.out, kQuestions);
  EXPECT_EQ(r.report, statistics("4", "2.50000", "1.11803") +
                          records({" ordremax trop grand: ordremax,n=  30  4"}));
}

// With no values the sums are divided by a count of zero, so the mean and deviation print as NaN
// rather than failing.
TEST(Frame, EmptyFileGivesNaNStatistics) {
  auto r = run_program("", "5\n2\n");
  EXPECT_EQ(r.run.status, 1);
  EXPECT_EQ(r.report, statistics("0", "NaN", "NaN") + records({" ordremax trop grand: ordremax,n=  30  0"}));
}

struct DataCase {
  int line;
  std::string data;
  std::string count, mean;
};

// Only the count and mean records are compared, as a prefix of the report, so the deviation, which
// differs between cases, is never checked.
TEST(Frame, DataFileRules) {
  const DataCase cases[] = {
      {__LINE__, "1\n\n2\n   \n3\n\n", "3", "2.00000"},          // blank lines skipped
      {__LINE__, "1 7\n2,7\n3\t7\n", "3", "2.00000"},             // a second number is ignored
      {__LINE__, "1\r\n2\r\n\r3\r\n", "3", "2.00000"},            // CR ignored
      {__LINE__, "1\n2\n3", "2", "1.50000"},                      // last line without LF not read
      {__LINE__, "1\n/\n3\n", "3", "NaN"},                        // a slash counts, its element is NaN
      {__LINE__, ",\n1\n", "2", "NaN"},                           // a null value likewise
      {__LINE__, "1.5D0\n2.5e0\n-1.0+1\n", "3", "-2.00000"},      // D exponent, exponent sign alone (one blank before "-")
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = run_program(c.data, "1\n2\n");
    EXPECT_EQ(r.run.status, 1);  // too short for the AR approximation
    std::string expected = kHeading + latin1(records({" nombre de données :  " + c.count, " ",
                                                      " moyenne des données :" + std::string(c.mean[0] == '-' ? " " : "  ") + c.mean}));
    EXPECT_EQ(r.report.substr(0, expected.size()), expected);
  }
}

// The limit is n/2 by integer division, capped at 300: n = 100 gives 50, 599 gives 299, and both
// 601 and 5000 give 300. Each K is one above that limit, so the "lagmax trop petit" line is always
// written.
TEST(Frame, LagmaxIsHalfTheLengthCappedAt300) {
  struct Case {
    int line, n, k;
    std::string lagmax;
  } cases[] = {{__LINE__, 100, 51, "50"}, {__LINE__, 599, 300, "299"}, {__LINE__, 601, 301, "300"},
               {__LINE__, 5000, 301, "300"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Method 1 writes the line once; the run then ends at the missing fourth answer.
    auto r = run_program(test::data_lines(example::simulate(example::Model{}, c.n, 7)), std::to_string(c.k) + "\n1\n");
    EXPECT_TRUE(test::contains(r.report, records({" lagmax trop petit:  lagmax,lag  " + c.lagmax + "  " +
                                                  std::to_string(c.k)})))
        << r.report.substr(0, 600);
  }
}

struct FailureCase {
  int line;
  std::string data;
  std::string answers;
  std::string err;
  std::string report;
};

// Data that is not a number fails while the values are read, after only the heading is written. A
// bad or missing answer fails after the full block, because the questions come after it.
TEST(Frame, FailuresEndWithTheirReportAndStatus255) {
  const std::string count4 = statistics("4", "2.50000", "1.11803");
  const FailureCase cases[] = {
      {__LINE__, "1\nabc\n", "1\n2\n", "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=6,...\n",
       kHeading},
      {__LINE__, "1\n2\n3\n4\n", "x\n", "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=*,...\n",
       count4},
      {__LINE__, "1\n2\n3\n4\n", "2.5\n", "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=*,...\n",
       count4},
      {__LINE__, "1\n2\n3\n4\n", "3\n", "? Run-Time Error:\n? Attempt to read past end of file\n? READ(UNIT=*,...\n",
       count4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = run_program(c.data, c.answers);
    EXPECT_EQ(r.run.status, 255);
    EXPECT_EQ(r.run.err, c.err);
    EXPECT_EQ(r.report, c.report);
  }
}

// The results file exists and is empty although the data file is missing, so the results file is
// created before the data file is opened.
TEST(Frame, MissingDataFileLeavesAnEmptyReport) {
  test::ScratchDir dir;
  auto run = test::run_in(test::program_path(), dir.path(), "");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "? System Error:\n? The system cannot find the file specified.\n? OPEN(UNIT=6,...\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(dir.exists("lorvenquastile.res"));
  EXPECT_EQ(dir.read("lorvenquastile.res"), "");
}

TEST(Frame, DataFileThatCannotBeOpenedForWriting) {
  test::ScratchDir dir;
  mkdir(dir.file("lorvenquastile.don").c_str(), 0755);  // a directory cannot be opened for reading and writing
  auto run = test::run_in(test::program_path(), dir.path(), "");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "? System Error:\n? Is a directory\n? OPEN(UNIT=6,...\n");
}

// Only the first line and the unit of the error are checked, because the system's message text is
// not fixed here. The empty output shows that no question is asked before the failure.
TEST(Frame, ResultsFileThatCannotBeCreated) {
  test::ScratchDir dir;
  dir.write("lorvenquastile.don", "1\n2\n");
  mkdir(dir.file("lorvenquastile.res").c_str(), 0755);
  auto run = test::run_in(test::program_path(), dir.path(), "1\n2\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.substr(0, 16), "? System Error:\n");
  EXPECT_TRUE(test::contains(run.err, "? OPEN(UNIT=8,...\n"));
}

// The old 10000 bytes are longer than the new report, so any remaining "x" would mean the file was
// written over in place instead of truncated.
TEST(Frame, ResultsFileIsReplaced) {
  test::ScratchDir dir;
  dir.write("lorvenquastile.don", "1\n2\n3\n4\n");
  dir.write("lorvenquastile.res", std::string(10000, 'x'));
  auto run = test::run_in(test::program_path(), dir.path(), "1\n2\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.read("lorvenquastile.res").substr(0, 5), "     ");
  EXPECT_FALSE(test::contains(dir.read("lorvenquastile.res"), "xxxx"));
}

// The failure comes after the first question and before the second, so standard output holds only
// that one record.
TEST(Frame, ImpossibleKEndsWithTheMemoryFailure) {
  auto r = run_program("1\n2\n3\n4\n", "1000000\n2\n");
  EXPECT_EQ(r.run.status, 255);
  // The arrays are obtained between the first and the second question.
  EXPECT_EQ(r.run.out, " nombre d'autocorrelations a prendre en compte ?\r\n");
  EXPECT_EQ(r.run.err, "? Run-Time Error:\n? Insufficient memory to allocate array\n");
}

}  // namespace
