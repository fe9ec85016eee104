#include "numerics/worker_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/array.hpp"
#include "runtime/failure.hpp"

namespace {

using rt::Integer;
using rt::Real;

// Restores the machine's worker count after each test.
class WorkerPool : public ::testing::Test {
 protected:
  void TearDown() override { num::set_worker_count(0); }
};

TEST_F(WorkerPool, EveryTaskRunsOnceAtEveryWorkerCount) {
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    num::set_worker_count(workers);
    EXPECT_EQ(num::worker_count(), workers);
    for (std::int64_t count : {0, 1, 2, 7, 1000}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      num::parallel_for(count, [&](std::int64_t i) { runs[std::size_t(i)].fetch_add(1); });
      for (std::int64_t i = 0; i < count; ++i) EXPECT_EQ(runs[std::size_t(i)].load(), 1) << i;
    }
  }
}

TEST_F(WorkerPool, SeveralThreadsTakeTasks) {
  num::set_worker_count(4);
  std::mutex m;
  std::set<std::thread::id> ids;
  // Each task waits until a second thread has started one, so one thread alone cannot finish.
  std::atomic<int> started{0};
  num::parallel_for(4, [&](std::int64_t) {
    {
      std::lock_guard<std::mutex> lock(m);
      ids.insert(std::this_thread::get_id());
    }
    started.fetch_add(1);
    while (started.load() < 2) std::this_thread::yield();
  });
  EXPECT_GE(ids.size(), 2u);
}

// The exception of the lowest-numbered failing task reaches the caller,
// after every task has run.
TEST_F(WorkerPool, LowestFailingTaskIsRethrown) {
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    num::set_worker_count(workers);
    std::atomic<int> ran{0};
    try {
      num::parallel_for(200, [&](std::int64_t i) {
        ran.fetch_add(1);
        if (i == 17 || i == 18 || i == 150) throw std::runtime_error(std::to_string(i));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "17");
    }
    EXPECT_EQ(ran.load(), 200);
    // The pool is usable after a failure.
    std::atomic<int> again{0};
    num::parallel_for(50, [&](std::int64_t) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 50);
  }
}

// A parallel routine called from a task runs its tasks on that task's thread.
TEST_F(WorkerPool, NestedCallsRunInOrderOnTheTaskThread) {
  num::set_worker_count(3);
  std::vector<std::vector<std::int64_t>> order(6);
  num::parallel_for(6, [&](std::int64_t i) {
    const auto id = std::this_thread::get_id();
    num::parallel_for(5, [&](std::int64_t j) {
      EXPECT_EQ(std::this_thread::get_id(), id);
      order[std::size_t(i)].push_back(j);
    });
  });
  for (const auto& o : order) EXPECT_EQ(o, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

// Blocks cover the range exactly, in whole grains but for the last one.
TEST_F(WorkerPool, BlocksCoverTheRangeInWholeGrains) {
  num::set_worker_count(3);
  struct Row {
    std::int64_t total, grain, parts;
  };
  for (Row row :
       {Row{0, 4, 3}, Row{1, 4, 3}, Row{10, 4, 3}, Row{13, 1, 8}, Row{100, 7, 5}, Row{5, 8, 100}, Row{9, 0, 2}}) {
    SCOPED_TRACE(std::to_string(row.total) + " " + std::to_string(row.grain) + " " + std::to_string(row.parts));
    std::vector<std::atomic<int>> hits(std::size_t(row.total));
    std::atomic<int> blocks{0};
    num::parallel_blocks(row.total, row.grain, row.parts, [&](std::int64_t b, std::int64_t e) {
      blocks.fetch_add(1);
      EXPECT_LT(b, e);
      if (row.grain > 0) {
        EXPECT_EQ(b % row.grain, 0);
        if (e != row.total) {
          EXPECT_EQ(e % row.grain, 0);
        }
      }
      for (std::int64_t i = b; i < e; ++i) hits[std::size_t(i)].fetch_add(1);
    });
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
    EXPECT_LE(blocks.load(), std::max<std::int64_t>(row.parts, 1));
  }
}

// Memory that holds one task's work array at a time (a cap on the arrays
// stands for an address-space limit): a task that finds none waits for the
// others to finish and free theirs, then runs alone, so every task completes;
// later routines get half the workers. An array that does not fit even alone
// is still the memory failure, and the pool goes on working after it.
TEST_F(WorkerPool, TasksShortOfMemoryRunAloneAndLaterRoutinesGetFewerWorkers) {
  struct Uncap {
    ~Uncap() { rt::detail::cap_memory(0); }
  } uncap;
  constexpr Integer kSide = 256;
  constexpr long long kBytes = 1LL * kSide * kSide * sizeof(Real);
  rt::detail::cap_memory(kBytes * 3 / 2);
  num::set_worker_count(4);
  std::vector<Real> last(6);
  std::atomic<int> holding{0}, most{0};
  num::parallel_for(6, [&](std::int64_t i) {
    rt::Matrix<Real> a(kSide, kSide);
    a.fill(Real(i));
    // Held until a second task holds one too, or for 200 ms, so that tasks
    // overlap whenever memory lets them.
    const int now = holding.fetch_add(1) + 1;
    most.store(std::max(most.load(), now));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (holding.load() < 2 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    last[std::size_t(i)] = a(kSide, kSide);
    holding.fetch_sub(1);
  });
  for (int i = 0; i < 6; ++i) EXPECT_EQ(last[std::size_t(i)], Real(i)) << i;
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(num::worker_count(), 2);

  std::atomic<int> failures{0};
  try {
    num::parallel_for(4, [&](std::int64_t) {
      try {
        rt::Matrix<Real> too_big(kSide, 2 * kSide);
      } catch (const rt::Failure&) {
        failures.fetch_add(1);
        throw;
      }
    });
    ADD_FAILURE() << "no memory failure";
  } catch (const rt::Failure& f) {
    EXPECT_EQ(f.reason(), rt::kNoMemory);
  }
  EXPECT_EQ(failures.load(), 4);
  std::atomic<int> again{0};
  num::parallel_for(8, [&](std::int64_t) { again.fetch_add(1); });
  EXPECT_EQ(again.load(), 8);
}

TEST_F(WorkerPool, DefaultCountIsAtLeastOne) {
  num::set_worker_count(0);
  EXPECT_GE(num::worker_count(), 1);
  EXPECT_LE(num::worker_count(), int(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1024));
}

}  // namespace
