// Inverse and determinant of a square Real matrix by LU decomposition with
// implicit partial pivoting, and a second determinant by Crout's loop form.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Real;

// Writes the inverse of a (n x n, n = rows of a) into the leading n x n block
// of ainv, which may be a itself. Works on a copy of a; columns that a lacks
// count as NaN. Stops through nrerror with "singular matrix in ludcmp" on a
// row of zeros; a zero pivot met later is replaced by 1e-20 without notice,
// so a singular matrix yields entries near 1e20. The n column solves are
// spread over the workers once n pays for it (the same bits at every count).
void matinv(rt::CRMat a, rt::RMat ainv);
// Determinant of a (n x n, n = rows of a): the parity times the diagonal of
// ludcmp's factor, rounded after each multiplication; 1 for n = 0. Same stop
// as matinv.
Real det(rt::CRMat a);

// The logarithm of |det a| and the sign of det a, for matrices whose
// determinant lies outside the Real range (a large matrix of small or large
// entries) while its factor does not.
struct LogDet {
  // Sum over the pivots u of ludcmp's factor of ln |u|, in double precision:
  // -inf when the matrix is singular, NaN when a pivot is NaN.
  double log_abs;
  // +1 or -1 (the parity times the signs of the pivots); 0 when the matrix
  // is singular or a pivot is NaN.
  int sign;
  // ln det a: log_abs when det a > 0, -inf when it is zero, NaN when it is
  // negative or not a number.
  double value() const;
};
// ln |det a| and the sign of det a (n x n, n = rows of a) from ludcmp's
// factor of a copy of a; n = 0 gives {0, +1}. A pivot that was exactly zero
// (which ludcmp replaces by 1e-20 to complete) makes the matrix singular:
// {-inf, 0}, unlike det, whose result then carries the 1e-20. Same stop as
// matinv.
LogDet log_det(rt::CRMat a);

// ludcmp's factor of a copy of a square matrix, kept for the inverse and the
// log-determinant, for callers that form several factors side by side in
// tasks. Forming it has no side effect: a row of zeros is recorded instead of
// stopping, and `check` raises that stop later on the calling thread, so a
// caller can raise the stops of several factors in the order its serial
// form would meet them.
class LuFactor {
 public:
  LuFactor() = default;
  // Factors a copy of the leading n x n block of a (n = rows of a; columns
  // that a lacks count as NaN), reusing the storage of an earlier factor of
  // the same order. A matrix with a row of zeros is left unfactored.
  void factor(rt::CRMat a);
  // Stops through nrerror with "singular matrix in ludcmp" when the matrix
  // had a row of zeros; returns otherwise.
  void check() const;
  rt::Integer order() const { return lu_.rows(); }
  // Columns c0..c1 of the inverse into columns c0..c1 (rows 1..n) of ainv,
  // each solved as matinv solves it. Precondition: check() has returned.
  void inverse_columns(rt::Integer c0, rt::Integer c1, rt::RMat ainv) const;
  // The log-determinant as log_det gives it. Precondition: check() has
  // returned.
  LogDet log_det() const;

 private:
  rt::Matrix<Real> lu_;
  rt::Vector<rt::Integer> indx_;
  Real parity_ = 1.0f;
  rt::Integer zero_pivots_ = 0;
  bool singular_ = false;
};

// Determinant by Crout's loop form (ludcmp_crout); 1 for n = 0. Writes
// "singular matrix." on the results file for each row of zeros and goes on.
Real det_crout(rt::CRMat a);

// Array-form LU with implicit partial pivoting (rows weighed by the reciprocal
// of their largest magnitude; ties to the smallest row). a (n x n, n = size of
// indx) becomes the factor of the row-permuted matrix: L's multipliers below
// the diagonal, U on and above. indx(j) is the row exchanged with row j at
// step j; d the parity (+1 or -1). Checks the extents (tag "ludcmp"); stops
// through nrerror with "singular matrix in ludcmp" on a row of zeros.
void ludcmp(rt::RMat a, rt::IVec indx, Real& d);
// Forward and back substitution with ludcmp's factor a and record indx; b (at
// least n long) becomes the solution. Checks the extents (tag "lubksb"), and
// stops through assert1 (tag "lubksb") when b is shorter than n.
void lubksb(rt::CRMat a, rt::CIVec indx, rt::RVec b);
// Loop-form (Crout) LU: lu (n x n, n = rows of lu) receives the factor of the
// leading block of a (NaN where a lacks elements); d the parity. Ties go to
// the largest row. A row of zeros is reported with "singular matrix." on the
// results file and gets an infinite scale; a column where no candidate
// qualifies reuses the previous column's pivot row (row 1 at the first).
void ludcmp_crout(rt::CRMat a, rt::RMat lu, Real& d);

}  // namespace num
