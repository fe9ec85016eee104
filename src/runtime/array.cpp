#include "runtime/array.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/failure.hpp"

namespace rt::detail {

namespace {

constexpr long long kNone = -1;
// Requests from this size on measure the memory available afresh.
constexpr long long kMeasureFrom = 1LL << 20;

// The account below is shared by every thread that creates arrays (the tasks
// of the parallel routines do): `account` guards all four figures.
std::mutex account;
long long live_bytes = 0;
long long cap = 0;
long long measured = kNone;  // memory available at the last measure
long long live_at_measure = 0;

// The number that a file holds, or kNone when it cannot be read as one
// ("max", a control group without a limit, does not read as a number).
long long number_in(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return kNone;
  long long v = 0;
  bool read = std::fscanf(f, "%lld", &v) == 1;
  std::fclose(f);
  return read && v >= 0 ? v : kNone;
}

// The file names of a memory control group: its limit, its usage and, in
// its memory.stat, the keys of the file pages that its usage counts.
struct GroupFiles {
  const char* limit;
  const char* usage;
  const char* file_keys[2];
};
constexpr GroupFiles kGroupV2 = {"memory.max", "memory.current", {"active_file", "inactive_file"}};
constexpr GroupFiles kGroupV1 = {
    "memory.limit_in_bytes", "memory.usage_in_bytes", {"total_active_file", "total_inactive_file"}};

// The sum of the values of `keys` in a memory.stat file (0 for a key it
// lacks or a file that cannot be read).
long long stat_sum(const std::string& path, const char* const (&keys)[2]) {
  std::ifstream stat(path);
  long long sum = 0;
  std::string key;
  for (long long value = 0; stat >> key >> value;)
    for (const char* k : keys)
      if (key == k) sum += value;
  return sum;
}

// What a control group still allows, or kNone: its limit less its usage, the
// file pages of that usage (the page cache, which the kernel reclaims before
// it refuses memory, as the system's available memory counts it) left out.
long long headroom(const std::string& dir, const GroupFiles& files) {
  long long limit = number_in(dir + "/" + files.limit);
  if (limit == kNone) return kNone;
  long long usage = number_in(dir + "/" + files.usage);
  if (usage == kNone) return kNone;
  long long used = std::max(usage - stat_sum(dir + "/memory.stat", files.file_keys), 0LL);
  return std::max(limit - used, 0LL);
}

// The smaller of two amounts, either of which may be unknown (kNone).
long long smaller(long long a, long long b) { return a == kNone ? b : b == kNone ? a : std::min(a, b); }

// A memory control group to measure: its directory and its file names.
struct Group {
  std::string dir;
  const GroupFiles* files;
};

// The memory control groups of the process: its cgroup v2 group and every
// ancestor, or its cgroup v1 memory group; the root of each hierarchy too,
// being the process's own group when a container mounts it so. The process
// stays in its groups, so /proc/self/cgroup is read once; their limits and
// usage are read at every measure.
const std::vector<Group>& memory_groups() {
  static const std::vector<Group> groups = [] {
    std::string v2_path, v1_path;
    std::ifstream self("/proc/self/cgroup");
    for (std::string line; std::getline(self, line);) {
      std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
      if (b == std::string::npos) continue;
      std::string path = line.substr(b + 1);
      if (line.compare(0, a, "0") == 0 && b == a + 1) v2_path = path;
      // The controllers of a v1 hierarchy, separated by commas.
      for (std::size_t c = a + 1; c < b;) {
        std::size_t e = std::min(line.find(',', c), b);
        if (line.compare(c, e - c, "memory") == 0) v1_path = path;
        c = e + 1;
      }
    }
    std::vector<Group> out;
    for (std::string p = v2_path; !p.empty() && p != "/"; p = p.substr(0, p.rfind('/')))
      out.push_back({"/sys/fs/cgroup" + p, &kGroupV2});
    out.push_back({"/sys/fs/cgroup", &kGroupV2});
    if (!v1_path.empty() && v1_path != "/") out.push_back({"/sys/fs/cgroup/memory" + v1_path, &kGroupV1});
    out.push_back({"/sys/fs/cgroup/memory", &kGroupV1});
    return out;
  }();
  return groups;
}

// What the control groups of the process still allow, the least of their
// headrooms; kNone when no limit can be read.
long long cgroup_headroom() {
  long long room = kNone;
  for (const Group& g : memory_groups()) room = smaller(room, headroom(g.dir, *g.files));
  return room;
}

// MemAvailable of the system, in bytes, or kNone.
long long system_available() {
  std::ifstream info("/proc/meminfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    long long kib = 0;
    if (fields >> kib) return kib * 1024;
  }
  return kNone;
}

// The memory available to the process now; the physical memory when neither
// the system nor a control group says.
long long available_now() {
  long long room = smaller(system_available(), cgroup_headroom());
  if (room != kNone) return room;
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && size > 0) return static_cast<long long>(pages) * size;
  return std::numeric_limits<long long>::max();
}

// The bytes that may still be taken, measured afresh when a request of
// `bytes` is large.
long long room_for(long long bytes) {
  if (measured == kNone || bytes >= kMeasureFrom) {
    measured = available_now();
    live_at_measure = live_bytes;
  }
  long long room = measured - (live_bytes - live_at_measure);
  if (cap > 0) room = std::min(room, cap - live_bytes);
  return std::max(room, 0LL);
}

}  // namespace

