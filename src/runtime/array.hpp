// Arrays with their extents and lower bounds.
//
// VectorView<T> and MatrixView<T> own nothing: they are a pointer, extents, a
// stride and lower bounds. Vector<T> and Matrix<T> own their storage and hand
// out views. Matrices are column-major: element (i, j) of a view stands at
// data[(i - row_lbound) + (j - col_lbound) * ld], where ld (the leading
// dimension) is the distance between two columns. A vector view's stride is
// the distance between two consecutive elements, so one row of a column-major
// matrix is a vector view with stride ld.
//
// Vectors are numbered from 1 by default; lag-indexed data are numbered from 0
// (pass the lower bound). `section(lo, hi)` returns elements lo..hi renumbered
// from 1, the way a routine receives `innov(ordre+1..n)` or `rho(1..h)`.
//
// Owning arrays are filled on creation with a defined value: a quiet NaN for
// Reals, zero otherwise (Integers, doubles are zero too), so that an element
// no routine wrote never reads as garbage. The one exception is a matrix made
// with the tag `unfilled`, whose caller writes every element before any read. Creating one that cannot be held
// throws the memory failure (see failure.hpp).
//
// Element access checks its bounds when RT_CHECK_BOUNDS is defined (debug and
// sanitizer builds) and aborts with a message on a violation: an index out of
// range is a programming error, never a condition the user sees.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/failure.hpp"
#include "runtime/real.hpp"

