// Reading, setting, adding to and scaling the diagonal of a matrix, and the
// identity. The diagonal of an r x c matrix is its elements (j, j) for
// j = 1..min(r, c); nothing else of the matrix is read or written.
#pragma once

#include "numerics/element_types.hpp"

namespace num {

// mat(j, j) = mat(j, j) + diag(j) (times diag(j) for diagmult_rv), rounded.
// Stops: assert_eq2 with the routine's name as tag when size(diag) differs
// from min(rows, columns), before anything changes.
void diagadd_rv(rt::RMat mat, rt::CRVec diag);
void diagmult_rv(rt::RMat mat, rt::CRVec diag);
// Every diagonal element plus (times) diag.
void diagadd_scalar(rt::RMat mat, Real diag);
void diagmult_scalar(rt::RMat mat, Real diag);

// result(j) = mat(j, j), j = 1..rows. Stops: assert_eq2 with the routine's
// name as tag when the matrix is not square.
void get_diag_rv(rt::CRMat mat, rt::RVec result);
void get_diag_dv(CDMat mat, DVec result);

// mat(j, j) = diagv(j). Stops: assert_eq2 with tag "put_diag_rv" when
// size(diagv) differs from min(rows, columns), before anything changes.
void put_diag_rv(rt::CRVec diagv, rt::RMat mat);
// Every diagonal element becomes value.
void put_diag_scalar(Real value, rt::RMat mat);

// Every element 0, then every diagonal element 1 (also when not square).
void set_identity(rt::RMat mat);

}  // namespace num
