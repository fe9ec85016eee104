// Input/output failures in the middle of a run, seen from outside: a report
// cut by a file-size limit, a data file the system cannot read, a console
// whose reader has gone, and the limits of the count and of the memory. Each
// ends with status 255 and its "? " lines, and the results file keeps every
// record written before the failure.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "program/program_support.hpp"

namespace {

const std::string kAnswers = "10\n2\n2\n";
const std::string kNoMemory = "? Run-Time Error:\n? Insufficient memory to allocate array\n";

// A scratch directory holding a series of 200 values, and the report of a
// normal run on it, with which the reports that a failure cuts short are
// compared.
class IoFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("lorvenquastile.don", test::data_lines(example::simulate(example::Model{}, 200, 1)));
    test::RunResult normal = test::run_in(test::program_path(), dir_.path(), kAnswers);
    ASSERT_EQ(normal.status, 0);
    full_ = dir_.read("lorvenquastile.res");
    ASSERT_GT(full_.size(), 4096u);
  }
  test::RunResult run(const std::function<void()>& in_child) {
    return test::run_in(test::program_path(), dir_.path(), kAnswers, in_child);
  }
  std::string report() const { return dir_.read("lorvenquastile.res"); }

  test::ScratchDir dir_;
  std::string full_;
};

// The limit is set as a shell's "ulimit -f 4" sets it, and the signal that
// the kernel sends at the limit keeps the disposition the test process has
// (the default, which kills): the program itself must ignore it, so that the
// write fails with EFBIG and is reported.
TEST_F(IoFailure, ReportCutByAFileSizeLimit) {
  struct sigaction inherited {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &inherited), 0);
  ASSERT_EQ(inherited.sa_handler, SIG_DFL);
  test::RunResult r = run([] {
    const rlimit four_kib{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &four_kib) != 0) _exit(125);
  });
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "? System Error:\n? File too large\n? WRITE(UNIT=8,...\n");
  EXPECT_EQ(report(), full_.substr(0, 4096));
}

TEST_F(IoFailure, DataFileThatTheSystemCannotRead) {
  // Reading the process's own memory at offset 0 fails with EIO.
  unlink(dir_.file("lorvenquastile.don").c_str());
  ASSERT_EQ(symlink("/proc/self/mem", dir_.file("lorvenquastile.don").c_str()), 0);
  test::RunResult r = run({});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "? System Error:\n? Input/output error\n? READ(UNIT=6,...\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(report(), test::first_records(full_, 5));  // the heading of the statistics
}

TEST_F(IoFailure, ConsoleClosedByItsReader) {
  test::RunResult r = run([] {
    int p[2];
    if (pipe(p) != 0) _exit(125);
    dup2(p[1], STDOUT_FILENO);
    close(p[0]);
    close(p[1]);
    signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
  });
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "? System Error:\n? Broken pipe\n? WRITE(UNIT=*,...\n");
  EXPECT_EQ(report(), test::first_records(full_, 10));  // the statistics block, written before question 1
}

TEST_F(IoFailure, ClosedConsoleNeverReachesTheFiles) {
  // With standard output (and input) closed, the files opened by the run
  // must not take their descriptors: the questions would go into the report
  // or into the data file.
  const std::string data = dir_.read("lorvenquastile.don");
  for (bool close_input : {false, true}) {
    SCOPED_TRACE(close_input);
    test::RunResult r = run([close_input] {
      close(STDOUT_FILENO);
      if (close_input) close(STDIN_FILENO);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "? System Error:\n? Bad file descriptor\n? WRITE(UNIT=*,...\n");
    EXPECT_EQ(report(), test::first_records(full_, 10));
    EXPECT_EQ(dir_.read("lorvenquastile.don"), data);
  }
}

// The probe is the main program with the count limited to 5 values and the
// memory to 1 MiB.
TEST(Limits, CountAndLineLengthEndWithTheMemoryFailure) {
  struct Row {
    int line;
    std::string data;
    int status;
    std::string err;
  };
  const std::string five = "1\n2\n\n3\n/\n5\n";
  const Row rows[] = {
      {__LINE__, five, 1, " STOP  \n"},  // the largest count: read, then too short for the AR approximation
      {__LINE__, five + "6\n", 255, kNoMemory},          // one value more
      {__LINE__, "1\n" + std::string(2 << 20, '7') + "\n", 255, kNoMemory},  // a line beyond the memory
  };
  // What the program itself does with the five values.
  const test::ProgramRun normal = test::run_program(five, kAnswers);
  ASSERT_EQ(normal.run.status, 1);  // too short for the AR approximation
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::ScratchDir dir;
    dir.write("lorvenquastile.don", row.data);
    test::RunResult r = test::run_in(test::probe_path("limits_probe"), dir.path(), kAnswers);
    std::string report = dir.read("lorvenquastile.res");
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    if (row.status != 255) {
      EXPECT_EQ(report, normal.report);
      EXPECT_EQ(r.out, normal.run.out);
    } else {  // before the count line: nothing but the heading, no question asked
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(report, test::first_records(normal.report, 5));
    }
  }
}

}  // namespace
