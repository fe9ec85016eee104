// Checks that a parallel routine gives the same bits at every worker count:
// the results are gathered as raw bytes at one worker, then at 2, 3 and 8,
// and compared with memcmp. For the tests of the numerical library and the
// libraries above it (it sets the worker count of the pool).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "numerics/worker_pool.hpp"
#include "runtime/array.hpp"

namespace test {

// Appends the bytes of an array's elements (column-major) to `out`.
template <class A>
  requires requires(const A& a) { a.data(); }
void append_bits(std::string& out, const A& a) {
  const auto* p = reinterpret_cast<const char*>(a.data());
  if constexpr (requires { a.cols(); }) {
    out.append(p, sizeof(*a.data()) * std::size_t(a.rows()) * std::size_t(a.cols()));
  } else {
    out.append(p, sizeof(*a.data()) * std::size_t(a.size()));
  }
}
template <class T>
  requires std::is_arithmetic_v<T>
void append_bits(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Runs `results` at 1 worker, then at 2, 3 and 8, and expects the bytes it
// returns to be the same each time; the machine's count is restored after.
inline void expect_same_bits_at_worker_counts(const std::function<std::string()>& results) {
  struct Restore {
    ~Restore() { num::set_worker_count(0); }
  } restore;
  num::set_worker_count(1);
  const std::string one = results();
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    num::set_worker_count(workers);
    const std::string got = results();
    ASSERT_EQ(got.size(), one.size());
    if (std::memcmp(got.data(), one.data(), one.size()) != 0) {
      std::size_t at = 0;
      while (got[at] == one[at]) ++at;
      ADD_FAILURE() << "first differing byte at offset " << at << " of " << one.size();
    }
  }
}

}  // namespace test