namespace rt {

// Tag of the owning matrices whose caller writes every element before any is
// read: their storage is not filled on creation, so that the threads that
// write it first touch its pages (a large work array is then not first
// cleared on one thread).
struct Unfilled {};
inline constexpr Unfilled unfilled{};

namespace detail {

[[noreturn]] void bounds_violation(const char* what, long long index, long long lo, long long hi);

// Accounts for the bytes of live owning arrays; throws the memory failure when
// a request exceeds the memory available to the process now, so that an
// impossible size ends in the failure report before any of it is taken,
// rather than in a kill. The memory available is the smaller of the system's
// available memory and what the process's control group still allows (its
// limit less its usage, the page cache that the kernel reclaims on demand not
// counted as used); it is measured afresh for every request of 1 MiB or
// more and carried forward, less the arrays taken since, for smaller ones.
// The account is shared by all threads and guarded: arrays may be created
// and released in the tasks of the parallel routines.
void reserve_bytes(long long count, std::size_t element_size);
void release_bytes(long long count, std::size_t element_size);

// The bytes that may still be taken now (see reserve_bytes), measured afresh
// when `request` is 1 MiB or more; for storage that is not an owning array
// (the line buffer of the reader).
long long memory_room(long long request);

// Where storage cannot be had on a thread that shares the memory with others
// at work (a task of a parallel routine), `make_room` is asked whether asking
// again is worth it: the worker pool installs a function that waits until
// that task runs alone, the others having finished and freed what they held,
// and says true at most once per task. Without one, or when it says false,
// the memory failure stands.
void set_room_maker(bool (*make_room)());
bool make_room();

// Test hook: caps what the owning arrays of a run may hold together, in bytes
// (0 removes the cap), so a test can meet the memory failure without
// exhausting the machine.
void cap_memory(long long bytes);

// Test hook: what the memory control group whose files are in `dir` still
// allows, in bytes (its limit less its usage, the page cache not counted as
// used), or -1 when its limit or usage cannot be read; `v1` selects the file
// names of a cgroup v1 group, otherwise those of cgroup v2.
long long group_headroom(const std::string& dir, bool v1);

// Storage of owning arrays. Arrays of 2 MiB or more are placed on 2 MiB
// boundaries with the kernel asked for huge pages there (Linux), so that
// first touching a large work array costs a few page faults, not one per
// 4 KiB; smaller ones come from operator new, those under 64 KiB on whole
// cache lines of their own, so that the work vectors of tasks on different
// threads never share one. Where the memory cannot be had, make_room (above) is asked whether to
// try again; returns null when the memory cannot be had.
void* allocate_storage(std::size_t bytes);
void release_storage(void* p, std::size_t bytes) noexcept;

template <class T>
struct StorageAllocator {
  using value_type = T;
  StorageAllocator() = default;
  template <class U>
  StorageAllocator(const StorageAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* p = allocate_storage(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { release_storage(p, n * sizeof(T)); }
  // Elements made without a value are left as the memory holds them (see
  // Unfilled); with a value they are copies of it.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const StorageAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
T undefined_value() {
  if constexpr (std::is_same_v<std::remove_cv_t<T>, float>) {
    return std::numeric_limits<float>::quiet_NaN();
  } else {
    return T{};
  }
}

inline void check_index(const char* what, long long i, long long lo, long long n) {
#ifdef RT_CHECK_BOUNDS
  if (i < lo || i >= lo + n) bounds_violation(what, i, lo, lo + n - 1);
#else
  (void)what, (void)i, (void)lo, (void)n;
#endif
}

}  // namespace detail

// An extent or a count of elements computed in a wider type (n + 1 lags,
// q + p orders, m * m products, a burn-in plus a length), as an Integer; the
// memory failure when the Integer range cannot hold it, since no array of
// that many elements could be numbered.
inline Integer extent(long long n) {
  if (n > std::numeric_limits<Integer>::max() || n < std::numeric_limits<Integer>::min()) memory_failure();
  return static_cast<Integer>(n);
}

template <class T>
class VectorView {
 public:
  VectorView() = default;
  VectorView(T* data, Integer size, std::ptrdiff_t stride = 1, Integer lbound = 1)
      : data_(data), size_(size < 0 ? 0 : size), stride_(stride), lbound_(lbound) {}
  // A view of non-const elements converts to a view of const ones.
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T> && !std::is_same_v<U, T>>>
  VectorView(const VectorView<U>& other)  // NOLINT(google-explicit-constructor)
      : data_(other.data()), size_(other.size()), stride_(other.stride()), lbound_(other.lbound()) {}

  Integer size() const { return size_; }
  Integer lbound() const { return lbound_; }
  Integer ubound() const { return lbound_ + size_ - 1; }
  std::ptrdiff_t stride() const { return stride_; }
  T* data() const { return data_; }
  bool empty() const { return size_ == 0; }

  T& operator()(Integer i) const {
    detail::check_index("vector", i, lbound_, size_);
    return data_[static_cast<std::ptrdiff_t>(i - lbound_) * stride_];
  }

  // Elements lo..hi (in this view's numbering), renumbered from `new_lbound`.
  // An empty section (hi < lo) is allowed.
  VectorView section(Integer lo, Integer hi, Integer new_lbound = 1) const {
    const long long n = static_cast<long long>(hi) - lo + 1;
    if (n <= 0) return VectorView(data_, 0, stride_, new_lbound);
    detail::check_index("section start", lo, lbound_, size_);
    detail::check_index("section end", hi, lbound_, size_);
    return VectorView(data_ + (static_cast<std::ptrdiff_t>(lo) - lbound_) * stride_, static_cast<Integer>(n), stride_,
                      new_lbound);
  }
  // The same elements numbered from `new_lbound`.
  VectorView with_lbound(Integer new_lbound) const { return VectorView(data_, size_, stride_, new_lbound); }

 private:
  T* data_ = nullptr;
  Integer size_ = 0;
  std::ptrdiff_t stride_ = 1;
  Integer lbound_ = 1;
};

template <class T>
class MatrixView {
 public:
  MatrixView() = default;
  MatrixView(T* data, Integer rows, Integer cols, std::ptrdiff_t ld, Integer row_lbound = 1, Integer col_lbound = 1)
      : data_(data),
        rows_(rows < 0 ? 0 : rows),
        cols_(cols < 0 ? 0 : cols),
        ld_(ld),
        row_lbound_(row_lbound),
        col_lbound_(col_lbound) {}
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T> && !std::is_same_v<U, T>>>
  MatrixView(const MatrixView<U>& o)  // NOLINT(google-explicit-constructor)
      : data_(o.data()),
        rows_(o.rows()),
        cols_(o.cols()),
        ld_(o.ld()),
        row_lbound_(o.row_lbound()),
        col_lbound_(o.col_lbound()) {}

  Integer rows() const { return rows_; }
  Integer cols() const { return cols_; }
  std::ptrdiff_t ld() const { return ld_; }
  Integer row_lbound() const { return row_lbound_; }
  Integer col_lbound() const { return col_lbound_; }
  Integer row_ubound() const { return row_lbound_ + rows_ - 1; }
  Integer col_ubound() const { return col_lbound_ + cols_ - 1; }
  T* data() const { return data_; }

  T& operator()(Integer i, Integer j) const {
    detail::check_index("matrix row", i, row_lbound_, rows_);
    detail::check_index("matrix column", j, col_lbound_, cols_);
    return data_[static_cast<std::ptrdiff_t>(i - row_lbound_) + static_cast<std::ptrdiff_t>(j - col_lbound_) * ld_];
  }

  // Column j as a contiguous vector numbered from 1.
  VectorView<T> column(Integer j) const {
    detail::check_index("matrix column", j, col_lbound_, cols_);
    return VectorView<T>(data_ + static_cast<std::ptrdiff_t>(j - col_lbound_) * ld_, rows_, 1, 1);
  }
  // Row i as a vector numbered from 1, stride ld.
  VectorView<T> row(Integer i) const {
    detail::check_index("matrix row", i, row_lbound_, rows_);
    return VectorView<T>(data_ + (i - row_lbound_), cols_, ld_, 1);
  }
  // Rows r0..r1 and columns c0..c1 (in this view's numbering), renumbered from 1.
  MatrixView block(Integer r0, Integer r1, Integer c0, Integer c1) const {
    const Integer nr = static_cast<Integer>(std::max(static_cast<long long>(r1) - r0 + 1, 0LL));
    const Integer nc = static_cast<Integer>(std::max(static_cast<long long>(c1) - c0 + 1, 0LL));
    if (nr == 0 || nc == 0) return MatrixView(data_, nr, nc, ld_);
    detail::check_index("block row", r0, row_lbound_, rows_);
    detail::check_index("block row", r1, row_lbound_, rows_);
    detail::check_index("block column", c0, col_lbound_, cols_);
    detail::check_index("block column", c1, col_lbound_, cols_);
    return MatrixView(&(*this)(r0, c0), nr, nc, ld_);
  }
  MatrixView with_lbounds(Integer row_lbound, Integer col_lbound) const {
    return MatrixView(data_, rows_, cols_, ld_, row_lbound, col_lbound);
  }

 private:
  T* data_ = nullptr;
  Integer rows_ = 0;
  Integer cols_ = 0;
  std::ptrdiff_t ld_ = 0;
  Integer row_lbound_ = 1;
  Integer col_lbound_ = 1;
};

namespace detail {

// Storage of `count` elements, filled with the undefined value, counted
// against the memory budget for as long as it lives.
template <class T>
class Storage {
 public:
  Storage() = default;
  explicit Storage(long long count) : count_(count < 0 ? 0 : count) {
    reserve_bytes(count_, sizeof(T));
    try {
      data_.assign(static_cast<std::size_t>(count_), undefined_value<T>());
    } catch (const std::bad_alloc&) {
      release_bytes(count_, sizeof(T));
      memory_failure();
    }
  }
  Storage(long long count, Unfilled) : count_(count < 0 ? 0 : count) {
    reserve_bytes(count_, sizeof(T));
    try {
      data_.resize(static_cast<std::size_t>(count_));
    } catch (const std::bad_alloc&) {
      release_bytes(count_, sizeof(T));
      memory_failure();
    }
  }
  Storage(const Storage& o) : Storage(o.count_) { std::copy(o.data_.begin(), o.data_.end(), data_.begin()); }
  Storage(Storage&& o) noexcept : data_(std::move(o.data_)), count_(o.count_) { o.count_ = 0; }
  Storage& operator=(Storage o) noexcept {
    std::swap(data_, o.data_);
    std::swap(count_, o.count_);
    return *this;
  }
  ~Storage() { release_bytes(count_, sizeof(T)); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  std::vector<T, StorageAllocator<T>> data_;
  long long count_ = 0;
};

}  // namespace detail

// An owning vector of `size` elements numbered from `lbound`.
template <class T>
class Vector {
 public:
  Vector() = default;
  explicit Vector(Integer size, Integer lbound = 1) : size_(size < 0 ? 0 : size), lbound_(lbound), store_(size_) {}
  Vector(std::initializer_list<T> values, Integer lbound = 1) : Vector(Integer(values.size()), lbound) {
    std::copy(values.begin(), values.end(), store_.data());
  }

  Integer size() const { return size_; }
  Integer lbound() const { return lbound_; }
  Integer ubound() const { return lbound_ + size_ - 1; }
  T* data() { return store_.data(); }
  const T* data() const { return store_.data(); }

  T& operator()(Integer i) {
    detail::check_index("vector", i, lbound_, size_);
    return store_.data()[i - lbound_];
  }
  const T& operator()(Integer i) const {
    detail::check_index("vector", i, lbound_, size_);
    return store_.data()[i - lbound_];
  }
  VectorView<T> view() { return VectorView<T>(data(), size_, 1, lbound_); }
  VectorView<const T> view() const { return VectorView<const T>(data(), size_, 1, lbound_); }
  operator VectorView<T>() { return view(); }              // NOLINT(google-explicit-constructor)
  operator VectorView<const T>() const { return view(); }  // NOLINT(google-explicit-constructor)
  VectorView<T> section(Integer lo, Integer hi, Integer new_lbound = 1) { return view().section(lo, hi, new_lbound); }
  VectorView<const T> section(Integer lo, Integer hi, Integer new_lbound = 1) const {
    return view().section(lo, hi, new_lbound);
  }
  void fill(const T& v) { std::fill(data(), data() + size_, v); }

 private:
  Integer size_ = 0;
  Integer lbound_ = 1;
  detail::Storage<T> store_;
};

// An owning column-major matrix with `rows` x `cols` elements.
template <class T>
class Matrix {
 public:
  Matrix() = default;
  Matrix(Integer rows, Integer cols, Integer row_lbound = 1, Integer col_lbound = 1)
      : rows_(rows < 0 ? 0 : rows),
        cols_(cols < 0 ? 0 : cols),
        row_lbound_(row_lbound),
        col_lbound_(col_lbound),
        store_(static_cast<long long>(rows_) * cols_) {}
  // The same with its elements left unfilled: the caller writes every one
  // before any is read.
  Matrix(Integer rows, Integer cols, Integer row_lbound, Integer col_lbound, Unfilled)
      : rows_(rows < 0 ? 0 : rows),
        cols_(cols < 0 ? 0 : cols),
        row_lbound_(row_lbound),
        col_lbound_(col_lbound),
        store_(static_cast<long long>(rows_) * cols_, unfilled) {}

  Integer rows() const { return rows_; }
  Integer cols() const { return cols_; }
  Integer row_lbound() const { return row_lbound_; }
  Integer col_lbound() const { return col_lbound_; }
  T* data() { return store_.data(); }
  const T* data() const { return store_.data(); }

  T& operator()(Integer i, Integer j) { return view()(i, j); }
  const T& operator()(Integer i, Integer j) const { return view()(i, j); }
  MatrixView<T> view() { return MatrixView<T>(data(), rows_, cols_, rows_, row_lbound_, col_lbound_); }
  MatrixView<const T> view() const {
    return MatrixView<const T>(data(), rows_, cols_, rows_, row_lbound_, col_lbound_);
  }
  operator MatrixView<T>() { return view(); }              // NOLINT(google-explicit-constructor)
  operator MatrixView<const T>() const { return view(); }  // NOLINT(google-explicit-constructor)
  VectorView<T> column(Integer j) { return view().column(j); }
  VectorView<const T> column(Integer j) const { return view().column(j); }
  VectorView<T> row(Integer i) { return view().row(i); }
  VectorView<const T> row(Integer i) const { return view().row(i); }
  void fill(const T& v) { std::fill(data(), data() + static_cast<std::ptrdiff_t>(rows_) * cols_, v); }

 private:
  Integer rows_ = 0;
  Integer cols_ = 0;
  Integer row_lbound_ = 1;
  Integer col_lbound_ = 1;
  detail::Storage<T> store_;
};

// Short names used throughout the libraries.
using RVec = VectorView<Real>;
using CRVec = VectorView<const Real>;
using RMat = MatrixView<Real>;
using CRMat = MatrixView<const Real>;
using IVec = VectorView<Integer>;
using CIVec = VectorView<const Integer>;
using LVec = VectorView<Logical>;
using CLVec = VectorView<const Logical>;
using LMat = MatrixView<Logical>;

}  // namespace rt
