#include "runtime/array.hpp"

#include <unistd.h>

#include "runtime/failure.hpp"

namespace rt::detail {

namespace {

long long live_bytes = 0;

// What the arrays of one run may hold together: the physical memory of the
// machine. A larger request could only be met by overcommitted pages that the
// system would reclaim by killing the process.
long long memory_budget() {
  static const long long budget = [] {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return std::numeric_limits<long long>::max();
    return static_cast<long long>(pages) * size;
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
