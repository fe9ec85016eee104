#include "runtime/array.hpp"

#include <unistd.h>

#include <cstdio>

#include "runtime/failure.hpp"

namespace rt::detail {

namespace {

long long live_bytes = 0;

// The memory limit of the control group the process runs in, when one is
// set (cgroup v2, then v1); 0 when none can be read.
long long cgroup_limit() {
  for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    if (std::FILE* f = std::fopen(path, "r")) {
      long long v = 0;
      bool read = std::fscanf(f, "%lld", &v) == 1;  // "max" (no limit) does not read as a number
      std::fclose(f);
      if (read && v > 0) return v;
    }
  }
  return 0;
}

// What the arrays of one run may hold together: the physical memory of the
// machine, or the memory limit of the process's control group when that is
// smaller. A larger request could only be met by overcommitted pages that the
// system would reclaim by killing the process.
long long memory_budget() {
  static const long long budget = [] {
    long long b = std::numeric_limits<long long>::max();
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && size > 0) b = static_cast<long long>(pages) * size;
    long long c = cgroup_limit();
    if (c > 0 && c < b) b = c;
    return b;
  }();
  return budget;
}

}  // namespace

void bounds_violation(const char* what, long long index, long long lo, long long hi) {
  std::fprintf(stderr, "index out of range: %s index %lld outside %lld..%lld\n", what, index, lo, hi);
  std::abort();
}

void reserve_bytes(long long count, std::size_t element_size) {
  long long size = static_cast<long long>(element_size);
  if (count > (memory_budget() - live_bytes) / size) memory_failure();
  live_bytes += count * size;
}

void release_bytes(long long count, std::size_t element_size) {
  live_bytes -= count * static_cast<long long>(element_size);
}

}  // namespace rt::detail
