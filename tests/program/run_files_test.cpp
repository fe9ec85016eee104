// The two files of a run, seen from outside: the results file held by one run
// at a time, a data file that is the results file or no regular file, and
// lines that never end. Each refused run ends with status 255 and its "? "
// lines and leaves what the user holds untouched.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "program/program_support.hpp"

namespace {

const std::string kAnswers = "10\n2\n2\n";
const std::string kInUse = "? Run-Time Error:\n? The results file is in use by another run.\n? OPEN(UNIT=8,...\n";
const std::string kSameFile = "? Run-Time Error:\n? The data file is the results file.\n? OPEN(UNIT=6,...\n";

std::string series() { return test::data_lines(example::simulate(example::Model{}, 200, 1)); }

// A lone run on the series: its report and its largest resident set.
struct Lone {
  test::RunResult run;
  std::string report;
};

const Lone& lone() {
  static const Lone l = [] {
    test::ScratchDir dir;
    dir.write("lorvenquastile.don", series());
    Lone r;
    r.run = test::run_in(test::program_path(), dir.path(), kAnswers);
    r.report = dir.read("lorvenquastile.res");
    return r;
  }();
  return l;
}

TEST(ResultsFile, SecondRunWhileTheFirstHoldsItEndsAtOnceAndLeavesTheFirstReportWhole) {
  ASSERT_EQ(lone().run.status, 0);
  const std::string statistics = test::first_records(lone().report, 10);
  test::ScratchDir dir;
  dir.write("lorvenquastile.don", series());
  test::RunResult second;
  // The first run writes its statistics block and waits for its first
  // answer; the second starts then, and the first gets its answers after.
  test::RunResult first = test::run_fed(test::program_path(), dir.path(), [&](int fd) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dir.read("lorvenquastile.res") != statistics && std::chrono::steady_clock::now() < give_up) usleep(1000);
    second = test::run_in(test::program_path(), dir.path(), kAnswers);
    test::write_all(fd, kAnswers);
  });
  EXPECT_EQ(second.status, 255);
  EXPECT_EQ(second.err, kInUse);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, lone().run.err);
  EXPECT_EQ(dir.read("lorvenquastile.res"), lone().report);
}

TEST(ResultsFile, LockTakenByAnotherProgramKeepsItsFile) {
  for (bool link_to_it : {false, true}) {
    SCOPED_TRACE(link_to_it);
    test::ScratchDir dir;
    dir.write("lorvenquastile.don", series());
    dir.write("held.res", "another run's report\r\n");
    if (link_to_it) {
      // A link is replaced, never followed: the file behind it is no concern.
      ASSERT_EQ(symlink("held.res", dir.file("lorvenquastile.res").c_str()), 0);
    } else {
      ASSERT_EQ(rename(dir.file("held.res").c_str(), dir.file("lorvenquastile.res").c_str()), 0);
    }
    const std::string name = link_to_it ? "held.res" : "lorvenquastile.res";
    int fd = open(dir.file(name).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    test::RunResult r = test::run_in(test::program_path(), dir.path(), kAnswers);
    close(fd);
    if (link_to_it) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(dir.read("lorvenquastile.res"), lone().report);
    } else {
      EXPECT_EQ(r.status, 255);
      EXPECT_EQ(r.err, kInUse);
    }
    EXPECT_EQ(dir.read(name), "another run's report\r\n");
  }
}

// The run that created a report holds it whatever its mode. A second run that
// cannot open it (another user's file of mode 0600, or a file of mode 0000)
// cannot test its lock, so it leaves it alone. The second run is another user
// (nobody) when the tests run as root, whom modes do not stop; otherwise the
// same user, for the file of mode 0000 only.
TEST(ResultsFile, SecondRunThatCannotOpenTheFirstsFileLeavesItWhole) {
  ASSERT_EQ(lone().run.status, 0);
  const std::string kUnchecked =
      "? Run-Time Error:\n? The results file cannot be opened to check whether another run holds it.\n"
      "? OPEN(UNIT=8,...\n";
  const bool root = geteuid() == 0;
  const std::size_t statistics = test::first_records(lone().report, 10).size();
  for (mode_t first_umask : {mode_t(077), mode_t(0777)}) {
    SCOPED_TRACE(first_umask);
    if (!root && first_umask == 077) continue;  // the same user opens a file of mode 0600
    test::ScratchDir dir;
    dir.write("lorvenquastile.don", series());
    // Another user may create and remove files here, and read the series.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.file("lorvenquastile.don").c_str(), 0666), 0);
    // The other user runs a copy of the program in that directory, named
    // from there: the build directory may be closed to it.
    std::string second_program = test::program_path();
    if (root) {
      std::filesystem::copy_file(second_program, dir.file("program"));
      ASSERT_EQ(chmod(dir.file("program").c_str(), 0755), 0);
      second_program = "./program";
    }
    const std::string res = dir.file("lorvenquastile.res");
    test::RunResult second;
    test::RunResult first = test::run_fed(
        test::program_path(), dir.path(),
        [&](int fd) {
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          struct stat st {};
          while ((stat(res.c_str(), &st) != 0 || std::size_t(st.st_size) < statistics) &&
                 std::chrono::steady_clock::now() < give_up)
            usleep(1000);
          second = test::run_in(second_program, dir.path(), kAnswers, [root] {
            if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
          });
          test::write_all(fd, kAnswers);
        },
        [first_umask] { umask(first_umask); });
    EXPECT_EQ(second.status, 255);
    EXPECT_EQ(second.err, kUnchecked);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(first.status, 0);
    ASSERT_EQ(chmod(res.c_str(), 0644), 0);
    EXPECT_EQ(dir.read("lorvenquastile.res"), lone().report);
  }
}

