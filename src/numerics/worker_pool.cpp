#include "numerics/worker_pool.hpp"

#include <pthread.h>
#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/array.hpp"

namespace num {

namespace {

// Whole CPUs of a quota, or 0 when the file sets none.
long quota_cpus(const std::string& file, bool v2) {
  std::ifstream in(file);
  if (!in) return 0;
  if (v2) {  // "max 100000" or "<quota> <period>"
    std::string quota;
    long period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
    try {
      return std::max(1L, std::stol(quota) / period);
    } catch (const std::exception&) {  // std::invalid_argument, std::out_of_range: no usable quota
      return 0;
    }
  }
  long quota = 0;
  if (!(in >> quota) || quota <= 0) return 0;
  std::ifstream per(file.substr(0, file.rfind('/')) + "/cpu.cfs_period_us");
  long period = 0;
  if (!(per >> period) || period <= 0) return 0;
  return std::max(1L, quota / period);
}

// The smallest CPU quota of the process's control groups (its cgroup v2
// group and every ancestor, or its cgroup v1 cpu group), 0 when none is set.
long cgroup_cpus() {
  long best = 0;
  const auto take = [&best](long c) {
    if (c > 0 && (best == 0 || c < best)) best = c;
  };
  std::ifstream self("/proc/self/cgroup");
  for (std::string line; std::getline(self, line);) {
    const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    std::string path = line.substr(b + 1);
    if (controllers.empty()) {
      for (;;) {
        take(quota_cpus("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max", true));
        if (path.empty() || path == "/") break;
        path = path.substr(0, path.rfind('/'));
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      take(quota_cpus("/sys/fs/cgroup/cpu" + (path == "/" ? std::string() : path) + "/cpu.cfs_quota_us", false));
      take(
          quota_cpus("/sys/fs/cgroup/cpu,cpuacct" + (path == "/" ? std::string() : path) + "/cpu.cfs_quota_us", false));
    }
  }
  return best;
}

int available_cpus() {
  long cpus = 1;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
  const long quota = cgroup_cpus();
  if (quota > 0) cpus = std::min(cpus, quota);
  return int(std::max(1L, cpus));
}

// A worker's stack. Tasks keep their data in arrays on the heap; what they
// put on the stack (a register tile of a few KiB, the frames of the routines
// they call, the unwinding of a failure) fits in 24 KiB, and in 40 KiB in the
// sanitizer build (every test and whole runs pass with stacks of those
// sizes). A stack is reserved address space, so it is kept small: under an
// address-space limit the workers must cost next to nothing beyond what the
// same run needs on one CPU.
constexpr std::size_t kWorkerStack = 128 << 10;

// Keeps every thread's allocations in the one arena of the process. The C
// library otherwise gives each new thread an arena of its own, reserving
// 64 MiB of address space for each, which an address-space limit counts as
// used. Tasks allocate seldom (a work array, not an element), so sharing the
// arena costs nothing measurable. Done before the first worker starts.
void share_one_arena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

// Set while the thread runs tasks, so that a parallel routine called from a
// task runs its own tasks in order on that thread.
thread_local bool in_task = false;
// Set while the thread runs a task alone (see Pool::make_room).
thread_local bool alone = false;

bool make_room_for_task();

// The running job and the workers that take its tasks. Each worker waits for
// a new job number, takes task numbers from `next_` until they run out, and
// reports when it is done; the thread that posted the job takes tasks too.
class Pool {
 public:
  int workers() {
    std::lock_guard<std::mutex> lock(count_mutex_);
    if (workers_ == 0) workers_ = available_cpus();
    return workers_;
  }

  void set_workers(int n) {
    std::lock_guard<std::mutex> lock(count_mutex_);
    workers_ = n > 0 ? n : available_cpus();
  }

  void run(std::int64_t count, const std::function<void(std::int64_t)>& task) {
    // One job at a time; a second caller waits for the first.
    std::lock_guard<std::mutex> job_lock(job_mutex_);
    const int helpers = int(std::min<std::int64_t>(workers() - 1, count - 1));
    start_threads(helpers);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = &task;
      count_ = count;
      next_.store(0);
      active_.store(0);
      narrow_.store(false);
      failed_index_ = count;
      failure_ = nullptr;
      wanted_ = std::min(helpers, threads_);
      joined_ = 0;
      finished_ = 0;
      ++job_;
    }
    wake_.notify_all();
    take_tasks();
    std::unique_lock<std::mutex> lock(mutex_);
    // Workers that have not joined by now are not waited for: they will find
    // the job number taken.
    done_.wait(lock, [this] { return finished_ == joined_ && (joined_ == wanted_ || next_.load() >= count_); });
    ++job_closed_;
    task_ = nullptr;
    if (narrow_.load()) {
      // Memory ran short with several tasks at once: later jobs get half
      // the workers, down to the calling thread alone.
      std::lock_guard<std::mutex> count_lock(count_mutex_);
      workers_ = std::max(1, std::min(workers_, helpers + 1) / 2);
    }
    if (failure_) {
      std::exception_ptr e = failure_;
      failure_ = nullptr;
      std::rethrow_exception(e);
    }
  }

  // Storage could not be had in a task on this thread. Unless the thread
  // already runs alone, the job turns narrow: no other thread starts a task
  // until this one has finished, and this one waits until the tasks running
  // beside it have finished (and freed what they held). True when the
  // storage is worth asking for again, now that this task runs alone.
  bool make_room() {
    if (!in_task || alone) return false;
    narrow_.store(true);
    active_.fetch_sub(1);
    run_alone();
    return true;
  }

 private:
  // Starts workers until `helpers` run. A thread the system refuses (a limit
  // on threads or on address space) is not asked for again: the threads
  // already started, or the calling thread alone, do the work, with the same
  // results.
  void start_threads(int helpers) {
    if (refused_) return;
    if (threads_ == 0 && helpers > 0) {
      share_one_arena();
      rt::detail::set_room_maker(&make_room_for_task);
    }
    while (threads_ < helpers) {
      if (!start_thread()) {
        refused_ = true;
        return;
      }
      ++threads_;
    }
  }

  bool start_thread() {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t thread;
    // Detached: workers are never joined, the pool living as long as the process.
    const bool started = pthread_attr_setstacksize(&attr, kWorkerStack) == 0 &&
                         pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                         pthread_create(&thread, &attr, &Pool::serve_entry, this) == 0;
    pthread_attr_destroy(&attr);
    return started;
  }

  static void* serve_entry(void* pool) {
    static_cast<Pool*>(pool)->serve();
    return nullptr;
  }

  // Takes task numbers until none is left, keeping the lowest-numbered failure.
  void take_tasks() {
    in_task = true;
    for (;;) {
      begin_task();
      const std::int64_t i = next_.fetch_add(1);
      if (i >= count_) {
        end_task();
        break;
      }
      try {
        (*task_)(i);
      } catch (...) {  // any exception of a task goes back to the caller of run
        std::lock_guard<std::mutex> lock(mutex_);
        if (i < failed_index_) {
          failed_index_ = i;
          failure_ = std::current_exception();
        }
      }
      end_task();
    }
    in_task = false;
  }

  // Counts this thread among those running a task; in a narrow job, waits
  // to run its task alone. The count is raised before the job's state is
  // read, so a thread that turns the job narrow either sees this one running
  // or is seen by it.
  void begin_task() {
    active_.fetch_add(1);
    if (!narrow_.load()) return;
    active_.fetch_sub(1);
    run_alone();
  }

  void end_task() {
    active_.fetch_sub(1);
    if (alone) {
      alone = false;
      alone_mutex_.unlock();
    }
  }

  // Takes the right to run alone, then waits for every other running task
  // to end. Rare (memory ran short), so a short sleep is waiting enough.
  void run_alone() {
    alone_mutex_.lock();
    alone = true;
    while (active_.load() != 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    active_.fetch_add(1);
  }

  void serve() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return job_ != seen; });
      seen = job_;
      // A job already closed, or one that has enough helpers, is left alone.
      if (job_closed_ == job_ || joined_ >= wanted_) continue;
      ++joined_;
      lock.unlock();
      take_tasks();
      lock.lock();
      ++finished_;
      done_.notify_all();
    }
  }

  std::mutex count_mutex_;
  int workers_ = 0;

  std::mutex job_mutex_;
  int threads_ = 0;       // workers started
  bool refused_ = false;  // the system refused one: no more are asked for

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::int64_t)>* task_ = nullptr;
  std::int64_t count_ = 0;
  std::atomic<std::int64_t> next_{0};
  std::atomic<int> active_{0};       // threads running a task of the job
  std::atomic<bool> narrow_{false};  // memory ran short: one task at a time
  std::mutex alone_mutex_;           // held by the thread running a task alone
  std::int64_t failed_index_ = 0;
  std::exception_ptr failure_;
  int wanted_ = 0, joined_ = 0, finished_ = 0;
  std::uint64_t job_ = 0, job_closed_ = 0;
};

