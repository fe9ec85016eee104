// Arrays and views: column-major addressing through rows, blocks and
// sections with their renumbering, the defined fill, and the bounds checks of
// debug and sanitizer builds.
#include "runtime/array.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/support.hpp"

namespace {

using rt::Integer;
using rt::Real;

TEST(Array, ViewsAddressTheRightElements) {
  rt::Matrix<Real> m(3, 4);
  EXPECT_TRUE(std::isnan(m(3, 4)));  // never written: NaN, not garbage
  for (Integer j = 1; j <= 4; ++j)
    for (Integer i = 1; i <= 3; ++i) m(i, j) = Real(10 * i + j);

  const rt::RVec row = m.row(2);  // stride 3, numbered from 1
  EXPECT_EQ(row.size(), 4);
  EXPECT_EQ(row(1), 21.0f);
  EXPECT_EQ(row(4), 24.0f);
  const rt::RVec part = row.section(2, 3);
  EXPECT_EQ(part(1), 22.0f);
  EXPECT_EQ(part(2), 23.0f);

  const rt::RMat b = m.view().block(2, 3, 2, 4);
  EXPECT_EQ(b.rows(), 2);
  EXPECT_EQ(b.cols(), 3);
  EXPECT_EQ(b(1, 1), 22.0f);
  EXPECT_EQ(b(2, 3), 34.0f);

  rt::Vector<Real> gamma(5, 0);  // lag-indexed 0..4
  for (Integer k = 0; k <= 4; ++k) gamma(k) = Real(k);
  const rt::CRVec lags = gamma.section(1, 3);  // lags 1..3 renumbered from 1
  EXPECT_EQ(lags(1), 1.0f);
  EXPECT_EQ(lags(3), 3.0f);
  EXPECT_TRUE(gamma.section(3, 2).empty());

  rt::Vector<Integer> counts(2);
  EXPECT_EQ(counts(2), 0);
}

// Arrays of 2 MiB or more take their storage on huge-page boundaries: the
// same defined fill, copies and moves, on either side of that size.
TEST(Array, LargeArraysAreFilledCopiedAndMovedLikeSmallOnes) {
  for (Integer n : {(1 << 19) - 1, 1 << 19, 3 << 20}) {
    SCOPED_TRACE(n);
    rt::Vector<Real> v(n);
    EXPECT_TRUE(std::isnan(v(1)));
    EXPECT_TRUE(std::isnan(v(n)));
    EXPECT_EQ(std::count_if(v.data(), v.data() + n, [](Real x) { return !std::isnan(x); }), 0);
    v(1) = 1.0f;
    v(n) = 2.0f;
    rt::Vector<Real> copy = v;
    const rt::Vector<Real> moved = std::move(v);
    EXPECT_EQ(copy(1), 1.0f);
    EXPECT_EQ(copy(n), 2.0f);
    EXPECT_EQ(moved(n), 2.0f);
    EXPECT_TRUE(std::isnan(copy(n - 1)));
  }
}

// Bounds are checked in debug and sanitizer builds only; the optimised build
// does not register this test.
#ifdef RT_CHECK_BOUNDS
TEST(ArrayDeathTest, IndexOutsideItsBoundsAborts) {
  rt::Vector<Real> gamma(5, 0);
  rt::Matrix<Real> m(3, 4);
  rt::Vector<Real> none(0);
  const std::function<void()> accesses[] = {
      [&] { gamma(5) = 0; },
      [&] { gamma(-1) = 0; },
      [&] { m(4, 1) = 0; },
      [&] { m(1, 0) = 0; },
      [&] { m.row(1)(5) = 0; },
      [&] { m.column(1)(4) = 0; },
      [&] { (void)gamma.section(1, 5); },
      [&] { (void)m.view().block(1, 3, 2, 5); },
      [&] { none(1) = 0; },
  };
  for (std::size_t k = 0; k < std::size(accesses); ++k) {
    SCOPED_TRACE(k);
    EXPECT_DEATH(accesses[k](), "index out of range");
  }
}
#endif

// MemAvailable of the system, in bytes.
long long mem_available() {
  std::ifstream info("/proc/meminfo");
  std::string key, unit;
  long long kib = 0;
  while (info >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  return -1;
}

TEST(MemoryBudget, IsTheMemoryAvailableNowNotTheMachinesTotal) {
  long long before = mem_available();
  long long room = rt::detail::memory_room(1 << 20);
  long long available = std::max(before, mem_available());
  ASSERT_GT(available, 0);
  EXPECT_GT(room, 0);
  EXPECT_LE(room, available + (64LL << 20));  // what others may free meanwhile
}

// A control group's usage counts its page cache, which the kernel reclaims
// before it refuses memory: a group whose usage has grown to its limit by
// files read or written still has that cache to give.
TEST(MemoryBudget, PageCacheOfAControlGroupIsNotTakenForMemoryInUse) {
  struct Row {
    int line;
    bool v1;
    std::vector<std::pair<std::string, std::string>> files;
    long long room;
  };
  const std::string stat2 = "anon 100\nfile 700\nactive_file 300\ninactive_file 400\nshmem 0\n";
  const std::string stat1 = "cache 700\nactive_file 1\ninactive_file 2\ntotal_active_file 300\ntotal_inactive_file 400\n";
  const Row rows[] = {
      {__LINE__, false, {{"memory.max", "1000\n"}, {"memory.current", "950\n"}, {"memory.stat", stat2}}, 750},
      {__LINE__, true, {{"memory.limit_in_bytes", "1000\n"}, {"memory.usage_in_bytes", "950\n"}, {"memory.stat", stat1}},
       750},
      {__LINE__, false, {{"memory.max", "1000\n"}, {"memory.current", "950\n"}}, 50},  // no memory.stat
      {__LINE__, false, {{"memory.max", "max\n"}, {"memory.current", "950\n"}, {"memory.stat", stat2}}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::ScratchDir dir;
    for (const auto& [name, text] : row.files) dir.write(name, text);
    EXPECT_EQ(rt::detail::group_headroom(dir.path(), row.v1), row.room);
  }
}

TEST(MemoryBudget, ArraysBeyondTheRoomLeftFailBeforeTheyAreTaken) {
  rt::detail::cap_memory(1 << 20);
  {
    rt::Vector<Real> first(150000);  // 600 kB
    EXPECT_THROW(rt::Vector<Real> second(150000), rt::Failure);
    rt::Matrix<Real> small(100, 100);  // what is left still serves
    EXPECT_TRUE(std::isnan(small(100, 100)));
  }
  rt::Vector<Real> again(150000);  // released with `first`
  EXPECT_THROW(rt::Matrix<Real> huge(1 << 30, 1 << 30), rt::Failure);
  rt::detail::cap_memory(0);
}

}  // namespace
