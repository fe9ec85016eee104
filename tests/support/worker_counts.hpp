// Worker-count tests of the parallel routines: a computation run at 1, 2, 3
// and 8 workers must give every byte of its one-worker result.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "numerics/worker_pool.hpp"

namespace test {

// The bytes of n elements at p, appended to `out`.
template <class T>
void append_bytes(std::vector<unsigned char>& out, const T* p, std::size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  out.insert(out.end(), b, b + n * sizeof(T));
}

// Calls run() (returning the bytes of its results) at 1, 2, 3 and 8 workers
// and compares each result with the one-worker result by memcmp; the
// machine's worker count is restored afterwards.
template <class Run>
void expect_same_bytes_at_all_worker_counts(Run run) {
  std::vector<unsigned char> first;
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(::testing::Message() << workers << " workers");
    num::set_worker_count(workers);
    const std::vector<unsigned char> got = run();
    if (workers == 1) {
      first = got;
      continue;
    }
    ASSERT_EQ(got.size(), first.size());
    if (std::memcmp(got.data(), first.data(), got.size()) != 0) {
      std::size_t k = 0;
      while (got[k] == first[k]) ++k;
      ADD_FAILURE() << "first differing byte " << k << " of " << got.size();
    }
  }
  num::set_worker_count(0);
}

}  // namespace test
