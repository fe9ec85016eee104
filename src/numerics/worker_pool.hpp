// The one pool of worker threads the parallel routines share.
//
// A parallel routine hands the pool independent tasks, each of which computes
// whole outputs (whole running sums, whole columns, whole matrices) exactly as
// the serial code would; no task ever takes part of another's sum. The result
// is therefore the same, bit for bit, whatever the number of workers and
// whichever worker runs which task.
//
// The number of workers is the number of CPUs the process may run on: its
// affinity mask, lowered to the CPU quota of its control groups where one is
// set (rounded down, at least 1). The threads are started on first use, at
// most once each, and block while idle. With one worker no thread is started
// and every task runs on the calling thread, in order.
//
// Workers cost little beyond their CPU, so that a run that fits in memory on
// one CPU fits on all of them: each has a small stack, and all threads
// allocate from the one arena of the process. A task that cannot have its
// storage while other tasks run beside it waits until it runs alone and asks
// again (rt::detail::make_room), no other task starting meanwhile; the
// routines after it get half the workers. A thread the system refuses is
// not asked for again. None of this changes a result.
//
// Tasks must not write to a unit: whatever a routine reports, it reports from
// the calling thread after the tasks are done, so the report keeps its order.
#pragma once

#include <cstdint>
#include <functional>

namespace num {

// Number of workers the parallel routines use (the calling thread is one).
int worker_count();

// Test hook: the worker count for the rest of the process (n >= 1), or the
// CPUs available again when n is 0.
void set_worker_count(int n);

// Runs task(i) for every i in [0, count) and returns when all have finished.
// The calling thread takes part; tasks are handed out in increasing order to
// whichever thread is free. Called from inside a task, or with one worker, it
// runs the tasks in order on the calling thread. When tasks throw, every task
// still runs and the exception of the lowest-numbered task that threw is
// rethrown on the calling thread.
void parallel_for(std::int64_t count, const std::function<void(std::int64_t)>& task);

// Splits [0, total) into at most `parts` nearly equal consecutive blocks of
// whole multiples of `grain` (the last block takes the remainder) and runs
// task(begin, end) on each through parallel_for. Nothing runs when total <= 0.
void parallel_blocks(std::int64_t total, std::int64_t grain, std::int64_t parts,
                     const std::function<void(std::int64_t, std::int64_t)>& task);

}  // namespace num
