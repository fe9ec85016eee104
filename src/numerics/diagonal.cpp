/*
 * Applies add, multiply or replace to each diagonal element through one loop, along_diagonal,
 * which takes the element's new value from a per-index source. The vector forms first check that
 * the vector matches the diagonal length; the scalar forms give every index the same value.
 * get_diag reads the diagonal of square matrices only, and set_identity zeroes the matrix before
 * writing ones.
 */
#include "numerics/diagonal.hpp"

#include <algorithm>

#include "numerics/errors.hpp"
#include "numerics/matrix_helpers.hpp"

namespace num {

namespace {

// A 3 x 5 matrix has a diagonal of 3 elements.
Integer diagonal_length(rt::CRMat mat) { return std::min(mat.rows(), mat.cols()); }

// mat(j, j) = update(mat(j, j), value(j)) along the whole diagonal.
template <class Value, class Update>
void along_diagonal(rt::RMat mat, Value value, Update update) {
  const Integer n = diagonal_length(mat);
  for (Integer j = 1; j <= n; ++j) mat(j, j) = update(mat(j, j), value(j));
}

// The same with one element of diag per diagonal element, after the check.
template <class Update>
void along_diagonal_checked(rt::RMat mat, rt::CRVec diag, const char* tag, Update update) {
  // Checked before the loop, so a size mismatch leaves mat unchanged.
  assert_eq2(diag.size(), diagonal_length(mat), tag);
  along_diagonal(mat, [&](Integer j) { return diag(j); }, update);
}

// Each rule forms its result in double precision and rounds it to a Real as it is stored.
const auto plus = [](Real x, Real d) { return Real(double(x) + d); };
const auto times = [](Real x, Real d) { return Real(double(x) * d); };
// The old element is ignored.
const auto becomes = [](Real, Real d) { return d; };

template <class T>
void get_diag(rt::MatrixView<const T> mat, rt::VectorView<T> result, const char* tag) {
  // Reading needs a square matrix, unlike the updates; result's length is not checked here.
  const Integer n = assert_eq2(mat.rows(), mat.cols(), tag);
  for (Integer j = 1; j <= n; ++j) result(j) = mat(j, j);
}

}  // namespace

void diagadd_rv(rt::RMat mat, rt::CRVec diag) { along_diagonal_checked(mat, diag, "diagadd_rv", plus); }
void diagmult_rv(rt::RMat mat, rt::CRVec diag) { along_diagonal_checked(mat, diag, "diagmult_rv", times); }
void put_diag_rv(rt::CRVec diagv, rt::RMat mat) { along_diagonal_checked(mat, diagv, "put_diag_rv", becomes); }

void diagadd_scalar(rt::RMat mat, Real diag) {
  along_diagonal(mat, [diag](Integer) { return diag; }, plus);
}
void diagmult_scalar(rt::RMat mat, Real diag) {
  along_diagonal(mat, [diag](Integer) { return diag; }, times);
}
void put_diag_scalar(Real value, rt::RMat mat) {
  along_diagonal(mat, [value](Integer) { return value; }, becomes);
}

void get_diag_rv(rt::CRMat mat, rt::RVec result) { get_diag(mat, result, "get_diag_rv"); }
void get_diag_dv(CDMat mat, DVec result) { get_diag(mat, result, "get_diag_dv"); }

void set_identity(rt::RMat mat) {
  zero_matrix(mat);
  put_diag_scalar(1.0f, mat);
}

}  // namespace num