TEST(DataFile, ThatIsTheResultsFileKeepsEveryByte) {
  const std::string data = series();
  struct Row {
    int line;
    const char* how;
  } rows[] = {{__LINE__, "data links to results"}, {__LINE__, "results links to data"}, {__LINE__, "hard link"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::ScratchDir dir;
    const std::string how = row.how;
    const std::string res = dir.file("lorvenquastile.res"), don = dir.file("lorvenquastile.don");
    if (how == "data links to results") {
      dir.write("lorvenquastile.res", data);
      ASSERT_EQ(symlink("lorvenquastile.res", don.c_str()), 0);
    } else if (how == "results links to data") {
      dir.write("lorvenquastile.don", data);
      ASSERT_EQ(symlink("lorvenquastile.don", res.c_str()), 0);
    } else {
      dir.write("lorvenquastile.don", data);
      ASSERT_EQ(link(don.c_str(), res.c_str()), 0);
    }
    test::RunResult r = test::run_in(test::program_path(), dir.path(), kAnswers);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, kSameFile);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("lorvenquastile.don"), data);
    EXPECT_EQ(dir.read("lorvenquastile.res"), data);
  }
}

TEST(DataFile, ThatIsNoRegularFileFailsAtItsOpeningWithoutWaiting) {
  const std::string not_regular = "? Run-Time Error:\n? The data file is not a regular file.\n? OPEN(UNIT=6,...\n";
  struct Row {
    int line;
    const char* kind;
    std::string err;
  } rows[] = {
      {__LINE__, "pipe", not_regular},
      {__LINE__, "device", not_regular},
      {__LINE__, "directory", "? System Error:\n? Is a directory\n? OPEN(UNIT=6,...\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::ScratchDir dir;
    const std::string don = dir.file("lorvenquastile.don"), kind = row.kind;
    const int made = kind == "pipe"     ? mkfifo(don.c_str(), 0666)
                     : kind == "device" ? symlink("/dev/zero", don.c_str())
                                        : mkdir(don.c_str(), 0777);
    ASSERT_EQ(made, 0);
    const auto start = std::chrono::steady_clock::now();
    // A run that waits is killed after five seconds (status 1014).
    test::RunResult r = test::run_in(test::program_path(), dir.path(), kAnswers, [] { alarm(5); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(dir.read("lorvenquastile.res"), "");  // created, as for a missing data file
  }
}

// The reader keeps a line's first value, never the line: a line of 1 GiB
// after its value, or an endless console of NUL bytes, leaves the largest
// resident set within a few MiB of a lone run's.
constexpr long kFewMiB = 8 << 10;  // in KiB

TEST(LongLines, GigabyteLineAfterItsValueInTheDataFile) {
  // The first line is "1.5 " and 1 GiB of NUL bytes (a hole, no disk), then
  // the series goes on.
  test::ScratchDir dir;
  const std::string rest = series();
  const std::string don = dir.file("lorvenquastile.don");
  {
    int fd = open(don.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(test::write_all(fd, "1.5 "));
    ASSERT_EQ(lseek(fd, off_t(1) << 30, SEEK_CUR), (off_t(1) << 30) + 4);
    ASSERT_TRUE(test::write_all(fd, "\n" + rest));
    close(fd);
  }
  test::RunResult r = test::run_in(test::program_path(), dir.path(), kAnswers);
  test::ScratchDir plain;
  plain.write("lorvenquastile.don", "1.5\n" + rest);
  test::RunResult p = test::run_in(test::program_path(), plain.path(), kAnswers);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("lorvenquastile.res"), plain.read("lorvenquastile.res"));
  EXPECT_LT(r.max_rss_kib, p.max_rss_kib + kFewMiB);
}

TEST(LongLines, GigabyteAnswerAndEndlessConsole) {
  ASSERT_EQ(lone().run.status, 0);
  test::ScratchDir dir;
  dir.write("lorvenquastile.don", series());
  // The first answer followed by 1 GiB of garbage, made as it is written.
  test::RunResult r = test::run_fed(test::program_path(), dir.path(), [](int fd) {
    const std::string garbage(1 << 20, 'x');
    if (!test::write_all(fd, "10 ")) return;
    for (int i = 0; i < 1024; ++i)
      if (!test::write_all(fd, garbage)) return;
    test::write_all(fd, "\n2\n2\n");
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("lorvenquastile.res"), lone().report);
  EXPECT_LT(r.max_rss_kib, lone().run.max_rss_kib + kFewMiB);

  // /dev/zero as the console: its first byte is already illegal.
  test::RunResult z = test::run_in(test::program_path(), dir.path(), "", [] {
    int fd = open("/dev/zero", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
    alarm(5);
  });
  EXPECT_EQ(z.status, 255);
  EXPECT_EQ(z.err, "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=*,...\n");
  EXPECT_LT(z.max_rss_kib, lone().run.max_rss_kib + kFewMiB);
}

}  // namespace