void bounds_violation(const char* what, long long index, long long lo, long long hi) {
  std::fprintf(stderr, "index out of range: %s index %lld outside %lld..%lld\n", what, index, lo, hi);
  std::abort();
}

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeFrom = kHugePage;
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kLinedBelow = std::size_t(64) << 10;

std::atomic<bool (*)()> room_maker{nullptr};

// Small arrays on whole cache lines of their own: the work vectors that
// tasks on different threads write at once never share a line, which would
// make the threads take it from each other at every write. (A larger array's
// first and last lines are too small a part of it to matter.) The lines are
// cut from a block a line and a pointer longer, the block's address kept
// just before them: an aligned allocation would leave slivers of free memory
// beside each array that keep the free memory around it from merging.
void* lined_storage(std::size_t bytes) {
  const std::size_t lines = (bytes + kCacheLine - 1) / kCacheLine * kCacheLine;
  void* block = ::operator new(lines + kCacheLine + sizeof(void*), std::nothrow);
  if (block == nullptr) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  void** p = reinterpret_cast<void**>((start + kCacheLine - 1) / kCacheLine * kCacheLine);
  p[-1] = block;
  return p;
}

void* try_storage(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kHugeFrom) {
    if (bytes > std::numeric_limits<std::size_t>::max() - kHugePage) return nullptr;
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);  // advice only: its failure changes nothing
    return p;
  }
#endif
  if (bytes < kLinedBelow) return lined_storage(bytes);
  return ::operator new(bytes, std::nothrow);
}
}  // namespace

void set_room_maker(bool (*make_room)()) { room_maker.store(make_room); }

bool make_room() {
  bool (*const f)() = room_maker.load();
  return f != nullptr && f();
}

void* allocate_storage(std::size_t bytes) {
  for (;;) {
    void* p = try_storage(bytes);
    if (p != nullptr || !make_room()) return p;
  }
}

void release_storage(void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kHugeFrom) {
    std::free(p);
    return;
  }
#endif
  if (bytes < kLinedBelow) {
    if (p != nullptr) ::operator delete(static_cast<void**>(p)[-1], std::nothrow);
    return;
  }
  ::operator delete(p, std::nothrow);
}

void reserve_bytes(long long count, std::size_t element_size) {
  const long long size = static_cast<long long>(element_size);
  const long long whole =
      count > std::numeric_limits<long long>::max() / size ? std::numeric_limits<long long>::max() : count * size;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(account);
      if (count <= room_for(whole) / size) {
        live_bytes += count * size;
        return;
      }
    }
    if (!make_room()) memory_failure();
  }
}

void release_bytes(long long count, std::size_t element_size) {
  std::lock_guard<std::mutex> lock(account);
  live_bytes -= count * static_cast<long long>(element_size);
}

long long memory_room(long long request) {
  std::lock_guard<std::mutex> lock(account);
  return room_for(request);
}

void cap_memory(long long bytes) {
  std::lock_guard<std::mutex> lock(account);
  cap = std::max(bytes, 0LL);
}

long long group_headroom(const std::string& dir, bool v1) { return headroom(dir, v1 ? kGroupV1 : kGroupV2); }

}  // namespace rt::detail