// The pool lives as long as the process: its threads are never joined, since
// they only ever block between jobs, and no destructor runs at exit while a
// worker might still hold its lock.
Pool& pool() {
  static Pool* const p = new Pool;
  return *p;
}

bool make_room_for_task() { return pool().make_room(); }

}  // namespace

int worker_count() { return pool().workers(); }

void set_worker_count(int n) { pool().set_workers(n); }

void parallel_for(std::int64_t count, const std::function<void(std::int64_t)>& task) {
  if (count <= 0) return;
  if (count == 1 || in_task || worker_count() == 1) {
    // The same rule as the pool's: every task runs, the first failure wins.
    std::exception_ptr failure;
    for (std::int64_t i = 0; i < count; ++i) {
      try {
        task(i);
      } catch (...) {  // kept and rethrown below, as the pool does
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    return;
  }
  pool().run(count, task);
}

void parallel_blocks(std::int64_t total, std::int64_t grain, std::int64_t parts,
                     const std::function<void(std::int64_t, std::int64_t)>& task) {
  if (total <= 0) return;
  grain = std::max<std::int64_t>(grain, 1);
  const std::int64_t units = (total + grain - 1) / grain;
  parts = std::clamp<std::int64_t>(parts, 1, units);
  parallel_for(parts, [&](std::int64_t p) {
    const std::int64_t begin = units * p / parts * grain, end = std::min(total, units * (p + 1) / parts * grain);
    if (begin < end) task(begin, end);
  });
}

}  // namespace num
