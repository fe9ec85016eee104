/*
 * Implements array copies, element exchanges and resizing over rt views and owners. The copy
 * routines share copy_vector, which copies the common prefix and reports how much fitted. The
 * exchanges share templates that stage a through a work array, with an optional mask choosing
 * elements. The reallocations share obtain, which turns an allocation failure into nrerror, and
 * they copy the overlapping leading part of the old array before releasing it.
 */
#include "numerics/array_copy.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "numerics/errors.hpp"

namespace num {

namespace {

template <class T>
void copy_vector(rt::VectorView<const T> source, rt::VectorView<T> destination, Integer& copied, Integer& left) {
  // A source of 5 into a destination of 3 gives copied = 3 and left = 2; a longer destination
  // keeps its tail.
  copied = std::min(source.size(), destination.size());
  left = source.size() - copied;
  for (Integer i = 1; i <= copied; ++i) destination(i) = source(i);
}

// Every exchange goes through a work copy of a (a -> work, b -> a, work -> b),
// so views that overlap (a row and a column of one matrix) end as if all of
// a had been read before anything was written. Elements where the mask is 0
// are neither read nor written.
template <class T>
void exchange_vector(rt::VectorView<T> a, rt::VectorView<T> b, const rt::CLVec* mask, const char* tag) {
  // Lengths are checked before any element is read or written, so a mismatch stops with both
  // arrays unchanged.
  const Integer n = assert_eq2(a.size(), b.size(), tag);
  if (mask) assert_eq2(n, mask->size(), tag);
  // With no mask every index is chosen; with one, any non-zero element chooses its index.
  auto chosen = [&](Integer i) { return !mask || (*mask)(i) != 0; };
  // Work has the full length even under a sparse mask; entries of work that are not chosen are
  // never read.
  rt::Vector<T> work(n);
  for (Integer i = 1; i <= n; ++i)
    if (chosen(i)) work(i) = a(i);
  for (Integer i = 1; i <= n; ++i)
    if (chosen(i)) a(i) = b(i);
  for (Integer i = 1; i <= n; ++i)
    if (chosen(i)) b(i) = work(i);
}

// The same column after column. Without a mask every element is exchanged.
template <class T>
void exchange_matrix(rt::MatrixView<T> a, rt::MatrixView<T> b, const CLMat* mask, const char* tag) {
  const Integer rows = assert_eq2(a.rows(), b.rows(), tag);
  const Integer cols = assert_eq2(a.cols(), b.cols(), tag);
  if (mask) {
    assert_eq2(rows, mask->rows(), tag);
    assert_eq2(cols, mask->cols(), tag);
  }
  auto chosen = [&](Integer i, Integer j) { return !mask || (*mask)(i, j) != 0; };
  // A full rows x cols work area, released when the function returns.
  rt::Matrix<T> work(rows, cols);
  // Each of the three passes ends before the next begins, which gives the read-all-before-writing
  // behaviour for overlapping views.
  for (Integer j = 1; j <= cols; ++j)
    for (Integer i = 1; i <= rows; ++i)
      if (chosen(i, j)) work(i, j) = a(i, j);
  for (Integer j = 1; j <= cols; ++j)
    for (Integer i = 1; i <= rows; ++i)
      if (chosen(i, j)) a(i, j) = b(i, j);
  for (Integer j = 1; j <= cols; ++j)
    for (Integer i = 1; i <= rows; ++i)
      if (chosen(i, j)) b(i, j) = work(i, j);
}

// The storage of a new array, or nrerror with the routine's message when the
// memory budget cannot hold it.
template <class Array, class... Extents>
std::unique_ptr<Array> obtain(const char* routine, Extents... extents) {
  try {
    // Negative extents are raised to 0, so a request for -3 elements gives an empty array.
    return std::make_unique<Array>(std::max<Integer>(extents, 0)...);
  } catch (const rt::Failure&) {
    // The message names the public routine, e.g. "reallocate_rv: problem in attempt to allocate
    // memory".
    nrerror(std::string(routine) + ": problem in attempt to allocate memory");
  }
}

template <class T>
std::unique_ptr<rt::Vector<T>> reallocate_vector(std::unique_ptr<rt::Vector<T>>& old, Integer n,
                                                 const char* routine) {
  // The new array is obtained first, so if allocation stops, old is still intact.
  auto fresh = obtain<rt::Vector<T>>(routine, n);
  // A null old has nothing to copy and nothing to release.
  if (!old) return fresh;
  // Growing from 3 to 5 copies 3 elements and leaves fresh(4..5) at their initial values;
  // shrinking keeps the leading elements.
  const Integer keep = std::min(old->size(), fresh->size());
  for (Integer i = 1; i <= keep; ++i) (*fresh)(i) = (*old)(i);
  // old is released and left null only after the copy is complete.
  old.reset();
  return fresh;
}

template <class T>
std::unique_ptr<rt::Matrix<T>> reallocate_matrix(std::unique_ptr<rt::Matrix<T>>& old, Integer n, Integer m,
                                                 const char* routine) {
  auto fresh = obtain<rt::Matrix<T>>(routine, n, m);
  if (!old) return fresh;
  // The overlap is the leading block: a 2x3 old into a 4x2 fresh copies the 2x2 block.
  const Integer rows = std::min(old->rows(), fresh->rows()), cols = std::min(old->cols(), fresh->cols());
  for (Integer j = 1; j <= cols; ++j)
    for (Integer i = 1; i <= rows; ++i) (*fresh)(i, j) = (*old)(i, j);
  old.reset();
  return fresh;
}

}  // namespace

void copy_rv(rt::CRVec source, rt::RVec destination, Integer& copied, Integer& left) {
  copy_vector(source, destination, copied, left);
}
void copy_dv(CDVec source, DVec destination, Integer& copied, Integer& left) {
  copy_vector(source, destination, copied, left);
}
void copy_iv(rt::CIVec source, rt::IVec destination, Integer& copied, Integer& left) {
  copy_vector(source, destination, copied, left);
}

void copy_matrix(rt::CRMat from, rt::RMat to) {
  // Runs over from's shape only; to's extra rows and columns are left as they were.
  for (Integer j = 1; j <= from.cols(); ++j)
    for (Integer i = 1; i <= from.rows(); ++i) to(i, j) = from(i, j);
}

void exchange_i(Integer& a, Integer& b) { std::swap(a, b); }
void exchange_r(Real& a, Real& b) { std::swap(a, b); }
void exchange_c(Complex& a, Complex& b) { std::swap(a, b); }
void exchange_z(DComplex& a, DComplex& b) { std::swap(a, b); }

void exchange_cv(CVec a, CVec b) { exchange_vector(a, b, nullptr, "exchange_cv"); }
void exchange_zv(ZVec a, ZVec b) { exchange_vector(a, b, nullptr, "exchange_zv"); }
void exchange_cm(CMat a, CMat b) { exchange_matrix(a, b, nullptr, "exchange_cm"); }
void exchange_zm(ZMat a, ZMat b) { exchange_matrix(a, b, nullptr, "exchange_zm"); }

// Only exactly 1 swaps: a mask of 2 leaves both unchanged, while the vector and matrix forms swap
// on any non-zero value.
void exchange_masked_r(Real& a, Real& b, Logical mask) {
  if (mask == 1) std::swap(a, b);
}

void exchange_masked_rv(rt::RVec a, rt::RVec b, rt::CLVec mask) {
  exchange_vector(a, b, &mask, "exchange_masked_rv");
}
void exchange_masked_rm(rt::RMat a, rt::RMat b, CLMat mask) {
  exchange_matrix(a, b, &mask, "exchange_masked_rm");
}

RVecOwner reallocate_rv(RVecOwner& old, Integer n) { return reallocate_vector(old, n, "reallocate_rv"); }
IVecOwner reallocate_iv(IVecOwner& old, Integer n) { return reallocate_vector(old, n, "reallocate_iv"); }
HVecOwner reallocate_hv(HVecOwner& old, Integer n) { return reallocate_vector(old, n, "reallocate_hv"); }
RMatOwner reallocate_rm(RMatOwner& old, Integer n, Integer m) {
  return reallocate_matrix(old, n, m, "reallocate_rm");
}
IMatOwner reallocate_im(IMatOwner& old, Integer n, Integer m) {
  return reallocate_matrix(old, n, m, "reallocate_im");
}

}  // namespace num
