// The whole program under an address-space limit, as "ulimit -v" sets it on
// shared servers and batch systems. The workers cost next to nothing beyond
// what the run needs on one CPU: at every limit from the smallest at which a
// one-CPU run completes (with a little room for the workers' stacks) up to
// far above it, a run on every CPU completes with the one-CPU report.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program/program_support.hpp"

namespace {

// Method 3 at K = 70: the covariance tables, Whittle's recursion and the
// corner tables all run on the workers, in a fraction of a second.
const std::string kAnswers = "70\n3\n2\n2\n";
constexpr long kMiB = 1L << 20;

// Runs the program in `dir` under an address-space limit of `limit` bytes,
// on the first CPU of the test's own set, or on all of them.
test::RunResult run_limited(const std::string& dir, long limit, bool one_cpu) {
  return test::run_in(test::program_path(), dir, kAnswers, [limit, one_cpu] {
    if (one_cpu) {
      cpu_set_t set;
      CPU_ZERO(&set);
      if (sched_getaffinity(0, sizeof set, &set) != 0) _exit(124);
      int first = 0;
      while (!CPU_ISSET(first, &set)) ++first;
      CPU_ZERO(&set);
      CPU_SET(first, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(124);
    }
    const rlimit as{rlim_t(limit), rlim_t(limit)};
    if (setrlimit(RLIMIT_AS, &as) != 0) _exit(125);
  });
}

TEST(AddressLimit, RunOnEveryCpuCompletesWhereTheOneCpuRunDoes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
#endif
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int cpus = CPU_COUNT(&set);
  if (cpus < 2) GTEST_SKIP() << "one CPU only";

  test::ScratchDir dir;
  dir.write("lorvenquastile.don", test::data_lines(example::simulate(example::Model{}, 2000, 1)));
  const test::RunResult free_run = test::run_in(test::program_path(), dir.path(), kAnswers);
  ASSERT_EQ(free_run.status, 0);
  const std::string report = dir.read("lorvenquastile.res");

  // The smallest limit, to 1 MiB, at which the one-CPU run completes.
  long fails = 4 * kMiB, completes = 1024 * kMiB;
  ASSERT_NE(run_limited(dir.path(), fails, true).status, 0);
  ASSERT_EQ(run_limited(dir.path(), completes, true).status, 0);
  while (completes - fails > kMiB) {
    const long mid = (fails + completes) / 2 / kMiB * kMiB;
    (run_limited(dir.path(), mid, true).status == 0 ? completes : fails) = mid;
  }
  ASSERT_EQ(dir.read("lorvenquastile.res"), report);

  // The room: 1 MiB, and 512 KiB for each worker beside the calling thread
  // (its stack and its buffer for matrix products).
  const long start = completes + kMiB + (cpus - 1) * (kMiB / 2);
  std::vector<long> limits;
  for (long extra = 0; extra <= 16 * kMiB; extra += kMiB) limits.push_back(start + extra);
  for (long extra : {20L, 24L, 32L, 48L, 64L, 96L, 128L, 256L, 512L}) limits.push_back(start + extra * kMiB);
  for (long limit : limits) {
    SCOPED_TRACE("limit " + std::to_string(limit / 1024) + " KiB, one-CPU run from " +
                 std::to_string(completes / 1024) + " KiB");
    const test::RunResult r = run_limited(dir.path(), limit, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, free_run.err);
    EXPECT_EQ(dir.read("lorvenquastile.res"), report);
  }
}

}  // namespace
