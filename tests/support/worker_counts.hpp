// Worker-count tests of the parallel routines: a computation run at 1, 2, 3
// and 8 workers must give every byte of its one-worker result. For the tests
// of the numerical library and the libraries above it (they set the worker
// count of the pool).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "numerics/worker_pool.hpp"

namespace test {

// The bytes of n elements at p, appended to `out`.
template <class T>
void append_bytes(std::string& out, const T* p, std::size_t n) {
  out.append(reinterpret_cast<const char*>(p), n * sizeof(T));
}

// Appends the bytes of an array's elements (column-major) to `out`.
template <class A>
  requires requires(const A& a) { a.data(); }
void append_bits(std::string& out, const A& a) {
  if constexpr (requires { a.cols(); }) {
    append_bytes(out, a.data(), std::size_t(a.rows()) * std::size_t(a.cols()));
  } else {
    append_bytes(out, a.data(), std::size_t(a.size()));
  }
}
template <class T>
  requires std::is_arithmetic_v<T>
void append_bits(std::string& out, T value) {
  append_bytes(out, &value, 1);
}

// Calls run() (returning the bytes of its results as a std::string) at 1, 2,
// 3 and 8 workers and compares each result with the one-worker result by
// memcmp; the machine's worker count is restored afterwards.
template <class Run>
void expect_same_bits_at_worker_counts(Run run) {
  struct Restore {
    ~Restore() { num::set_worker_count(0); }
  } restore;
  num::set_worker_count(1);
  const std::string first = run();
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(::testing::Message() << workers << " workers");
    num::set_worker_count(workers);
    const std::string got = run();
    ASSERT_EQ(got.size(), first.size());
    if (std::memcmp(got.data(), first.data(), got.size()) != 0) {
      std::size_t k = 0;
      while (got[k] == first[k]) ++k;
      ADD_FAILURE() << "first differing byte " << k << " of " << got.size();
    }
  }
}

}  // namespace test
